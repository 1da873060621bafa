// The stripper core, called directly: index bytes, copy mode, failures.
#include "index_file.h"
#include "striper.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "stripper_test_util.h"

using namespace stripper_test;

namespace {

// The line counter starts one below zero and goes up with each keyed line. An unsigned 32-bit -1
// is this value, so a short line before the first keyed one is expected with it and the first
// keyed line with 0.
const uint32_t kNone = UINT32_MAX;  // line of entries before the first keyed line

// A dictionary text and where its lines start.
struct Dict {
    // Each string carries its own newline, if it has one, so that the lengths add up to byte
    // offsets in the joined text.
    std::vector<std::string> lines;
    std::string Text() const
    {
        std::string t;
        for (const auto &l : lines)
            t += l;
        return t;
    }
    // Byte offset of line i in Text(), summed from the lengths of the lines before it. In kDict,
    // At(3) is 7 + 11 + 5 = 23. i may be at most the number of lines, where the result is the size
    // of the text.
    size_t At(size_t i) const
    {
        size_t pos = 0;
        for (size_t k = 0; k < i; k++)
            pos += lines[k].size();
        return pos;
    }
};

// Line 1 has an empty second field before a third and line 2 no tab: both
// are left out. Line 3 has one tab and is kept; line 5 has no newline.
const Dict kDict{{
    "alfa\tA\n",
    "beta\t\tnote\n",
    "gama\n",
    "delta\t\n",
    "eps%s%n\t100%d%%\n",
    "zeta\tZ",
}};

// One line of a source index: the key, a tab and the decimal byte offset of the dictionary line it
// refers to.
std::string Ref(const std::string &key, size_t offset)
{
    return key + "\t" + std::to_string(offset) + "\n";
}

// gtest builds a new fixture for each test, so tests do not see each other's folder. Cases looped
// over inside one test do share it, and each run there replaces the files of the case before.
class StripperCore : public ::testing::Test {
protected:
    TempDir dir;

