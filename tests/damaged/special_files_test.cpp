// Special files where the viewer expects its own: a FIFO (whose open waits
// for a writer), /dev/zero (which never ends) and a folder. Each must read
// as missing, at once. Every load runs in a child process that is killed at
// a deadline, so a reader that hangs or reads without end fails the test
// instead of stopping the suite.
#include "ConfigParser.h"
#include "DictionaryModel.h"
#include "collation_file.h"
#include "damaged_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Special { Fifo, DevZero, Folder };

const char *SpecialName(Special s)
{
    return s == Special::Fifo ? "Fifo" : s == Special::DevZero ? "DevZero" : "Folder";
}

// Puts the special file at path in place of whatever was there.
void MakeSpecial(const std::string &path, Special s)
{
    std::remove(path.c_str());
    switch (s) {
    case Special::Fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        break;
    case Special::DevZero:
        ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0) << path;
        break;
    case Special::Folder:
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        break;
    }
}

// Runs body in a child process and returns its exit status (body's result),
// or -1 when it did not finish within the deadline (it is then killed).
int RunWithDeadline(const std::function<int()> &body,
                    std::chrono::milliseconds deadline = std::chrono::seconds(5))
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    if (pid < 0)
        return -2;
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

// What a child reports.
enum Outcome { kAsMissing = 0, kRead = 1, kShownChanged = 2 };

class SpecialFile : public ::testing::TestWithParam<Special> {
protected:
    void SetUp() override { good.WriteTo(dir.path()); }

    // Loads the good dictionary, puts the special file at name and loads
    // again: the load must fail as for a missing file and leave the
    // dictionary shown before whole.
    int LoadOverSpecial(const std::string &name)
    {
        DictionaryDescriptor d;
        d.basePath = dir / "base";
        d.collationPath = dir / "lang.test";
        DictionaryModel model;
        if (!model.LoadDictionary(d))
            return 10;
        MakeSpecial(dir / name, GetParam());
        if (model.LoadDictionary(d))
            return kRead;
        if (model.rowCount != 100 || model.RowText(42) != good.lines[42] || model.FindRow("ec") != 42)
            return kShownChanged;
        return kAsMissing;
    }

    TempDir dir;
    GoodDictionary good;
};

TEST_P(SpecialFile, ConfigurationAndRecodeFileReadAsMissing)
{
    for (const char *name : {"Quillo.ini", "pairs.rec"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        MakeSpecial(path, GetParam());
        EXPECT_EQ(RunWithDeadline([&] {
                      std::string text = "left over";
                      if (ReadFileBytes(path, &text))
                          return int(kRead);
                      return text.empty() ? int(kAsMissing) : int(kShownChanged);
                  }),
                  kAsMissing);
    }
}

TEST_P(SpecialFile, IndexAndCollationTableReadAsMissing)
{
    for (const char *name : {"base.ind", "lang.test"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RunWithDeadline([&] { return LoadOverSpecial(name); }), kAsMissing);
        std::filesystem::remove_all(dir / name);
        good.WriteTo(dir.path());
    }
}

// The text in a special file's place shows what a missing text shows: the
// same rows, the same lookups, at once.
TEST_P(SpecialFile, TextReadsAsMissing)
{
    // What one load and a few reads give, as a small number per answer.
    auto answers = [&] {
        DictionaryDescriptor d;
        d.basePath = dir / "base";
        d.collationPath = dir / "lang.test";
        DictionaryModel model;
        const bool loaded = model.LoadDictionary(d);
        const std::string row = model.RowText(42);
        return int(loaded) | int(model.rowCount == 0) << 1 | int(row.empty()) << 2 |
               int(model.FindRow("ec") == 0) << 3 | int(model.WholeEntry(42).read) << 4;
    };
    std::filesystem::remove(dir / "base.txt");
    const int missing = RunWithDeadline(answers);
    ASSERT_GE(missing, 0);
    MakeSpecial(dir / "base.txt", GetParam());
    EXPECT_EQ(RunWithDeadline(answers), missing);
}

INSTANTIATE_TEST_SUITE_P(All, SpecialFile,
                         ::testing::Values(Special::Fifo, Special::DevZero, Special::Folder),
                         [](const auto &test) { return std::string(SpecialName(test.param)); });

// A table far larger than any language needs: only the whole lines of its
// first kCollationBytesMax are read, at once.
TEST(LargeCollationTable, OnlyItsFirstLinesAreRead)
{
    TempDir dir;
    std::string table;
    for (int i = 0; i < 500000; i++)
        table += "xyz\t5\n";  // six bytes a unit
    WriteFile(dir / "huge", table);
    EXPECT_EQ(RunWithDeadline([&] {
                  ihash_table t;
                  ihash_init(&t);
                  if (!LoadCollationFile(dir / "huge", &t).read)
                      return 1;
                  const int32_t units = t.last + 1;
                  ihash_close(&t);
                  return units == int32_t(kCollationBytesMax / 6) ? 0 : 2;
              }),
              0);

    // A sparse file of a gigabyte, no line end in it: nothing to take.
    const std::string sparse = dir / "sparse";
    WriteFile(sparse, "");
    ASSERT_EQ(truncate(sparse.c_str(), off_t(1) << 30), 0);
    ihash_table t;
    ihash_init(&t);
    EXPECT_TRUE(LoadCollationFile(sparse, &t).read);
    EXPECT_EQ(t.units, nullptr);
    ihash_close(&t);
}

} // namespace
