// The dictionary table without a grid: row counts, cells, the line cache,
// recoding and loading failures.
#include "BigGridTable.h"
#include "test_descriptor.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Counts {
    const char *what;
    std::string tail;  // the text from the final entry's offset on
    uint32_t extraOffset;  // added to the final entry's offset
    bool withText;
    int expected;
};

TEST(RowCount, ReadsOnlyFromTheFinalEntryOn)
{
    const std::string filler = "head\tignored by the count\nmore\tfiller\n";
    const uint32_t p = uint32_t(filler.size());
    const std::string five = "v\t1\nw\t2\nx\t3\ny\t4\nz\t5\n";
    const Counts cases[] = {
        {"five lines", five, 0, true, 1005},
        {"no final line feed", five.substr(0, five.size() - 1), 0, true, 1004},
        {"offset past the end", five, 1000, true, 1000},
        {"no text file", five, 0, false, 1000},
        {"a line of 5,000 bytes", "v\t" + std::string(5000, 'x') + "\nw\t\n", 0, true, 1002},
    };
    for (const Counts &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        DictionaryDescriptor d;
        d.basePath = dir / "d";
        d.collationPath = dir / "lang";
        WriteFile(d.collationPath, AsciiTable());
        WriteIndex(d.basePath + ".ind", {{0, 0, 0}, {0x0A000000, p + c.extraOffset, 1000}});
        if (c.withText)
            WriteFile(d.basePath + ".txt", filler + c.tail);
        BigGridTable table;
        ASSERT_TRUE(table.OpenDictionary(d));
        EXPECT_EQ(table.GetNumberRows(), c.expected);
        EXPECT_EQ(table.rowCount, c.expected);
    }
}

TEST(Cells, SplitAtTabsAfterTrimming)
{
    struct Case {
        std::string line, head, translation;
    } cases[] = {
        {"dog\tpes\tnoun, animal", "dog", "pes"},
        {"no tab at all  ", "no tab at all", ""},
        {"cat\t", "cat", ""},
        {"cow\tkráva\t \r", "cow", "kráva"},
        {"a b\tc d", "a b", "c d"},
        {"ox\t\tnote", "ox", ""},
        {"", "", ""},
        {"pig\tprase \r", "pig", "prase"},
    };
    TempDir dir;
    std::vector<std::string> lines;
    for (const Case &c : cases)
        lines.push_back(c.line);
    // One index entry at line 0 is enough for reading; the order is no matter here.
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"a"}, "UTF-8");
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    WriteFile(d.basePath + ".txt", text);
    WriteIndex(d.basePath + ".ind", {{0, 0, 0}});

    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    ASSERT_EQ(table.GetNumberRows(), int(std::size(cases)));
    EXPECT_EQ(table.GetNumberCols(), 2);
    for (int r = 0; r < int(std::size(cases)); r++) {
        SCOPED_TRACE(cases[r].line);
        EXPECT_EQ(table.GetValue(r, 0), wxString::FromUTF8(cases[r].head));
        EXPECT_EQ(table.GetValue(r, 1), wxString::FromUTF8(cases[r].translation));
        EXPECT_EQ(table.GetValue(r, 5), wxString::FromUTF8(cases[r].translation));
        EXPECT_FALSE(table.IsEmptyCell(r, 0));
    }
    table.SetValue(0, 0, "changed");
    EXPECT_EQ(table.GetValue(0, 0), "dog");
}

// Rows "w000\tt000" to "w199\tt199" under an index with an entry every
// ten lines, so reads go forward from an indexed line.
class CacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::string> lines;
        std::string text;
        std::vector<IndexEntry> entries;
        for (int i = 0; i < 200; i++) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "w%03d\tt%03d\n", i, i);
            if (i % 10 == 0)
                entries.push_back({uint32_t(i), uint32_t(text.size()), uint32_t(i)});
            text += buf;
        }
        d.basePath = dir / "d";
        d.collationPath = dir / "lang";
        WriteFile(d.collationPath, AsciiTable());
        WriteFile(d.basePath + ".txt", text);
        WriteIndex(d.basePath + ".ind", entries);
        ASSERT_TRUE(table.OpenDictionary(d));
        ASSERT_EQ(table.rowCount, 200);
    }

    wxString Head(int r) { return wxString::Format("w%03d", r); }
    void HideText() { ASSERT_EQ(std::rename((d.basePath + ".txt").c_str(), (dir / "away").c_str()), 0); }
    void ShowText() { ASSERT_EQ(std::rename((dir / "away").c_str(), (d.basePath + ".txt").c_str()), 0); }

    TempDir dir;
    DictionaryDescriptor d;
    BigGridTable table;
};