    // Empty names for the dictionary and its copy choose the run that writes just the index. The
    // offsets then go into the index as they stand in the source.
    int RunIndexOnly(const std::string &sind, std::string *err)
    {
        WriteFile(dir / "in.sind", sind);
        return StripperRun({dir / "in.sind", dir / "out.ind", "", ""}, err);
    }
    // With all four names given, the run also writes the stripped dictionary, and offsets and line
    // numbers in the index refer to that written text.
    int RunCopy(const std::string &sind, const std::string &text, std::string *err)
    {
        WriteFile(dir / "in.sind", sind);
        WriteFile(dir / "in.txt", text);
        return StripperRun({dir / "in.sind", dir / "out.ind", dir / "in.txt", dir / "out.txt"}, err);
    }
};

// Pins the bytes themselves, without ParseInd or IndexBytes, so a mistake shared by writer and
// helpers would still show here.
TEST_F(StripperCore, OneEntryIndexHasTheExactLayout)
{
    std::string err;
    ASSERT_EQ(RunIndexOnly("001002003004\n", &err), STRIPPER_OK) << err;
    // Bytes 4 to 7 are the hash 0x01020304 with its lowest byte first, from the codes 001, 002,
    // 003 and 004. The source line has no tab, so its offset is 0.
    const unsigned char expected[] = {0, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    // The length is passed because the array holds zero bytes: a string built from the pointer
    // alone would end at the first one and be empty.
    EXPECT_EQ(ReadFile(dir / "out.ind"), std::string(reinterpret_cast<const char *>(expected), 16));
}

// A source index and the entries expected from it, each as hash, offset and line number.
struct IndexCase {
    const char *name;
    std::string sind;
    std::vector<IndexEntry> entries;
};

TEST_F(StripperCore, IndexOnlyEntries)
{
    // Each three digits make a code, and each code weighs 256 times the next: 1 * 16777216 + 2 *
    // 65536 + 3 * 256 + 4.
    const uint32_t h = 16909060;  // codes 1, 2, 3, 4
    const uint32_t h2 = Hash(2, 0, 0, 0);
    // The third number of an entry counts source lines, not entries. With equal keys on the first
    // two lines, the second line adds no entry but still moves the counter, so the third line gets
    // 2. A line too short for a key gets hash 0 and offset 0 and leaves the counter alone.
    const IndexCase cases[] = {
        {"thirteen characters are keyed", "001002003004\n", {{h, 0, 0}}},
        {"characters before the tab are ignored", "001002003004567890\t1234\n", {{h, 1234, 0}}},
        {"equal first twelve characters give one entry",
         "001002003004aaa\t5\n001002003004bbb\t9\n002000000000\t11\n", {{h, 5, 0}, {h2, 11, 2}}},
        {"last line without newline", "001002003004\t7\n002000000000\t9", {{h, 7, 0}, {h2, 9, 1}}},
        {"twelve characters at the end are not keyed", "001002003004", {{0, 0, kNone}}},
        {"short lines before the first keyed line", "\nabc\n001002003004\t3\n",
         {{0, 0, kNone}, {h, 3, 0}}},
        {"a short line keeps the counter", "001002003004\t3\n\n002000000000\t8\n",
         {{h, 3, 0}, {0, 0, 0}, {h2, 8, 1}}},
        // "0\t2" gives 0 * 100 + (9 - 48) * 10 + 2 = -388.
        {"a tab among the first twelve is a code character", "0010\t2003004\t77\n",
         {{(1u << 24) + uint32_t(-388) * 65536u + (3u << 8) + 4u, 77, 0}}},
        {"offset read like strtol", "001002003004\t  +42xyz\n002000000000\tabc\n",
         {{h, 42, 0}, {h2, 0, 1}}},
        // Characters are signed: 0xE9 is -23, so the last code is -71 and
        // borrows from the codes above it.
        {"non-digits are signed characters", "000000000\x30\x30\xe9\n", {{uint32_t(-71), 0, 0}}},
        {"largest offset", "001002003004\t4294967295\n", {{h, 4294967295u, 0}}},
        {"line of any length", Key(1, 2, 3, 4) + std::string(3000, 'x') + "\t" + std::string(2000, ' ') + "99\n",
         {{h, 99, 0}}},
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        ASSERT_EQ(RunIndexOnly(c.sind, &err), STRIPPER_OK) << err;
        std::string bytes = ReadFile(dir / "out.ind");
        EXPECT_EQ(ParseInd(bytes), c.entries);
        // Compares the file as a whole as well, so that bytes ParseInd may not report also count.
        EXPECT_EQ(bytes, IndexBytes(c.entries));
    }
}

// A run over kDict with the text and the entries it must give. Offsets are not listed here; the
// loop hands them to ExpectEntriesPointIntoText together with the written text.
struct CopyCase {
    const char *name;
    std::string sind;
    std::string text;                                 // the stripped dictionary
    std::vector<std::pair<uint32_t, uint32_t>> keys;  // hash and line of each entry
};

TEST_F(StripperCore, CopyModeNumbersLinesOfTheWrittenText)
{
    const Dict &d = kDict;
    const uint32_t h1 = Hash(1, 0, 0, 0), h2 = Hash(2, 0, 0, 0), h3 = Hash(3, 0, 0, 0),
                   h4 = Hash(4, 0, 0, 0), h5 = Hash(5, 0, 0, 0);
    const std::string k1 = Key(1, 0, 0, 0), k2 = Key(2, 0, 0, 0), k3 = Key(3, 0, 0, 0),
                      k4 = Key(4, 0, 0, 0), k5 = Key(5, 0, 0, 0);
    // 52 bytes, the first offset past the text. A reference to it or beyond is no error: nothing
    // is copied, and the entry takes the current write position.
    const size_t size = d.Text().size();
    // A short source line counts as offset 0, so in copy mode it writes the dictionary's first
    // line and moves the numbering on, unlike in a run that writes just the index.
    const CopyCase cases[] = {
        {"left-out lines take the next written line",
         Ref(k1, d.At(3)) + Ref(k2, d.At(1)) + Ref(k3, d.At(0)) + Ref(k4, d.At(2)) + Ref(k5, d.At(4)),
         d.lines[3] + d.lines[0] + d.lines[4], {{h1, 0}, {h2, 1}, {h3, 1}, {h4, 2}, {h5, 2}}},
        {"equal keys give one entry and both lines", Ref(k1, d.At(0)) + Ref(k1, d.At(3)),
         d.lines[0] + d.lines[3], {{h1, 0}}},
        {"offsets at or past the end take the write position",
         Ref(k1, d.At(0)) + Ref(k2, size) + Ref(k3, size + 100) + Ref(k4, d.At(3)),
         d.lines[0] + d.lines[3], {{h1, 0}, {h2, 1}, {h3, 1}, {h4, 1}}},
        {"a short line copies the first line", "\n" + Ref(k1, d.At(3)), d.lines[0] + d.lines[3],
         {{0, 0}, {h1, 1}}},
        {"a line referred to twice is written twice", Ref(k1, d.At(0)) + Ref(k2, d.At(0)),
         d.lines[0] + d.lines[0], {{h1, 0}, {h2, 1}}},
        {"a last line without newline gets one", Ref(k1, d.At(5)) + Ref(k2, d.At(0)),
         d.lines[5] + "\n" + d.lines[0], {{h1, 0}, {h2, 1}}},
        {"percent signs are copied verbatim", Ref(k1, d.At(4)), d.lines[4], {{h1, 0}}},
        {"last source line without newline", Ref(k1, d.At(0)) + k2 + "\t" + std::to_string(d.At(3)),
         d.lines[0] + d.lines[3], {{h1, 0}, {h2, 1}}},
    };
    for (const CopyCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        ASSERT_EQ(RunCopy(c.sind, d.Text(), &err), STRIPPER_OK) << err;
        std::string text = ReadFile(dir / "out.txt");
        EXPECT_EQ(text, c.text);
        std::vector<IndexEntry> entries = ParseInd(ReadFile(dir / "out.ind"));
        // Must stop the test on a mismatch, since the loop below indexes c.keys by the number of
        // entries read.
        ASSERT_EQ(entries.size(), c.keys.size());
        for (size_t i = 0; i < entries.size(); i++) {
            EXPECT_EQ(entries[i].hash, c.keys[i].first) << "entry " << i;
            EXPECT_EQ(entries[i].line, c.keys[i].second) << "entry " << i;
        }
        ExpectEntriesPointIntoText(entries, text);
    }
}

// Lines longer than any buffer the reader reads through: a source line and a
// dictionary line of 3 MB, taken out of order and in order.
TEST_F(StripperCore, LongDictionaryLinesAreCopiedWhole)
{
    const std::string longLine = "long\t" + std::string(3 << 20, 'y') + "\n";
    const std::string text = "a\tb\n" + longLine + "c\td\n";
    // Offsets of the three dictionary lines: "a\tb\n" takes 4 bytes, so the long line starts at 4
    // and the last one right behind it.
    const uint32_t a = 0, lng = 4, c = uint32_t(4 + longLine.size());
    // The first source line is as long as the dictionary line: its offset is
    // followed by 3 MB of spaces.
    const std::string longRef = Key(1, 0, 0, 0) + "\t" + std::to_string(lng) + std::string(3 << 20, ' ') + "\n";
    const struct {
        const char *name;
        std::string sind, text;
    } cases[] = {
        {"out of order", longRef + Ref(Key(2, 0, 0, 0), a) + Ref(Key(3, 0, 0, 0), c), longLine + "a\tb\n" + "c\td\n"},
        {"in order", Ref(Key(2, 0, 0, 0), a) + longRef + Ref(Key(3, 0, 0, 0), c), text},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.name);
        std::string err;
        ASSERT_EQ(RunCopy(cs.sind, text, &err), STRIPPER_OK) << err;
        const std::string out = ReadFile(dir / "out.txt");
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 3 MB on a
        // failure.
        EXPECT_TRUE(out == cs.text);
        std::vector<IndexEntry> entries = ParseInd(ReadFile(dir / "out.ind"));
        ASSERT_EQ(entries.size(), 3u);
        ExpectEntriesPointIntoText(entries, out);
    }
}

// Long stretches of lines in order, broken by left-out lines, a line taken
// out of order and one taken twice, with a line longer than the reader reads
// ahead: the same text and index whether the output takes copies between
// files or (opened for appending) refuses them.
TEST_F(StripperCore, LinesInOrderGiveTheSameTextThroughAnyOutput)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 6000; i++) {
        std::string head = "w" + std::to_string(i);
        if (i % 2000 == 1999)
            lines.push_back(head + "\n");
        else if (i == 3001)
            lines.push_back(head + "\t\tnote\n");
        else if (i == 2500)
            lines.push_back(head + "\t" + std::string(300000, 'z') + "\n");
        else
            lines.push_back(head + "\t" + std::string(size_t(20 + i % 90), char('a' + i % 26)) + "\n");
    }
    lines.back().pop_back();
    std::string text, sind, expected;
    std::vector<size_t> at;
    for (const std::string &l : lines) {
        at.push_back(text.size());
        text += l;
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < lines.size(); i++) {
        order.push_back(i == 4000 ? 10 : i);
        if (i == 5000)
            order.push_back(i);
    }
    for (size_t k = 0; k < order.size(); k++) {
        const std::string &l = lines[order[k]];
        // Keys repeat every 100 lines within a block of 1000, so the index also meets equal keys
        // that are not next to each other.
        sind += Ref(Key(1 + int(k / 1000 % 9), 1 + int(k % 100), 0, 0), at[order[k]]);
        size_t tab = l.find('\t');
        // The rule for keeping a line, worked out here apart from the stripper: it has a tab, and
        // the first tab is not directly followed by a second. The size check comes first so that a
        // line ending in its tab is not read past its end.
        if (tab != std::string::npos && (tab + 1 == l.size() || l[tab + 1] != '\t'))
            expected += l + (l.back() == '\n' ? "" : "\n");
    }

    std::string err;
    ASSERT_EQ(RunCopy(sind, text, &err), STRIPPER_OK) << err;
    EXPECT_TRUE(ReadFile(dir / "out.txt") == expected);
    const std::string index = ReadFile(dir / "out.ind");
    ExpectEntriesPointIntoText(ParseInd(index), expected);

    WriteFile(dir / "appended.txt", "");
    // The second pass reads the same in.txt and in.sind that RunCopy left in the folder. The mode
    // "a" of the output is what makes the difference.
    FILE *in = std::fopen((dir / "in.txt").c_str(), "r");
    FILE *sindIn = std::fopen((dir / "in.sind").c_str(), "r");
    FILE *out = std::fopen((dir / "appended.txt").c_str(), "a");
    ihmem_index ix;
    ihmem_init(&ix);
    {
        // The reader was given the index and the streams, so its block ends before any of them is
        // closed.
        SourceIndexReader reader(&ix, "src");
        ASSERT_TRUE(reader.StartCopy(in, "in.txt", out, "appended.txt", &err)) << err;
        ASSERT_TRUE(reader.AddAll(sindIn, &err)) << err;
        EXPECT_EQ(reader.bytesWritten(), expected.size());
    }
    std::fclose(in);
    std::fclose(sindIn);
    std::fclose(out);
    // Read only after the fclose above, which hands any text still buffered in the stream to the
    // file.
    EXPECT_TRUE(ReadFile(dir / "appended.txt") == expected);
    // The index has to be saved before ihmem_close, and the file closed before it is read back. It
    // must equal, byte for byte, the one from the run through StripperRun.
    FILE *saved = std::fopen((dir / "appended.ind").c_str(), "wb");
    ASSERT_TRUE(SaveIndex(&ix, saved, "appended.ind", &err)) << err;
    std::fclose(saved);
    ihmem_close(&ix);
    EXPECT_TRUE(ReadFile(dir / "appended.ind") == index);
}

