// Folding and full-text search over dictionary files in the charsets our
// tables use. Fixtures are written in UTF-8 here and converted with the
// system's converter, so the fold's own tables are not used to make them.
#include "FullTextScanner.h"
#include "TextFold.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Convert(const std::string &text, const char *from, const char *to)
{
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, iconv_t(-1)) << from << " to " << to;
    std::string out(text.size() * 4 + 16, '\0');
    char *ip = const_cast<char *>(text.data()), *op = &out[0];
    size_t il = text.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    EXPECT_NE(r, size_t(-1)) << "cannot convert " << text << " to " << to;
    out.resize(out.size() - ol);
    return out;
}

// The empty name is the default, ISO-8859-1.
std::string Encode(const std::string &utf8, const std::string &charset)
{
    return charset == "UTF-8" ? utf8 : Convert(utf8, "UTF-8", charset.empty() ? "ISO-8859-1" : charset.c_str());
}

std::string FoldUtf8(const std::string &utf8, const std::string &charset)
{
    std::string folded = TextFold::ForCharset(charset)->Fold(Encode(utf8, charset));
    return charset == "UTF-8" ? folded : Convert(folded, charset.empty() ? "ISO-8859-1" : charset.c_str(), "UTF-8");
}

struct FoldCase {
    const char *charset;
    const char *text;
    const char *folded;
};

