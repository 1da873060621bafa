/*
 * Runs WordLookup against small English, Czech and German dictionaries and checks which headword
 * comes first, by which kind of match, and what happens at the limits. Fixture writes the
 * dictionaries, opens their texts and fills a Morphology for each; Shared builds it once, and most
 * lookups go through its Find. The tests that cut files short work in folders of their own,
 * because the shared files must stay whole for the others. One test covers ReadBytes, the buffer a
 * file is read into.
 */
#include "WordLookup.h"
#include "lookup_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A Hunspell dictionary of ours: plural "-s", past "-ed".
const char kAffix[] = "SET UTF-8\nSFX S Y 1\nSFX S 0 s .\nSFX D Y 1\nSFX D 0 ed .\n";
// Flag S adds "s" and D adds "ed", so walk/SD answers for walks and walked, house/S for houses.
// yellow has no flag and no other forms.
const char kWords[] = "3\nwalk/SD\nhouse/S\nyellow\n";

// dir is declared first and so destroyed last, after the open texts that were read from it.
struct Fixture {
    TempDir dir;
    std::map<std::string, DictionaryDescriptor> dictionaries;
    std::map<std::string, std::unique_ptr<DictionaryText>> texts;
    std::map<std::string, std::unique_ptr<Morphology>> morphology;

    // Add has to run before the lines that use morphology[...]: it creates the object, and until
    // then the map would hand out a null pointer.
    Fixture()
    {
        Add("en", "en", {"child\tdítě", "go\tjít", "goose\thusa", "house\tdům", "mouse\tmyš",
                         "receive\tpřijmout", "recipe\trecept", "yellow\tžlutý", "yelp\tštěknout",
                         "see\tvidět", "saw\tpila", "walk\tchodit", "walking stick\thůl",
                         "extraordinary\tmimořádný", "eye\toko"});
        Add("cs", "cs", {"pes\tdog", "člověk\tman", "žlutý\tyellow", "zlý\tevil", "dům\thouse",
                         "chata\tcottage", "hrad\tcastle", "cesta\tway"});
        Add("de", "de", {"Haus {n}\thouse", "Haus {n}; Zuhause {n}\thome", "Hausboot {n}\thouseboat",
                         "Mann {m}\tman", "gehen {vi}\tto go", "Maus {f}\tmouse", "groß\tbig",
                         "Straße {f}\tstreet", "Strass {m}\tpaste", "Auge {n}\teye"});
        WriteFile(dir / "en.aff", kAffix);
        WriteFile(dir / "en.dic", kWords);
        // Only English gets a Hunspell dictionary. The path has no extension and stands for the
        // en.aff and en.dic just written.
        morphology["en"]->ReadLater("", "", dir / "en");
        // A line gives a form and then its lemmas. saw has two, see and itself, which the test of
        // "saw" relies on.
        morphology["en"]->languageForms.AddLines("# irregular\nwent\tgo\nmice\tmouse\nchildren\tchild\n"
                                                 "saw\tsee\tsaw\ngeese\tgoose\n");
        morphology["de"]->languageForms.AddLines("ging\tgehen\nMänner\tMann\n");
        // dictionaryForms is a separate list from languageForms: a lemma found here reports its
        // source as "dictionary", one found there as "table".
        morphology["de"]->dictionaryForms.AddLines("Mäuse\tMaus\n");
        morphology["cs"]->languageForms.AddLines("psa\tpes\nlidé\tčlověk\n");
    }

    // name is the key in all three maps and the base name of the files; language chooses the table
    // they are sorted by.
    void Add(const std::string &name, const std::string &language, const std::vector<std::string> &lines)
    {
        dictionaries[name] = WriteLanguageDictionary(dir, name, language, lines);
        texts[name] = std::make_unique<DictionaryText>();
        std::string error;
        EXPECT_TRUE(texts[name]->Open(dictionaries[name], {}, &error)) << error;
        morphology[name] = std::make_unique<Morphology>();
    }

    std::vector<Candidate> Find(const std::string &name, const std::string &word, LookupOptions o = {})
    {
        // A new WordLookup for each search, borrowing the text and morphology that the fixture
        // owns.
        WordLookup lookup(*texts[name], morphology[name].get());
        return lookup.Find(word, o);
    }
};

Fixture &Shared()
{
    // Built at the first call and kept to the end of the program, so the dictionaries are written
    // once. Tests must not change its files or forms.
    static Fixture fixture;
    return fixture;
}

std::string Describe(const std::vector<Candidate> &found)
{
    std::string out;
    for (const Candidate &c : found)
        out += std::string(MatchKindName(c.match)) + ":" + c.headword + " ";
    return out;
}

} // namespace