struct FailCase {
    const char *name;
    std::string sind;
    // Whether the run gets a dictionary to copy. The same bad offset can give another message
    // then: -1 does not fit 32 bits without a dictionary, while -5 with one is a negative offset.
    bool copy;
    std::string message;  // after the folder's name
};

// Failed runs keep the earlier outputs and leave no temporary file.
TEST_F(StripperCore, FailedRunsKeepEarlierOutputs)
{
    const std::string k = Key(1, 0, 0, 0);
    // 4294967296 is one more than the largest offset accepted. The numbers of twenty digits exceed
    // 64 bits too, yet must be named digit for digit, and the message must stop before the
    // trailing x.
    const FailCase cases[] = {
        {"empty source index", "", false, "/in.sind holds no line: no index written"},
        {"empty source index, copy mode", "", true, "/in.sind holds no line: no index written"},
        {"offset past 32 bits", k + "\t4294967296\n", false,
         "/in.sind line 1: offset 4294967296 does not fit a 32-bit file position"},
        {"offset of twenty digits", k + "\t 99999999999999999999\n", false,
         "/in.sind line 1: offset 99999999999999999999 does not fit a 32-bit file position"},
        {"long negative offset, copy mode", k + "\t-12345678901234567890x\n", true,
         "/in.sind line 1: negative offset -12345678901234567890"},
        {"negative offset", k + "\t0\n" + k + "\t-1\n", false,
         "/in.sind line 2: offset -1 does not fit a 32-bit file position"},
        {"negative offset, copy mode", k + "\t-5\n", true, "/in.sind line 1: negative offset -5"},
    };
    for (const FailCase &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "in.sind", c.sind);
        WriteFile(dir / "in.txt", kDict.Text());
        WriteFile(dir / "out.ind", "old index");
        WriteFile(dir / "out.txt", "old text");
        // The names are taken after both inputs exist. The run helpers write those again under the
        // same names, so any difference afterwards comes from the run itself.
        std::vector<std::string> before = dir.Names();
        std::string err;
        int status = c.copy ? RunCopy(c.sind, kDict.Text(), &err) : RunIndexOnly(c.sind, &err);
        EXPECT_EQ(status, STRIPPER_FAILED);
        EXPECT_EQ(err, dir.path() + c.message);
        EXPECT_EQ(ReadFile(dir / "out.ind"), "old index");
        EXPECT_EQ(ReadFile(dir / "out.txt"), "old text");
        EXPECT_EQ(dir.Names(), before);
    }
}

