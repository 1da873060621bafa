// The stripper executable as a black box: arguments, standard error and
// output, exit status, files.
#include <gtest/gtest.h>

#include "stripper_test_util.h"
#include "tool_process.h"

using namespace stripper_test;

namespace {

// Compared byte for byte: it is the whole of standard error when the argument count is wrong, the
// tail of it when a file cannot be opened, and the start of what --help prints. A change to the
// program's usage text has to be repeated here.
const char kUsage[] =
    "Dictionary stripper/rebuilder\n"
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
    "Usage:   stripper index_input  index_output  [dict_input  dict_output]\n"
    "Example: stripper slovnik.sind slovnik-cs.ind slovnik.txt slovnik-cs.txt\n"
    "         stripper slovnik.sind slovnik.ind\n";

struct Result {
    int status = -1;  // exit status, or 128 + the signal that ended it
    std::string out, err;
};

// Runs the stripper in folder cwd, optionally under a file size limit with
// SIGXFSZ left at its default, which would kill a writer that ignores it.
Result RunStripper(const std::vector<std::string> &args, const std::string &cwd,
                   rlim_t fileSizeLimit = RLIM_INFINITY)
{
    // The child works in cwd, so bare names such as "b.ind" in args mean files of the test's own
    // folder.
    ToolOptions o(cwd);
    o.fileSize = fileSizeLimit;
    ToolProcess run(STRIPPER_EXE, args, o);
    Result r;
    // Wait comes before out() and err() so that both are read from a finished run.
    r.status = run.Wait();
    r.out = run.out();
    r.err = run.err();
    return r;
}

// One line of a source index: the key, a tab and the decimal byte offset of its line in the text.
// Ref("001001000000", 39) gives "001001000000\t39\n".
std::string Ref(const std::string &key, size_t offset)
{
    return key + "\t" + std::to_string(offset) + "\n";
}

// GoogleTest builds a new fixture object for each test, so no test sees another's files and the
// complete folder listing can be compared.
class StripperCli : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(StripperCli, WrongArgumentCountPrintsUsage)
{
    WriteFile(dir / "a.sind", "001002003004\n");
    WriteFile(dir / "c.txt", "a\tb\n");
    // None, one and three arguments; three would name a text input without its output. Two, four
    // and even five are accepted by the tests further down.
    const std::vector<std::vector<std::string>> cases = {{}, {"a.sind"}, {"a.sind", "b.ind", "c.txt"}};
    for (const auto &args : cases) {
        SCOPED_TRACE(args.size());
        Result r = RunStripper(args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, kUsage);
        EXPECT_EQ(r.out, "");
        // The listing is compared whole, so a stray temporary file fails the test just as an
        // output would.
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.sind", "c.txt"}));
    }
    EXPECT_EQ(ReadFile(dir / "a.sind"), "001002003004\n");
    EXPECT_EQ(ReadFile(dir / "c.txt"), "a\tb\n");
}

// --help alone: the usage text and what to know about the outputs, on
// standard output.
TEST_F(StripperCli, HelpTellsWhatSignalsLeave)
{
    Result r = RunStripper({"--help"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // "starts with" check that does not search the rest.
    EXPECT_EQ(r.out.rfind(kUsage, 0), 0u) << r.out;
    // The expected sentence contains the line break after "cannot be", so wrapping the help text
    // differently breaks the match.
    EXPECT_NE(r.out.find("SIGINT, SIGTERM and SIGHUP remove the temporary files; SIGKILL cannot be\ncaught"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// One line names the file and the reason; the usage text follows.
TEST_F(StripperCli, UnopenableFilesPrintUsageAndCreateNothing)
{
    WriteFile(dir / "a.sind", "001002003004\n");
    WriteFile(dir / "c.txt", "a\tb\n");
    const std::string missing = ": No such file or directory\n";
    // Each message is the part between "stripper: " and the usage text. The rows with "./same" and
    // "./c.txt" reach one file under two spellings, so comparing the names as plain strings would
    // not be enough to pass them. The empty name is reported by its argument, dict_input.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"none.sind", "b.ind"}, "cannot open none.sind" + missing},
        {{"none.sind", "b.ind", "c.txt", "d.txt"}, "cannot open none.sind" + missing},
        {{"a.sind", "b.ind", "none.txt", "d.txt"}, "cannot open none.txt" + missing},
        {{"a.sind", "missing/b.ind"}, "cannot write missing/b.ind" + missing},
        {{"a.sind", "b.ind", "c.txt", "missing/d.txt"}, "cannot write missing/d.txt" + missing},
        {{"a.sind", "b.ind", "", "d.txt"}, "cannot open dict_input ''" + missing},
        {{"a.sind", "same", "c.txt", "same"},
         "cannot write same and same: the index and the text would be one file\n"},
        {{"a.sind", "same", "c.txt", "./same"},
         "cannot write same and ./same: the index and the text would be one file\n"},
        {{"a.sind", "a.sind"}, "cannot write a.sind over the input a.sind\n"},
        {{"a.sind", "c.txt", "c.txt", "d.txt"}, "cannot write c.txt over the input c.txt\n"},
        {{"a.sind", "b.ind", "c.txt", "./c.txt"}, "cannot write ./c.txt over the input c.txt\n"},
    };
    for (const auto &c : cases) {
        const std::vector<std::string> &args = c.args;
        // Rows must hold two or four names: args[3] is read as soon as there are more than two.
        SCOPED_TRACE(args[0] + " " + args[1] + (args.size() > 2 ? " " + args[2] + " " + args[3] : ""));
        Result r = RunStripper(args, dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "stripper: " + c.message + kUsage);
        EXPECT_EQ(r.out, "");
        // Matters most for the row with missing/d.txt: b.ind could be written there, yet it must
        // not appear when its partner cannot.
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.sind", "c.txt"}));
    }
}

TEST_F(StripperCli, BundledSampleGivesAMatchingIndexAndText)
{
    const std::string sample = std::string(QUILLO_SOURCE_DIR) + "/data/sample/sample";
    // The fifth argument shows that extras after the four names do not turn the run into a usage
    // error.
    Result r = RunStripper({sample + ".sind", "s.ind", sample + ".txt", "s.txt", "ignored"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    std::string text = ReadFile(dir / "s.txt");
    std::vector<IndexEntry> entries = ParseInd(ReadFile(dir / "s.ind"));
    // LineStarts puts the text's length after the last line start, so size() - 1 in the count
    // check below is the number of lines. Each pair with equal units yields one entry for two
    // lines, hence the 2 added there.
    ExpectEntriesPointIntoText(entries, text);
    // Two pairs of headwords share their first four units.
    EXPECT_EQ(entries.size() + 2, LineStarts(text).size() - 1);
    EXPECT_EQ(text.size(), ReadFile(sample + ".txt").size());
}

// Real write failures: the file size limit and a full device.
TEST_F(StripperCli, WriteFailuresEndWithStatus3)
{
    std::string text, sind;
    // Both units start at 1 and the keys rise strictly, from 001001000000 for i = 0 to
    // 004100000000 for i = 399, so no two lines share an entry.
    for (int i = 0; i < 400; i++) {
        char key[16];
        std::snprintf(key, sizeof key, "%03d%03d000000", i / 100 + 1, i % 100 + 1);
        // Must run before the line is appended, while text.size() is still the offset at which it
        // will start: 0 for the first line, 39 for the second.
        sind += Ref(key, text.size());
        text += "word" + std::to_string(i) + "\ttranslation of the word number " + std::to_string(i) + "\n";
    }
    WriteFile(dir / "d.sind", sind);
    WriteFile(dir / "d.txt", text);
    // The limits are chosen against the output sizes. The text is 16980 bytes, and an index of 400
    // entries takes 16 + 400 * 12 = 4816. So 8192 lets the index through and stops the text, while
    // 1024 stops the index itself.
    struct {
        const char *name;
        std::vector<std::string> args;
        rlim_t limit;
        std::string err;
    } cases[] = {
        {"file size limit on the text", {"d.sind", "out.ind", "d.txt", "out.txt"}, 8192,
         "stripper: cannot write out.txt: File too large\n"},
        {"file size limit on the index", {"d.sind", "out.ind"}, 1024,
         "stripper: cannot write out.ind: File too large\n"},
        {"full device for the text", {"d.sind", "out.ind", "d.txt", "/dev/full"}, RLIM_INFINITY,
         "stripper: cannot write /dev/full: No space left on device\n"},
        {"full device for the index", {"d.sind", "/dev/full"}, RLIM_INFINITY,
         "stripper: cannot write /dev/full: No space left on device\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so the checks below show that a failed run keeps the earlier
        // outputs. Where only the text fails, the old index must stay too: a new index beside an
        // old text would not match.
        WriteFile(dir / "out.ind", "old index");
        WriteFile(dir / "out.txt", "old text");
        // Taken after the old outputs exist, so any difference later is a file the run left behind
        // or removed.
        std::vector<std::string> before = dir.Names();
        Result r = RunStripper(c.args, dir.path(), c.limit);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(dir / "out.ind"), "old index");
        EXPECT_EQ(ReadFile(dir / "out.txt"), "old text");
        EXPECT_EQ(dir.Names(), before);
    }
}

// An index without lines counts as a failure with status 3 and no usage text, unlike status 2 for
// files that cannot be opened. Neither e.ind nor e.txt may appear, although c.txt is readable.
TEST_F(StripperCli, EmptySourceIndexWritesNothing)
{
    WriteFile(dir / "e.sind", "");
    WriteFile(dir / "c.txt", "a\tb\n");
    Result r = RunStripper({"e.sind", "e.ind", "c.txt", "e.txt"}, dir.path());
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "stripper: e.sind holds no line: no index written\n");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"c.txt", "e.sind"}));
}

}  // namespace
