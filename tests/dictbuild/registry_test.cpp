// dictbuild --add, --list and --remove: the rewrite of Quillo.ini, the
// files put into the folder, and a failed run that leaves it as it was.
#include "dictbuild_test_util.h"

#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "ConfigParser.h"
#include "registry.h"
#include "tool_process.h"

using namespace dictbuild_test;

namespace {

// The remaining fields keep their defaults, which must come out as the "20,0" in the expected line
// of the next test.
RegistryEntry Entry(const std::string &name)
{
    RegistryEntry e;
    e.name = name;
    e.file = "new";
    e.language = "en-utf8";
    e.charset = "UTF-8";
    return e;
}

// A registry filled to the limit of ten, so that adding one more must be refused.
std::string TenEntries()
{
    std::string text = "[Dictionaries]\n";
    for (int i = 0; i < 10; i++)
        text += "D" + std::to_string(i) + "=d" + std::to_string(i) + ",en\n";
    return text;
}

struct RewriteCase {
    const char *what;
    std::string before;
    std::string after;  // empty: refused
    // Looked for in the error when after is empty; the default lets the accepted cases leave it
    // out.
    std::string message = "";
};

TEST(Registry, AddKeepsEveryOtherLineByteForByte)
{
    // The fields after the name are the file, the collation table, the row height, the automatic
    // sizing flag and the character set.
    const std::string line = "New=new,en-utf8,20,0,UTF-8";
    // The new line takes the file's own line ending and goes after the last entry the viewer
    // reads, even when that entry is in a second [Dictionaries] section. With no such section a
    // header is added before the first existing one. Comment lines and entries of other sections
    // do not count toward the ten.
    const RewriteCase cases[] = {
        {"empty file", "", "[Dictionaries]\n" + line + "\n"},
        {"after the last entry, comments and other sections kept",
         "# mine\n[Dictionaries]\n# name=file\nA=a,cs,20,0\n\n[Mine]\nx=y\n[Recode]\nUNX=cp\n",
         "# mine\n[Dictionaries]\n# name=file\nA=a,cs,20,0\n" + line + "\n\n[Mine]\nx=y\n[Recode]\nUNX=cp\n"},
        {"CRLF line ends", "[Dictionaries]\r\nA=a,cs\r\n[Settings]\r\nDRAWGRID=1\r\n",
         "[Dictionaries]\r\nA=a,cs\r\n" + line + "\r\n[Settings]\r\nDRAWGRID=1\r\n"},
        {"entries in two sections: after the last",
         "[Dictionaries]\nA=a,cs\n[Settings]\nDRAWGRID=1\n[Dictionaries]\nB=b,cs\n[Recode]\n",
         "[Dictionaries]\nA=a,cs\n[Settings]\nDRAWGRID=1\n[Dictionaries]\nB=b,cs\n" + line + "\n[Recode]\n"},
        {"a header without entries", "[Dictionaries]\r\n[Settings]\r\n",
         "[Dictionaries]\r\n" + line + "\r\n[Settings]\r\n"},
        {"no section: before the first header, text above it stays outside",
         "stray=line\n[Settings]\nDRAWGRID=1",
         "stray=line\n[Dictionaries]\n" + line + "\n[Settings]\nDRAWGRID=1"},
        {"an unended last entry, which the viewer does not take, stays last and unended",
         "[Dictionaries]\nA=a,cs\nB=b,cs", "[Dictionaries]\nA=a,cs\n" + line + "\nB=b,cs"},
        {"no header and no final line end", "# only a comment",
         "# only a comment\n[Dictionaries]\n" + line + "\n"},
        {"ten entries refuse the eleventh", TenEntries(), "", "already lists 10 dictionaries"},
        {"the eleventh counts past ignored lines", TenEntries() + "#X=x,en\n[Mine]\nY=y\n", "",
         "already lists 10"},
        {"a taken name", "[Dictionaries]\nNew=other,cs\n", "", "already lists a dictionary named 'New'"},
    };
    for (const RewriteCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string out, err;
        bool ok = AddToRegistry(c.before, Entry("New"), &out, &err);
        if (c.after.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            continue;
        }
        ASSERT_TRUE(ok) << err;
        EXPECT_EQ(out, c.after);
        // The viewer sees what it saw before, and the new dictionary last.
        std::vector<DictionaryDescriptor> before = ParseConfig(c.before, false).dictionaries;
        // Both texts go through the viewer's parser, so the count reflects what it accepts. In the
        // unended case it reads just A before; afterwards it reads A and New, and B is still not
        // taken.
        std::vector<DictionaryDescriptor> after = ParseConfig(out, false).dictionaries;
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.back().name, "New");
        EXPECT_EQ(after.back().basePath, "./data/new");
        EXPECT_EQ(after.back().collationPath, "./lang/lang.en-utf8");
        EXPECT_EQ(after.back().charset, "UTF-8");
        // An inserted header in the wrong place would pull lines into another section and change
        // the number of settings.
        EXPECT_EQ(ParseConfig(out, false).settings.size(), ParseConfig(c.before, false).settings.size());
        // Taking it out again gives the bytes back (but the added line end).
        std::vector<RegistryEntry> removed;
        std::string back;
        ASSERT_TRUE(RemoveFromRegistry(out, "New", &removed, &back, &err)) << err;
        ASSERT_EQ(removed.size(), 1u);
        // Removal leaves the header in place. Where adding had to create it, the text cannot
        // return to its first form, so those cases are not compared.
        if (c.before.find("[Dictionaries]") != std::string::npos) {
            EXPECT_EQ(back, c.before);
        }
    }
}

