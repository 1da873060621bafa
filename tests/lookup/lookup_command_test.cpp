// quillo-lookup run as a process on a small folder laid out as the viewer
// reads it: its lines, its JSON, its exit statuses.
#include "lookup_fixture.h"
#include "tool_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

// gtest builds a new object and runs SetUp again for each test, so a test may delete or damage
// files in the folder without affecting the next one.
class LookupCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both subfolders must exist before the dictionaries are written and the tables are
        // renamed into them.
        std::filesystem::create_directories(dir / "data");
        std::filesystem::create_directories(dir / "lang");
        WriteLanguageDictionary(dir, "data/en", "en",
                                {"go\tjít", "house\tdům", "house\tfirma", "yellow\tžlutý", "walk\tchodit",
                                 "receive\tpřijmout", "say \"hi\"\tpozdravit"});
        WriteLanguageDictionary(dir, "data/de", "de", {"Haus {n}\thouse", "gehen {vi}\tto go"});
        // The fixture helper leaves its tables at the top of dir. They are moved once the
        // dictionaries are built, because the helper still needs that place while it sorts and
        // writes.
        std::filesystem::rename(dir / "lang.en-utf8", dir / "lang/lang.en-utf8");
        std::filesystem::rename(dir / "lang.de-utf8", dir / "lang/lang.de-utf8");
        // The second field, en-utf8, matches lang/lang.en-utf8, and the first, en, matches
        // data/en. A change to either name in SetUp has to be made here too.
        WriteFile(dir / "Quillo.ini", "[Dictionaries]\nEnglish=en,en-utf8,20,0,UTF-8\nGerman=de,de-utf8,20,0,UTF-8\n");
        // Hunspell's answer comes from a dictionary of ours beside the data.
        WriteFile(dir / "data/en.aff", "SET UTF-8\nSFX D Y 1\nSFX D 0 ed .\n");
        // The leading 1 is the word count Hunspell expects. With flag D, which appends "ed", the
        // one entry covers walk and walked.
        WriteFile(dir / "data/en.dic", "1\nwalk/D\n");
    }

    Outcome Lookup(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env = {})
    {
        // A call that passes an environment gets no --folder, so the tool has to find the folder
        // through the variable. Other calls get the option in front, which lets a test's own
        // --folder come later and win.
        if (env.empty())
            args.insert(args.begin(), {"--folder", dir.path()});
        ToolProcess p(QUILLO_LOOKUP, args, ToolOptions(dir.path(), env));
        const int status = p.Wait();
        return {status, p.out(), p.err()};
    }

    TempDir dir;
};

} // namespace

TEST_F(LookupCommand, PrintsWhatTheViewerShowsForEachWord)
{
    // In turn: punctuation and case are ignored, an irregular form comes from the shipped forms, a
    // regular one from Hunspell's stem, and a swap of two letters is forgiven.
    const Outcome r = Lookup({"House,", "went", "walked", "recieve"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "house\tdům\texact\nhouse\tfirma\texact\ngo\tjít\tlemma (went)\nwalk\tchodit\tlemma (walked)\n"
                     "receive\tpřijmout\tfuzzy (recieve)\n");
    EXPECT_EQ(r.err, "");

    // The limit applies to each dictionary separately: English and German print one line each, and
    // the second line of house, firma, is cut. With --all the dictionary's name becomes the first
    // column.
    const Outcome all = Lookup({"--all", "--limit", "1", "Haus"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, "English\thouse\tdům\tfuzzy (Haus)\nGerman\tHaus {n}\thouse\texact\n");

    // The folder as the viewer finds it, from the environment.
    const Outcome home = Lookup({"yellow"}, {{"QUILLO_HOME", dir.path()}});
    EXPECT_EQ(home.out, "yellow\tžlutý\texact\n") << home.err;
}

TEST_F(LookupCommand, WritesOneJsonObjectALine)
{
    // The closing quote is trimmed as punctuation, so the query is say "hi and matches the
    // headword as a prefix, not exactly.
    const Outcome r = Lookup({"--json", "--dictionary", "English", "say \"hi\"", "went"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"dictionary\":\"English\",\"query\":\"say \\\"hi\",\"match\":\"prefix\","
              "\"headword\":\"say \\\"hi\\\"\",\"translation\":\"pozdravit\"}\n"
              "{\"dictionary\":\"English\",\"query\":\"went\",\"match\":\"lemma\",\"headword\":\"go\","
              "\"translation\":\"jít\",\"source\":\"table\"}\n");
}

TEST_F(LookupCommand, ExitsWithOneWhenNothingIsFoundAndTwoOnAnError)
{
    // A word that trims to nothing counts as not found, status 1, while giving no word at all is
    // an error, status 2.
    const Outcome none = Lookup({"qqqqqqqq", " ,. "});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");

    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    const std::vector<Case> errors = {
        {{}, "quillo-lookup: no word to look up\n"},
        {{"--limit", "0", "go"}, "quillo-lookup: --limit wants a number from 1 on, not '0'\n"},
        {{"--colour", "go"}, "quillo-lookup: unknown option --colour\n"},
        {{"--all", "--dictionary", "German", "go"}, "quillo-lookup: --dictionary and --all exclude each other\n"},
        {{"--dictionary", "French", "go"}, "quillo-lookup: no dictionary named 'French' in Quillo.ini\n"},
    };
    for (const Case &c : errors) {
        const Outcome r = Lookup(c.args);
        EXPECT_EQ(r.status, 2);
        // Compares the first line of the error text, newline included. Without a newline, npos + 1
        // wraps to 0, the substring is empty and the check fails.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.message);
        EXPECT_EQ(r.out, "");
    }
    const Outcome noFolder = Lookup({"--folder", dir / "none", "go"});
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_EQ(noFolder.err, "quillo-lookup: no Quillo.ini in " + (dir / "none") + "\n");

    // Done last, since the German dictionary cannot be opened from here on.
    std::filesystem::remove(dir / "data/de.ind");
    const Outcome damaged = Lookup({"--dictionary", "German", "go"});
    EXPECT_EQ(damaged.status, 2);
    EXPECT_EQ(damaged.err, "quillo-lookup: German: no index ./data/de.ind\n");
}

TEST_F(LookupCommand, GoesOnWithoutADamagedHunspellDictionary)
{
    // Without the count line the stems are lost: walked falls back to a fuzzy match on walk, while
    // went still resolves through the forms table. The status stays 0 and the warning goes to the
    // error stream.
    WriteFile(dir / "data/en.dic", "walk/D\n");
    const Outcome r = Lookup({"walked", "went"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "walk\tchodit\tfuzzy (walked)\ngo\tjít\tlemma (went)\n");
    EXPECT_EQ(r.err, "quillo-lookup: English: damaged Hunspell word list ./data/en.dic (no count on its first line)"
                     " (Hunspell's stems not used)\n");
}