// A folder could be opened but not read: it is refused at the open.
TEST_F(StripperCore, FolderAsInputIsRefusedByName)
{
    ASSERT_EQ(mkdir((dir / "folder.sind").c_str(), 0755), 0);
    std::string err;
    EXPECT_EQ(StripperRun({dir / "folder.sind", dir / "out.ind", "", ""}, &err), STRIPPER_CANNOT_OPEN);
    EXPECT_EQ(err, "cannot open " + (dir / "folder.sind") + ": a folder, not a regular file");
    // The refusal comes before the output is created, so there is not even an empty index.
    EXPECT_FALSE(Exists(dir / "out.ind"));
}

TEST_F(StripperCore, MissingInputsCreateNoOutput)
{
    WriteFile(dir / "in.sind", "001002003004\n");
    struct {
        StripperArgs args;
        std::string message;
    } cases[] = {
        {{dir / "none.sind", dir / "out.ind", "", ""}, "cannot open " + (dir / "none.sind")},
        {{dir / "in.sind", dir / "out.ind", dir / "none.txt", dir / "out.txt"}, "cannot open " + (dir / "none.txt")},
        {{dir / "in.sind", dir / "no/out.ind", "", ""}, "cannot write " + (dir / "no/out.ind")},
    };
    for (const auto &c : cases) {
        std::string err;
        EXPECT_EQ(StripperRun(c.args, &err), STRIPPER_CANNOT_OPEN);
        EXPECT_EQ(err, c.message + ": No such file or directory");
        // Checked after every case: a missing dictionary must not leave an index behind, although
        // the source index itself could be read.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.sind"});
    }
}