TEST(Registry, NamesThatWouldBreakTheLineAreRefused)
{
    // The second name is split into two literals because a hex escape takes in all hex digits that
    // follow: "\x8ce" would be read as one escape.
    for (const std::string good : {"French-English", "\xc4\x8c" "e\xc5\xa1tina", "A, B (2)", "x"}) {
        std::string err;
        EXPECT_TRUE(CheckDictionaryName(good, &err)) << good << ": " << err;
    }
    // Each name would be misread in a "name=..." line or cannot be stored as text: '=' would end
    // the name early, '#' starts a comment and '[' a section. The last is 201 bytes, one past the
    // limit.
    const std::pair<std::string, const char *> bad[] = {
        {"", "needs a name"},          {"a=b", "holds '='"},          {"a\nb", "control character"},
        {"a\rb", "control character"}, {"#x", "comment"},             {"[x]", "section header"},
        {" x", "starts or ends"},      {"x ", "starts or ends"},      {"\xff", "no UTF-8"},
        {std::string(201, 'a'), "longer than 200"},
    };
    for (const auto &b : bad) {
        std::string err;
        EXPECT_FALSE(CheckDictionaryName(b.first, &err)) << b.first;
        EXPECT_NE(err.find(b.second), std::string::npos) << err;
    }
    EXPECT_EQ(SafeFileName("French-English"), "French-English");
    // A run of characters unfit for a file name becomes a single hyphen: the blank, dash and blank
    // together give one, and so does the dot in "2.0".
    EXPECT_EQ(SafeFileName("Deutsch \xe2\x80\x93 English 2.0"), "Deutsch-English-2-0");
    // A name with no usable character gives an empty string, so a caller cannot take the result as
    // a file name unchecked.
    EXPECT_EQ(SafeFileName("\xc4\x8c"), "");
}

// Every file under a folder with a digest of its bytes, to compare.
std::map<std::string, std::string> Listing(const std::string &folder)
{
    std::map<std::string, std::string> files;
    // The folder must exist, as the iterator throws otherwise.
    for (const auto &e : std::filesystem::recursive_directory_iterator(folder)) {
        // Paths are kept relative to the folder, so listings of two different folders can be
        // compared; the map puts them in order whatever order the directory is read in.
        std::string rel = e.path().string().substr(folder.size());
        // Folders are listed too, so an empty one left behind also shows as a difference.
        files[rel] = e.is_regular_file() ? std::to_string(std::hash<std::string>()(ReadFile(e.path()))) : "dir";
    }
    return files;
}

// Out of order, to show the sorting, and with two letters that ISO-8859-1 can hold, so the same
// input serves both character sets.
const char kSmallDictionary[] = "zebra\tz\ncat\tc\u00e9\nbird\t\u00df\n";

// Drives the command line against a folder that does not exist at first. The input file lies
// beside that folder, not in it, so rewriting the input never changes the folder's listing.
class AddCommand : public ::testing::Test {
protected:
    // Must be declared before folder and input, whose initializers use it.
    TempDir dir;
    std::string folder = dir / "quillo";
    std::string input = dir / "small.tab";
    void SetUp() override { WriteFile(input, kSmallDictionary); }
    CliRun Add(const std::string &name, std::vector<std::string> more = {})
    {
        std::vector<std::string> args = {"--add", name, "--folder", folder, "-l", "en"};
        // The extra options come after "-l en", so a test can pass its own -l to override the
        // language, and before the input, which stays the last argument.
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(input);
        return Main(args);
    }
};

