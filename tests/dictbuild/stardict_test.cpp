// StarDict input on fixtures written here: the header, index, synonyms and
// text (plain, gzip and dictzip), the field types and their markup, and the
// errors of damaged or inconsistent files.
#include "dictbuild_test_util.h"
#include "dictzip_fixture.h"

#include <functional>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace dictbuild_test;

namespace {

std::string BigEndian(uint64_t v, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; i--)
        out.push_back(char(v >> (8 * i) & 0xFF));
    return out;
}

// The four files of a StarDict dictionary as bytes, made consistent from a
// list of entries and synonyms; a test may then damage any of them.
struct StardictFiles {
    std::string ifo, idx, dict, syn;
    bool withSyn = false;
    std::string dictName = ".dict";  // or ".dict.dz"

    struct Entry {
        std::string word, data;
    };
    struct Synonym {
        std::string word;
        uint32_t index;
    };

    StardictFiles(const std::vector<Entry> &entries, const std::vector<Synonym> &synonyms,
                  const std::string &types = "m", int offsetBits = 32)
    {
        for (const Entry &e : entries) {
            idx += e.word + std::string(1, '\0') + BigEndian(dict.size(), offsetBits / 8) +
                   BigEndian(e.data.size(), 4);
            dict += e.data;
        }
        for (const Synonym &s : synonyms)
            syn += s.word + std::string(1, '\0') + BigEndian(s.index, 4);
        withSyn = !synonyms.empty();
        ifo = "StarDict's dict ifo file\nversion=" + std::string(offsetBits == 64 ? "3.0.0" : "2.4.2") +
              "\nbookname=Test\nwordcount=" + std::to_string(entries.size()) +
              "\nidxfilesize=" + std::to_string(idx.size()) + "\n";
        if (offsetBits == 64)
            ifo += "idxoffsetbits=64\n";
        if (!types.empty())
            ifo += "sametypesequence=" + types + "\n";
        if (withSyn)
            ifo += "synwordcount=" + std::to_string(synonyms.size()) + "\n";
    }

    // Replaces "key=..." in the .ifo (or adds it).
    void SetIfo(const std::string &key, const std::string &value)
    {
        size_t at = ifo.find("\n" + key + "=");
        if (at == std::string::npos) {
            ifo += key + "=" + value + "\n";
            return;
        }
        size_t end = ifo.find('\n', at + 1);
        ifo.replace(at + 1, end - at - 1, key + "=" + value);
    }

    // Writes dir/base.ifo and the files beside it; returns the .ifo's path.
    std::string Write(const TempDir &dir, const std::string &base = "d") const
    {
        WriteFile(dir / (base + ".ifo"), ifo);
        WriteFile(dir / (base + ".idx"), idx);
        WriteFile(dir / (base + dictName), dict);
        if (withSyn)
            WriteFile(dir / (base + ".syn"), syn);
        return dir / (base + ".ifo");
    }
};

StardictFiles Animals(int offsetBits = 32)
{
    return StardictFiles({{"cat", "ko\xc4\x8dka\nkocour"}, {"dog", "pes"}, {"apple", "jablko"}},
                         {{"kitty", 0}, {"cat", 0}, {"hound", 1}}, "m", offsetBits);
}

const char kAnimalsText[] = "apple\tjablko\ncat\tko\xc4\x8dka; kocour\ndog\tpes\nhound\tpes\nkitty\tko\xc4\x8dka; kocour\n";

std::string Gzip(const std::string &bytes)
{
    TempDir dir;
    gzFile gz = gzopen((dir / "x.gz").c_str(), "wb");
    EXPECT_NE(gz, nullptr);
    EXPECT_EQ(gzwrite(gz, bytes.data(), unsigned(bytes.size())), int(bytes.size()));
    EXPECT_EQ(gzclose(gz), Z_OK);
    return ReadFile(dir / "x.gz");
}