TEST_F(CacheTest, KeepsTheLastHundredLinesFirstInFirstOut)
{
    for (int r = 0; r < 100; r++)
        ASSERT_EQ(table.GetValue(r, 0), Head(r));
    HideText();
    // All hundred are served without the file, both columns.
    for (int r = 99; r >= 0; r--) {
        EXPECT_EQ(table.GetValue(r, 0), Head(r));
        EXPECT_EQ(table.GetValue(r, 1), wxString::Format("t%03d", r));
    }
    ShowText();
    // Row 0 was read first, so the next miss evicts it however often it was used.
    EXPECT_EQ(table.GetValue(150, 0), Head(150));
    HideText();
    EXPECT_EQ(table.GetValue(0, 0), "");
    for (int r = 1; r < 100; r++)
        EXPECT_EQ(table.GetValue(r, 0), Head(r)) << r;
    EXPECT_EQ(table.GetValue(150, 1), "t150");
}

TEST_F(CacheTest, UnreadableTextGivesEmptyCellsAndLeavesTheCache)
{
    ASSERT_EQ(table.GetValue(5, 0), Head(5));
    HideText();
    auto before = table.cacheRow;
    EXPECT_EQ(table.GetValue(6, 0), "");
    EXPECT_EQ(table.GetValue(6, 1), "");
    EXPECT_EQ(table.cacheRow, before);
    EXPECT_EQ(table.GetValue(5, 1), "t005");
    ShowText();
    EXPECT_EQ(table.GetValue(6, 0), Head(6));
}

TEST_F(CacheTest, LoadEmptiesTheCache)
{
    for (int r = 0; r < 4; r++)
        ASSERT_EQ(table.GetValue(r, 0), Head(r));
    std::string text = ReadFile(d.basePath + ".txt");
    text[1] = 'X';   // "wX00"
    text[11] = 'Y';  // "wY01"
    WriteFile(d.basePath + ".txt", text);
    EXPECT_EQ(table.GetValue(0, 0), Head(0));  // still cached
    ASSERT_TRUE(table.OpenDictionary(d));
    EXPECT_EQ(table.GetValue(0, 0), "wX00");
    EXPECT_EQ(table.GetValue(1, 0), "wY01");
    EXPECT_EQ(table.GetValue(3, 0), Head(3));
}

TEST(Cells, RowBeyondTheTextShowsTheLastLineRead)
{
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"a\t1", "b\t2"});
    WriteIndex(d.basePath + ".ind", {{0, 0, 0}, {0x0B000000, 4, 1}, {0x0C000000, 400, 7}});
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    EXPECT_EQ(table.rowCount, 7);
    EXPECT_EQ(table.GetValue(5, 0), "b");  // read on from line 1 into the end
    EXPECT_EQ(table.GetValue(7, 0), "");   // the indexed line itself is past the end
}

TEST(Cells, LongLinesAreOneRowEach)
{
    TempDir dir;
    const std::string x(5000, 'x'), y(12000, 'y');
    // betaa, betab and betac share their first four units, so the index
    // holds only betaa and every read crosses the long lines.
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(),
                                            {"alpha\tone", "betaa\t" + x, "betab\t" + y, "betac\tthree"});
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    EXPECT_EQ(table.rowCount, 4);
    EXPECT_EQ(table.GetValue(3, 1), "three");
    EXPECT_EQ(table.GetValue(1, 1), wxString(x));
    // The display keeps 9,999 bytes of a line.
    EXPECT_EQ(table.GetValue(2, 1), wxString(y.substr(0, 9999 - 6)));
    EXPECT_EQ(table.GetValue(2, 0), "betab");
    const std::pair<const char *, int> finds[] = {
        {"betab", 2}, {"betac", 3}, {"betaz", 3}, {"bet", 1}, {"alpha", 0}, {"z", 3}};
    for (auto [word, row] : finds)
        EXPECT_EQ(table.FindRow(word), row) << word;
}

