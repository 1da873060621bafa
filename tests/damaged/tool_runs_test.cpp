// The tools as processes under what a user's machine can do to them: a
// pipe, a device or a folder as an input, two runs onto the same outputs,
// a signal mid-run, too little memory. Each either fails with one line
// naming the file or finishes whole, and leaves no temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "test_files.h"
#include "tool_process.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILLO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLO_ASAN 1
#endif
#endif

namespace {

const std::string kStripper = STRIPPER_EXE, kDictBuild = DICTBUILD_EXE;
const char kTable[] = "a\t1\nb\t2\nx\t3\ny\t4\n";

bool WaitFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 3000; i++) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

std::string ResolvedFolder(const std::string &path)
{
    return std::filesystem::canonical(path).string();
}

// The names in dir that start with a dot: temporary files.
std::vector<std::string> Hidden(const TempDir &dir)
{
    std::vector<std::string> hidden;
    for (const std::string &name : dir.Names())
        if (name[0] == '.')
            hidden.push_back(name);
    return hidden;
}

enum class Special { Pipe, Device, Folder };

// Makes path the special file; "a pipe" and so on as messages name it.
std::string MakeSpecial(const std::string &path, Special kind)
{
    switch (kind) {
    case Special::Pipe:
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return "a pipe";
    case Special::Device:
        EXPECT_EQ(symlink("/dev/zero", path.c_str()), 0);
        return "a device";
    default:
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
        return "a folder";
    }
}

struct SpecialCase {
    const char *name;
    bool stripper;
    std::vector<std::string> args;  // "S" is the special file's name
    std::string special;
};

// A pipe with no writer must not block the open, /dev/zero must not be read
// without end: both are refused as soon as they are opened.
TEST(ToolRuns, SpecialFilesAsInputsAreRefusedByName)
{
    const SpecialCase cases[] = {
        {"source index", true, {"S", "o.ind"}, "S"},
        {"source index, copy", true, {"S", "o.ind", "in.txt", "o.txt"}, "S"},
        {"dictionary", true, {"in.sind", "o.ind", "S", "o.txt"}, "S"},
        {"guessed input", false, {"S", "table", "out"}, "S"},
        {"tab input", false, {"-f", "tab", "S", "table", "out"}, "S"},
        {"ding input", false, {"-f", "ding", "S", "table", "out"}, "S"},
        {"table", false, {"in.tab", "S", "out"}, "S"},
        {"dictd index", false, {"d.index", "table", "out"}, "d.index"},
        {"dictd text", false, {"e.index", "table", "out"}, "e.dict"},
        {"dictd packed text", false, {"f.index", "table", "out"}, "f.dict.dz"},
    };
    for (Special kind : {Special::Pipe, Special::Device, Special::Folder})
        for (const SpecialCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(kind)));
            TempDir dir;
            WriteFile(dir / "in.sind", "001002003004\t0\n");
            WriteFile(dir / "in.txt", "a\tb\n");
            WriteFile(dir / "in.tab", "a\tb\n");
            WriteFile(dir / "table", kTable);
            for (const char *base : {"e", "f"})
                WriteFile(dir / (std::string(base) + ".index"), "a\tA\tE\n");
            WriteFile(dir / "d.dict", "a\nb\n");
            const std::string what = MakeSpecial(dir / c.special, kind);
            const std::vector<std::string> before = dir.Names();

            std::vector<std::string> args = c.args;
            for (std::string &a : args)
                if (a == "S")
                    a = c.special;
            ToolProcess run(c.stripper ? kStripper : kDictBuild, args, {dir.path()});
            EXPECT_EQ(run.Wait(), c.stripper ? 2 : 1);
            const std::string line = (c.stripper ? "stripper" : "dictbuild");
            EXPECT_NE(run.err().find(line + ": cannot open "), std::string::npos) << run.err();
            EXPECT_NE(run.err().find(c.special + ": " + what + ", not a regular file\n"), std::string::npos)
                << run.err();
            EXPECT_EQ(dir.Names(), before);
        }
}

struct Tool {
    const char *name;
    std::string exe;
    // Writes the inputs of run number i (0 or 1, with different texts) into
    // dir and returns the arguments that write out.txt and out.ind there.
    std::function<std::vector<std::string>(const TempDir &dir, int i)> setUp;
};

const Tool kTools[] = {
    {"stripper", kStripper,
     [](const TempDir &dir, int i) {
         WriteFile(dir / ("in" + std::to_string(i) + ".sind"), "001002003004\t0\n003000000000\t0\n");
         WriteFile(dir / ("in" + std::to_string(i) + ".txt"), i == 0 ? "a\tx\n" : "bbbb\tyyyy\n");
         return std::vector<std::string>{"in" + std::to_string(i) + ".sind", "out.ind",
                                         "in" + std::to_string(i) + ".txt", "out.txt"};
     }},
    {"dictbuild", kDictBuild,
     [](const TempDir &dir, int i) {
         WriteFile(dir / "table", kTable);
         WriteFile(dir / ("in" + std::to_string(i) + ".tab"), i == 0 ? "a\tx\nb\ty\n" : "y\tbbbb\nx\tyyyy\n");
         return std::vector<std::string>{"-q", "in" + std::to_string(i) + ".tab", "table", "out"};
     }},
};