TEST(StardictFormat, EntriesAndSynonymsFromEveryLayout)
{
    struct Layout {
        const char *name;
        int offsetBits;
        int dictForm;       // 0 plain, 1 gzip, 2 dictzip
        const char *input;  // the path given: the .ifo, another file or the base
        bool namedFormat;   // -f stardict rather than the guess
    };
    const Layout layouts[] = {
        {"32-bit offsets, .ifo named", 32, 0, "d.ifo", false},
        {"64-bit offsets, base named", 64, 0, "d", false},
        {"gzip text, .dict.dz named", 32, 1, "d.dict.dz", false},
        {"dictzip text, .idx named", 32, 2, "d.idx", false},
        {"dictzip text, 64 bits, format named", 64, 2, "d.ifo", true},
    };
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.name);
        TempDir dir;
        StardictFiles f = Animals(l.offsetBits);
        if (l.dictForm != 0) {
            f.dictName = ".dict.dz";
            f.dict = l.dictForm == 1 ? Gzip(f.dict) : Dictzip(f.dict, 7, true, true);
        }
        f.Write(dir);
        const std::string input = dir / l.input;
        if (!l.namedFormat) {
            EXPECT_EQ(GuessFormat(input), InputFormat::Stardict);
        }
        std::vector<std::string> args = {input, LangTable("en-utf8"), dir / "out"};
        if (l.namedFormat)
            args.insert(args.begin(), {"-f", "stardict"});
        CliRun r = Main(args);
        ASSERT_EQ(r.status, DICTBUILD_OK) << r.err;
        // The synonym that repeats its entry's headword is no second entry.
        EXPECT_EQ(ReadFile(dir / "out.txt"), kAnimalsText);
        EXPECT_NE(r.out.find("5 entries read"), std::string::npos) << r.out;
    }

    // A dictd dictionary beside no .ifo is still one.
    TempDir dir;
    WriteFile(dir / "x.dict.dz", "");
    EXPECT_EQ(GuessFormat(dir / "x.dict.dz"), InputFormat::Dictd);
}

TEST(StardictFormat, FieldTypesAndMarkupBecomeOneLine)
{
    struct FieldCase {
        char type;
        std::string field, text;
    };
    const FieldCase cases[] = {
        {'m', "a\tb\r\n\n  c  d \n", "a b; c d"},
        {'t', "h\xc9\x99\xcb\x88l\xc9\x99\xca\x8a", "[h\xc9\x99\xcb\x88l\xc9\x99\xca\x8a]"},
        {'h', "<b>cat</b><br>a small <i>animal</i>", "cat; a small animal"},
        {'h', "<p>one</p>\n<P>two</P>\n<div>three<BR/>four</div>", "one; two; three; four"},
        {'h', "line\nwrapped <table><tr><td>a</td><td>b</td></tr></table>", "line wrapped; a b"},
        {'h', "fish &amp; chips &lt;3 &#233;&#x20AC; &nbsp;x &unknown; &#0; &#xD800; &#1114112; & b",
         "fish & chips <3 \xc3\xa9\xe2\x82\xac x &unknown; &#0; &#xD800; &#1114112; & b"},
        {'h', "<script>if (a<b) x();</script>text<style>p{}</style><!-- note -->, a < b", "text, a < b"},
        {'h', "<a href=\"x\">unclosed <b", "unclosed <b"},
        {'g', "<span foreground=\"blue\">big</span>\nsmall", "big; small"},
        {'x', "<k>cat</k>\n<tr>k\xc3\xa6t</tr> <def>ko\xc4\x8dka</def><kref>kitty</kref>",
         "[k\xc3\xa6t]; ko\xc4\x8dka; kitty"},
        {'t', " \n", ""},
        {'P', std::string("\x89PNG\0\n", 6), ""},
        {'r', "img:cat.png", ""},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + c.field);
        EXPECT_EQ(StardictFieldText(c.type, c.field), c.text);
    }

    // Entries of several fields: with their types in the .ifo or each field
    // led by its type. An entry of a picture alone is left out.
    const std::string wav = "W" + BigEndian(3, 4) + "RIF";
    const std::string png = "P" + BigEndian(2, 4) + "\x89P";
    StardictFiles typed({{"cat", "tk\xc3\xa6t" + std::string(1, '\0') + png + "mko\xc4\x8dka" + std::string(1, '\0')},
                         {"dog", wav + "h<i>pes</i>"},
                         {"owl", png}},
                        {}, "");
    StardictFiles same({{"cat", "k\xc3\xa6t" + std::string(1, '\0') + "ko\xc4\x8dka"}, {"dog", "p\xc9\x9bs"}}, {},
                       "tm");
    for (const StardictFiles *f : {&typed, &same}) {
        TempDir dir;
        BuildReport report;
        BuildOptions opt;
        opt.input = f->Write(dir);
        opt.table = LangTable("en-utf8");
        opt.base = dir / "out";
        std::string err;
        ASSERT_TRUE(DictBuildRun(opt, &report, &err)) << err;
        EXPECT_EQ(ReadFile(dir / "out.txt"), f == &typed ? "cat\t[k\xc3\xa6t] ko\xc4\x8dka\ndog\tpes\n"
                                                         : "cat\t[k\xc3\xa6t] ko\xc4\x8dka\ndog\t[p\xc9\x9bs]\n");
        EXPECT_EQ(report.skipped, f == &typed ? 1u : 0u);
    }
}

