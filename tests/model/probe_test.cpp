// The probe behind the dictionary buttons' marks: whether a dictionary has a
// headword beginning with a word, by sort key, read from the index and at
// most one group of lines.
#include "DictionaryModel.h"
#include "DictionaryProbe.h"
#include "test_descriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace {

// Whether some line's key begins with the word's key: every line looked at.
bool AnyLineBeginsWith(const ihash_table &table, const std::vector<std::string> &lines,
                       const std::string &word)
{
    const ihash_key w = KeyOf(table, word);
    int n = 0;
    while (n < IHASH_KEY_CODES && w.code[n] != 0)
        n++;
    for (const std::string &line : lines) {
        const ihash_key k = KeyOf(table, line);
        if (std::memcmp(w.code, k.code, sizeof(int32_t) * size_t(n)) == 0)
            return true;
    }
    return false;
}

TEST(DictionaryProbe, AgreesWithEveryLineLookedAt)
{
    // Groups of one line and of many with the same first four units, words
    // of 20 units and more, the last line without a line feed.
    std::vector<std::string> heads = {
        "a", "abcd", "abcd e", "abcde", "abcdef", "abcdeg", "abce", "abcdefghijklmnopqrstuvwx",
        "abcdefghijklmnopqrst", "b", "ban", "bana", "banan", "banana", "bananas", "bank", "banker",
        "bankers", "c", "car", "cart", "cart horse", "cartel", "mmmm", "mmmmm", "zz", "zzzzzz"};
    std::sort(heads.begin(), heads.end());
    std::vector<std::string> lines;
    for (const std::string &h : heads)
        lines.push_back(h + "\ttranslation");
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), lines, "", false);
    DictionaryProbe probe;
    ASSERT_TRUE(probe.Load(d));
    ihash_table table = LoadTable(d.collationPath);

    // Every beginning of every headword, and each with its last letter
    // moved on by one and with one more letter: present and absent words
    // on both sides of each group's edges.
    std::vector<std::string> words = {"", "A", "b1", "zzzzzzz", "zzzzzy", "0", "abcdefghijklmnopqrstuvwxyz"};
    for (const std::string &h : heads) {
        for (size_t n = 1; n <= h.size(); n++) {
            std::string w = h.substr(0, n);
            words.push_back(w);
            words.push_back(w + "a");
            words.push_back(w + "z");
            if (w.back() >= 'a' && w.back() < 'z') {
                w.back()++;
                words.push_back(w);
            }
        }
    }
    for (const std::string &w : words)
        EXPECT_EQ(probe.HasEntryBeginningWith(wxString(w)), AnyLineBeginsWith(table, heads, w)) << w;
    ihash_close(&table);
}

TEST(DictionaryProbe, BisectsAGroupTooLargeToReadLineByLine)
{
    // One group of some 1,400 lines and 90 KB with the same first four
    // units, gaps in it, and lines long enough to stand across a probe of
    // the bisection.
    std::vector<std::string> heads = {"mmml", "mmmm"};
    for (char a = 'a'; a <= 'z'; a++)
        for (char b = 'a'; b <= 'z'; b = char(b + (a % 3 == 0 ? 1 : 2)))
            heads.push_back(std::string("mmmm") + a + b);
    heads.push_back("mmmmzz zz");
    heads.push_back("mmmn");
    std::vector<std::string> lines;
    for (size_t i = 0; i < heads.size(); i++)
        lines.push_back(heads[i] + "\t" + std::string(i % 97 == 0 ? 20000 : 30, 't'));
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), lines);
    DictionaryProbe probe;
    ASSERT_TRUE(probe.Load(d));
    ihash_table table = LoadTable(d.collationPath);
    std::vector<std::string> words = {"mmmma", "mmmmzz", "mmmmzz ", "mmmmzz zz", "mmmmzz zzz", "mmmmzza"};
    for (char a = 'a'; a <= 'z'; a++) {
        words.push_back(std::string("mmmm") + a);
        for (char b = 'a'; b <= 'z'; b++) {
            words.push_back(std::string("mmmm") + a + b);
            words.push_back(std::string("mmmm") + a + b + 'a');
        }
    }
    for (const std::string &w : words)
        EXPECT_EQ(probe.HasEntryBeginningWith(wxString(w)), AnyLineBeginsWith(table, heads, w)) << w;
    ihash_close(&table);
}

// "mmmm" and five letters counting i in base 26: ascending with i.
std::string GroupWord(uint32_t i)
{
    std::string w = "mmmm";
    for (int k = 4; k >= 0; k--) {
        uint32_t p = 1;
        for (int j = 0; j < k; j++)
            p *= 26;
        w += char('a' + i / p % 26);
    }
    return w;
}

