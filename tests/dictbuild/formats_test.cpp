// The input formats on small fixtures: tab-separated text, dictd (plain and
// gzip-compressed) and Ding.
#include "dictbuild_test_util.h"

#include <zlib.h>

using namespace dictbuild_test;

namespace {

// Builds input with the English UTF-8 table; returns the text written.
std::string Build(const TempDir &dir, const std::string &input, InputFormat format, bool reverse = false,
                  BuildReport *report = nullptr)
{
    BuildOptions opt;
    opt.input = input;
    opt.table = LangTable("en-utf8");
    opt.base = dir / "out";
    opt.format = format;
    opt.outputCharset = "UTF-8";
    opt.reverse = reverse;
    std::string err;
    EXPECT_TRUE(DictBuildRun(opt, report, &err)) << err;
    return ReadFile(dir / "out.txt");
}

TEST(TabFormat, KeepsHeadwordAndTranslationOnly)
{
    TempDir dir;
    WriteFile(dir / "in.tab",
              "\xEF\xBB\xBF"
              "dog\tpes\tnote to drop\r\n"
              "\n"
              "  cat \t kočka \n"
              "bird\t\n"
              "ant\tmravenec");  // no final newline
    EXPECT_EQ(Build(dir, dir / "in.tab", InputFormat::Tab), "ant\tmravenec\nbird\t\ncat\tkočka\ndog\tpes\n");
}

TEST(DingFormat, EachRelatedEntryBecomesALine)
{
    TempDir dir;
    WriteFile(dir / "de-en",
              "# Version :: test\n"
              "Aal {m} | Aale {pl} :: eel | eels\n"
              "Haus {n} [arch.] :: house; home\n"
              "\n"
              "Zug {m}; Bahn {f} :: train\n");
    EXPECT_EQ(GuessFormat(dir / "de-en"), InputFormat::Ding);
    BuildReport report;
    EXPECT_EQ(Build(dir, dir / "de-en", InputFormat::Guess, false, &report),
              "Aal {m}\teel\nAale {pl}\teels\nHaus {n} [arch.]\thouse; home\nZug {m}; Bahn {f}\ttrain\n");
    EXPECT_EQ(report.entriesRead, 4u);
    EXPECT_EQ(Build(dir, dir / "de-en", InputFormat::Ding, true),
              "eel\tAal {m}\neels\tAale {pl}\nhouse; home\tHaus {n} [arch.]\ntrain\tZug {m}; Bahn {f}\n");
}

TEST(DictdFormat, NumbersUseTheDictdAlphabet)
{
    const struct {
        const char *text;
        bool ok;
        uint64_t value;
    } cases[] = {{"A", true, 0},       {"B", true, 1},   {"BA", true, 64}, {"/", true, 63},
                 {"zN", true, 3277},   {"+", true, 62},  {"9", true, 61},  {"", false, 0},
                 {"A=", false, 0},     {"A B", false, 0}, {"AAAAAAAAAAA", false, 0}};
    for (const auto &c : cases) {
        uint64_t v = 99;
        EXPECT_EQ(DecodeDictdNumber(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(DictdFormat, BodiesBecomeOneLine)
{
    const struct {
        const char *headword, *body, *expectedHeadword, *expected;
    } cases[] = {
        {"cat", "cat\nkočka\n", "cat", "kočka"},                         // the headword's own line dropped
        {"cat", "cat <n>\nkočka\n", "cat", "kočka <n>"},                 // its note kept
        {"cat", "Cat\n  kočka\n\n  kocour\n", "Cat", "kočka; kocour"},  // the body's spelling; lines joined
        {"freeandeasy", "free-and-easy <adj>\nbezstarostný\n", "free-and-easy", "bezstarostný <adj>"},
        {"rock n roll", "rock 'n' roll\nrokenrol\n", "rock 'n' roll", "rokenrol"},
        {"café", "café\nkavárna\n", "café", "kavárna"},
        {"cat", "catalogue\nkatalog\n", "cat", "catalogue; katalog"},      // a longer word is no repetition
        {"cat", "kočka\tdomácí\r\n", "cat", "kočka domácí"},              // no tab survives
        {"cat", "cat\n", "cat", ""},
    };
    for (const auto &c : cases) {
        std::string headword = c.headword;
        EXPECT_EQ(FlattenDictdBody(&headword, c.body), c.expected) << c.body;
        EXPECT_EQ(headword, c.expectedHeadword) << c.body;
    }
}

// A dictd pair: an index of base-64 offsets into the body file.
struct DictdFixture {
    std::string index, body;
    void Add(const std::string &headword, const std::string &text)
    {
        auto b64 = [](uint64_t v) {
            const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            std::string s;
            do {
                s.insert(s.begin(), digits[v % 64]);
                v /= 64;
            } while (v != 0);
            return s;
        };
        index += headword + "\t" + b64(body.size()) + "\t" + b64(text.size()) + "\n";
        body += text;
    }
};

DictdFixture SmallDictd()
{
    DictdFixture f;
    f.Add("00databaseshort", "00-database-short\n     Test dictionary\n");
    f.Add("dog", "dog <n>\npes\n");
    f.Add("cat", "cat\nkočka\n kocour\n");
    f.Add("ant", "ant\nmravenec\n");
    f.Add("cat", "cat <v>\nzvracet\n");
    return f;
}

const char kSmallDictdText[] = "ant\tmravenec\ncat\tkočka; kocour\ncat\tzvracet <v>\ndog\tpes <n>\n";

TEST(DictdFormat, ReadsPlainAndCompressedBodies)
{
    TempDir dir;
    DictdFixture f = SmallDictd();
    WriteFile(dir / "plain.index", f.index);
    WriteFile(dir / "plain.dict", f.body);
    WriteFile(dir / "packed.index", f.index);
    gzFile gz = gzopen((dir / "packed.dict.dz").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, f.body.data(), unsigned(f.body.size())), int(f.body.size()));
    ASSERT_EQ(gzclose(gz), Z_OK);

    for (const std::string &input : {dir / "plain.index", dir / "plain", dir / "plain.dict", dir / "packed.index",
                                     dir / "packed.dict.dz", dir / "packed"}) {
        SCOPED_TRACE(input);
        BuildReport report;
        EXPECT_EQ(Build(dir, input, InputFormat::Guess, false, &report), kSmallDictdText);
        EXPECT_EQ(report.skipped, 1u);
        EXPECT_EQ(report.entriesWritten, 4u);
    }
}

}  // namespace
