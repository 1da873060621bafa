// The lookup library's readers: a dictionary's index, text and collation
// table read without the viewer, the bytes of its charset turned into
// UTF-8 and back, its table of forms and the file naming its Hunspell
// dictionary; then words looked up in it.
// Input, parts separated by "%%" lines: the text, the collation table, the
// forms file, the Hunspell naming file, words to look up (one a line), and
// an options byte: bits 0-2 pick the charset, bit 3 takes the sixth part as
// the index instead of one made from the text, bit 4 writes a recode file's
// pairs ("ab" swaps a and b).
#include "Morphology.h"
#include "Utf8.h"
#include "WordLookup.h"
#include "fuzz_support.h"

#include <cstring>

namespace {

// An index as the builder writes it: an entry where the first four codes
// of a line's headword change, each naming where that line starts.
std::string IndexOf(const std::string &text, const std::string &tablePath)
{
    ihash_table t;
    ihash_init(&t);
    FILE *fp = std::fopen(tablePath.c_str(), "r");
    if (fp != nullptr) {
        ihash_load(&t, fp);
        std::fclose(fp);
    }
    std::string entries;
    uint32_t count = 0, line = 0, lastHash = 0;
    for (size_t at = 0; at < text.size(); line++) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            nl = text.size();
        ihash_key k;
        ihash_gethash(&t, &k, text.substr(at, nl - at).c_str(), 0);
        const uint32_t hash = ihash_hash2ulong(&k);
        if (count == 0 || hash != lastHash) {
            const uint32_t fields[3] = {hash, uint32_t(at), line};
            entries.append(reinterpret_cast<const char *>(fields), sizeof fields);
            count++;
            lastHash = hash;
        }
        at = nl + 1;
    }
    ihash_close(&t);
    if (count == 0) {
        const uint32_t fields[3] = {0, 0, 0};
        entries.append(reinterpret_cast<const char *>(fields), sizeof fields);
        count = 1;
    }
    const uint32_t last = count - 1;
    return std::string(reinterpret_cast<const char *>(&last), 4) + entries;
}

// UTF-8 from the reader: a charset's bytes always give well-formed text.
void CheckUtf8(const std::string &s, bool mayHoldRawBytes)
{
    if (mayHoldRawBytes)
        return;
    for (size_t i = 0, len; i < s.size(); i += len)
        if (DecodeUtf8At(s, i, &len) == kNoCharacter)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::ScratchDir dir;
    static const char *const kCharsets[] = {"", "UTF-8", "ISO-8859-2", "windows-1258",
                                            "KOI8-R", "US-ASCII", "latin2", "SHIFT_JIS"};
    std::vector<std::string> parts = fuzz::SplitParts(data, size, 7);
    const uint8_t opts = parts[5].empty() ? 0 : uint8_t(parts[5][0]);
    dir.Remove();
    dir.Write("d.txt", parts[0]);
    dir.Write("lang.cs", parts[1]);
    dir.Write("d.forms", parts[2]);
    dir.Write("d.hunspell", parts[3]);
    dir.Write("d.ind", opts & 8 ? parts[6] : IndexOf(parts[0], dir.File("lang.cs")));
    dir.Write("cs_CZ.aff", "SET UTF-8\n");
    dir.Write("cs_CZ.dic", "1\nx\n");

    DictionaryDescriptor d;
    d.basePath = dir.File("d");
    d.collationPath = dir.File("lang.cs");
    d.charset = kCharsets[opts & 7];
    d.charsetNamed = !d.charset.empty();
    std::vector<std::pair<char, char>> recode;
    if (opts & 16)
        for (size_t i = 0; i + 1 < parts[3].size() && recode.size() < 8; i += 2)
            recode.emplace_back(parts[3][i], parts[3][i + 1]);

    FindHunspellDictionary(d.basePath, LanguageOfTable(d.collationPath), {dir.path()});

    DictionaryText text;
    std::string error;
    if (!text.Open(d, recode, &error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const bool raw = text.Codec().IsUtf8();
    Morphology morphology;
    morphology.ReadLater(dir.File("d.forms"), std::string(), std::string());
    WordLookup lookup(text, &morphology);
    LookupOptions options;
    options.offers = 3;
    options.maxEntries = 4;
    for (const std::string &word : fuzz::Lines(parts[4])) {
        for (const Candidate &c : lookup.Find(word, options)) {
            if (c.entries.empty() || c.entries.size() > options.maxEntries)
                std::abort();
            CheckUtf8(c.headword, raw);
            for (const TextLine &l : c.entries)
                if (l.offset >= parts[0].size() + 1)
                    std::abort();
        }
        if (lookup.HeadwordLines(word, 4).size() > 4)
            std::abort();
        std::string bytes;
        if (text.Codec().FromUtf8(word, &bytes))
            CheckUtf8(text.Codec().ToUtf8(bytes), raw);
    }
    return 0;
}