TEST(Recode, PairsChainInBothDirections)
{
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"xx\tone", "xy\ttwo", "yy\tthree", "zz\tfour"});
    BigGridTable table;
    table.recodeFrom[0] = "x";
    table.recodeTo[0] = "y";
    table.recodeFrom[1] = "y";
    table.recodeTo[1] = "z";
    table.recodeCount = 2;

    std::string s = "xy";
    table.RecodeText(s, false);
    EXPECT_EQ(s, "xy") << "pairs apply only when active";

    table.recodeActive = true;
    table.RecodeText(s, false);
    EXPECT_EQ(s, "zz");
    table.RecodeText(s, true);
    EXPECT_EQ(s, "yy");

    ASSERT_TRUE(table.OpenDictionary(d));
    EXPECT_EQ(table.GetValue(1, 0), "zz");
    EXPECT_EQ(table.GetValue(3, 0), "zz");
    // "zz" typed is "yy" in the files.
    EXPECT_EQ(table.FindRow("zz"), 2);

    // A pair whose side is empty must not hang the replacement.
    table.recodeFrom[2] = "";
    table.recodeTo[2] = "";
    table.recodeFrom[3] = "t";
    table.recodeTo[3] = "TT";
    table.recodeCount = 4;
    s = "tot";
    table.RecodeText(s, false);
    EXPECT_EQ(s, "TToTT");
    table.RecodeText(s, true);
    EXPECT_EQ(s, "tot");
}

TEST(Recode, StaysAcrossLoads)
{
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"ab\tc"});
    BigGridTable table;
    table.recodeActive = true;
    table.recodeFrom[0] = "a";
    table.recodeTo[0] = "q";
    table.recodeCount = 1;
    ASSERT_TRUE(table.OpenDictionary(d));
    ASSERT_TRUE(table.OpenDictionary(d));
    EXPECT_TRUE(table.recodeActive);
    EXPECT_EQ(table.recodeCount, 1);
    EXPECT_EQ(table.GetValue(0, 0), "qb");
}

// The recode pairs of the demo's cp1250.rec: Š š Ť ť Ž ž Ś ś Ź ź as
// Windows-1250 stores them, and as ISO-8859-2 shows them.
void SetDemoRecodePairs(BigGridTable &table)
{
    const std::string from = "\x8a\x9a\x8d\x9d\x8e\x9e\x8c\x9c\x8f\x9f";
    const std::string to = "\xa9\xb9\xab\xbb\xae\xbe\xa6\xb6\xac\xbc";
    for (size_t i = 0; i < from.size(); i++) {
        table.recodeFrom[i] = from.substr(i, 1);
        table.recodeTo[i] = to.substr(i, 1);
    }
    table.recodeCount = int32_t(from.size());
    table.recodeActive = true;
}

