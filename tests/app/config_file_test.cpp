// The configuration and recode file formats, without a window.
#include "ConfigParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

#include <stdlib.h>
#include <unistd.h>

namespace {

using Kind = ConfigSetting::Kind;

// The default is the variant that takes the UNX and UNIX recode keys and skips a bare CR LF line;
// true selects the other rules.
ConfigFile Parse(const std::string &text, bool windows = false)
{
    return ParseConfig(text, windows);
}

TEST(ConfigFile, TheCompleteExampleFile)
{
    ConfigFile c = Parse("[Dictionaries]\n"
                         "name=file,language,20,0\n"
                         "[Recode]\n"
                         "UNX=name\n"
                         "[Settings]\n"
                         "GEOMETRY=0,0,300,200,150\n"
                         "DRAWGRID=1\n"
                         "COLORODBG=192,192,192\n");
    // A size is asserted, not just expected, wherever elements are read afterwards, because
    // indexing an empty vector is undefined.
    ASSERT_EQ(c.dictionaries.size(), 1u);
    const DictionaryDescriptor &d = c.dictionaries[0];
    EXPECT_EQ(d.name, "name");
    EXPECT_EQ(d.basePath, "./data/file");
    EXPECT_EQ(d.collationPath, "./lang/lang.language");
    EXPECT_EQ(d.rowHeight, 20u);
    EXPECT_FALSE(d.autoSizeRows);
    // The line has four fields and the file has no ENCODING, so no charset is known at all.
    EXPECT_EQ(d.charset, "");
    EXPECT_TRUE(c.recodeSelected);
    EXPECT_EQ(c.recodePath, "./lang/name.rec");
    ASSERT_EQ(c.settings.size(), 3u);
    EXPECT_EQ(c.settings[0].kind, Kind::Geometry);
    EXPECT_EQ(c.settings[0].numbers, (std::array<int32_t, 5>{0, 0, 300, 200, 150}));
    EXPECT_EQ(c.settings[1].kind, Kind::DrawGrid);
    EXPECT_EQ(c.settings[1].numbers[0], 1);
    EXPECT_EQ(c.settings[2].kind, Kind::OddBackground);
    // The number array has five places for each kind of setting; a colour fills three and the rest
    // stay 0.
    EXPECT_EQ(c.settings[2].numbers, (std::array<int32_t, 5>{192, 192, 192, 0, 0}));
    EXPECT_FALSE(c.settings[2].relative);
}

// Which [Dictionaries] lines become dictionaries, by name, for the line and
// section rules.
TEST(ConfigFile, LinesAndSections)
{
    // The keys show which text is trimmed: white space goes from the end of the whole line, not
    // from around the key, so "a \t=x  \t" is named "a \t" and " c#" keeps its leading space. The
    // limit row has eleven lines, 0 to 10, of which the first ten are kept.
    struct Case {
        const char *what;
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"lines before the first header", "a=x\n[Dictionaries]\nb=y\n", {"b"}},
        {"comment only at the start", "[Dictionaries]\n#a=x\nb=#y\n c#=z\n", {"b", " c#"}},
        {"a lone line end is skipped, one character is not", "[Dictionaries]\n\nb\n", {"b"}},
        {"section by exact-case prefix", "[Dictionaries] and more\na=x\n", {"a"}},
        {"another case is a section of no meaning", "[dictionaries]\na=x\n", {}},
        {"an unknown section ends the current one", "[Dictionaries]\na=x\n[Other]\nb=y\n", {"a"}},
        {"sections come back", "[Dictionaries]\na=x\n[Settings]\n[Dictionaries]\nb=y\n", {"a", "b"}},
        {"a header is never content", "[Dictionaries]\n[Dictionaries]=x\n", {}},
        {"a final line without a line end is not taken", "[Dictionaries]\na=x\nb=y", {"a"}},
        {"trailing white space is stripped", "[Dictionaries]\na \t=x  \t\r\n", {"a \t"}},
        {"CR LF alone is an empty line", "[Dictionaries]\r\n\r\na=x\r\n", {"a"}},
        {"key without =", "[Dictionaries]\nlonely\n", {"lonely"}},
        {"an eleventh dictionary is ignored",
         "[Dictionaries]\n0=a\n1=a\n2=a\n3=a\n4=a\n5=a\n6=a\n7=a\n8=a\n9=a\n10=a\n",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const Case &c : cases) {
        ConfigFile config = Parse(c.text);
        std::vector<std::string> names;
        for (const auto &d : config.dictionaries)
            names.push_back(d.name);
        // Comparing whole vectors checks order and count too, so a line wrongly taken as a
        // dictionary fails as surely as a missing one.
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST(ConfigFile, WindowsVariantKeepsTheCarriageReturn)
{
    // Read in binary mode, "\r\n" is two characters: a content line, empty
    // once stripped, which still makes a dictionary.
    ConfigFile c = Parse("[Dictionaries]\r\n\r\na=x\r\n", true);
    // The header also ends in a carriage return here and is still recognised, as sections match by
    // prefix. The two lines after it make the two dictionaries.
    ASSERT_EQ(c.dictionaries.size(), 2u);
    EXPECT_EQ(c.dictionaries[0].name, "");
    EXPECT_EQ(c.dictionaries[1].name, "a");
    // The carriage return counts for whether a line is empty, but it is still stripped from the
    // value, or the path would end in it.
    EXPECT_EQ(c.dictionaries[1].basePath, "./data/x");
}

TEST(ConfigFile, DictionaryFields)
{
    // Row height and automatic sizing read numbers by different rules. The height must be a whole
    // positive number, so "24x", "-5" and an overflowing value fall back to 20, though leading
    // white space is accepted. The sizing flag takes the leading number and asks whether it is
    // non-zero: "1x" and "-1" turn it on, "x1" does not. The charset is the rest of the line after
    // the fourth comma, further commas included, and just the first "=" splits key from value.
    struct Case {
        const char *line;
        const char *base, *collation;
        uint32_t rowHeight;
        bool autoSize;
        const char *charset;
    } cases[] = {
        {"n=file", "./data/file", "./lang/lang.", 20, false, ""},
        {"n=", "./data/", "./lang/lang.", 20, false, ""},
        {"n=file,language,abc", "./data/file", "./lang/lang.language", 20, false, ""},
        {"n=file,language,24,1", "./data/file", "./lang/lang.language", 24, true, ""},
        {"n=f,l,24x,1x", "./data/f", "./lang/lang.l", 20, true, ""},
        {"n=f,l,,0", "./data/f", "./lang/lang.l", 20, false, ""},
        {"n=f,l, 30,x1", "./data/f", "./lang/lang.l", 30, false, ""},
        {"n=f,l,-5,-1", "./data/f", "./lang/lang.l", 20, true, ""},
        {"n=f,l,99999999999,2", "./data/f", "./lang/lang.l", 20, true, ""},
        {"n= sub/f , l ,16,0", "./data/ sub/f ", "./lang/lang. l ", 16, false, ""},
        {"n=f,l,16,0,ISO-8859-2", "./data/f", "./lang/lang.l", 16, false, "ISO-8859-2"},
        {"n=f,l,16,1,CP1250,extra", "./data/f", "./lang/lang.l", 16, true, "CP1250,extra"},
        {"n=f,l=x,16", "./data/f", "./lang/lang.l=x", 16, false, ""},
    };
    for (const auto &c : cases) {
        ConfigFile config = Parse(std::string("[Dictionaries]\n") + c.line + "\n");
        // A malformed field must not cost the dictionary: each row still gives exactly one, with
        // fallbacks where needed.
        ASSERT_EQ(config.dictionaries.size(), 1u) << c.line;
        const DictionaryDescriptor &d = config.dictionaries[0];
        EXPECT_EQ(d.name, "n") << c.line;
        EXPECT_EQ(d.basePath, c.base) << c.line;
        EXPECT_EQ(d.collationPath, c.collation) << c.line;
        EXPECT_EQ(d.rowHeight, c.rowHeight) << c.line;
        EXPECT_EQ(d.autoSizeRows, c.autoSize) << c.line;
        EXPECT_EQ(d.charset, c.charset) << c.line;
    }
}

TEST(ConfigFile, LongNamesPathsAndLinesAreKeptWhole)
{
    // The lengths are well beyond common fixed buffers, so a parser that cut names, paths or lines
    // at such a size would fail here. The 400 spaces before the 7 also check that white space
    // ahead of a number is skipped however long it is.
    std::string name(300, 'n'), file(5000, 'f'), lang(250, 'l');
    ConfigFile c = Parse("[Dictionaries]\n" + name + "=" + file + "," + lang + ",22,1\n" +
                         "[Settings]\nGEOMETRY=" + std::string(400, ' ') + "7,8\n");
    ASSERT_EQ(c.dictionaries.size(), 1u);
    EXPECT_EQ(c.dictionaries[0].name, name);
    EXPECT_EQ(c.dictionaries[0].basePath, "./data/" + file);
    EXPECT_EQ(c.dictionaries[0].collationPath, "./lang/lang." + lang);
    EXPECT_EQ(c.dictionaries[0].rowHeight, 22u);
    ASSERT_EQ(c.settings.size(), 1u);
    EXPECT_EQ(c.settings[0].numbers[0], 7);
    EXPECT_EQ(c.settings[0].numbers[1], 8);
}

TEST(ConfigFile, PathWithNulIsSkippedNotCut)
{
    // The array form with sizeof keeps the embedded NULs, and the - 1 drops just the terminator. A
    // string built from the bare pointer would end at the first NUL and hide the case. Line a has
    // the NUL in the file field and line b in the language field, so both paths are covered.
    static const char text[] = "[Dictionaries]\na=x\0y,l\nb=z,l\0q\nc=ok,l\n";
    ConfigFile c = Parse(std::string(text, sizeof text - 1));
    ASSERT_EQ(c.dictionaries.size(), 1u);
    EXPECT_EQ(c.dictionaries[0].name, "c");
}

TEST(ConfigFile, EncodingIsTheDefaultCharset)
{
    // ENCODING stands after the dictionaries and still reaches line a, so the default cannot be
    // applied while the lines are being read. Of the two encoding lines the later wins, and the
    // first shows that case and a space before "=" do not matter.
    ConfigFile c = Parse("[Dictionaries]\n"
                         "a=x,l,20,0\n"
                         "b=y,l,20,0,CP1250\n"
                         "[Settings]\n"
                         "encoding =ISO-8859-1\n"
                         "ENCODING=ISO-8859-2\n");
    ASSERT_EQ(c.dictionaries.size(), 2u);
    EXPECT_EQ(c.dictionaries[0].charset, "ISO-8859-2");
    EXPECT_EQ(c.dictionaries[1].charset, "CP1250");
    EXPECT_EQ(c.defaultCharset, "ISO-8859-2");
    // The encoding has its own field and leaves no entry in the settings list.
    EXPECT_TRUE(c.settings.empty());
    // Only a charset named in the line keeps the recode pairs away.
    EXPECT_FALSE(c.dictionaries[0].charsetNamed);
    EXPECT_TRUE(c.dictionaries[1].charsetNamed);
}

TEST(ConfigFile, ScanPauseIsReadAndKeptInRange)
{
    // The default stands for a missing key alone. A value without digits, like "soon", reads as 0,
    // and numbers out of range go to the nearer limit: -40 becomes 0 and 99999999999 becomes
    // kMaxScanPauseMs.
    const struct {
        const char *settings;
        int32_t pause;
    } cases[] = {
        {"", ConfigFile::kDefaultScanPauseMs},  // a file of before the setting
        {"SCANPAUSE=250\n", 250},
        {"scanpause = 0\n", 0},
        {"SCANPAUSE=-40\n", 0},
        {"SCANPAUSE=99999999999\n", ConfigFile::kMaxScanPauseMs},
        {"SCANPAUSE=soon\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.settings);
        const ConfigFile config = Parse(std::string("[Dictionaries]\na=x,l,20,0\n[Settings]\n") + c.settings);
        EXPECT_EQ(config.scanPauseMs, c.pause);
        EXPECT_TRUE(config.settings.empty());
    }
}

TEST(ConfigFile, OnlyAFifthFieldNamesTheCharset)
{
    // An empty fifth field, as in "n=f,l,20,0,", counts as not named. The UTF-8 row names the same
    // charset as ENCODING below and still expects true, so the flag must come from the line and
    // not from comparing the two charsets.
    const std::pair<const char *, bool> cases[] = {
        {"n=f,l,20,0", false},
        {"n=f,l,20,0,", false},
        {"n=f", false},
        {"n=f,l,20,0,UTF-8", true},
        {"n=f,l,20,0,ISO-8859-1", true},
    };
    for (const auto &[line, named] : cases) {
        ConfigFile c = Parse(std::string("[Dictionaries]\n") + line + "\n[Settings]\nENCODING=UTF-8\n");
        ASSERT_EQ(c.dictionaries.size(), 1u) << line;
        EXPECT_EQ(c.dictionaries[0].charsetNamed, named) << line;
    }
}

TEST(ConfigFile, RecodeKeysPerVariant)
{
    // Each variant has two accepted keys, matched without regard to case, and the last match wins;
    // a key of the other variant or an unknown one leaves the choice as it was. Unlike the
    // settings keys, "UNX " with a space before "=" is no match. "UNX=" does select a file, with
    // an empty name.
    struct Case {
        const char *lines;
        bool windows;
        const char *path;  // nullptr: no recode file
    } cases[] = {
        {"UNX=a\n", false, "./lang/a.rec"},
        {"unix=a\n", false, "./lang/a.rec"},
        {"Unx=a\nUNIX=b\n", false, "./lang/b.rec"},
        {"UNX=a\nOTHER=b\n", false, "./lang/a.rec"},
        {"UNX =a\n", false, nullptr},
        {" UNX=a\n", false, nullptr},
        {"WIN=a\nWINDOWS=b\n", false, nullptr},
        {"WIN=a\n", true, "./lang/a.rec"},
        {"windows=a\nUNX=b\n", true, "./lang/a.rec"},
        {"UNX=a\n", true, nullptr},
        {"UNX=\n", false, "./lang/.rec"},
        {"UNX=cz  \n", false, "./lang/cz.rec"},
    };
    for (const auto &c : cases) {
        ConfigFile config = Parse(std::string("[Recode]\n") + c.lines, c.windows);
        // Selection is checked apart from the path, because an empty name still gives a path and
        // cannot stand for "no recode file".
        EXPECT_EQ(config.recodeSelected, c.path != nullptr) << c.lines << c.windows;
        if (c.path) {
            EXPECT_EQ(config.recodePath, c.path) << c.lines << c.windows;
        }
    }
}

TEST(ConfigFile, SettingsKeysAndValues)
{
    // White space after a key is ignored, but before it the line is not taken. Missing or
    // unreadable numbers become 0 without shifting the others: "1,,3" gives 1, 0, 3. Colours are
    // stored unclamped, so 300 and -5 survive until ResolveColour. An R in either case makes a
    // colour relative just when it follows the third number; in "R1,2,3" it merely spoils the
    // first number, which reads as 0.
    struct Case {
        const char *line;
        bool taken;
        Kind kind;
        std::array<int32_t, 5> numbers;
        bool relative;
    } cases[] = {
        {"GEOMETRY=1,2,3,4,5", true, Kind::Geometry, {1, 2, 3, 4, 5}, false},
        {"geometry \t=1,,3", true, Kind::Geometry, {1, 0, 3, 0, 0}, false},
        {"GEOMETRY=", true, Kind::Geometry, {0, 0, 0, 0, 0}, false},
        {"GEOMETRY= -1,+2, 3x,4 5,y", true, Kind::Geometry, {-1, 2, 3, 4, 0}, false},
        {"GEOMETRY=99999999999,-99999999999", true, Kind::Geometry,
         {INT32_MAX, INT32_MIN, 0, 0, 0}, false},
        {" GEOMETRY=1", false, Kind::Geometry, {}, false},
        {"DRAWGRID", true, Kind::DrawGrid, {0, 0, 0, 0, 0}, false},
        {"DRAWGRID=2", true, Kind::DrawGrid, {2, 0, 0, 0, 0}, false},
        {"drawgrid=0", true, Kind::DrawGrid, {0, 0, 0, 0, 0}, false},
        {"COLORGRID=300,-5,128", true, Kind::GridColour, {300, -5, 128, 0, 0}, false},
        {"colorodbg = 192,192,192", true, Kind::OddBackground, {192, 192, 192, 0, 0}, false},
        {"COLOREVBG=1,2,3,R", true, Kind::EvenBackground, {1, 2, 3, 0, 0}, true},
        {"COLOREVFG=10,10,10,r", true, Kind::EvenText, {10, 10, 10, 0, 0}, true},
        {"COLORODFG=1,2,3r", true, Kind::OddText, {1, 2, 3, 0, 0}, true},
        {"COLORODFG=R1,2,3", true, Kind::OddText, {0, 2, 3, 0, 0}, false},
        {"COLORODFG=1,R,3", true, Kind::OddText, {1, 0, 3, 0, 0}, false},
        {"COLORGRID", true, Kind::GridColour, {0, 0, 0, 0, 0}, false},
        {"COLOR=1,2,3", false, Kind::GridColour, {}, false},
    };
    for (const auto &c : cases) {
        ConfigFile config = Parse(std::string("[Settings]\n") + c.line + "\n");
        // An unknown key has to leave the list empty, not add an entry with default values.
        ASSERT_EQ(config.settings.size(), c.taken ? 1u : 0u) << c.line;
        if (!c.taken)
            continue;
        EXPECT_EQ(config.settings[0].kind, c.kind) << c.line;
        EXPECT_EQ(config.settings[0].numbers, c.numbers) << c.line;
        EXPECT_EQ(config.settings[0].relative, c.relative) << c.line;
    }
}

TEST(ConfigFile, SettingsKeepFileOrder)
{
    // Repeated keys are not merged: both DRAWGRID lines stay, 1 before and 0 after the geometry,
    // so code that walks the list sees them in file order.
    ConfigFile c = Parse("[Settings]\nDRAWGRID=1\nGEOMETRY=1\nDRAWGRID=0\n");
    ASSERT_EQ(c.settings.size(), 3u);
    EXPECT_EQ(c.settings[0].kind, Kind::DrawGrid);
    EXPECT_EQ(c.settings[1].kind, Kind::Geometry);
    EXPECT_EQ(c.settings[2].kind, Kind::DrawGrid);
    EXPECT_EQ(c.settings[2].numbers[0], 0);
}

TEST(ConfigFile, ReadNumberLikeStrtol)
{
    // Values beyond 32 bits stop at the nearest limit instead of wrapping, so 2147483648 gives
    // INT32_MAX. A sign must touch its digits: "- 3" is 0.
    struct Case {
        const char *text;
        int32_t value;
    } cases[] = {
        {"", 0},       {"abc", 0},    {"12", 12},          {"  \t-7x", -7},  {"+3", 3},
        {"- 3", 0},    {"0012", 12},  {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"-99999999999999999999", INT32_MIN},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadNumber(c.text), c.value) << c.text;
    EXPECT_EQ(ReadNumberList<3>("1,x,3,4"), (std::array<int32_t, 3>{1, 0, 3}));
    // After a number the rest of its field is skipped up to the comma, so "1x2,3" gives 1 and 3,
    // not 1, 2 and 3; the missing third place is 0.
    EXPECT_EQ(ReadNumberList<3>("1x2,3"), (std::array<int32_t, 3>{1, 3, 0}));
}

TEST(ConfigFile, GeometryRule)
{
    // The input order is x, y, width, height, column; W and H are the screen size. Several rows
    // sit on either side of a limit. On a 1280 wide screen x may be 1080 but not 1081, which
    // leaves 200 pixels. At x 1000 a width of 280 just fits, while 281 would end at 1281 and
    // becomes 300. In a window 400 wide a column of 250 is kept and 251 becomes 150.
    struct Case {
        std::array<int32_t, 5> in;
        int32_t W, H;
        Geometry out;
    } cases[] = {
        {{0, 0, 300, 200, 150}, 1280, 1024, {0, 0, 300, 200, 150}},
        {{0, 0, 0, 0, 0}, 1280, 1024, {0, 0, 300, 200, 150}},
        {{-1, 2000, 5000, 99, 5000}, 1280, 1024, {0, 0, 300, 200, 150}},
        {{100, 50, 800, 600, 300}, 1280, 1024, {100, 50, 800, 600, 300}},
        {{1080, 924, 200, 100, 100}, 1280, 1024, {1080, 924, 200, 100, 150}},
        {{1081, 925, 200, 100, 50}, 1280, 1024, {0, 0, 200, 100, 150}},
        {{1000, 0, 281, 1024, 131}, 1280, 1024, {1000, 0, 300, 1024, 131}},
        {{1000, 0, 280, 1025, 130}, 1280, 1024, {1000, 0, 280, 200, 130}},
        {{0, 0, 400, 300, 251}, 1280, 1024, {0, 0, 400, 300, 150}},
        {{0, 0, 400, 300, 250}, 1280, 1024, {0, 0, 400, 300, 250}},
        {{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}, 1280, 1024, {0, 0, 300, 200, 150}},
        // A screen smaller than the fallback size: the fallback is kept.
        {{0, 0, 250, 150, 100}, 240, 120, {0, 0, 300, 200, 100}},
    };
    for (const auto &c : cases) {
        Geometry g = CorrectGeometry(c.in, c.W, c.H);
        // Comparing tuples reports the five results together, which helps because correcting one
        // value can go along with a change in another.
        EXPECT_EQ(std::make_tuple(g.x, g.y, g.width, g.height, g.column),
                  std::make_tuple(c.out.x, c.out.y, c.out.width, c.out.height, c.out.column))
            << c.in[0] << "," << c.in[1] << "," << c.in[2] << "," << c.in[3] << "," << c.in[4];
    }
}

TEST(ConfigFile, ColourRule)
{
    // The two bases differ in each channel, so using the wrong one shows in the result. The
    // relative grid colour 1,1,1 gives 251, 6, 1, which means it builds on the foreground although
    // it is no text colour.
    const Rgb background{200, 210, 220}, foreground{250, 5, 0};
    // Relative values are added to the base and then limited to 0 to 255: 200 + 100 ends at 255
    // and 210 - 300 at 0. In the same row 220 + 2147483647 does not fit 32 bits, so the sum needs
    // a wider type or a check before adding, or it could not be relied on to give 255.
    struct Case {
        const char *line;
        Rgb expected;
    } cases[] = {
        {"COLORGRID=300,-5,128", {255, 0, 128}},
        {"COLORODBG=0,0,0,R", background},
        {"COLOREVBG=0,0,0,r", background},
        {"COLOREVFG=10,10,10,r", {255, 15, 10}},
        {"COLORODFG=-10,-10,-10,R", {240, 0, 0}},
        {"COLORGRID=1,1,1,R", {251, 6, 1}},
        {"COLORODBG=100,-300,2147483647,R", {255, 0, 255}},
        {"COLORODBG=1,2", {1, 2, 0}},
    };
    for (const auto &c : cases) {
        ConfigFile config = Parse(std::string("[Settings]\n") + c.line + "\n");
        ASSERT_EQ(config.settings.size(), 1u) << c.line;
        const ConfigSetting &s = config.settings[0];
        Rgb got = ResolveColour(s, s.BasedOnBackground() ? background : foreground);
        EXPECT_EQ(got, c.expected) << c.line << " -> " << got.red << "," << got.green << ","
                                   << got.blue;
    }
}

TEST(ConfigFile, RecodeFile)
{
    using Pairs = std::vector<std::pair<char, char>>;
    // Character i of the first line is paired with character i of the second, so the shorter line
    // sets the count. In the CR LF row a carriage return left on the first line would show up as a
    // third pair with 'z'.
    struct Case {
        const char *what;
        std::string text;
        Pairs pairs;
    } cases[] = {
        {"two lines", "ab\nxy\n", {{'a', 'x'}, {'b', 'y'}}},
        {"the shorter line decides", "abc\nx\n", {{'a', 'x'}}},
        {"CR LF is one line end", "ab\r\nxyz\r\n", {{'a', 'x'}, {'b', 'y'}}},
        {"a third line is ignored", "a\nx\nq\n", {{'a', 'x'}}},
        {"a last line without its line end", "ab\nxy", {{'a', 'x'}, {'b', 'y'}}},
        {"one line", "abc\n", {}},
        {"one line without a line end", "abc", {}},
        {"empty", "", {}},
        {"empty second line", "abc\n\n", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseRecode(c.text, 256), c.pairs) << c.what;

    std::string line1(1000, 'a'), line2(900, 'b');
    // Marks the last position both lines have, index 899, so the check proves that pairing stays
    // aligned to the end and is not merely long enough.
    line1[899] = 'c';
    line2[899] = 'd';
    Pairs whole = ParseRecode(line1 + "\n" + line2 + "\n", 5000);
    ASSERT_EQ(whole.size(), 900u);
    EXPECT_EQ(whole[899], std::make_pair('c', 'd'));
    // The same text with a limit of 256 gives 256 pairs: the surplus is dropped and the file is
    // not refused.
    EXPECT_EQ(ParseRecode(line1 + "\n" + line2 + "\n", 256).size(), 256u);
}

TEST(ConfigFile, ReadFileBytes)
{
    // mkstemp writes the real name over the X characters, so the path has to be a writable array.
    char path[] = "/tmp/quillo-config-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The explicit length of 6 keeps the NUL and what follows it. With the CR LF, these bytes
    // would reveal reading that stops at a NUL or translates line ends.
    std::string bytes("a\0b\r\nc", 6);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), 6);
    close(fd);
    std::string text;
    EXPECT_TRUE(ReadFileBytes(path, &text));
    EXPECT_EQ(text, bytes);
    EXPECT_TRUE(ReadFileBytes(path, &text, 3));
    EXPECT_EQ(text, bytes.substr(0, 3));
    std::remove(path);
    // The file is gone and text still holds three bytes from the previous read, so the next check
    // proves that a failed read clears the output.
    EXPECT_FALSE(ReadFileBytes(path, &text));
    EXPECT_TRUE(text.empty());
}

} // namespace