// An output that is an input, by name or through a link, would replace
// what the run reads: refused, both named, nothing written.
TEST_F(StripperCore, OutputsNamingAnInputAreRefused)
{
    // The reference is a good one, to the line "delta\t\n", so nothing but the clash of names can
    // make these runs fail.
    const std::string text = kDict.Text(), sind = Ref(Key(1, 0, 0, 0), kDict.At(3));
    WriteFile(dir / "d.txt", text);
    WriteFile(dir / "d.sind", sind);
    // The link's target is relative to the folder the link is in, so it leads to d.txt there. The
    // message expected for it names the link as the output and d.txt as the input.
    ASSERT_EQ(symlink("d.txt", (dir / "link.ind").c_str()), 0);
    const struct {
        StripperArgs args;
        std::string message;
    } cases[] = {
        {{dir / "d.sind", dir / "d.sind", "", ""}, "cannot write " + (dir / "d.sind") + " over the input " + (dir / "d.sind")},
        {{dir / "d.sind", dir / "d.ind", dir / "d.txt", dir / "d.txt"},
         "cannot write " + (dir / "d.txt") + " over the input " + (dir / "d.txt")},
        {{dir / "d.sind", dir / "link.ind", dir / "d.txt", dir / "o.txt"},
         "cannot write " + (dir / "link.ind") + " over the input " + (dir / "d.txt")},
    };
    for (const auto &c : cases) {
        std::string err;
        EXPECT_EQ(StripperRun(c.args, &err), STRIPPER_CANNOT_OPEN);
        EXPECT_EQ(err, c.message);
    }
    EXPECT_EQ(ReadFile(dir / "d.txt"), text);
    EXPECT_EQ(ReadFile(dir / "d.sind"), sind);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"d.sind", "d.txt", "link.ind"}));
}

