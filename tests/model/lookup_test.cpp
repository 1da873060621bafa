// Word lookup and character sets: FindRow on ASCII, ISO-8859-2 and UTF-8
// dictionaries, and the cells decoded with the dictionary's charset.
#include "BigGridTable.h"
#include "test_descriptor.h"

#include <gtest/gtest.h>

namespace {

struct Lookup {
    const wchar_t *word;
    int row;
};

void ExpectRows(BigGridTable &table, const std::vector<Lookup> &lookups)
{
    for (const Lookup &l : lookups)
        EXPECT_EQ(table.FindRow(wxString(l.word)), l.row) << wxString(l.word).utf8_str().data();
}

TEST(FindRow, ExactPrefixPastTheEndAndOutsideTheTable)
{
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(),
                                            {"aa\t0", "abcdefghijklmnopqrstuvwx\t1", "abcdefghijklmnopqrstuz\t2",
                                             "bank\t3", "bank\t4", "banker\t5", "car\t6"});
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    ASSERT_EQ(table.rowCount, 7);
    ExpectRows(table, {
        {L"bank", 3},    // the first of equal headwords
        {L"ban", 3},     // a word sorts before its extensions
        {L"banke", 5},
        {L"b", 3},
        {L"a", 0},
        {L"abcdefghijklmnopqrstuz", 1},  // only 20 units count
        {L"car", 6},
        {L"cas", 6},     // after every headword: the last row
        {L"zzzz", 6},
        {L"", 0},        // the first entry's line
        {L"A", 6},       // no unit for it: 255 sorts last
        {L"b1", 6},
        {L"aa b", 1},    // space is a unit too
    });
}

TEST(FindRow, OneRowDictionaryAlwaysGivesRowZero)
{
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"only\tone"});
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    ASSERT_EQ(table.rowCount, 1);
    ExpectRows(table, {{L"", 0}, {L"a", 0}, {L"only", 0}, {L"zzz", 0}, {L"\u0436", 0}});
}

TEST(FindRow, StopsAtTheEndOfTheText)
{
    // The index promises two billion rows over a text of two lines: a
    // lookup past the text must not go on reading to the promised end.
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"a\t1", "b\t2"});
    WriteIndex(d.basePath + ".ind", {{0, 0, 0}, {0xFFFFFF00u, 8, 2000000000u}});
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    ASSERT_EQ(table.rowCount, 2000000000);
    EXPECT_EQ(table.FindRow("b"), 1);
    EXPECT_EQ(table.FindRow("c"), 2000000000 - 1);

    // The final entry's own line lies past the text: it is no row.
    WriteIndex(d.basePath + ".ind", {{0, 0, 0}, {0x0C000000, 400, 2}});
    ASSERT_TRUE(table.OpenDictionary(d));
    ASSERT_EQ(table.rowCount, 2);
    EXPECT_EQ(table.FindRow("c"), 1);
    EXPECT_EQ(table.FindRow("z"), 1);
    EXPECT_EQ(table.FindRow("b"), 1);
    EXPECT_EQ(table.FindRow(""), 0);
}

// The Czech alphabet, "ch" one unit after "h", in both encodings.
struct Letter {
    const char *latin2, *utf8;
};
const Letter kCzech[] = {
    {"a", "a"}, {"\xE1", "\xC3\xA1"}, {"b", "b"}, {"c", "c"}, {"\xE8", "\xC4\x8D"}, {"d", "d"},
    {"\xEF", "\xC4\x8F"}, {"e", "e"}, {"\xE9", "\xC3\xA9"}, {"\xEC", "\xC4\x9B"}, {"f", "f"}, {"g", "g"},
    {"h", "h"}, {"ch", "ch"}, {"i", "i"}, {"\xED", "\xC3\xAD"}, {"j", "j"}, {"k", "k"}, {"l", "l"},
    {"m", "m"}, {"n", "n"}, {"\xF2", "\xC5\x88"}, {"o", "o"}, {"\xF3", "\xC3\xB3"}, {"p", "p"}, {"q", "q"},
    {"r", "r"}, {"\xF8", "\xC5\x99"}, {"s", "s"}, {"\xB9", "\xC5\xA1"}, {"t", "t"}, {"\xBB", "\xC5\xA5"},
    {"u", "u"}, {"\xFA", "\xC3\xBA"}, {"\xF9", "\xC5\xAF"}, {"v", "v"}, {"w", "w"}, {"x", "x"}, {"y", "y"},
    {"\xFD", "\xC3\xBD"}, {"z", "z"}, {"\xBE", "\xC5\xBE"},
};

std::string CzechTable(bool utf8)
{
    // "ch" must stand before "c", or "c" would always match first.
    std::string first, rest = " \t2\n";
    int code = 10;
    for (const Letter &l : kCzech) {
        std::string line = std::string(utf8 ? l.utf8 : l.latin2) + "\t" + std::to_string(code++) + "\n";
        (std::string(l.utf8) == "ch" ? first : rest) += line;
    }
    return first + rest;
}

