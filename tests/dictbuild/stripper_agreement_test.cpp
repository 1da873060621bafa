// The source index dictbuild writes, run through the stripper command, gives
// the same index and text; and the index fits the text as the viewer reads it.
#include "dictbuild_test_util.h"

#include <sys/wait.h>

using namespace dictbuild_test;

namespace {

// Runs the stripper through the shell with each argument in single quotes, so a path with spaces
// stays one argument. Arguments must not hold a single quote themselves.
int RunStripper(const std::vector<std::string> &args)
{
    std::string cmd = STRIPPER_EXE;
    for (const std::string &a : args)
        cmd += " '" + a + "'";
    int st = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code. A child ended by a signal becomes -1,
    // which equals no exit status, so a comparison with 0 fails then too.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Source {
    const char *name;
    std::string input;
    const char *table;
    const char *charset;
};

TEST(StripperAgreement, SameIndexAndText)
{
    // Many headwords sharing their first four units, and equal headwords,
    // so that runs of equal hashes occur.
    std::string shared;
    for (const char *h : {"abcd", "abcde", "abcdz", "abcd", "b", "abc", "ABCD x", "c", "čaj", "chata", "h"})
        shared += std::string(h) + "\tt " + h + "\n";
    const Source sources[] = {
        {"sample", std::string(QUILLO_SOURCE_DIR) + "/data/sample-cs-en/cs-en.tab", "cs-iso8859-2", "ISO-8859-2"},
        {"shared prefixes", "", "cs-utf8", "UTF-8"},
    };
    for (const Source &s : sources) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        std::string input = s.input;
        // An empty input marks the case whose text is made here, because its file has to live in
        // this round's temporary folder.
        if (input.empty()) {
            input = dir / "in.tab";
            WriteFile(input, shared);
        }
        CliRun r = Main({"--sind", "-q", "-o", s.charset, input, LangTable(s.table), dir / "d"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(Exists(dir / "d.sind"));

        // With four arguments the stripper writes both the index and the text; the two-argument
        // call further down writes the index alone. Both results must match the d.ind of the same
        // build.
        ASSERT_EQ(RunStripper({dir / "d.sind", dir / "copy.ind", dir / "d.txt", dir / "copy.txt"}), 0);
        EXPECT_EQ(ReadFile(dir / "copy.txt"), ReadFile(dir / "d.txt"));
        EXPECT_EQ(ReadFile(dir / "copy.ind"), ReadFile(dir / "d.ind"));
        ASSERT_EQ(RunStripper({dir / "d.sind", dir / "only.ind"}), 0);
        EXPECT_EQ(ReadFile(dir / "only.ind"), ReadFile(dir / "d.ind"));

        // Each entry points at the first line of its hash, and hashes ascend.
        std::string text = ReadFile(dir / "d.txt");
        std::vector<std::string> lines = Lines(text);
        std::vector<IndexEntry> index = IndexEntries(ReadFile(dir / "d.ind"));
        ASSERT_FALSE(index.empty());
        ihash_table t;
        ihash_init(&t);
        std::vector<std::string> warnings;
        std::string err;
        ASSERT_TRUE(LoadCollation(LangTable(s.table), &t, &warnings, &err));
        // next is the index entry awaited at the coming change of hash; offset is the byte
        // position where line i starts.
        size_t next = 0, offset = 0;
        uint32_t lastHash = 0;
        for (size_t i = 0; i < lines.size(); i++) {
            ihash_key key{};
            ihash_gethash(&t, &key, lines[i].c_str(), 0);
            uint32_t hash = ihash_hash2ulong(&key);
            // The test for i == 0 is needed because a first line hashing to 0 would equal the
            // initial lastHash and seem to need no entry.
            if (i == 0 || hash != lastHash) {
                // Stops the test before index[next] could be read past the end, when the index has
                // too few entries.
                ASSERT_LT(next, index.size());
                EXPECT_EQ(index[next].hash, hash) << lines[i];
                EXPECT_EQ(index[next].fpos, offset) << lines[i];
                EXPECT_EQ(index[next].line, i) << lines[i];
                EXPECT_TRUE(i == 0 || hash > lastHash) << lines[i];
                next++;
            }
            lastHash = hash;
            // The added 1 counts the newline: a line of 9 bytes moves offset on by 10.
            offset += lines[i].size() + 1;
        }
        // Catches surplus entries, which the loop would never have looked at.
        EXPECT_EQ(next, index.size());
        ihash_close(&t);
    }
}

}  // namespace