TEST(DictionaryProbe, BisectsAGroupOfManyMegabytesWhole)
{
    // One group of 20 MiB (every other word, so that absent words lie
    // between), and a last group without a next entry to end it.
    constexpr uint32_t kLines = 100000;
    const std::string translation(200, 't');
    std::vector<std::string> lines = {"aaaa\tx"};
    for (uint32_t i = 0; i < kLines; i++)
        lines.push_back(GroupWord(2 * i) + "\t" + translation);
    lines.push_back("zzzz\tx");
    lines.push_back("zzzzb\tx");
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), lines);
    DictionaryProbe probe;
    ASSERT_TRUE(probe.Load(d));
    for (uint32_t i : {0u, 1u, 1000u, kLines / 2, kLines - 2, kLines - 1})
        EXPECT_TRUE(probe.HasEntryBeginningWith(GroupWord(2 * i))) << GroupWord(2 * i);
    for (uint32_t i : {0u, kLines / 2, kLines - 1})
        EXPECT_EQ(probe.Look(GroupWord(2 * i + 1)), DictionaryProbe::Answer::kNo) << GroupWord(2 * i + 1);
    EXPECT_TRUE(probe.HasEntryBeginningWith("zzzzb"));
    EXPECT_FALSE(probe.HasEntryBeginningWith("zzzzc"));
}

TEST(DictionaryProbe, SaysMaybeWhenTheGroupCannotBeReadInTime)
{
    // A line longer than an answer may read stands across every step of
    // the bisection: the word after it is neither found nor ruled out.
    const std::string huge(DictionaryProbe::kMaxReadBytes * 3 / 2, 't');
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(),
                                            {"mmmma\t" + huge, "mmmmb\tx", "mmmmc\t" + huge, "nnnn\tx"});
    DictionaryProbe probe;
    ASSERT_TRUE(probe.Load(d));
    EXPECT_EQ(probe.Look("mmmmb"), DictionaryProbe::Answer::kMaybe);
    EXPECT_TRUE(probe.HasEntryBeginningWith("mmmmb"));
    EXPECT_EQ(probe.Look("nnnn"), DictionaryProbe::Answer::kYes);
}

TEST(DictionaryProbe, TakesQuotedWordsAndPatternsAsTheLookupDoes)
{
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"bank\tx", "car\ty"});
    DictionaryProbe probe;
    ASSERT_TRUE(probe.Load(d));
    using A = DictionaryProbe::Answer;
    EXPECT_EQ(probe.Look("\"ban\""), A::kYes);
    EXPECT_EQ(probe.Look("\"bax\""), A::kNo);
    // Only a read of every headword could rule a pattern out.
    EXPECT_EQ(probe.Look("b?n"), A::kMaybe);
    EXPECT_EQ(probe.Look("*x"), A::kMaybe);
    EXPECT_EQ(probe.Look("\"b?n\""), A::kNo);
}

TEST(DictionaryProbe, AnIndexCutShortUnderTheProbeAnswersNo)
{
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < 2000; i++)
        lines.push_back(GroupWord(i * 7919).substr(4) + "\tx");
    std::sort(lines.begin(), lines.end());
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), lines);
    DictionaryProbe probe;
    ASSERT_TRUE(probe.Load(d));
    const std::string last = lines.back().substr(0, 5);
    EXPECT_TRUE(probe.HasEntryBeginningWith(last));
    // The first stretch of entries stays whole.
    ASSERT_EQ(truncate((d.basePath + ".ind").c_str(), 4 + 12 * 300), 0);
    EXPECT_FALSE(probe.HasEntryBeginningWith(last));
    EXPECT_TRUE(probe.HasEntryBeginningWith(lines.front().substr(0, 5)));
}

TEST(DictionaryProbe, EmptyDamagedAndMissingDictionariesHaveNothing)
{
    TempDir dir;
    DictionaryDescriptor empty = MakeDictionary(dir, "empty", AsciiTable(), {});
    DictionaryDescriptor missing;
    missing.basePath = dir / "gone";
    missing.collationPath = dir / "gone.lang";
    DictionaryDescriptor noTable = MakeDictionary(dir, "notable", AsciiTable(), {"word\tx"});
    noTable.collationPath = dir / "no-such-table";
    DictionaryDescriptor badCharset = MakeDictionary(dir, "bad", AsciiTable(), {"word\tx"}, "no-such-charset");
    for (const DictionaryDescriptor &d : {empty, missing, noTable, badCharset}) {
        DictionaryProbe probe;
        EXPECT_FALSE(probe.Load(d)) << d.basePath;
        for (const char *w : {"", "w", "word"})
            EXPECT_FALSE(probe.HasEntryBeginningWith(w)) << d.basePath << " " << w;
    }

    // The text gone after the load: words the index alone answers keep
    // their answer, a word that needs the text has none.
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"word\tx", "words\ty"});
    DictionaryProbe probe;
    ASSERT_TRUE(probe.Load(d));
    EXPECT_TRUE(probe.HasEntryBeginningWith("words"));
    std::remove((d.basePath + ".txt").c_str());
    EXPECT_TRUE(probe.HasEntryBeginningWith("wor"));
    EXPECT_FALSE(probe.HasEntryBeginningWith("words"));
}