std::string ToLatin2(std::string s)
{
    for (const Letter &l : kCzech) {
        const std::string from = l.utf8, to = l.latin2;
        for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
            s.replace(p, from.size(), to);
    }
    return s;
}

// UTF-8 source text of the dictionary, in Czech order.
const char *const kCzechLines[] = {
    "abeceda\talphabet", "abecední\talphabetical", "ahoj\thello", "cesta\troad", "čaj\ttea",
    "čas\ttime", "dům\thouse", "hrad\tcastle", "hudba\tmusic", "chata\tcottage",
    "chléb\tbread", "ihned\tat once", "řeka\triver", "škola\tschool", "žena\twoman",
};

struct Charset {
    const char *name;
    bool utf8;
};

void PrintTo(const Charset &c, std::ostream *os) { *os << c.name; }

class Czech : public ::testing::TestWithParam<Charset> {
protected:
    void SetUp() override
    {
        std::vector<std::string> lines;
        for (const char *l : kCzechLines)
            lines.push_back(GetParam().utf8 ? l : ToLatin2(l));
        d = MakeDictionary(dir, "cs", CzechTable(GetParam().utf8), lines, GetParam().name);
        ihash_table t = LoadTable(d.collationPath);
        for (size_t i = 1; i < lines.size(); i++) {
            ihash_key a = KeyOf(t, lines[i - 1]), b = KeyOf(t, lines[i]);
            ASSERT_LT(hashcmp(&a, &b), 0) << "fixture out of order at line " << i;
        }
        ihash_close(&t);
        ASSERT_TRUE(table.OpenDictionary(d));
        ASSERT_EQ(table.rowCount, 15);
    }

    TempDir dir;
    DictionaryDescriptor d;
    BigGridTable table;
};

TEST_P(Czech, CellsDecodeWithTheCharset)
{
    EXPECT_EQ(table.GetValue(4, 0), wxString(L"\u010Daj"));
    EXPECT_EQ(table.GetValue(6, 0), wxString(L"d\u016Fm"));
    EXPECT_EQ(table.GetValue(10, 0), wxString(L"chl\u00E9b"));
    EXPECT_EQ(table.GetValue(12, 0), wxString(L"\u0159eka"));
    EXPECT_EQ(table.GetValue(14, 1), "woman");
}

TEST_P(Czech, LookupFollowsTheCollation)
{
    ExpectRows(table, {
        {L"\u010Daj", 4},      // čaj
        {L"\u010Da", 4},
        {L"\u010Das", 5},
        {L"c", 3},
        {L"cz", 4},            // c sorts before č
        {L"h", 7},
        {L"hz", 9},            // every h-word sorts before ch
        {L"ch", 9},
        {L"chl\u00E9b", 10},
        {L"chm", 11},
        {L"abeced", 0},
        {L"abecedn", 1},
        {L"\u017Eena", 14},
        {L"\u017Eeny", 14},    // past the end
        {L"", 0},
        {L"\u010Caj", 14},     // capital Č has no unit
        {L"\u010D\u0436", 6},  // Cyrillic ж: no unit, and not in ISO-8859-2 at all
        {L"\u0436", 14},
    });
}

// Rows: 3 cesta, 4 čaj, 7 hrad, 9 chata, 10 chléb, 14 žena.
TEST_P(Czech, BeginsWithComparesUnitsNotBytes)
{
    const struct {
        const wchar_t *word;
        int row;
        bool begins;
    } cases[] = {
        {L"c", 3, true},       {L"c", 9, false},  // "ch" is a letter of its own
        {L"ch", 9, true},      {L"ch", 10, true}, {L"cha", 10, false},
        {L"h", 7, true},       {L"h", 9, false},  {L"\u010D", 4, true},
        {L"c", 4, false},      {L"\u017Eena", 14, true}, {L"\u017Eeny", 14, false},
        {L"", 9, true},        {L"Chata", 9, false},  // no unit for capitals here
        {L"chata", 99, false}, {L"", -1, false},      // outside the table
    };
    for (const auto &c : cases)
        EXPECT_EQ(table.BeginsWith(c.row, c.word), c.begins)
            << wxString(c.word).utf8_str().data() << " at row " << c.row;
}

TEST_P(Czech, BeginsWithTheFoundRowAgreesWithReadingIt)
{
    // The found row's key is kept by the lookup; reading the row again must
    // give the same answer.
    for (const wchar_t *word : {L"c", L"cz", L"ch", L"chl", L"chm", L"hz", L"\u010Da", L"x", L"", L"\u0436"}) {
        const int32_t row = table.FindRow(word);
        const bool kept = table.BeginsWith(row, word);
        table.FindRow(L"\u017Eena");  // forgets row's key unless row is 14
        if (row != 14) {
            EXPECT_EQ(table.BeginsWith(row, word), kept) << wxString(word).utf8_str().data();
        }
    }
    EXPECT_TRUE(table.BeginsWith(table.FindRow(L"chl"), L"chl"));
    EXPECT_FALSE(table.BeginsWith(table.FindRow(L"chm"), L"chm"));
    EXPECT_FALSE(table.BeginsWith(table.FindRow(L"cz"), L"cz"));
}