// The pairs work on bytes: applied to UTF-8 they turned the 0x9F of ß
// (C3 9F) into the 0xBC of ü, showing "straüe", and the A9 of a typed é into
// 8A, so that "café" was not found.
TEST(Recode, OnlyDictionariesWhoseLineNamesNoCharset)
{
    TempDir dir;
    const std::string utf8Table = AsciiTable() + "\xc3\xa4\t100\n\xc3\xa9\t101\n\xc3\x9f\t102\n";
    DictionaryDescriptor utf8 = MakeDictionary(
        dir, "utf8", utf8Table,
        {"b\xc3\xa4r\tbear", "cafe\xc3\x9f\tnone", "caf\xc3\xa9\tcoffee", "stra\xc3\x9f" "e\tstreet", "zoo\tzoo"},
        "UTF-8");
    utf8.charsetNamed = true;
    // Windows-1250 shown as ISO-8859-2, its charset the default rather than
    // its own: "škoda" and "žena".
    DictionaryDescriptor cp1250 = MakeDictionary(dir, "cp1250", AsciiTable() + "\x9a\t100\n\x9e\t101\n",
                                                 {"\x9akoda\tdamage", "\x9e" "ena\twoman"}, "ISO-8859-2");
    BigGridTable table;
    SetDemoRecodePairs(table);

    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(table.OpenDictionary(utf8));
        const char *const shown[] = {"b\xc3\xa4r", "cafe\xc3\x9f", "caf\xc3\xa9", "stra\xc3\x9f" "e", "zoo"};
        for (int r = 0; r < 5; r++)
            EXPECT_EQ(table.GetValue(r, 0), wxString::FromUTF8(shown[r])) << r;
        for (int r = 0; r < 5; r++)
            EXPECT_EQ(table.FindRow(wxString::FromUTF8(shown[r])), r) << r;

        ASSERT_TRUE(table.OpenDictionary(cp1250));
        EXPECT_EQ(table.GetValue(0, 0), wxString::FromUTF8("\xc5\xa1koda"));
        EXPECT_EQ(table.GetValue(1, 0), wxString::FromUTF8("\xc5\xbe" "ena"));
        EXPECT_EQ(table.FindRow(wxString::FromUTF8("\xc5\xbe")), 1);
        EXPECT_EQ(table.FindRow(wxString::FromUTF8("\xc5\xa1koda")), 0);
    }

    // A failed load keeps the shown dictionary's way of showing.
    DictionaryDescriptor missing = utf8;
    missing.basePath = dir / "missing";
    EXPECT_FALSE(table.OpenDictionary(missing));
    EXPECT_EQ(table.FindRow(wxString::FromUTF8("\xc5\xbe")), 1);
}

// What a failed load leaves: everything of the dictionary shown before.
class FailedLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        shown = MakeDictionary(dir, "shown", AsciiTable(), {"apple\tjablko", "pear\thruska", "plum\tslivka"});
        next = MakeDictionary(dir, "next", AsciiTable(), {"one\t1", "two\t2"});
        ASSERT_TRUE(table.OpenDictionary(shown));
        ASSERT_EQ(table.GetValue(0, 0), "apple");
        next.autoSizeRows = true;
    }

    void ExpectShownIntact()
    {
        EXPECT_EQ(table.rowCount, 3);
        EXPECT_EQ(table.textPath, shown.basePath + ".txt");
        EXPECT_EQ(table.GetValue(0, 1), "jablko");  // cached
        EXPECT_EQ(table.GetValue(2, 1), "slivka");  // read through the kept index
        EXPECT_EQ(table.FindRow("pl"), 2);
    }

    TempDir dir;
    DictionaryDescriptor shown, next;
    BigGridTable table;
};

TEST_F(FailedLoad, MissingOrDamagedIndexChangesOnlyAutoSizeRows)
{
    const std::pair<const char *, std::string> damage[] = {
        {"missing", ""},
        {"empty", std::string()},
        {"too short", std::string("\0\0\0\0\1\2\3", 7)},
        {"count of all ones", std::string("\xFF\xFF\xFF\xFF", 4) + std::string(12, '\0')},
        {"count above the entries", std::string("\5\0\0\0", 4) + std::string(24, '\0')},
        {"bytes after the entries", std::string(16, '\0') + "x"},
    };
    for (const auto &[what, bytes] : damage) {
        SCOPED_TRACE(what);
        if (std::string(what) == "missing")
            std::remove((next.basePath + ".ind").c_str());
        else
            WriteFile(next.basePath + ".ind", bytes);
        table.autoSizeRows = false;
        ihmem_entry *entries = table.index.entries;
        EXPECT_FALSE(table.OpenDictionary(next));
        EXPECT_TRUE(table.autoSizeRows);
        EXPECT_EQ(table.index.entries, entries);
        ExpectShownIntact();
    }
}

