// The 32-bit limits of the index: a dictionary whose text would need byte
// offsets past 4 GiB is refused by both tools with a message saying so,
// without the test writing 4 GiB anywhere.
#include "dictbuild.h"
#include "striper.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include <unistd.h>

namespace {

class Limits : public ::testing::Test {
protected:
    std::string File(const std::string &name) const { return dir / name; }
    void Write(const std::string &name, const std::string &bytes) const { WriteFile(File(name), bytes); }
    std::set<std::string> Files() const
    {
        const std::vector<std::string> names = dir.Names();
        return std::set<std::string>(names.begin(), names.end());
    }

    TempDir dir;
};

TEST_F(Limits, StripperTakesTheLast32BitOffsetAndRefusesTheNext)
{
    Write("ok.sind", "001001001001\t4294967295\n");
    StripperArgs ok{File("ok.sind"), File("ok.ind"), "", ""};
    std::string err;
    EXPECT_EQ(StripperRun(ok, &err), STRIPPER_OK) << err;

    Write("big.sind", "001001001001\t0\n001001001002\t4294967296\n");
    StripperArgs big{File("big.sind"), File("big.ind"), "", ""};
    EXPECT_EQ(StripperRun(big, &err), STRIPPER_FAILED);
    EXPECT_NE(err.find("line 2: offset 4294967296 does not fit a 32-bit file position"), std::string::npos)
        << err;
    EXPECT_EQ(Files(), (std::set<std::string>{"ok.sind", "ok.ind", "big.sind"}));
}

// Copy mode counts the bytes it writes: a source index that names one
// 256 MiB line seventeen times makes a stripped text of 4.25 GiB. The line
// sits in a sparse file and the text goes to /dev/null, so nothing of that
// size reaches a disk; the index output must not appear.
TEST_F(Limits, StripperRefusesAStrippedTextPast4GiB)
{
    const off_t lineBytes = off_t(256) << 20;
    Write("huge.txt", "a\t");
    ASSERT_EQ(truncate(File("huge.txt").c_str(), lineBytes - 1), 0);
    FILE *f = std::fopen(File("huge.txt").c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputc('\n', f);
    std::fclose(f);

    std::string sind;
    for (int i = 0; i < 18; i++)
        sind += "001001001" + std::string(i < 9 ? "00" : "0") + std::to_string(i + 1) + "\t0\n";
    Write("huge.sind", sind);

    StripperArgs args{File("huge.sind"), File("huge.ind"), File("huge.txt"), "/dev/null"};
    std::string err;
    EXPECT_EQ(StripperRun(args, &err), STRIPPER_FAILED);
    EXPECT_NE(err.find("/dev/null grows past what a 32-bit index can address (at "), std::string::npos) << err;
    EXPECT_NE(err.find("huge.sind line 17"), std::string::npos) << err;
    EXPECT_EQ(Files(), (std::set<std::string>{"huge.sind", "huge.txt"}));
}

// dictbuild checks every line's offset before it writes anything; its
// limit is the 32-bit one unless a test lowers it.
TEST_F(Limits, DictbuildRefusesATextPastTheOffsetLimit)
{
    std::string table, text;
    for (char c = 'a'; c <= 'z'; c++)
        table += std::string(1, c) + "\t" + std::to_string(c - 'a' + 1) + "\n";
    for (char c = 'a'; c <= 'j'; c++)
        text += std::string(2, c) + "\tword\n";  // ten lines of 8 bytes: the last starts at 72
    Write("lang", table);
    Write("in.txt", text);

    BuildOptions o;
    o.input = File("in.txt");
    o.table = File("lang");
    o.base = File("out");
    o.format = InputFormat::Tab;
    o.quiet = true;
    EXPECT_EQ(o.maxOffset, 4294967295u);
    std::string err;

    o.maxOffset = 71;
    EXPECT_FALSE(DictBuildRun(o, nullptr, &err));
    EXPECT_NE(err.find("out.txt would need byte offsets past 71, more than the index can hold"), std::string::npos)
        << err;
    EXPECT_EQ(Files(), (std::set<std::string>{"lang", "in.txt"}));

    o.maxOffset = 72;
    EXPECT_TRUE(DictBuildRun(o, nullptr, &err)) << err;
    EXPECT_EQ(Files(), (std::set<std::string>{"lang", "in.txt", "out.txt", "out.ind"}));
}

}  // namespace