// "?" and "*" match folded headwords from their start, as a full-text search
// matches them; a word in quotes is looked up as it stands. Rows: 0 abeceda,
// 1 abecední, 3 cesta, 4 čaj, 7 hrad, 8 hudba, 9 chata, 13 škola, 14 žena.
TEST_P(Czech, WildcardsAndQuotesInTheLookup)
{
    const struct {
        const wchar_t *word;
        int row;      // FindRow's
        bool begins;  // BeginsWith that row
    } cases[] = {
        {L"h?d", 8, true},            // hudba; hrad has two letters between h and d
        {L"h?a", 7, true},            // hrad, before hudba; chata begins with c
        {L"ch?t", 9, true},           // after a unit of two letters
        {L"?aj", 4, true},            // čaj: a leading wildcard, diacritics folded
        {L"*ola", 13, true},          // škola: any run first
        {L"c*a", 3, true},            // cesta: the first in the dictionary's order
        {L"ŽEN?", 14, true},     // ŽEN? finds žena: case folded
        {L"abeced?i", 1, true},       // abecední: the accent folded in the word too
        {L"x?z", 14, false},          // none: where "x" leads, past the end
        {L"cha?x", 9, false},         // none: where "cha" leads
        {L"*", 0, true},              // every headword
        {L"\"čaj\"", 4, true}, // quoted: the word between the quotes
        {L"\"h?d\"", 9, false},     // quoted: "?" is a character, with no unit
    };
    for (const auto &c : cases) {
        const std::string word = wxString(c.word).utf8_string();
        const int32_t row = table.FindRow(c.word);
        EXPECT_EQ(row, c.row) << word;
        EXPECT_EQ(table.BeginsWith(row, c.word), c.begins) << word;
    }
    EXPECT_FALSE(table.BeginsWith(8, L"h?a"));
    EXPECT_FALSE(table.BeginsWith(99, L"*"));
}

INSTANTIATE_TEST_SUITE_P(Charsets, Czech,
                         ::testing::Values(Charset{"ISO-8859-2", false}, Charset{"UTF-8", true},
                                           Charset{"iso-8859-2", false}, Charset{"utf-8", true}),
                         [](const ::testing::TestParamInfo<Charset> &p) {
                             return std::string(p.param.utf8 ? "utf8" : "latin2") + (p.index < 2 ? "" : "_lower");
                         });

TEST(Charset, NoneMeansIsoLatin1)
{
    TempDir dir;
    std::vector<std::string> lines;
    for (const char *l : kCzechLines)
        lines.push_back(ToLatin2(l));
    DictionaryDescriptor d = MakeDictionary(dir, "cs", CzechTable(false), lines);
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    // Each byte shows as the character of the same number.
    EXPECT_EQ(table.GetValue(4, 0), wxString(L"\u00E8aj"));
    EXPECT_EQ(table.FindRow(wxString(L"\u00E8aj")), 4);
    EXPECT_EQ(table.FindRow(wxString(L"\u010Daj")), 14);  // č is no Latin-1 character
}

TEST(Charset, BytesThatAreNoTextShowByteForByte)
{
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"ab\xFF\tc\xC3"}, "UTF-8");
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    EXPECT_EQ(table.GetValue(0, 0), wxString(L"ab\u00FF"));
    EXPECT_EQ(table.GetValue(0, 1), wxString(L"c\u00C3"));
}

} // namespace

namespace {

// The names the charset library knows, under any spelling; US-ASCII text
// shows a byte past ASCII as itself, as ISO-8859-1 does.
TEST(Charset, NamesTheCharsetLibraryKnowsLoadOthersFail)
{
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"a\xE9\t1"});
    const std::pair<const char *, const wchar_t *> known[] = {
        {"US-ASCII", L"a\u00E9"}, {"ISO-8859-1", L"a\u00E9"}, {"iso8859-2", L"a\u00E9"}, {"latin2", L"a\u00E9"},
        {"windows-1250", L"a\u00E9"}, {"KOI8-R", L"a\u0418"}, {"utf8", L"a\u00E9"},  // not UTF-8: shown byte for byte
    };
    for (const auto &[name, shown] : known) {
        BigGridTable table;
        d.charset = name;
        ASSERT_TRUE(table.OpenDictionary(d)) << name;
        EXPECT_EQ(table.GetValue(0, 0), wxString(shown)) << name;
    }
    for (const char *name : {"no-such-charset", "default", "\xC3\xA9"}) {
        BigGridTable table;
        d.charset = name;
        EXPECT_FALSE(table.OpenDictionary(d)) << name;
    }
}

} // namespace