// A few Czech letters with "ch" one unit after "h", in UTF-8 or in
// Windows-1250 (where š is 0x9A), and the table's case folding: capitals
// share their letter's code.
std::string CzechTable(bool utf8)
{
    const std::string sh = utf8 ? "\xC5\xA1" : "\x9A";
    const std::string SH = utf8 ? "\xC5\xA0" : "\x8A";
    return "ch\t9\nCh\t9\nCH\t9\na\t1\nA\t1\nb\t2\nB\t2\nc\t3\nC\t3\nd\t4\nD\t4\ne\t5\nE\t5\n"
           "h\t8\nH\t8\nk\t10\nK\t10\nl\t11\nL\t11\no\t12\nO\t12\ns\t13\nS\t13\n" +
           sh + "\t14\n" + SH + "\t14\nt\t15\nT\t15\n";
}

std::vector<std::string> CzechLines(bool utf8)
{
    const std::string sh = utf8 ? "\xC5\xA1" : "\x9A";
    // In the table's order: c-words are only ch-words, after h.
    return {"baba\tgrandmother", "dech\tbreath", "hlas\tvoice", "chata\tcottage", "chleba\tbread",
            "kost\tbone", "sad\torchard", sh + "kola\tschool", "tabla\tboard"};
}

struct CzechCase {
    const wchar_t *word;
    bool has;
};

const CzechCase kCzechCases[] = {
    {L"c", false},      // "c" is a unit of its own: no headword's key begins with it
    {L"ch", true},  {L"CH", true},  {L"Chat", true}, {L"chatas", false},
    {L"h", true},   {L"hl", true},  {L"cha", true},  {L"chl", true},  {L"chlebak", false},
    {L"\u0161", true}, {L"\u0160KOLA", true},  // š, Š
    {L"s", true},   {L"sa", true},  {L"\u0161a", false},
    {L"tablas", false}, {L"u", false}, {L"\u017e", false},  // past the end; ž has no unit
};

void ExpectCzech(const DictionaryProbe &probe, const char *what)
{
    for (const CzechCase &c : kCzechCases)
        EXPECT_EQ(probe.HasEntryBeginningWith(wxString(c.word)), c.has)
            << what << ": " << wxString(c.word).utf8_str().data();
}

TEST(DictionaryProbe, FollowsTheCollationOfAUtf8Dictionary)
{
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "cs", CzechTable(true), CzechLines(true), "UTF-8");
    d.charsetNamed = true;
    DictionaryModel pairs;  // pairs in force do not touch a dictionary that names its charset
    pairs.recodeActive = true;
    pairs.recodeFrom[0] = "\x9A";
    pairs.recodeTo[0] = "\xC5";
    pairs.recodeCount = 1;
    DictionaryProbe probe;
    probe.UseRecodePairs(&pairs);
    ASSERT_TRUE(probe.Load(d));
    ExpectCzech(probe, "UTF-8");
}

TEST(DictionaryProbe, RecodesTheWordOfAnEightBitDictionary)
{
    // Kept in Windows-1250 and shown as ISO-8859-2, whose š and Š (0xB9,
    // 0xA9) the pairs map back onto the files' bytes.
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "cs", CzechTable(false), CzechLines(false), "ISO-8859-2");
    d.charsetNamed = false;
    DictionaryModel pairs;
    pairs.recodeActive = true;
    pairs.recodeFrom[0] = "\x9A";
    pairs.recodeTo[0] = "\xB9";
    pairs.recodeFrom[1] = "\x8A";
    pairs.recodeTo[1] = "\xA9";
    pairs.recodeCount = 2;
    DictionaryProbe probe;
    probe.UseRecodePairs(&pairs);
    ASSERT_TRUE(probe.Load(d));
    ExpectCzech(probe, "Windows-1250 recoded");

    // Without the pairs the typed š is a byte the table lacks.
    probe.UseRecodePairs(nullptr);
    EXPECT_FALSE(probe.HasEntryBeginningWith(wxString(L"\u0161")));
    EXPECT_TRUE(probe.HasEntryBeginningWith("ch"));
}

} // namespace