TEST(WordLookup, FindsTheEntryAReaderMeans)
{
    struct Case {
        const char *dictionary, *typed, *headword;
        MatchKind match;
        const char *source;  // of a lemma
    };
    // Some rows depend on ranking. "walki" must give walking stick by prefix ahead of walk, which
    // is one letter away. "extraordn" lacks four letters of the whole word but just one of its
    // beginning "extraordin", so it is still offered. "zlut" shows that ignoring accents also
    // works on the start of a word.
    const Case cases[] = {
        {"en", "house", "house", MatchKind::Exact, ""},
        {"en", " House,\n", "house", MatchKind::Exact, ""},
        {"de", "haus", "Haus {n}", MatchKind::Exact, ""},
        {"en", "went", "go", MatchKind::Lemma, "table"},
        {"en", "mice", "mouse", MatchKind::Lemma, "table"},
        {"en", "Children", "child", MatchKind::Lemma, "table"},
        {"en", "walked", "walk", MatchKind::Lemma, "hunspell"},
        {"en", "houses", "house", MatchKind::Lemma, "hunspell"},
        {"de", "ging", "gehen {vi}", MatchKind::Lemma, "table"},
        {"de", "Männer", "Mann {m}", MatchKind::Lemma, "table"},
        {"de", "mäuse", "Maus {f}", MatchKind::Lemma, "dictionary"},
        {"cs", "psa", "pes", MatchKind::Lemma, "table"},
        {"cs", "lidé", "člověk", MatchKind::Lemma, "table"},
        {"cs", "zluty", "žlutý", MatchKind::Folded, ""},
        {"cs", "zlut", "žlutý", MatchKind::Folded, ""},
        {"en", "yelow", "yellow", MatchKind::Fuzzy, ""},
        {"en", "recieve", "receive", MatchKind::Fuzzy, ""},
        {"en", "extraordinry", "extraordinary", MatchKind::Fuzzy, ""},
        {"en", "extraordn", "extraordinary", MatchKind::Fuzzy, ""},
        {"de", "Strase", "Straße {f}", MatchKind::Fuzzy, ""},
        {"en", "walki", "walking stick", MatchKind::Prefix, ""},
    };
    for (const Case &c : cases) {
        const std::vector<Candidate> found = Shared().Find(c.dictionary, c.typed);
        // Stops the test here, since found[0] on an empty result would be undefined.
        ASSERT_FALSE(found.empty()) << c.typed;
        EXPECT_EQ(found[0].headword, c.headword) << c.typed << ": " << Describe(found);
        EXPECT_EQ(found[0].match, c.match) << c.typed << ": " << Describe(found);
        if (c.match == MatchKind::Lemma) {
            EXPECT_EQ(found[0].source, c.source) << c.typed;
        }
    }
}

TEST(WordLookup, GivesEveryLemmaAndEveryLineOfAHeadword)
{
    // "saw" is a headword and a form of "see": both, the headword first.
    const std::vector<Candidate> saw = Shared().Find("en", "saw");
    // The forms table also names saw as a lemma of itself, yet two candidates are expected: the
    // headword already found is not listed again.
    ASSERT_EQ(saw.size(), 2u) << Describe(saw);
    EXPECT_EQ(saw[0].match, MatchKind::Exact);
    EXPECT_EQ(saw[1].headword, "see");
    EXPECT_EQ(saw[1].match, MatchKind::Lemma);

    // Two lines of "Haus": two headwords, each with its translation.
    const std::vector<Candidate> haus = Shared().Find("de", "Haus");
    // Notes in braces and what follows a semicolon do not hinder the exact match, so "Haus {n};
    // Zuhause {n}" counts, while Hausboot is not offered beside them.
    ASSERT_EQ(haus.size(), 2u) << Describe(haus);
    EXPECT_EQ(haus[0].entries.at(0).translation, "house");
    EXPECT_EQ(haus[1].entries.at(0).translation, "home");
}

TEST(WordLookup, OffersNothingForNothingAndFewForAnything)
{
    EXPECT_TRUE(Shared().Find("en", " ,.\n").empty());
    EXPECT_TRUE(Shared().Find("en", "qqqqqqqq").empty());
    LookupOptions few;
    few.offers = 2;
    // An upper bound, so fewer than two offers also pass.
    EXPECT_LE(Shared().Find("en", "hose", few).size(), 2u);
}