// A set dictbuild cannot write fails too, though the toolkit knows it; the
// other names of a set it writes open.
TEST_F(FailedLoad, UnknownCharsetFailsLikeAMissingIndex)
{
    for (const char *charset : {"no-such-charset", "SHIFT_JIS", "UTF-16", "GB18030", "ISO-8859-2//TRANSLIT"}) {
        SCOPED_TRACE(charset);
        next.charset = charset;
        EXPECT_FALSE(table.OpenDictionary(next));
        EXPECT_TRUE(table.autoSizeRows);
        ExpectShownIntact();
    }
    next.charset = "latin2";
    EXPECT_TRUE(table.OpenDictionary(next));
}

// The shown dictionary stays whole, its index included: rows that are not
// cached must still be read at the right offsets.
TEST_F(FailedLoad, MissingCollationKeepsTheShownDictionaryWhole)
{
    std::remove(next.collationPath.c_str());
    ihmem_entry *entries = table.index.entries;
    EXPECT_FALSE(table.OpenDictionary(next));
    EXPECT_TRUE(table.autoSizeRows);
    EXPECT_EQ(table.index.entries, entries);
    ExpectShownIntact();
}

TEST(Load, MissingTextStillLoads)
{
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"a\t1", "b\t2", "c\t3"});
    std::remove((d.basePath + ".txt").c_str());
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    EXPECT_EQ(table.rowCount, 2);  // the final entry's line
    EXPECT_EQ(table.GetValue(0, 0), "");
    EXPECT_EQ(table.FindRow("c"), 2);  // the entry found, no text to scan
}

TEST(Load, NewTableIsEmpty)
{
    BigGridTable table;
    EXPECT_EQ(table.GetNumberRows(), 0);
    EXPECT_FALSE(table.autoSizeRows);
    EXPECT_FALSE(table.recodeActive);
    EXPECT_EQ(table.recodeCount, 0);
    EXPECT_EQ(table.GetValue(0, 0), "");
    EXPECT_EQ(table.FindRow("word"), 0);
    EXPECT_EQ(table.GetView(), nullptr);
}

// A windows-1250 dictionary: "žlutý" is the bytes 9E 6C 75 74 FD.
DictionaryDescriptor CzechColours(const TempDir &dir)
{
    return MakeDictionary(dir, "cs", AsciiTable(),
                          {"gold\tzlato", "white\tb\xEDl\xFD", "yellow\t\x9Elut\xFD", "yellowish\t\x9Elutav\xFD"},
                          "windows-1250");
}

TEST(FullTextHits, TheTableShowsTheHitsAsItsRows)
{
    TempDir dir;
    BigGridTable table;
    std::vector<int> told;  // the row heights the listener was told
    table.SetRowsReplacedListener([&](int rowHeight) { told.push_back(rowHeight); });
    ASSERT_TRUE(table.OpenDictionary(CzechColours(dir)));
    FullTextScanner search;
    EXPECT_EQ(table.ShowHits(&search), 4);
    EXPECT_EQ(told, (std::vector<int>{20, 20}));  // the rows are others: the grid starts over
    EXPECT_TRUE(table.ShowingHits());
    search.Start(table.TextSearch(wxString::FromUTF8("ZLUT"), ScanRequest::Mode::Contains));
    search.Wait();
    EXPECT_EQ(table.GetNumberRows(), 0);  // until taken up
    EXPECT_EQ(table.TakeFoundHits(), 0);
    ASSERT_EQ(table.GetNumberRows(), 2);
    EXPECT_EQ(table.DictionaryLine(0), 2);
    EXPECT_EQ(table.DictionaryLine(1), 3);
    EXPECT_EQ(table.DictionaryLine(2), -1);
    EXPECT_EQ(table.DictionaryLine(-1), -1);
    EXPECT_EQ(table.GetValue(1, 0), "yellowish");
    EXPECT_EQ(table.GetValue(0, 1), wxString::FromUTF8("žlutý"));
    EXPECT_EQ(table.GetValue(2, 0), "");

    // Every row again, by request or by a new dictionary.
    EXPECT_EQ(table.ShowHits(nullptr), 2);
    EXPECT_EQ(table.GetNumberRows(), 4);
    EXPECT_EQ(table.DictionaryLine(3), 3);
    EXPECT_EQ(table.DictionaryLine(4), -1);
    table.ShowHits(&search);
    table.TakeFoundHits();
    ASSERT_TRUE(table.OpenDictionary(CzechColours(dir)));
    EXPECT_FALSE(table.ShowingHits());
    EXPECT_EQ(table.GetNumberRows(), 4);
    EXPECT_EQ(told.size(), 5u);  // two more ShowHits and the load, told once
}

