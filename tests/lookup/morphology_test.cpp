/*
 * Checks how Hunspell dictionaries are loaded and chosen. The first test feeds a Stemmer broken
 * file pairs and expects a refusal with a reason and no stems, or, for files that are merely wrong
 * inside, a load that survives a query. The second builds a folder of named dictionaries and
 * checks which path is picked from a file beside the dictionary, a .hunspell note or the language.
 * Both write the same tiny affix rules and word list, one word with a plural.
 */
#include "Morphology.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kAffix[] = "SET UTF-8\nSFX S Y 1\nSFX S 0 s .\n";
const char kWords[] = "1\nhouse/S\n";

} // namespace

TEST(Stemmer, AMissingOrDamagedDictionaryAnswersNothingAndSaysWhy)
{
    TempDir dir;
    struct Case {
        const char *name;
        std::string affix, words;
        bool writeWords;
        const char *why;  // part of the message
    };
    // Strings holding NUL bytes are given with their length, 7 and 9. Without it the constructor
    // would stop at the first NUL and "SET\0UTF-8" would become plain "SET".
    const std::vector<Case> cases = {
        {"missing", kAffix, "", false, "no Hunspell file"},
        {"empty", kAffix, "", true, "0 bytes"},
        {"binary", kAffix, std::string("\x7f" "ELF\0\0\x01", 7), true, "damaged Hunspell file"},
        {"nocount", kAffix, "house/S\n", true, "no count"},
        {"binaryaffix", std::string("SET\0UTF-8", 9), kWords, true, "damaged Hunspell file"},
    };
    for (const Case &c : cases) {
        WriteFile(dir / (std::string(c.name) + ".aff"), c.affix);
        if (c.writeWords)
            WriteFile(dir / (std::string(c.name) + ".dic"), c.words);
        // A new Stemmer for each case, so nothing from an earlier load can answer.
        Stemmer stemmer;
        std::string why;
        EXPECT_FALSE(stemmer.Load(dir / c.name, &why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        EXPECT_TRUE(stemmer.Stems("houses").empty()) << c.name;
    }
    // Files Hunspell reads although they are wrong inside: it loads and
    // finds little, but does not fall over.
    WriteFile(dir / "odd.aff", "SFX S Y 99\nSFX S 0\nPFX\nSET nonsense\n");
    WriteFile(dir / "odd.dic", "5\nhouse/S\n/\n\xff\xfe\n");
    Stemmer odd;
    std::string why;
    EXPECT_TRUE(odd.Load(dir / "odd", &why)) << why;
    // The result is ignored on purpose: returning at all is what is tested.
    odd.Stems("houses");
}

TEST(FindHunspellDictionary, BesideTheDictionaryThenNamedThenByLanguage)
{
    TempDir dir;
    const std::string shared = dir / "hunspell";
    std::filesystem::create_directories(shared);
    for (const char *name : {"de_AT", "de_DE", "fr_CH", "hu_HU"}) {
        WriteFile(shared + "/" + name + ".aff", kAffix);
        WriteFile(shared + "/" + name + ".dic", kWords);
    }
    const std::vector<std::string> folders = {shared};
    // de_AT is there too, but the region that repeats the language is preferred. For fr there is
    // no such region, so fr_CH is taken.
    EXPECT_EQ(FindHunspellDictionary(dir / "a", "de", folders), shared + "/de_DE");
    EXPECT_EQ(FindHunspellDictionary(dir / "a", "fr", folders), shared + "/fr_CH");
    EXPECT_EQ(FindHunspellDictionary(dir / "a", "cs", folders), "");
    EXPECT_EQ(FindHunspellDictionary(dir / "a", "", folders), "");

    // A bare name in the note is looked up in the shared folders and overrides the language's own
    // choice, here de_DE.
    WriteFile(dir / "b.hunspell", "de_AT\n");
    EXPECT_EQ(FindHunspellDictionary(dir / "b", "de", folders), shared + "/de_AT");
    WriteFile(dir / "c.hunspell", "none\n");
    EXPECT_EQ(FindHunspellDictionary(dir / "c", "de", folders), "");
    // A name with a slash is a path relative to the dictionary's folder, not to the shared ones.
    WriteFile(dir / "d.hunspell", "hunspell/hu_HU\n");
    EXPECT_EQ(FindHunspellDictionary(dir / "d", "de", folders), dir / "hunspell/hu_HU");
    WriteFile(dir / "e.aff", kAffix);
    WriteFile(dir / "e.dic", kWords);
    // Files beside the dictionary win even over a note that says none.
    WriteFile(dir / "e.hunspell", "none\n");
    EXPECT_EQ(FindHunspellDictionary(dir / "e", "de", folders), dir / "e");

    EXPECT_EQ(LanguageOfTable("./lang/lang.cs-utf8"), "cs");
    EXPECT_EQ(LanguageOfTable("lang/lang.de"), "de");
    EXPECT_EQ(LanguageOfTable("tables/czech"), "");
}
