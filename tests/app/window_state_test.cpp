// The remembered window place: read as outside input, written through a
// temporary file renamed into place.
#include "WindowState.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Directory order is unspecified, so the names are sorted to compare as a whole list. Hidden names
// are listed too, so a leftover temporary file shows whatever it is called.
std::vector<std::string> FolderNames(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// An absolute state home wins. An empty or relative one is passed over for the home folder, and
// when that is no absolute path either, the answer is an empty string.
TEST(WindowState, FolderFollowsTheStateHomeOrTheHomeFolder)
{
    EXPECT_EQ(WindowStateFolder("/s", "/h"), "/s/quillo");
    EXPECT_EQ(WindowStateFolder("", "/h"), "/h/.local/state/quillo");
    EXPECT_EQ(WindowStateFolder("relative", "/h"), "/h/.local/state/quillo");
    EXPECT_EQ(WindowStateFolder("", "relative"), "");
}

TEST(WindowState, ReadsOnlyOneWholeLineOfFiveIntegers)
{
    // One file content and the expected answer; numbers counts only where read is true.
    struct Case {
        const char *name;
        std::string bytes;
        bool read;
        std::array<int32_t, 5> numbers;
    };
    // The bad bytes are given with their length, 18, because a plain literal would end at the NUL
    // and lose the rest of the line. In "too large", 99999999999 is past the int32_t maximum of
    // 2147483647.
    const Case cases[] = {
        {"good", "10,20,640,480,200\n", true, {10, 20, 640, 480, 200}},
        {"negative", "-5,0,640,480,200\n", true, {-5, 0, 640, 480, 200}},
        {"truncated", "10,20,640,48", false, {}},
        {"four numbers", "10,20,640,480\n", false, {}},
        {"six numbers", "10,20,640,480,200,1\n", false, {}},
        {"bad bytes", std::string("10,20,6\xff\x00,480,200\n", 18), false, {}},
        {"spaces", "10, 20,640,480,200\n", false, {}},
        {"too large", "10,20,99999999999,480,200\n", false, {}},
        {"second line", "10,20,640,480,200\n1\n", false, {}},
        {"empty", "", false, {}},
    };
    TempDir dir;
    for (const Case &c : cases) {
        WriteFile(dir / "geometry", c.bytes);
        // No good case holds five times -1, so a read that reports success without filling the
        // array fails the comparison.
        std::array<int32_t, 5> numbers = {-1, -1, -1, -1, -1};
        EXPECT_EQ(ReadWindowState(dir / "geometry", &numbers), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(numbers, c.numbers) << c.name;
        }
    }
}

TEST(WindowState, NoRegularFileReadsAsNoneWithoutWaiting)
{
    TempDir dir;
    std::array<int32_t, 5> numbers{};
    EXPECT_FALSE(ReadWindowState(dir / "missing", &numbers));
    // The empty path is what WindowStateFolder gives when it finds no folder.
    EXPECT_FALSE(ReadWindowState("", &numbers));
    EXPECT_FALSE(ReadWindowState(dir.path(), &numbers));  // a folder
    // This device never reaches an end, so reading until the end of the file would not return.
    EXPECT_FALSE(ReadWindowState("/dev/zero", &numbers));
    // A huge file whose first line is good is still no state.
    WriteFile(dir / "huge", "10,20,640,480,200\n" + std::string(1 << 20, '\n'));
    EXPECT_FALSE(ReadWindowState(dir / "huge", &numbers));
    // A FIFO with no writer: the read must not wait for one.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The read runs on its own thread so that the test can limit the wait to five seconds. It
    // fills its own array, sharing nothing with the test's thread.
    auto read = std::async(std::launch::async, [&] {
        std::array<int32_t, 5> n{};
        return ReadWindowState(dir / "fifo", &n);
    });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(read.get());
}

TEST(WindowState, WriteMakesThePrivateFolderAndReadsBack)
{
    TempDir dir;
    const std::string folder = dir / "state/quillo";
    // Neither "state" nor "quillo" exists yet, so the write has to make both levels.
    ASSERT_TRUE(WriteWindowState(folder + "/geometry", Geometry{3, 4, 500, 400, 170}));
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: the owner's only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadFile(folder + "/geometry"), "3,4,500,400,170\n");
    // Written again over the old one, with no temporary file left beside it.
    ASSERT_TRUE(WriteWindowState(folder + "/geometry", Geometry{0, 0, 480, 420, 160}));
    std::array<int32_t, 5> numbers{};
    ASSERT_TRUE(ReadWindowState(folder + "/geometry", &numbers));
    EXPECT_EQ(numbers, (std::array<int32_t, 5>{0, 0, 480, 420, 160}));
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"geometry"});
}

TEST(WindowState, AFailedWriteLeavesNothing)
{
    TempDir dir;
    // The folder's place is taken by a file.
    WriteFile(dir / "quillo", "");
    EXPECT_FALSE(WriteWindowState(dir / "quillo/geometry", Geometry{0, 0, 480, 420, 160}));
    // A folder that cannot be written to.
    ASSERT_EQ(mkdir((dir / "locked").c_str(), 0500), 0);
    // Root is not held back by the folder's mode, so the refusal can only be expected of other
    // users.
    if (geteuid() != 0) {
        EXPECT_FALSE(WriteWindowState(dir / "locked/geometry", Geometry{0, 0, 480, 420, 160}));
        // Mode 0500 still lets the owner list the folder, so a leftover file would be seen.
        EXPECT_TRUE(FolderNames(dir / "locked").empty());
    }
}