// What a case does to a consistent dictionary before it is built.
struct StardictErrorCase {
    const char *name;
    std::function<void(StardictFiles &)> damage;
    std::string message;        // in standard error
    const char *special = "";   // a file made a pipe (".dict|") or /dev/zero (".dict0")
    const char *kept = nullptr; // with --keep-going the others are built, this line among them
};

TEST(StardictFormat, DamagedFilesGiveClearErrors)
{
    const uint64_t kHuge = ~uint64_t(0);
    auto setOffset = [](StardictFiles &f, size_t entry, const std::string &bytes) {
        // Entries of the fixture: "cat", "dog", "apple" with 32-bit offsets.
        const size_t at[] = {4, 4 + 8 + 4, 4 + 8 + 4 + 8 + 6};
        f.idx.replace(at[entry], bytes.size(), bytes);
    };
    const StardictErrorCase cases[] = {
        {"bad magic line", [](StardictFiles &f) { f.ifo.replace(0, 8, "Stardict"); },
         "d.ifo is no StarDict .ifo file: its first line is not \"StarDict's dict ifo file\""},
        {"empty .ifo", [](StardictFiles &f) { f.ifo.clear(); }, "d.ifo is no StarDict .ifo file: it is empty"},
        {"huge .ifo", [](StardictFiles &f) { f.ifo += std::string(size_t(1) << 20, 'x'); },
         "d.ifo is no StarDict .ifo file: 10"},
        {"count not a number", [](StardictFiles &f) { f.SetIfo("wordcount", "3x"); },
         "d.ifo:4: wordcount \"3x\" is not a number"},
        {"offset bits", [](StardictFiles &f) { f.SetIfo("idxoffsetbits", "48"); },
         "idxoffsetbits \"48\" is neither 32 nor 64"},
        {"bad sametypesequence", [](StardictFiles &f) { f.SetIfo("sametypesequence", "m1"); },
         "sametypesequence \"m1\" is not a list of type letters"},
        {"implausible sametypesequence", [](StardictFiles &f) { f.SetIfo("sametypesequence", std::string(1000000, 'm')); },
         "sametypesequence of 1000000 letters: an entry holds at most 16 fields"},
        {"wordcount", [](StardictFiles &f) { f.SetIfo("wordcount", "4"); },
         "d.ifo: wordcount=4, but ", "", "apple\tjablko\n"},
        {"idxfilesize", [](StardictFiles &f) { f.SetIfo("idxfilesize", "99"); },
         "d.ifo: idxfilesize=99, but ", "", "apple\tjablko\n"},
        {"truncated .idx",
         [](StardictFiles &f) {
             f.idx.resize(f.idx.size() - 3);
             f.SetIfo("idxfilesize", std::to_string(f.idx.size()));
         },
         "d.idx:3: entry cut short at the end of the file", "", "kitty\tko\xc4\x8dka; kocour\n"},
        {"offset past the text", [&](StardictFiles &f) { setOffset(f, 1, BigEndian(f.dict.size() + 1, 4)); },
         "d.idx:2: entry lies outside ", "", "apple\tjablko\ncat\t"},
        {"huge size", [&](StardictFiles &f) { f.idx.replace(4 + 4, 4, BigEndian(kHuge, 4)); },
         "d.idx:1: entry lies outside ", "", "dog\tpes\nhound\tpes\n"},
        {"huge 64-bit offset",
         [&](StardictFiles &f) {
             f = Animals(64);
             f.idx.replace(4, 8, BigEndian(kHuge - 2, 8));
         },
         "d.idx:1: entry lies outside ", "", "dog\tpes\n"},
        {"empty headword", [](StardictFiles &f) { f.idx.replace(0, 3, "\t \n"); }, "d.idx:1: empty headword", "",
         "apple\tjablko\ndog\tpes\nhound\tpes\n"},
        {"field past the data",
         [](StardictFiles &f) {
             f.SetIfo("sametypesequence", "Pm");  // "cat"'s body is no size
         },
         "d.idx:1: a field runs past the end of the entry's data"},
        {"synonym past the index", [](StardictFiles &f) { f.syn.replace(f.syn.size() - 4, 4, BigEndian(9, 4)); },
         "d.syn:3: names entry 9, past the 3 entries of ", "", "kitty\t"},
        {"truncated .syn", [](StardictFiles &f) { f.syn.resize(f.syn.size() - 2); },
         "d.syn:3: entry cut short at the end of the file", "", "kitty\t"},
        {"synwordcount", [](StardictFiles &f) { f.SetIfo("synwordcount", "2"); },
         "d.ifo: synwordcount=2, but ", "", "hound\tpes\n"},
        {"no .syn", [](StardictFiles &f) { f.withSyn = false; }, "d.ifo: synwordcount=3, but there is no ", "",
         "dog\tpes\n"},
        {"no .dict", [](StardictFiles &) {}, "cannot open ", ".dict-"},
        {"no .idx", [](StardictFiles &) {}, "cannot open StarDict index ", ".idx-"},
        {"pipe as .dict", [](StardictFiles &) {}, "d.dict: a pipe, not a regular file", ".dict|"},
        {"device as .dict", [](StardictFiles &) {}, "d.dict: a device, not a regular file", ".dict0"},
        {"pipe as .ifo", [](StardictFiles &) {}, "d.ifo: a pipe, not a regular file", ".ifo|"},
        {"pipe as .syn", [](StardictFiles &) {}, "d.syn: a pipe, not a regular file", ".syn|"},
    };
    for (const StardictErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        StardictFiles f = Animals();
        c.damage(f);
        const std::string ifo = f.Write(dir);
        const std::string special = c.special;
        if (!special.empty()) {
            const std::string path = dir / ("d" + special.substr(0, special.size() - 1));
            ASSERT_EQ(unlink(path.c_str()), 0);
            if (special.back() == '|') {
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            } else if (special.back() == '0') {
                ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
            }
        }
        CliRun r = Main({ifo, LangTable("en-utf8"), dir / "out"});
        EXPECT_EQ(r.status, DICTBUILD_FAILED);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(dir / "out.txt")) << "a failed run writes nothing";
        if (c.kept != nullptr) {  // the closing line tells the cause and its file, not a count in the .ifo
            const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
            EXPECT_NE(last.find(c.message), std::string::npos) << r.err;
        }

        r = Main({"-k", ifo, LangTable("en-utf8"), dir / "out"});
        EXPECT_EQ(r.status, c.kept != nullptr ? DICTBUILD_OK : DICTBUILD_FAILED) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.kept != nullptr) {
            EXPECT_NE(ReadFile(dir / "out.txt").find(c.kept), std::string::npos) << ReadFile(dir / "out.txt");
        }
    }
}

}  // namespace