TEST(FullTextHits, TypedTextIsSearchedInTheDictionarysBytes)
{
    TempDir dir;
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(CzechColours(dir)));
    const struct {
        const char *typed;  // UTF-8
        std::string term;
        bool exact;
    } cases[] = {
        {"žlutý", "\x9Elut\xFD", false},
        {"\"žlutý\"", "\x9Elut\xFD", true},
        {"ø", "o", false},       // no such letter in windows-1250: its base letter
        {"\"ø\"", "", true},     // exactly it cannot be there
        {"日本", "", false},     // no bytes even folded
    };
    for (const auto &c : cases) {
        const ScanRequest req = table.TextSearch(wxString::FromUTF8(c.typed), ScanRequest::Mode::HeadwordPrefix);
        EXPECT_EQ(req.query.term, c.term) << c.typed;
        EXPECT_EQ(req.query.exact, c.exact) << c.typed;
        EXPECT_EQ(req.mode, ScanRequest::Mode::HeadwordPrefix);
        EXPECT_EQ(req.path, table.textPath);
        EXPECT_EQ(req.charset, "windows-1250");
        EXPECT_EQ(req.rowLimit, 4u);
    }

    // A dictionary without a charset of its own takes the recode pairs.
    DictionaryDescriptor plain = CzechColours(dir);
    plain.charset.clear();
    ASSERT_TRUE(table.OpenDictionary(plain));
    table.recodeFrom[0] = "\x9E";
    table.recodeTo[0] = "z";
    table.recodeCount = 1;
    table.recodeActive = true;
    EXPECT_EQ(table.TextSearch("\"zlut\"", ScanRequest::Mode::Contains).query.term, "\x9Elut");
}

// The demo's Windows-1250 sample shown as ISO-8859-2 through its recode
// pairs: a folded search, of the text and of headword beginnings, folds the
// letters as the grid shows them, and a quoted one matches them exactly.
TEST(FullTextHits, FoldTheLettersTheRecodePairsShow)
{
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "cp1250", AsciiTable() + "\x9a\t100\n\x9e\t101\n",
                                            {"\x9akola\tschool", "\x9e" "ena\twoman", "\x9eivot\tlife"}, "ISO-8859-2");
    BigGridTable table;
    SetDemoRecodePairs(table);
    ASSERT_TRUE(table.OpenDictionary(d));
    ASSERT_EQ(table.GetValue(1, 0), wxString::FromUTF8("\xc5\xbe" "ena"));
    const struct {
        const char *typed;  // UTF-8
        ScanRequest::Mode mode;
        std::vector<uint32_t> rows;
    } cases[] = {
        {"zena", ScanRequest::Mode::Contains, {1}},
        {"\xc5\xbe" "ena", ScanRequest::Mode::Contains, {1}},            // žena
        {"\xc5\xa0KOLA", ScanRequest::Mode::Contains, {0}},              // ŠKOLA
        {"\"\xc5\xbe" "ena\"", ScanRequest::Mode::Contains, {1}},        // quoted: exact
        {"\"zena\"", ScanRequest::Mode::Contains, {}},
        {"skola", ScanRequest::Mode::HeadwordPrefix, {0}},
        {"zivot", ScanRequest::Mode::HeadwordPrefix, {2}},
        {"z", ScanRequest::Mode::HeadwordPrefix, {1, 2}},
    };
    for (const auto &c : cases) {
        std::atomic<bool> cancel{false};
        std::vector<uint32_t> rows;
        ScanText(table.TextSearch(wxString::FromUTF8(c.typed), c.mode), cancel, false,
                 [&](std::vector<ScanHit> &hits) {
                     for (const ScanHit &h : hits)
                         rows.push_back(h.row);
                 });
        EXPECT_EQ(rows, c.rows) << c.typed;
    }
}

} // namespace
