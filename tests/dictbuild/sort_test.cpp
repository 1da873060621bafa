// The shipped collation tables and the order they give a built dictionary.
#include "dictbuild_test_util.h"

#include <cstdio>
#include <cstring>
#include <fstream>

using namespace dictbuild_test;

namespace {

const char *const kTables[] = {"cs-iso8859-2", "cs-utf8",      "cs-cp1250",    "en-iso8859-1", "en-iso8859-2",
                               "en-utf8",      "de-iso8859-1", "de-utf8",      "es-utf8",      "fr-utf8",
                               "hu-utf8",      "it-utf8",      "nl-utf8",      "pl-utf8",      "pt-utf8",
                               "sk-utf8",      "sv-utf8",      "hu-iso8859-2", "sk-cp1250",    "sv-iso8859-1"};

TEST(Tables, LoadCleanlyWithCodesInRange)
{
    for (const char *suffix : kTables) {
        SCOPED_TRACE(suffix);
        ihash_table t;
        ihash_init(&t);
        std::vector<std::string> warnings;
        std::string err;
        ASSERT_TRUE(LoadCollation(LangTable(suffix), &t, &warnings, &err)) << err;
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        for (int32_t i = 0; i <= t.last; i++) {
            EXPECT_GE(t.units[i].code, 1);
            EXPECT_LE(t.units[i].code, 254);
        }
        ihash_close(&t);
    }
}

// Every printable character of the 8-bit tables' code pages has a unit, so
// no headword falls to code 255 halfway.
TEST(Tables, CoverTheirCodePage)
{
    const struct {
        const char *suffix;
        const char *charset;
    } cases[] = {{"cs-iso8859-2", "ISO-8859-2"}, {"cs-cp1250", "CP1250"},       {"en-iso8859-1", "ISO-8859-1"},
                 {"en-iso8859-2", "ISO-8859-2"}, {"de-iso8859-1", "ISO-8859-1"}, {"de-cp1252", "CP1252"},
                 {"es-iso8859-15", "ISO-8859-15"}, {"fr-cp1252", "CP1252"},    {"hu-iso8859-2", "ISO-8859-2"},
                 {"pl-cp1250", "CP1250"},         {"sk-iso8859-2", "ISO-8859-2"}, {"sv-iso8859-1", "ISO-8859-1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.suffix);
        ihash_table t;
        ihash_init(&t);
        FILE *fp = std::fopen(LangTable(c.suffix).c_str(), "r");
        ASSERT_NE(fp, nullptr);
        ihash_load(&t, fp);
        std::fclose(fp);
        iconv_t cd = iconv_open("UTF-32LE", c.charset);
        for (int b = 0x20; b < 0x100; b++) {
            char in[1] = {char(b)};
            char out[8];
            char *ip = in, *op = out;
            size_t il = 1, ol = sizeof out;
            if (b == 0x7f || iconv(cd, &ip, &il, &op, &ol) == size_t(-1))
                continue;  // not a character of the code page
            uint32_t cp;
            std::memcpy(&cp, out, 4);
            if (cp < 0xA0 && cp >= 0x80)
                continue;  // control characters
            const char text[2] = {char(b), '\0'};
            EXPECT_NE(ihash_charhash(&t, text, nullptr), 255) << "byte " << b;
        }
        iconv_close(cd);
        ihash_close(&t);
    }
}

struct SortCase {
    const char *table;
    const char *charset;
    std::vector<std::string> input;     // headwords, UTF-8, in input order
    std::vector<std::string> expected;  // the built order
};

TEST(Sorting, FollowsEachLanguagesCollation)
{
    // Czech: "ch" after "h"; č, ř, š, ž after their base letters; the other
    // letters with diacritics (á, ď, é, ě, í, ň, ó, ť, ú, ů, ý) sort with
    // their base letter; case ignored. Equal keys (Hrad, hrad, HRAD) keep
    // input order.
    const std::vector<std::string> czechIn = {"chata", "ihned", "Hrad", "cesta", "čaj", "hora", "Chorvatsko",
                                              "hrad", "hudba", "HRAD", "řeka", "ruka", "sůl", "stůl", "šťastný",
                                              "zámek", "žena", "zahrada", "ucho", "úterý", "ulice", "zlynčovaný",
                                              "zlý", "dům", "ďábel", "nebe", "ňadro", "ťukat", "tělo", "Ídy",
                                              "idea", "ovce", "ódy", "ěra", "Éra", "erb"};
    const std::vector<std::string> czechOut = {"cesta", "čaj", "ďábel", "dům", "ěra", "Éra", "erb", "hora", "Hrad",
                                               "hrad", "HRAD", "hudba", "chata", "Chorvatsko", "idea", "Ídy",
                                               "ihned", "ňadro", "nebe", "ódy", "ovce", "ruka", "řeka", "stůl",
                                               "sůl", "šťastný", "tělo", "ťukat", "ucho", "ulice", "úterý",
                                               "zahrada", "zámek", "zlý", "zlynčovaný", "žena"};
    // German and English: umlauts and accents sort with their base letters;
    // a space sorts before every letter.
    const std::vector<std::string> germanIn = {"Azur", "Ärger", "Arbeit", "Apfel", "Äpfel", "Zucker",
                                               "Öl", "Ofen", "Ozean", "über", "Ufer", "Uhr"};
    const std::vector<std::string> germanOut = {"Apfel", "Äpfel", "Arbeit", "Ärger", "Azur", "Ofen",
                                                "Öl", "Ozean", "über", "Ufer", "Uhr", "Zucker"};
    const std::vector<std::string> englishIn = {"cafeteria", "café", "cafe", "Cab", "zoo", "naïve",
                                                "naive", "ab", "a b", "10th", "-ism"};
    const std::vector<std::string> englishOut = {"-ism", "10th", "a b", "ab", "Cab", "café",
                                                 "cafe", "cafeteria", "naïve", "naive", "zoo"};
    // The Central European code page has no "ï"; "ë" stands in for it.
    auto latin2 = [](std::vector<std::string> v) {
        for (std::string &s : v)
            if (s == "naïve")
                s = "naëve";
        return v;
    };
    const SortCase cases[] = {
        {"cs-iso8859-2", "ISO-8859-2", czechIn, czechOut}, {"cs-utf8", "UTF-8", czechIn, czechOut},
        {"cs-cp1250", "CP1250", czechIn, czechOut},        {"de-iso8859-1", "ISO-8859-1", germanIn, germanOut},
        {"de-utf8", "UTF-8", germanIn, germanOut},         {"en-iso8859-1", "ISO-8859-1", englishIn, englishOut},
        {"en-utf8", "UTF-8", englishIn, englishOut},
        {"en-iso8859-2", "ISO-8859-2", latin2(englishIn), latin2(englishOut)},
        // Hungarian: cs, dz, dzs, gy, ly, ny, sz, ty, zs, ö, ü are letters;
        // long vowels sort with short ones.
        {"hu-iso8859-2", "ISO-8859-2", {"zsák", "zab", "cukor", "csak", "szó", "sárga", "dzsungel", "dzéta", "dob",
                                        "ötlet", "orr", "őr", "ügy", "út", "gyár", "gép", "nyár", "nő", "tyúk", "tűz"},
         {"cukor", "csak", "dob", "dzéta", "dzsungel", "gép", "gyár", "nő", "nyár", "orr", "őr", "ötlet", "sárga",
          "szó", "tűz", "tyúk", "út", "ügy", "zab", "zsák"}},
        // Slovak: ä, č, dz, dž, ch, ô, š, ž are letters; á, ď, ĺ, ľ, ... are not.
        {"sk-cp1250", "CP1250", {"dzekel", "dúha", "džem", "dobrý", "hora", "chata", "čaj", "cesta", "ôsmy",
                                 "ovca", "ďateľ", "dážď", "äno", "azbuka", "ľad", "lano"},
         {"azbuka", "äno", "cesta", "čaj", "ďateľ", "dážď", "dobrý", "dúha", "dzekel", "džem", "hora", "chata",
          "ľad", "lano", "ovca", "ôsmy"}},
        // Spanish: ñ after n. Swedish: å, ä, ö after z. Polish: every letter
        // with a diacritic after its base letter.
        {"es-iso8859-15", "ISO-8859-15", {"ñu", "nube", "oso", "ñandú", "nación", "árbol", "azul"},
         {"árbol", "azul", "nación", "nube", "ñandú", "ñu", "oso"}},
        {"sv-utf8", "UTF-8", {"ödla", "zebra", "åka", "ärlig", "abborre", "Ängel", "övrig", "école"},
         {"abborre", "école", "zebra", "åka", "Ängel", "ärlig", "ödla", "övrig"}},
        {"pl-iso8859-2", "ISO-8859-2", {"łódź", "lody", "zamek", "żaba", "źle", "ćma", "cyrk", "ósmy", "oko"},
         {"cyrk", "ćma", "lody", "łódź", "oko", "ósmy", "zamek", "źle", "żaba"}},
        {"fr-iso8859-1", "ISO-8859-1", {"élève", "elle", "été", "etage", "çà", "car"},
         {"çà", "car", "élève", "elle", "etage", "été"}},
    };
    for (const SortCase &c : cases) {
        SCOPED_TRACE(c.table);
        TempDir dir;
        std::string input;
        for (const std::string &h : c.input)
            input += h + "\tx\n";
        WriteFile(dir / "in.tab", input);
        BuildOptions opt;
        opt.input = dir / "in.tab";
        opt.table = LangTable(c.table);
        opt.base = dir / "out";
        opt.outputCharset = c.charset;
        std::string err;
        ASSERT_TRUE(DictBuildRun(opt, nullptr, &err)) << err;
        EXPECT_EQ(Headwords(ReadFile(dir / "out.txt")), Encode(c.expected, c.charset));
    }
}

TEST(Sorting, ChIsOneUnitAfterH)
{
    ihash_table t;
    ihash_init(&t);
    std::vector<std::string> warnings;
    std::string err;
    ASSERT_TRUE(LoadCollation(LangTable("cs-iso8859-2"), &t, &warnings, &err)) << err;
    ihash_key chata{}, hora{}, CHata{};
    ihash_gethash(&t, &chata, "chata", 0);
    ihash_gethash(&t, &hora, "hora", 0);
    ihash_gethash(&t, &CHata, "CHATA", 0);
    EXPECT_GT(chata.code[0], hora.code[0]);
    EXPECT_EQ(chata.code[1], ihash_charhash(&t, "a", nullptr));  // "ch" used two characters
    EXPECT_EQ(hashcmp(&chata, &CHata), 0);
    ihash_close(&t);
}

}  // namespace