TEST(TextFoldTest, FoldsCaseAndDiacriticsInEachCharset)
{
    const FoldCase cases[] = {
        {"windows-1250", "Žluťoučký KŮŇ úpěl ďábelské ódy", "zlutoucky kun upel dabelske ody"},
        {"ISO-8859-2", "Žluťoučký KŮŇ Łódź Ślęża", "zlutoucky kun lodz sleza"},
        {"ISO-8859-1", "Straße ÆØÅ Über Þór ×÷", "strasse aeoa uber thor ×÷"},
        {"", "Grüße", "grusse"},
        {"UTF-8", "Straße GROẞ Žluťoučký Ǔ Ș Œuvre", "strasse gross zlutoucky u s oeuvre"},
        {"UTF-8", "Ελληνικά ΆΣΟΣ Ёлка ЖУК 日本", "ελληνικα ασοσ елка жук 日本"},
        // Lines and fields stay where they were; bytes that are no UTF-8 stay too.
        {"UTF-8", "A\tÉ\nÖ\xC3", "a\te\no\xC3"},
    };
    for (const FoldCase &c : cases)
        EXPECT_EQ(FoldUtf8(c.text, c.charset), c.folded) << c.charset << ": " << c.text;
    // A long run of plain letters goes through the sixteen-byte path.
    std::string longText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{ÁbcdefghijklmnopqrstuvwxyZ";
    EXPECT_EQ(FoldUtf8(longText, "ISO-8859-1"), "abcdefghijklmnopqrstuvwxyz@[`{abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(FoldUtf8(longText, "UTF-8"), "abcdefghijklmnopqrstuvwxyz@[`{abcdefghijklmnopqrstuvwxyz");
}

TEST(TextFoldTest, NoByteFoldsIntoALineFeedOrTab)
{
    for (const char *cs : {"ISO-8859-1", "ISO-8859-2", "windows-1250", "windows-1258", "KOI8-R", "US-ASCII"}) {
        const TextFold &f = *TextFold::ForCharset(cs);
        for (int b = 0; b < 256; b++) {
            std::string folded = f.Fold(std::string(1, char(b)));
            bool keeps = b == '\n' || b == '\t';
            EXPECT_EQ(folded.find_first_of("\n\t") != std::string::npos, keeps) << cs << " byte " << b;
        }
    }
}

TEST(TextFoldTest, EncodesTypedWordsIntoTheCharset)
{
    std::string out;
    EXPECT_TRUE(TextFold::ForCharset("windows-1250")->FromUtf8("žlutý", &out));
    EXPECT_EQ(out, "\x9Elut\xFD");
    EXPECT_TRUE(TextFold::ForCharset("ISO-8859-2")->FromUtf8("žlutý", &out));
    EXPECT_EQ(out, "\xBElut\xFD");
    EXPECT_FALSE(TextFold::ForCharset("ISO-8859-1")->FromUtf8("žlutý", &out));
    EXPECT_TRUE(TextFold::ForCharset("ISO-8859-1")->FromUtf8("žlutý", &out, true));
    EXPECT_EQ(out, "zlut\xFD");
    EXPECT_FALSE(TextFold::ForCharset("ISO-8859-1")->FromUtf8("日本", &out, true));
    EXPECT_FALSE(TextFold::ForCharset("windows-1250")->FromUtf8("\xC3", &out));  // no UTF-8
    EXPECT_TRUE(TextFold::ForCharset("UTF-8")->FromUtf8("žlutý", &out));
    EXPECT_EQ(out, "žlutý");
}

std::vector<uint32_t> Rows(const ScanRequest &req, ScanState *state = nullptr)
{
    std::atomic<bool> cancel{false};
    std::vector<uint32_t> rows;
    ScanState s = ScanText(req, cancel, false, [&](std::vector<ScanHit> &b) {
        for (const ScanHit &h : b)
            rows.push_back(h.row);
    });
    if (state)
        *state = s;
    return rows;
}

// A charset the model refuses has no fold either, so a search of such a
// text fails rather than folding it as some other set; another name of a
// set it reads folds alike.
TEST(FullTextScanTest, FailsForACharsetTheModelRefuses)
{
    TempDir dir;
    WriteFile(dir / "d.txt", "a\tb\n");
    ScanRequest req;
    req.path = dir / "d.txt";
    req.query.term = "a";
    for (const char *charset : {"no-such-charset", "SHIFT_JIS", "GB18030", "ISO-8859-2//TRANSLIT"}) {
        EXPECT_EQ(TextFold::ForCharset(charset), nullptr) << charset;
        req.charset = charset;
        ScanState state;
        EXPECT_TRUE(Rows(req, &state).empty()) << charset;
        EXPECT_EQ(state, ScanState::Failed) << charset;
    }
    EXPECT_EQ(TextFold::ForCharset("latin2"), TextFold::ForCharset("ISO-8859-2"));
    req.charset = "latin2";
    EXPECT_EQ(Rows(req), std::vector<uint32_t>{0});
}

struct DictCase {
    const char *charset;
    const char *typed;
    std::vector<uint32_t> rows;
};

// Czech, German and UTF-8 dictionaries of the same shape; the last line has
// no line feed, and line 3 holds its word only in a third field.
const char kDictionary[] =
    "zlato\tgold\n"
    "žlutě\tyellowly\n"
    "žlutý\tyellow\n"
    "kůň\thorse\tžlutý in a note\n"
    "Straße\tstreet\n"
    "ŽLUŤOUČKÝ\tvery yellow\n"
    "pes\tdog, Hund";

TEST(FullTextScanTest, FindsFoldedAndQuotedTermsInEveryCharset)
{
    TempDir dir;
    const DictCase cases[] = {
        {"windows-1250", "zluty", {2}},
        {"windows-1250", "ZLUT", {1, 2, 5}},
        {"windows-1250", "\"žlutý\"", {2}},
        {"windows-1250", "\"Zluty\"", {}},
        {"ISO-8859-2", "zlut", {1, 2, 5}},
        {"ISO-8859-2", "hund", {6}},       // the last line, with no line feed
        {"ISO-8859-2", "d", {0, 6}},
        {"ISO-8859-1", "strasse", {4}},
        {"ISO-8859-1", "STRAßE", {4}},
        {"ISO-8859-1", "\"straße\"", {}},
        {"UTF-8", "zlutoucky", {5}},
        {"UTF-8", "ůň", {3, 6}},         // "un" is in "Hund" too
        {"UTF-8", "e\tg", {}},               // a tab in the term finds nothing
        {"UTF-8", "nothing like it", {}},
        {"UTF-8", "", {}},
    };
    for (const DictCase &c : cases) {
        std::string text = kDictionary;
        if (std::string(c.charset) == "ISO-8859-1")  // no Czech letters there
            text = "zlato\tgold\nx\nx\nx\nStraße\tstreet\nx\npes\tdog, Hund";
        std::string path = dir / (std::string(c.charset) + ".txt");
        WriteFile(path, Encode(text, c.charset));
        ScanRequest req;
        req.path = path;
        req.charset = c.charset;
        req.query = FullTextQuery::Parse(Encode(c.typed, c.charset));
        ScanState state;
        EXPECT_EQ(Rows(req, &state), c.rows) << c.charset << ": " << c.typed;
        EXPECT_EQ(state, ScanState::Done);
    }
}

TEST(FullTextScanTest, RowLimitAndMaxHitsStopTheSearch)
{
    TempDir dir;
    WriteFile(dir / "d.txt", kDictionary);
    ScanRequest req;
    req.path = dir / "d.txt";
    req.charset = "UTF-8";
    req.query.term = "o";
    EXPECT_EQ(Rows(req), (std::vector<uint32_t>{0, 1, 2, 3, 5, 6}));
    req.rowLimit = 6;  // the model does not count a last line without a line feed
    EXPECT_EQ(Rows(req), (std::vector<uint32_t>{0, 1, 2, 3, 5}));
    req.maxHits = 2;
    EXPECT_EQ(Rows(req), (std::vector<uint32_t>{0, 1}));
}

TEST(FullTextScanTest, SuggestsDistinctHeadwordsThatBeginWithTheFoldedWord)
{
    TempDir dir;
    std::string path = dir / "cs.txt";
    WriteFile(path, Encode(std::string(kDictionary) + "\nžlutý\tamber\nzlutavy\tyellowish", "windows-1250"));
    std::vector<ScanHit> hits = FindFoldedHeadwords(path, "windows-1250", "zlut", 5, UINT32_MAX);
    std::vector<std::string> words;
    for (const ScanHit &h : hits)
        words.push_back(Convert(h.headword, "windows-1250", "UTF-8") + "@" + std::to_string(h.row));
    EXPECT_EQ(words, (std::vector<std::string>{"žlutě@1", "žlutý@2", "ŽLUŤOUČKÝ@5", "žlutý@7", "zlutavy@8"}));
    EXPECT_EQ(FindFoldedHeadwords(path, "windows-1250", "zlut", 2, UINT32_MAX).size(), 2u);
    EXPECT_TRUE(FindFoldedHeadwords(path, "windows-1250", "yellow", 5, UINT32_MAX).empty());
    EXPECT_TRUE(FindFoldedHeadwords(dir / "missing.txt", "", "a", 5, UINT32_MAX).empty());
}

// A plain search to check the scanner against: each line folded alone (in
// its first MiB, as much as the scanner reads of a line) or taken as it
// stands for a quoted term, the hit kept when it lies in the first two
// fields.
std::vector<uint32_t> ReferenceRows(const std::string &text, const TextFold *fold, const std::string &term)
{
    auto folded = [&](const std::string &s) { return fold ? fold->Fold(s) : s; };
    std::string t = folded(term);
    std::vector<uint32_t> rows;
    uint32_t row = 0;
    for (size_t at = 0; at < text.size(); row++) {
        size_t nl = text.find('\n', at);
        size_t len = std::min<size_t>(nl == std::string::npos ? text.size() - at : nl - at, size_t(1) << 20);
        std::string line = folded(text.substr(at, len));
        size_t hit = line.find(t);
        if (hit != std::string::npos && std::count(line.begin(), line.begin() + long(hit), '\t') <= 1)
            rows.push_back(row);
        at = nl == std::string::npos ? text.size() : nl + 1;
    }
    return rows;
}

std::vector<uint32_t> ReferenceRows(const std::string &text, const std::string &charset, const std::string &term)
{
    return ReferenceRows(text, TextFold::ForCharset(charset), term);
}

// The characters of a UTF-8 string.
std::vector<std::string> Characters(const std::string &utf8)
{
    std::vector<std::string> chars;
    for (size_t i = 0; i < utf8.size();) {
        size_t len = 1;
        while (i + len < utf8.size() && (static_cast<unsigned char>(utf8[i + len]) & 0xC0) == 0x80)
            len++;
        chars.push_back(utf8.substr(i, len));
        i += len;
    }
    return chars;
}

// The search looks in the text as it stands for bytes a line must hold to
// hold the term (of a letter in either case, a letter with marks, one that
// folds to two, the recode pairs) and folds only those lines: over random
// lines of each charset's letters, it finds every letter, and every two or
// three characters in a row the text holds, folded or quoted, where a plain
// search of every line does.
TEST(FullTextScanTest, AgreesWithAPlainSearchForTheLettersOfEveryCharset)
{
    TempDir dir;
    const struct {
        const char *charset;
        const char *letters;  // UTF-8
    } alphabets[] = {
        {"ISO-8859-1", "aAeEsSzZqQtThH ßæÆþÞéÉèÈëäÄöåø#~"},
        {"windows-1250", "aAeEsSzZtTlL žŽšŠčČřůŮýłŁäß#~"},
        {"KOI8-R", "aAeEoO жЖёЁщЩеЕоО#~"},
        {"UTF-8", "aAeEsStTzZ ßẞæÆœŒĳĲéÉžŽαΑάΆςσΣжЖёЁеЕ日€#~"},
    };
    std::mt19937 rng(27);
    for (const auto &a : alphabets) {
        const bool utf8 = a.charset == std::string("UTF-8");
        std::vector<std::string> letters = Characters(a.letters);
        if (utf8)
            letters.push_back("\xD0~");  // no UTF-8, but "Ж" once recoded
        auto word = [&](size_t most) {
            std::string w;
            for (size_t n = 1 + rng() % most; n > 0; n--)
                w += letters[rng() % letters.size()];
            return w;
        };
        std::vector<std::string> lines;
        for (int i = 0; i < 3000; i++)
            lines.push_back(word(5) + "\t" + word(8) + (i % 7 ? "" : "\t" + word(4)));
        std::string utf8Text;
        for (const std::string &line : lines)
            utf8Text += line + "\n";
        const std::string text = Encode(utf8Text, a.charset);
        WriteFile(dir / "d.txt", text);

        // Each letter alone, and pieces of lines as they stand.
        std::vector<std::string> terms;
        for (const std::string &l : letters)
            if (l != " " && l != "\xD0~")
                terms.push_back(l);
        for (int i = 0; i < 60; i++) {
            const std::vector<std::string> chars = Characters(lines[rng() % lines.size()]);
            const size_t len = 2 + rng() % 2, at = rng() % chars.size();
            std::string term;
            for (size_t k = at; k < std::min(chars.size(), at + len) && chars[k] != "\t"; k++)
                term += chars[k];
            if (!term.empty())
                terms.push_back(term);
        }
        // The recode pairs bring a letter and one that folds to two.
        std::string recode(256, '\0');
        for (int b = 0; b < 256; b++)
            recode[size_t(b)] = char(b);
        recode['#'] = 'Z';
        recode['~'] = utf8 ? '\x96' : Encode(a.charset == std::string("KOI8-R") ? "Ж" : "ß", a.charset).back();
        for (const std::string &typed : terms) {
            for (bool exact : {false, true}) {
                for (bool recoded : {false, true}) {
                    ScanRequest req;
                    req.path = dir / "d.txt";
                    req.charset = a.charset;
                    req.query.term = Encode(typed, a.charset);
                    req.query.exact = exact;
                    req.recode = recoded ? recode : std::string();
                    const TextFold *fold = exact ? nullptr : TextFold::ForCharset(a.charset, req.recode);
                    EXPECT_EQ(Rows(req), ReferenceRows(text, fold, req.query.term))
                        << a.charset << " " << typed << (exact ? " quoted" : "") << (recoded ? " recoded" : "");
                }
            }
        }
    }
}

// Lines of random words across many blocks, with a line longer than a block
// in between, holding a term beyond its first MiB.
std::string BigText(size_t lines)
{
    std::mt19937 rng(18);
    const char *words[] = {"ka", "Lo", "mi\xE9", "NE", "pu", "\xDF", "ST", "ra", "zl\xFD", "\xC9"};
    std::string text;
    for (size_t i = 0; i < lines; i++) {
        if (i == lines / 3)
            text += "long\tmi" + std::string((size_t(1) << 20) + 100, 'x') + "kaNE\n";
        int n = 1 + int(rng() % 12);
        for (int w = 0; w < n; w++)
            text += std::string(words[rng() % 10]) + (w == 0 ? "\t" : w == 7 ? "\t" : " ");
        text += '\n';
    }
    return text;
}

TEST(FullTextScanTest, AgreesWithAPlainSearchAcrossBlocks)
{
    TempDir dir;
    std::string text = BigText(300000);
    text.pop_back();  // no line feed at the end
    WriteFile(dir / "big.txt", text);
    for (const char *term : {"ka ne", "ss st", "mie", "zly", "ka"}) {
        ScanRequest req;
        req.path = dir / "big.txt";
        req.charset = "ISO-8859-1";
        req.query.term = term;
        req.threads = 4;  // whatever the machine's load
        std::vector<uint32_t> rows = Rows(req);
        EXPECT_EQ(rows, ReferenceRows(text, "ISO-8859-1", term)) << term;
        EXPECT_FALSE(rows.empty()) << term;
    }
}

// Lines of one length in each file, so that the pieces the search shares
// out (a quarter of a MiB each) begin at a line's start, just after it or
// just before it, and lines as long as a piece or longer than the most of
// a line searched; the terms open or close lines.
TEST(FullTextScanTest, AgreesWithAPlainSearchWherePiecesMeetLines)
{
    TempDir dir;
    const size_t piece = size_t(1) << 18;
    for (size_t length : {piece / 4096, piece / 4096 - 1, piece / 4096 + 1, size_t(4096), piece, piece + 1, 2 * piece,
                          (size_t(1) << 20) + 8}) {
        std::string text;
        for (size_t i = 0; text.size() < 3 * piece + length / 2; i++)
            text += std::string(i % 3 ? "lo\t" : "ka\t") + std::string(length - 6, 'y') + (i % 5 ? "mi\n" : "ne\n");
        WriteFile(dir / "lines.txt", text);
        for (const char *term : {"ka", "ne", "yymi"}) {
            for (unsigned threads : {1u, 4u}) {
                ScanRequest req;
                req.path = dir / "lines.txt";
                req.query.term = term;
                req.threads = threads;
                ScanState state;
                EXPECT_EQ(Rows(req, &state), ReferenceRows(text, "", term)) << length << " " << term << " " << threads;
                EXPECT_EQ(state, ScanState::Done);
            }
        }
    }
}

TEST(FullTextScanTest, StopsWhenCancelledOrWhenTheFileChanges)
{
    TempDir dir;
    std::string text = BigText(200000);
    std::string path = dir / "big.txt";
    WriteFile(path, text);
    ScanRequest req;
    req.path = path;
    req.query.term = "ka";
    const size_t all = Rows(req).size();

    std::atomic<bool> cancel{true};
    size_t found = 0;
    auto count = [&](std::vector<ScanHit> &b) { found += b.size(); };
    EXPECT_EQ(ScanText(req, cancel, false, count), ScanState::Cancelled);
    EXPECT_EQ(found, 0u);

    cancel = false;
    EXPECT_EQ(ScanText(req, cancel, false, [&](std::vector<ScanHit> &b) {
                  found += b.size();
                  cancel = true;
              }),
              ScanState::Cancelled);
    EXPECT_GT(found, 0u);
    EXPECT_LT(found, all);

    // Cut to a tenth, then grown back, while the search reads it.
    for (bool grow : {false, true}) {
        WriteFile(path, text);
        cancel = false;
        bool cut = false;
        ScanState s = ScanText(req, cancel, false, [&](std::vector<ScanHit> &) {
            if (cut)
                return;
            cut = true;
            ASSERT_EQ(truncate(path.c_str(), off_t(text.size() / 10)), 0);
            if (grow)
                WriteFile(path, text + text);
        });
        EXPECT_EQ(s, ScanState::Changed) << grow;
    }

    // Replaced by another file under the same name.
    WriteFile(path, text);
    WriteFile(dir / "other.txt", "ka\n");
    cancel = false;
    ScanState s = ScanText(req, cancel, false, [&](std::vector<ScanHit> &) {
        std::rename((dir / "other.txt").c_str(), path.c_str());
    });
    EXPECT_EQ(s, ScanState::Changed);

    req.path = dir / "missing.txt";
    EXPECT_EQ(ScanText(req, cancel, false, count), ScanState::Failed);
    req.path = dir.path();
    EXPECT_EQ(ScanText(req, cancel, false, count), ScanState::Failed);
    req.path = dir / "fifo";  // no writer: opening it must not wait for one
    ASSERT_EQ(mkfifo(req.path.c_str(), 0600), 0);
    EXPECT_EQ(ScanText(req, cancel, false, count), ScanState::Failed);
}

TEST(FullTextScannerTest, RunsInTheBackgroundAndRestartsOnTheNextTerm)
{
    TempDir dir;
    std::string text = BigText(200000);
    WriteFile(dir / "big.txt", text);
    ScanRequest req;
    req.path = dir / "big.txt";
    req.query.term = "kane";

    FullTextScanner scanner;
    std::atomic<int> told{0};
    scanner.Start(req, [&] { told++; });
    req.query.term = "zly";
    scanner.Start(req, [&] { told++; });  // cancels the first
    EXPECT_EQ(scanner.Generation(), 2u);
    scanner.Wait();
    EXPECT_EQ(scanner.State(), ScanState::Done);
    std::vector<uint32_t> expected = ReferenceRows(text, "", "zly");
    ASSERT_EQ(scanner.HitCount(), expected.size());
    EXPECT_EQ(scanner.Hits(0, SIZE_MAX), expected);
    EXPECT_EQ(scanner.Hit(expected.size() - 1), expected.back());
    EXPECT_EQ(scanner.Hits(expected.size() - 2, 5).size(), 2u);
    EXPECT_EQ(scanner.HitBytes(), expected.size() * 4);
    EXPECT_GE(told.load(), 1);

    scanner.Start(req);
    scanner.Cancel();
    EXPECT_TRUE(scanner.State() == ScanState::Cancelled || scanner.State() == ScanState::Done);
}

// Hits where the term stands as a whole word come first, each run in file
// order; "?" and "*" stand for one character and any run of them, but not
// in quotes, and a term of wildcards alone finds nothing.
TEST(FullTextScannerTest, PutsWholeWordsFirstAndTakesWildcards)
{
    TempDir dir;
    WriteFile(dir / "d.txt", "dog\tpes\nhotdog\tparek\ndogma\tdogma\nbig Dog\tvelky pes\ndig\tkopat\n"
                             "cat\tkocka\tdog in a note\ndoggy\tpejsek\nd?g\tthe term itself\n");
    const struct {
        const char *typed;
        ScanRequest::Mode mode;
        std::vector<uint32_t> rows;
    } cases[] = {
        {"dog", ScanRequest::Mode::Contains, {0, 3, 1, 2, 6}},
        {"d?g", ScanRequest::Mode::Contains, {0, 3, 4, 1, 2, 6, 7}},  // "d?g" is no word
        {"k*a", ScanRequest::Mode::Contains, {5, 4}},
        {"\"d?g\"", ScanRequest::Mode::Contains, {7}},
        {"*", ScanRequest::Mode::Contains, {}},
        {"d?g", ScanRequest::Mode::HeadwordPrefix, {0, 2, 4, 6, 7}},
        {"h*g", ScanRequest::Mode::HeadwordPrefix, {1}},
    };
    FullTextScanner scanner;
    for (const auto &c : cases) {
        ScanRequest req;
        req.path = dir / "d.txt";
        req.query = FullTextQuery::Parse(c.typed);
        req.mode = c.mode;
        scanner.Start(req);
        scanner.Wait();
        EXPECT_EQ(scanner.Hits(0, SIZE_MAX), c.rows) << c.typed;
    }
}

TEST(FullTextScanTest, MarksTheCharactersTheQueryMatches)
{
    using Ranges = std::vector<std::pair<size_t, size_t>>;
    const struct {
        const char *cell;  // UTF-8
        const char *typed;
        Ranges ranges;
    } cases[] = {
        {"big Dog, hotdog", "dog", {{4, 7}, {12, 15}}},
        {"Žluťoučký kůň", "zlutoucky kun", {{0, 13}}},
        {"Straße", "strasse", {{0, 6}}},
        {"Straße", "s", {{0, 1}, {4, 5}}},
        {"dogma dig", "d?g", {{0, 3}, {6, 9}}},
        {"kočka kopat", "k*a", {{0, 10}}},
        {"d?g dog", "\"d?g\"", {{0, 3}}},
        {"dog", "\"Dog\"", {}},
        {"dog", "*", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchedCharacters(c.cell, FullTextQuery::Parse(c.typed)), c.ranges) << c.cell << " " << c.typed;
}

// A file cut short while the search runs: the search ends Changed and its
// hits go, as they may name lines that are gone; the window had taken some.
TEST(FullTextScannerTest, DropsItsHitsWhenTheFileChangesUnderIt)
{
    TempDir dir;
    const std::string text = BigText(200000), path = dir / "big.txt";
    WriteFile(path, text);
    ScanRequest req;
    req.path = path;
    req.query.term = "ka";
    FullTextScanner scanner;
    std::atomic<bool> cut{false};
    scanner.Start(req, [&] {
        if (!cut.exchange(true)) {
            ASSERT_EQ(truncate(path.c_str(), off_t(text.size() / 10)), 0);
        }
    });
    scanner.Wait();
    EXPECT_EQ(scanner.State(), ScanState::Changed);
    EXPECT_EQ(scanner.HitCount(), 0u);
    EXPECT_EQ(scanner.Hit(0), FullTextScanner::kNoRow);
}

} // namespace