// A run paused between its two renames holds the outputs: a second run
// onto them waits and then replaces both, never one.
TEST(ToolRuns, ConcurrentRunsOntoOneOutputWaitInTurn)
{
    for (const Tool &tool : kTools) {
        SCOPED_TRACE(tool.name);
        TempDir alone, dir, hold;
        ToolProcess reference(tool.exe, tool.setUp(alone, 1), {alone.path()});
        ASSERT_EQ(reference.Wait(), 0) << reference.err();

        ToolProcess first(tool.exe, tool.setUp(dir, 0),
                          {dir.path(), {{"QUILLO_TEST_PAUSE_BETWEEN_RENAMES", hold.path()}}});
        ASSERT_TRUE(WaitFor([&] { return Exists(hold / "paused"); })) << first.err();
        ToolProcess second(tool.exe, tool.setUp(dir, 1), {dir.path()});
        EXPECT_TRUE(WaitFor([&] { return second.err().find("waiting for another run") != std::string::npos; }))
            << second.err();
        WriteFile(hold / "resume", "");
        EXPECT_EQ(first.Wait(), 0) << first.err();
        EXPECT_EQ(second.Wait(), 0) << second.err();
        EXPECT_EQ(second.err(), std::string(tool.name) + ": waiting for another run writing into " +
                                    ResolvedFolder(dir.path()) + "\n");
        EXPECT_EQ(ReadFile(dir / "out.txt"), ReadFile(alone / "out.txt"));
        EXPECT_EQ(ReadFile(dir / "out.ind"), ReadFile(alone / "out.ind"));
        EXPECT_EQ(Hidden(dir), std::vector<std::string>{});
    }
}

// Stopped between its renames, a run has a temporary index left: the
// signal removes it, and the run ends by that signal.
TEST(ToolRuns, SignalsRemoveTheTemporaryFiles)
{
    for (const Tool &tool : kTools)
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(tool.name) + " " + strsignal(sig));
            TempDir dir, hold;
            ToolProcess run(tool.exe, tool.setUp(dir, 0),
                            {dir.path(), {{"QUILLO_TEST_PAUSE_BETWEEN_RENAMES", hold.path()}}});
            ASSERT_TRUE(WaitFor([&] { return Exists(hold / "paused"); })) << run.err();
            EXPECT_EQ(Hidden(dir).size(), 1u) << "the index's temporary file, before the signal";
            run.Signal(sig);
            EXPECT_EQ(run.Wait(), 128 + sig);
            EXPECT_EQ(Hidden(dir), std::vector<std::string>{});
            EXPECT_FALSE(Exists(dir / "out.ind"));
        }
}

// The names in a folder, sorted.
std::vector<std::string> Listing(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// --add stopped between the renames into the temporary folder it builds
// in, the text already moved there: the signal removes the folder with what
// it holds, and the viewer's folder lists nothing new.
TEST(ToolRuns, ASignalDuringAddLeavesNoTemporaryFolder)
{
    TempDir dir, hold;
    WriteFile(dir / "in.tab", "a\tx\nb\ty\n");
    WriteFile(dir / "table", kTable);
    ToolProcess run(kDictBuild, {"--add=Test", "--folder=home", "in.tab", "table"},
                    {dir.path(), {{"QUILLO_TEST_PAUSE_BETWEEN_RENAMES", hold.path()}}});
    ASSERT_TRUE(WaitFor([&] { return Exists(hold / "paused"); })) << run.err();
    const std::vector<std::string> building = Listing(dir / "home/data");
    ASSERT_EQ(building.size(), 1u);
    EXPECT_EQ(building[0].rfind(".dictbuild-", 0), 0u) << building[0];
    EXPECT_EQ(Listing(dir / "home/data/" + building[0]).size(), 2u) << "the text and the index's temporary file";
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 128 + SIGTERM);
    EXPECT_EQ(Listing(dir / "home/data"), std::vector<std::string>{});
    EXPECT_EQ(Listing(dir / "home/lang"), std::vector<std::string>{});
    EXPECT_FALSE(Exists(dir / "home/Quillo.ini"));
}

#ifndef QUILLO_ASAN
// A file as large as it likes, holding nothing on disk.
void WriteSparse(const std::string &path, const std::string &head, off_t size)
{
    WriteFile(path, head);
    ASSERT_EQ(truncate(path.c_str(), size), 0);
}
#endif

// A source index or dictionary line longer than the memory there is: one
// line naming what ran out, no temporary file, no "terminate called".
TEST(ToolRuns, OutOfMemoryIsOneLineAndLeavesNothing)
{
#ifdef QUILLO_ASAN
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit an address-space limit";
#else
    const off_t huge = off_t(1) << 30;
    const rlim_t limit = rlim_t(256) << 20;
    const struct {
        const char *name;
        std::string exe;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"stripper, source index", kStripper, {"in.sind", "o.ind"}, 3, "stripper: out of memory reading in.sind\n"},
        {"dictbuild, line of a tab file", kDictBuild, {"in.tab", "table", "out"}, 1,
         "dictbuild: cannot read dictionary in.tab: Cannot allocate memory\n"},
        {"dictbuild, dictd index", kDictBuild, {"d.index", "table", "out"}, 1,
         "dictbuild: out of memory reading d.index\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteSparse(dir / "in.sind", "001002003004\t0\n001002003005", huge);
        WriteSparse(dir / "in.tab", "a\tb\n", huge);
        WriteSparse(dir / "d.index", "a\tA\tC\n", huge);
        WriteFile(dir / "d.dict", "a\nb\n");
        WriteFile(dir / "table", kTable);
        const std::vector<std::string> before = dir.Names();
        ToolProcess run(c.exe, c.args, {dir.path(), {}, limit});
        EXPECT_EQ(run.Wait(), c.status);
        EXPECT_EQ(run.err(), c.err);
        EXPECT_EQ(dir.Names(), before);
    }
#endif
}

}  // namespace