TEST(WordLookup, StopsWhenCancelled)
{
    // Set before the search starts. "yelow" would otherwise find yellow even without a morphology,
    // as the next test shows, so an empty result comes from the flag.
    const std::atomic<bool> cancelled{true};
    WordLookup lookup(*Shared().texts["en"], nullptr);
    EXPECT_TRUE(lookup.Find("yelow", {}, &cancelled).empty());
}

// With no offers asked, the lookup reads what the headword's own lines
// need and looks for nothing near: the reads of the text tell.
TEST(WordLookup, AsksNothingNearWhenNoOffersAreWanted)
{
    const DictionaryText &text = *Shared().texts["en"];
    WordLookup lookup(text, nullptr);
    // Text.Reads() is a running count on a text shared with other tests, so the cost of one piece
    // of work is the difference across it.
    const auto readsOf = [&](const auto &work) {
        const uint64_t before = text.Reads();
        work();
        return text.Reads() - before;
    };
    // "yelow" is not a headword, so this is the cost of finding that out, the baseline for the two
    // searches below.
    const uint64_t headword = readsOf([&] { lookup.HeadwordLines("yelow", 64); });
    LookupOptions none;
    none.offers = 0;
    std::vector<Candidate> found;
    EXPECT_EQ(readsOf([&] { found = lookup.Find("yelow", none); }), headword);
    EXPECT_TRUE(found.empty()) << Describe(found);
    // The near misses read the text: the count sees them.
    EXPECT_GT(readsOf([&] { found = lookup.Find("yelow"); }), headword);
    EXPECT_FALSE(found.empty());
}

// The index cut short or emptied under an open dictionary: lookups go on
// from the index as it was read at the open (a mapped index ended the
// program at the first access past its new end). A text cut short reads
// less and finds less.
// The bytes an index is read into: of a file past the size asked for in
// huge pages and of a small one, all of them, kept when the file is cut
// short; a file shorter than asked gives none.
TEST(ReadBytes, HoldsTheFileAsReadWhateverItsSize)
{
    TempDir dir;
    // 16 bytes and 5 MiB, one size on either side of the point where huge pages are asked for.
    for (size_t n : {size_t(16), size_t(5) << 20}) {
        std::string bytes(n, '\0');
        // i * 7 alone repeats every 256 bytes and would make all 4096-byte pages alike. Adding i /
        // 4096 shifts each page by one: page 0 starts with 0, page 1 with 1, so a page missing or
        // out of place shows.
        for (size_t i = 0; i < n; i++)
            bytes[i] = char(i * 7 + i / 4096);
        const std::string path = dir.path() + "/f" + std::to_string(n);
        WriteFile(path, bytes);
        // Opened for writing as well, because ftruncate below needs a writable descriptor.
        const int fd = open(path.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        ReadBytes read;
        ASSERT_TRUE(read.Read(fd, n)) << n;
        // Emptied before the comparison, so the bytes can match only if they were copied out of
        // the file and not mapped from it.
        ASSERT_EQ(ftruncate(fd, 0), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(read.data()), n), bytes) << n;
        // A failed read also drops the earlier contents: data() is null afterwards, not the old
        // buffer.
        EXPECT_FALSE(read.Read(fd, n)) << n;
        EXPECT_EQ(read.data(), nullptr);
        close(fd);
    }
}

TEST(WordLookup, FilesCutShortUnderAnOpenDictionaryEndNothing)
{
    TempDir dir;
    std::vector<std::string> lines;
    // Counting from 10000 gives every headword five digits, from word10000 to word11999. The one
    // searched for is the last.
    for (int i = 0; i < 2000; ++i)
        lines.push_back("word" + std::to_string(10000 + i) + "\tentry " + std::to_string(i));
    const DictionaryDescriptor d = WriteLanguageDictionary(dir, "long", "en", lines);
    DictionaryText text;
    std::string error;
    ASSERT_TRUE(text.Open(d, {}, &error)) << error;
    WordLookup lookup(text, nullptr);
    ASSERT_FALSE(lookup.Find("word11999").empty());

    ASSERT_EQ(truncate((d.basePath + ".ind").c_str(), 0), 0);
    // The text file is still whole at this point, so the entry must be found just as before the
    // cut.
    const std::vector<Candidate> found = lookup.Find("word11999");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].headword, "word11999");

    // 100 bytes hold a handful of lines at most, so the line of word11999 is gone although the
    // index in memory still points past the new end.
    ASSERT_EQ(truncate((d.basePath + ".txt").c_str(), 100), 0);
    // No result is checked, since the lookups just have to return. The second word has two letters
    // swapped, which sends the search through the near misses as well.
    lookup.Find("word11999");
    lookup.Find("wrod11999");
}