TEST_F(AddCommand, AddListRemoveRoundTrip)
{
    CliRun add = Add("French-English");
    ASSERT_EQ(add.status, DICTBUILD_OK) << add.err;
    // The folder and Quillo.ini are created by this run. With no -o the character set is UTF-8,
    // and language and set together choose the table en-utf8.
    EXPECT_EQ(ReadFile(folder + "/Quillo.ini"), "[Dictionaries]\nFrench-English=French-English,en-utf8,20,0,UTF-8\n");
    EXPECT_EQ(Headwords(ReadFile(folder + "/data/French-English.txt")),
              (std::vector<std::string>{"bird", "cat", "zebra"}));
    EXPECT_TRUE(Exists(folder + "/data/French-English.ind"));
    EXPECT_EQ(ReadFile(folder + "/lang/lang.en-utf8"), ReadFile(LangTable("en-utf8")));

    // A second one in ISO-8859-1 gets its own table and an unclashing file.
    CliRun second = Add("French English", {"-o", "ISO-8859-1", "--row-height", "24", "--auto-size"});
    ASSERT_EQ(second.status, DICTBUILD_OK) << second.err;
    // In ISO-8859-1 the é is the single byte E9, so finding it shows that the text was converted.
    EXPECT_NE(ReadFile(folder + "/data/French-English-2.txt").find("cat\tc\xe9\n"), std::string::npos);
    EXPECT_NE(ReadFile(folder + "/Quillo.ini").find("French English=French-English-2,en-iso8859-1,24,1,ISO-8859-1\n"),
              std::string::npos);

    CliRun list = Main({"--list", "--folder", folder});
    ASSERT_EQ(list.status, DICTBUILD_OK) << list.err;
    EXPECT_NE(list.out.find(": 2 dictionaries\nFrench-English\n  files:    data/French-English.txt, "
                            "data/French-English.ind, data/French-English.png (none: a button drawn from the name)\n"
                            "  table:    lang/lang.en-utf8\n  charset:  UTF-8\n"),
              std::string::npos)
        << list.out;
    // Taking the index away shows that --list checks the files on disk; the --remove below must
    // then cope with one that is already gone.
    std::filesystem::remove(folder + "/data/French-English-2.ind");
    EXPECT_NE(Main({"--list", "--folder", folder}).out.find("French-English-2.ind (missing)"), std::string::npos);

    for (const char *name : {"French English", "French-English"})
        ASSERT_EQ(Main({"--remove", name, "--folder", folder}).status, DICTBUILD_OK);
    EXPECT_EQ(ReadFile(folder + "/Quillo.ini"), "[Dictionaries]\n");
    TempDir empty;
    // An empty folder has an empty listing, so data and lang must still exist but hold nothing,
    // the collation tables included.
    EXPECT_EQ(Listing(folder + "/data"), Listing(empty.path()));
    EXPECT_EQ(Listing(folder + "/lang"), Listing(empty.path()));
    CliRun again = Main({"--remove", "French-English", "--folder", folder});
    EXPECT_EQ(again.status, DICTBUILD_FAILED);
    EXPECT_NE(again.err.find("lists no dictionary named 'French-English'"), std::string::npos);
}

// Both dictionaries use lang.en-utf8, so removing one must leave the table for the other; in the
// round trip above it went with the last line that named it.
TEST_F(AddCommand, RemoveKeepsATableAnotherLineUses)
{
    ASSERT_EQ(Add("One").status, DICTBUILD_OK);
    ASSERT_EQ(Add("Two").status, DICTBUILD_OK);
    ASSERT_EQ(Main({"--remove", "One", "--folder", folder}).status, DICTBUILD_OK);
    EXPECT_TRUE(Exists(folder + "/lang/lang.en-utf8"));
    EXPECT_FALSE(Exists(folder + "/data/One.txt"));
    EXPECT_TRUE(Exists(folder + "/data/Two.txt"));
}