// The reader on streams the caller opened: errors name the caller's files.
TEST_F(StripperCore, LoopReportsSeekAndWriteErrors)
{
    ihmem_index ix;
    ihmem_init(&ix);
    // A pipe can be opened as a stream but has no position, so StartCopy already fails, before any
    // source line is added.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE *pipeIn = fdopen(fds[0], "r");
    FILE *out = std::fopen((dir / "out.txt").c_str(), "w");
    std::string err;
    {
        SourceIndexReader reader(&ix, "src");
        EXPECT_FALSE(reader.StartCopy(pipeIn, "pipe.txt", out, "out.txt", &err));
        EXPECT_EQ(err, "cannot seek pipe.txt: Illegal seek");
    }
    std::fclose(pipeIn);
    // Closing the stream pipeIn closed fds[0] as well; just the write end is left to close by
    // hand.
    close(fds[1]);
    std::fclose(out);

    // An output that cannot be written to, like a closed one.
    WriteFile(dir / "in.txt", kDict.Text());
    FILE *in = std::fopen((dir / "in.txt").c_str(), "r");
    FILE *readOnly = std::fopen((dir / "in.txt").c_str(), "r");
    // Without a buffer the stream cannot hold text back until a later flush. setvbuf has to come
    // before the first read or write on the stream.
    setvbuf(readOnly, nullptr, _IONBF, 0);
    {
        SourceIndexReader reader(&ix, "src");
        ASSERT_TRUE(reader.StartCopy(in, "in.txt", readOnly, "ro.txt", &err)) << err;
        // Offset 0 is the line "alfa\tA\n", which is kept and so must be written. A left-out line
        // would not reach the output that fails.
        std::string line = Ref(Key(1, 0, 0, 0), 0);
        EXPECT_FALSE(reader.AddLine(line.data(), line.size(), &err));
        EXPECT_EQ(err, "cannot write ro.txt: Bad file descriptor");
    }
    std::fclose(in);
    std::fclose(readOnly);
    ihmem_close(&ix);
}

// A mapped input that shrinks during the run: the read fails with a message
// instead of the process dying of the fault.
TEST_F(StripperCore, InputShrinkingUnderTheMappingFailsTheRun)
{
    std::string text;
    for (int i = 0; i < 1024; i++)
        text += "word" + std::string(6 - std::to_string(i).size(), '0') + std::to_string(i) + "\tabcd\n";
    // Each line is 4 letters, 6 digits, a tab, 4 letters and a newline, 16 bytes, so offsets that
    // are multiples of 16 start a line.
    ASSERT_EQ(text.size(), 16u * 1024);
    WriteFile(dir / "in.txt", text);
    FILE *in = std::fopen((dir / "in.txt").c_str(), "r");
    FILE *out = std::fopen((dir / "out.txt").c_str(), "w");
    ihmem_index ix;
    ihmem_init(&ix);
    std::string err;
    {
        SourceIndexReader reader(&ix, "src");
        ASSERT_TRUE(reader.StartCopy(in, "in.txt", out, "out.txt", &err)) << err;
        // The order matters: StartCopy has to see the full 16384 bytes first. Had the file been
        // emptied before, offset 8192 would lie past the end, which is no error and copies
        // nothing.
        ASSERT_EQ(truncate((dir / "in.txt").c_str(), 0), 0);
        std::string line = Ref(Key(1, 0, 0, 0), 8192);
        EXPECT_FALSE(reader.AddLine(line.data(), line.size(), &err));
        EXPECT_EQ(err, "cannot read in.txt: it ended early (changed while read?)");
    }
    std::fclose(in);
    std::fclose(out);
    ihmem_close(&ix);
}

}  // namespace
