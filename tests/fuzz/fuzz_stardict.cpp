// dictbuild's StarDict reader (header, index, synonyms, text and the field
// types with their markup) and, for some inputs, a whole build from it.
// Input, parts separated by "%%" lines: the .ifo, the .idx, the .syn, the
// .dict, and an options byte: bit 0 writes the text gzip-compressed as
// .dict.dz, bit 1 leaves the .syn out, bit 2 asks for a whole build (bits 3
// and 4 then ask for --keep-going and --reverse).
#include "dictbuild.h"
#include "fuzz_support.h"

#include <zlib.h>

namespace {

// Text of one line: no tab, newline or other control byte, no space at
// either end.
void CheckOneLine(const std::string &text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < ' ')
            std::abort();
    if (!text.empty() && (text.front() == ' ' || text.back() == ' '))
        std::abort();
}

void WriteGzip(const fuzz::ScratchDir &dir, const std::string &name, const std::string &bytes)
{
    gzFile gz = gzopen(dir.File(name).c_str(), "wb");
    if (gz == nullptr)
        std::abort();
    if (!bytes.empty())
        gzwrite(gz, bytes.data(), unsigned(bytes.size()));
    gzclose(gz);
}

void Read(const fuzz::ScratchDir &dir, const std::string &dict)
{
    auto sink = [](RawEntry &e) {
        if (e.headword.empty())
            std::abort();
        CheckOneLine(e.headword);
        CheckOneLine(e.translation);
        return true;
    };
    auto bad = [](const std::string &where, const std::string &why) {
        if (where.empty() || why.empty())
            std::abort();
    };
    uint64_t skipped = 0;
    std::string err;
    if (!ReadStardict(dir.File("sd.ifo"), sink, bad, &skipped, &err) && err.empty())
        std::abort();
    for (char type : std::string("mltyghxkPWr"))
        CheckOneLine(StardictFieldText(type, dict));
}

void Build(const fuzz::ScratchDir &dir, uint8_t opts)
{
    BuildOptions o;
    o.format = InputFormat::Stardict;
    o.input = dir.File("sd");
    o.language = "en";
    o.base = dir.File("out");
    o.keepGoing = opts & 8;
    o.reverse = opts & 16;
    o.quiet = true;
    BuildReport report;
    std::string err;
    if (!DictBuildRun(o, &report, &err)) {
        if (err.empty())
            std::abort();
        return;
    }
    for (const std::string &line : fuzz::Lines(dir.Read("out.txt")))
        if (line.size() >= 1000 || line.find('\t') == std::string::npos)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::ScratchDir dir;
    std::vector<std::string> parts = fuzz::SplitParts(data, size, 5);
    const uint8_t opts = parts[4].empty() ? 0 : uint8_t(parts[4][0]);
    dir.Remove();
    dir.Write("sd.ifo", parts[0]);
    dir.Write("sd.idx", parts[1]);
    if ((opts & 2) == 0)
        dir.Write("sd.syn", parts[2]);
    if (opts & 1)
        WriteGzip(dir, "sd.dict.dz", parts[3]);
    else
        dir.Write("sd.dict", parts[3]);
    Read(dir, parts[3]);
    if (opts & 4)
        Build(dir, opts);
    return 0;
}