TEST_F(AddCommand, RefusalsAndFailedBuildsLeaveTheFolderAsItWas)
{
    std::filesystem::create_directories(folder + "/data");
    // CRLF, a comment and an unended last line: any rewrite, even one that meant to change
    // nothing, would be likely to alter these bytes.
    const std::string config = "# mine\r\n[Dictionaries]\r\nOld=old,en,20,0\r\n[Settings]\r\nDRAWGRID=1";
    WriteFile(folder + "/Quillo.ini", config);
    WriteFile(folder + "/data/old.txt", "x\n");
    const auto before = Listing(folder);
    struct Case {
        const char *what;
        std::string name, input;
        std::vector<std::string> options;
        int status;
        const char *message;
    };
    // Errors in the input or the registry give DICTBUILD_FAILED, and a command line that makes no
    // sense gives DICTBUILD_USAGE. In the last case "extra" and the input file make two positional
    // arguments where --add takes one.
    const Case cases[] = {
        {"malformed input", "New", "good\tx\nbad line\n", {}, DICTBUILD_FAILED, "no tab between"},
        {"taken name", "Old", kSmallDictionary, {}, DICTBUILD_FAILED, "already lists a dictionary named 'Old'"},
        {"bad name", "a=b", kSmallDictionary, {}, DICTBUILD_FAILED, "holds '='"},
        {"unknown language", "New", kSmallDictionary, {"-l", "xx"}, DICTBUILD_FAILED, "no collation table"},
        {"bad row height", "New", kSmallDictionary, {"--row-height", "0"}, DICTBUILD_USAGE, "invalid row height"},
        {"two commands", "New", kSmallDictionary, {"--remove", "Old"}, DICTBUILD_USAGE, "one at a time"},
        {"a table as well", "New", kSmallDictionary, {"-l", "en", "extra"}, DICTBUILD_USAGE, "--add takes INPUT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(input, c.input);
        CliRun run = Add(c.name, c.options);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The listing is compared after each case, so temporary files, half-written data and a
        // changed configuration would all show, next to the case that caused them.
        EXPECT_EQ(Listing(folder), before);
    }
    TempDir other;
    WriteFile(input, "bad line\n");
    // Neither new nor quillo exists yet, so the failed run has to take out both levels it made.
    EXPECT_EQ(Main({"--add", "New", "--folder", other / "new/quillo", "-l", "en", input}).status, DICTBUILD_FAILED);
    EXPECT_TRUE(other.Names().empty()) << "the folders made for the run are taken out again";
}

TEST_F(AddCommand, AFailedRewriteOfTheConfigurationTakesTheNewFilesOutAgain)
{
    // The dictionary and its table fit under the limit, the rewritten
    // Quillo.ini does not: the files already moved into place go again.
    std::filesystem::create_directories(folder);
    // The comment alone is 20000 bytes, twice the limit set below, so writing the configuration
    // must fail, however short the new line is.
    WriteFile(folder + "/Quillo.ini", "# " + std::string(20000, 'x') + "\n[Dictionaries]\n");
    const auto before = Listing(folder);
    ToolOptions limited;
    limited.fileSize = 10000;
    // Going past the file size limit raises SIGXFSZ, which ends a process by default. With the
    // signal ignored the write returns an error instead, and dictbuild gets to clean up.
    limited.fileSizeSignalIgnored = true;
    // The limit holds for a whole process, so dictbuild runs in one of its own and the test's
    // files are not affected.
    ToolProcess run(DICTBUILD_EXE, {"--add", "New", "--folder", folder, "-l", "en", input}, limited);
    ASSERT_EQ(run.Wait(), DICTBUILD_FAILED);
    EXPECT_NE(run.err().find("cannot write " + folder + "/Quillo.ini: File too large"), std::string::npos)
        << run.err();
    EXPECT_EQ(Listing(folder), before);
}

TEST_F(AddCommand, DefaultFolderIsTheViewersAndConcurrentAddsKeepBothLines)
{
    const char *old = std::getenv("QUILLO_HOME");
    // Copied because setenv may invalidate the string that getenv returned; after this, old is
    // just tested for null.
    const std::string saved = old ? old : "";
    // Set before the threads start, since the commands they launch inherit it and changing the
    // environment beside running threads is a data race.
    setenv("QUILLO_HOME", folder.c_str(), 1);
    std::vector<std::thread> runs;
    // Sized in advance so that each thread writes its own element without a lock; -1 makes a run
    // that stored no status fail the check.
    std::vector<int> statuses(4, -1);
    for (int i = 0; i < 4; i++)
        runs.emplace_back([&, i] {
            // Separate processes, not calls within this one, so what is tried is how dictbuild
            // runs keep out of each other's way. Without --folder they take QUILLO_HOME.
            statuses[i] = std::system(("'" DICTBUILD_EXE "' -q --add D" + std::to_string(i) + " -l en '" + input + "'")
                                          .c_str());
        });
    for (std::thread &t : runs)
        t.join();
    // Restored after the joins, when no command can still be reading it, so later tests see the
    // environment as it was.
    if (old)
        setenv("QUILLO_HOME", saved.c_str(), 1);
    else
        unsetenv("QUILLO_HOME");
    EXPECT_EQ(statuses, std::vector<int>(4, 0));
    std::vector<RegistryEntry> entries = ReadRegistry(ReadFile(folder + "/Quillo.ini"));
    // Two runs that read the same old Quillo.ini and both wrote it back would lose a line. The
    // order of the four is not checked, as it depends on which run finishes first.
    ASSERT_EQ(entries.size(), 4u);
    for (const RegistryEntry &e : entries)
        EXPECT_TRUE(Exists(folder + "/data/" + e.file + ".ind")) << e.name;
}

}  // namespace
