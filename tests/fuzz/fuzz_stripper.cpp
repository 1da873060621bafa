// The stripper's source-index reader over a fuzzed source index and
// dictionary, in copy mode and index-only mode, with memory streams for the
// files.
// Input: the source index, a "%%" line, then the dictionary text.
#include "fuzz_support.h"
#include "ihmem.h"
#include "index_file.h"
#include "striper.h"

#include <cstring>

namespace {

std::string Drain(char *buf, size_t size)
{
    std::string s(buf, size);
    std::free(buf);
    return s;
}

// The index the reader built, saved and loaded back as the viewer would.
void SaveAndReload(const ihmem_index &ix, ihmem_index *back)
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *ws = open_memstream(&buf, &size);
    std::string err;
    bool saved = SaveIndex(&ix, ws, "out.ind", &err);
    std::fclose(ws);
    std::string bytes = Drain(buf, size);
    if (saved != (ix.entries != nullptr) || (!saved && err.empty()))
        std::abort();
    FILE *rs = fuzz::OpenBytes(bytes);
    ihmem_load(back, rs);
    std::fclose(rs);
    if ((back->entries != nullptr) != saved || (saved && back->last != ix.last))
        std::abort();
}

void CopyMode(const std::string &sind, const std::string &dict)
{
    ihmem_index ix;
    ihmem_init(&ix);
    char *outBuf = nullptr;
    size_t outSize = 0;
    FILE *out = open_memstream(&outBuf, &outSize);
    FILE *in = fuzz::OpenBytes(dict);
    FILE *src = fuzz::OpenBytes(sind);
    std::string err;
    bool ok;
    {
        SourceIndexReader reader(&ix, "in.sind");
        ok = reader.StartCopy(in, "in.txt", out, "out.txt", &err) && reader.AddAll(src, &err);
        if (!ok && err.empty())
            std::abort();
        std::fflush(out);
        if (reader.bytesWritten() != outSize)
            std::abort();
    }
    std::fclose(src);
    std::fclose(in);
    std::fclose(out);
    std::string text = Drain(outBuf, outSize);
    if (!ok) {
        ihmem_close(&ix);
        return;
    }

    // Every entry points at the start of its line in the stripped text (or
    // at its end), and every written line was a line, or a line's tail, of
    // the input with a tab in it.
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    if (!text.empty() && text.back() != '\n')
        std::abort();
    for (uint32_t i = 0; ix.entries != nullptr && i <= ix.last; i++) {
        const ihmem_entry &e = ix.entries[i];
        if (e.line >= starts.size() || starts[e.line] != e.fpos)
            std::abort();
        if (i > 0 && (e.fpos < ix.entries[i - 1].fpos || e.line < ix.entries[i - 1].line))
            std::abort();
    }
    std::string hay = dict + "\n";
    for (const std::string &line : fuzz::Lines(text))
        if (line.find('\t') == std::string::npos || hay.find(line + "\n") == std::string::npos)
            std::abort();

    ihmem_index back;
    ihmem_init(&back);
    SaveAndReload(ix, &back);
    ihmem_close(&back);
    ihmem_close(&ix);
}

void IndexOnly(const std::string &sind)
{
    ihmem_index ix;
    ihmem_init(&ix);
    FILE *src = fuzz::OpenBytes(sind);
    std::string err;
    bool ok;
    {
        SourceIndexReader reader(&ix, "in.sind");
        ok = reader.AddAll(src, &err);
        if (!ok && err.empty())
            std::abort();
    }
    std::fclose(src);
    if (ok) {
        ihmem_index back;
        ihmem_init(&back);
        SaveAndReload(ix, &back);
        ihmem_close(&back);
    }
    ihmem_close(&ix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> parts = fuzz::SplitParts(data, size, 2);
    // One mode per input: the index's first insertion allocates 100,000
    // entries, and under AddressSanitizer that dominates a run.
    if (parts[1].empty() && size % 2 == 0)
        IndexOnly(parts[0]);
    else
        CopyMode(parts[0], parts[1]);
    return 0;
}
