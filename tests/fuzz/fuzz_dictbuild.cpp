// dictbuild's input readers (tab-separated, Ding, dictd index and data, the
// collation table check) and, for some inputs, a whole build from them.
// Input, parts separated by "%%" lines: a tab or Ding dictionary, a dictd
// ".index", its ".dict" data, a collation table, and an options byte that
// asks for a whole build when present.
#include "dictbuild.h"
#include "fuzz_support.h"
#include "ihmem.h"

#include <algorithm>
#include <cstring>

namespace {

void Read(const fuzz::ScratchDir &dir)
{
    auto sink = [](RawEntry &e) {
        if (e.headword.empty() || e.headword.find('\n') != std::string::npos ||
            e.translation.find('\n') != std::string::npos)
            std::abort();
        return true;
    };
    auto bad = [](const std::string &where, const std::string &why) {
        if (where.empty() || why.empty())
            std::abort();
    };
    std::string err;
    uint64_t emptyParts = 0;
    if (!ReadTabFile(dir.File("in.txt"), sink, bad, &err) ||
        !ReadDingFile(dir.File("in.txt"), sink, bad, &emptyParts, &err))
        std::abort();
    uint64_t skipped = 0;
    if (!ReadDictd(dir.File("dd"), sink, bad, &skipped, &err) && err.empty())
        std::abort();
    GuessFormat(dir.File("in.txt"));

    ihash_table t;
    ihash_init(&t);
    std::vector<std::string> warnings;
    err.clear();
    if (!LoadCollation(dir.File("lang"), &t, &warnings, &err) && err.empty())
        std::abort();
    ihash_close(&t);
    // The table as a UTF-8 source converted into an 8-bit set: never more
    // lines than it had.
    std::string source = dir.Read("lang"), converted;
    if (!ConvertCollation(source, "ISO-8859-2", &converted, &err))
        std::abort();
    if (std::count(converted.begin(), converted.end(), '\n') > std::count(source.begin(), source.end(), '\n') + 1)
        std::abort();
}

// A whole build; when it succeeds its outputs must be what the viewer
// expects: short lines, and index entries at the starts of their lines.
void Build(const fuzz::ScratchDir &dir, uint8_t opts)
{
    static const InputFormat formats[] = {InputFormat::Guess, InputFormat::Tab, InputFormat::Ding, InputFormat::Dictd};
    BuildOptions o;
    o.format = formats[opts & 3];
    o.input = dir.File(o.format == InputFormat::Dictd ? "dd" : "in.txt");
    o.table = dir.File("lang");
    o.base = dir.File("out");
    o.reverse = opts & 4;
    o.keepGoing = opts & 8;
    o.writeSind = opts & 16;
    o.quiet = true;
    if (opts & 32)
        o.inputCharset = "ISO-8859-1";
    if (opts & 64)
        o.outputCharset = "ISO-8859-1";
    BuildReport report;
    std::string err;
    if (!DictBuildRun(o, &report, &err)) {
        if (err.empty())
            std::abort();
        return;
    }
    std::string text = dir.Read("out.txt"), ind = dir.Read("out.ind");
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n') {
            if (i + 1 - starts.back() >= 1000)
                std::abort();
            starts.push_back(i + 1);
        }
    if (!text.empty() && text.back() != '\n')
        std::abort();
    ihmem_index ix;
    ihmem_init(&ix);
    FILE *fp = fuzz::OpenBytes(ind);
    ihmem_load(&ix, fp);
    std::fclose(fp);
    if (ix.entries == nullptr)
        std::abort();
    for (uint32_t i = 0; i <= ix.last; i++) {
        const ihmem_entry &e = ix.entries[i];
        if (text.empty() ? e.fpos != 0 : (e.line >= starts.size() || starts[e.line] != e.fpos))
            std::abort();
    }
    ihmem_close(&ix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::ScratchDir dir;
    std::vector<std::string> parts = fuzz::SplitParts(data, size, 5);
    dir.Remove();
    dir.Write("in.txt", parts[0]);
    dir.Write("dd.index", parts[1]);
    dir.Write("dd.dict", parts[2]);
    dir.Write("lang", parts[3]);
    Read(dir);
    if (!parts[4].empty())
        Build(dir, uint8_t(parts[4][0]));
    return 0;
}
