// Line marks and the kept-open text: rows and lookups inside large groups
// read before any marks exist, with the marks the reads gather, and with
// those of the pass that follows a load, always equal a plain forward read
// from the index entry; so they do when the text is replaced, rewritten,
// cut short or removed under an open model, and when a load stops a pass.
#include "DictionaryModel.h"
#include "LineMarks.h"
#include "forward_scan.h"
#include "test_descriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Three letters counting up from "aaa", so that numbered headwords sort as
// their numbers.
std::string Letters(int n)
{
    return {char('a' + n / 676 % 26), char('a' + n / 26 % 26), char('a' + n % 26)};
}

// Small groups around a group of 1,000 lines ("mmmm...", 31 marks) and one
// of 200 lines of which every headword comes five times.
std::vector<std::string> GroupedLines()
{
    std::vector<std::string> lines = {"ab\tone", "ac\ttwo", "mmma\tsmall"};
    for (int i = 0; i < 1000; i++)
        lines.push_back("mmmm" + Letters(i) + "\tline " + std::to_string(i));
    for (int i = 0; i < 200; i++)
        lines.push_back("nnnn" + Letters(i / 5) + "\tsame " + std::to_string(i));
    lines.push_back("p\tafter");
    lines.push_back("q\tlast");
    return lines;
}

// Headwords, their beginnings, words between and around them.
std::vector<std::string> Words(const std::vector<std::string> &lines)
{
    std::vector<std::string> words = {"", "a", "mmmm", "mmmz", "mmmmzzz", "nnnn", "nnnnzz", "o", "zzz"};
    for (size_t i = 0; i < lines.size(); i += 7) {
        std::string head = lines[i].substr(0, lines[i].find('\t'));
        words.push_back(head);
        words.push_back(head + "a");
        words.push_back(head.substr(0, head.size() - 1));
    }
    return words;
}

// Every row, in an order that jumps around, and every word, twice: first
// visits, then with whatever marks the first round left.
void ExpectSameAsForwardScan(DictionaryModel &m, const DictionaryDescriptor &d,
                             const std::vector<std::string> &words)
{
    ForwardScan ref(d, m.rowCount);
    std::vector<uint32_t> rows(size_t(m.rowCount) + 2);
    for (uint32_t r = 0; r < rows.size(); r++)
        rows[r] = r;  // two rows past the end as well
    std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "first visits" : "visited");
        for (const std::string &w : words)
            EXPECT_EQ(m.FindRow(wxString::FromAscii(w.c_str())), ref.Find(w)) << "word " << w;
        for (uint32_t r : rows) {
            m.cacheRow.fill(DictionaryModel::kEmptySlot);
            EXPECT_EQ(m.RowText(int32_t(r)), ref.Row(r)) << "row " << r;
        }
    }
}

struct TextCase {
    const char *what;
    std::vector<std::string> lines;
    std::string before;  // bytes put before the text after its index was made
};

std::vector<TextCase> TextCases()
{
    std::vector<TextCase> cases;
    cases.push_back({"sorted", GroupedLines(), ""});
    std::vector<std::string> lines = GroupedLines();
    std::swap(lines[400], lines[900]);  // the run of ascending lines breaks at 397
    cases.push_back({"a group out of order", lines, ""});
    lines = GroupedLines();
    for (std::string &l : lines)
        l += "\r";
    cases.push_back({"carriage returns", lines, ""});
    lines = GroupedLines();
    for (size_t i = 3; i < 1003; i += 3)
        lines[i] = lines[i].substr(0, 7) + std::string(300, 'z') + lines[i].substr(7);
    cases.push_back({"long headwords", lines, ""});
    // Every offset of the index then falls five bytes early, in the line
    // before, and groups end inside lines.
    cases.push_back({"a text its index does not fit", GroupedLines(), "aa\tx\n"});
    return cases;
}

TEST(LineMarks, RowsAndLookupsMatchAForwardScanBeforeAndAfterThePass)
{
    for (const TextCase &c : TextCases())
        for (bool pass : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (pass ? ", after the pass" : ", marks from reads only"));
            TempDir dir;
            DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), c.lines);
            if (!c.before.empty())
                WriteFile(d.basePath + ".txt", c.before + ReadFile(d.basePath + ".txt"));
            DictionaryModel m;
            m.marksPassOnLoad = pass;
            ASSERT_TRUE(m.LoadDictionary(d));
            m.WaitForMarksPass();
            EXPECT_FALSE(m.MarksPassRunning());
            ExpectSameAsForwardScan(m, d, Words(c.lines));
        }
}

// Groups taken over from another set of marks (a pass's part) replace this
// set's own groups of the same entries, whether a pass put them or a read
// found them, and leave the others as they were.
TEST(LineMarks, AbsorbedGroupsReplaceTheirOwnEntries)
{
    struct Case {
        const char *what;
        std::vector<uint32_t> put, read, taken;  // entries, in this order
    };
    const Case cases[] = {
        {"into none", {}, {}, {3, 9}},
        {"after all of those put", {1, 3}, {}, {3, 9}},
        {"before and among those put", {5, 3}, {}, {3, 9}},
        {"those put out of order", {9, 3}, {}, {2, 3}},
        {"a read's group, none put", {}, {3}, {3, 9}},
        {"a read's group after those put", {1}, {3, 7}, {3, 9}},
    };
    // Entry e's first mark: 100 + e when put, 200 + e when found by a read,
    // 300 + e when taken over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LineMarks marks, part;
        for (uint32_t e : c.put)
            marks.Put(e, {100 + e}, 1, {});
        for (uint32_t e : c.read) {
            LineMarks::Scan read(&marks, e);
            read.Line(LineMarks::kSpacing, 200 + e);
            read.Keep();
        }
        for (uint32_t e : c.taken)
            part.Put(e, {300 + e}, 1, {});
        marks.Absorb(std::move(part));
        for (uint32_t e = 0; e < 10; e++) {
            auto in = [e](const std::vector<uint32_t> &v) { return std::count(v.begin(), v.end(), e) > 0; };
            const uint32_t want = in(c.taken) ? 300 : in(c.read) ? 200 : in(c.put) ? 100 : 0;
            LineMarks::Group g;
            ASSERT_EQ(marks.Find(e, &g), want != 0) << "entry " << e;
            if (want != 0) {
                EXPECT_EQ(g.Mark(1), want + e) << "entry " << e;
            }
        }
    }
}

// The text changes under an open model whose marks were taken from the old
// text: rows and lookups read the new text as a forward read from the same
// index does, with no marks of the old one.
TEST(KeptText, ChangedUnderTheModel)
{
    struct Change {
        const char *what;
        void (*apply)(const std::string &path);
    } changes[] = {
        {"replaced by another file",
         [](const std::string &path) {
             std::vector<std::string> lines = GroupedLines();
             std::reverse(lines.begin() + 3, lines.begin() + 1003);
             std::string text;
             for (const std::string &l : lines)
                 text += l + "x\n";
             WriteFile(path + ".new", text);
             ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
         }},
        {"rewritten in place, same size",
         [](const std::string &path) {
             std::string text = ReadFile(path);
             std::replace(text.begin(), text.end(), 'l', 'k');  // "line" becomes "kine"
             std::rotate(text.begin(), text.begin() + long(text.size() / 2), text.end());
             WriteFile(path, text);
             struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};  // a clearly other time
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
        {"cut short", [](const std::string &path) { ASSERT_EQ(truncate(path.c_str(), 20000), 0); }},
        {"cut to nothing", [](const std::string &path) { ASSERT_EQ(truncate(path.c_str(), 0), 0); }},
        {"removed", [](const std::string &path) { ASSERT_EQ(std::remove(path.c_str()), 0); }},
    };
    // The text itself, or a link to it in another folder whose file changes.
    for (bool linked : {false, true}) {
        for (const Change &c : changes) {
            SCOPED_TRACE(std::string(c.what) + (linked ? ", through a link" : ""));
            TempDir dir;
            DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), GroupedLines());
            std::string text = d.basePath + ".txt";
            if (linked) {
                ASSERT_EQ(mkdir((dir / "real").c_str(), 0700), 0);
                ASSERT_EQ(std::rename(text.c_str(), (dir / "real/d.txt").c_str()), 0);
                ASSERT_EQ(symlink((dir / "real/d.txt").c_str(), text.c_str()), 0);
                text = dir / "real/d.txt";
            }
            DictionaryModel m;
            ASSERT_TRUE(m.LoadDictionary(d));
            m.WaitForMarksPass();
            const std::vector<std::string> words = Words(GroupedLines());
            ExpectSameAsForwardScan(m, d, words);  // the file open, marks of every group
            c.apply(text);
            ExpectSameAsForwardScan(m, d, words);
        }
    }
}

// A load stops the pass of the dictionary before, and so does the model's
// end; the marks then used are the new dictionary's.
TEST(MarkPass, StoppedByALoadOrTheModelsEnd)
{
    TempDir dir;
    std::vector<std::string> big;
    for (int i = 0; i < 200000; i++)
        big.push_back("kkkk" + Letters(i / 26) + Letters(i % 26) + "\tbig " + std::to_string(i));
    DictionaryDescriptor large = MakeDictionary(dir, "large", AsciiTable(), big);
    DictionaryDescriptor small = MakeDictionary(dir, "small", AsciiTable(), GroupedLines());
    for (int i = 0; i < 3; i++) {
        DictionaryModel ended;
        ASSERT_TRUE(ended.LoadDictionary(large));
    }
    DictionaryModel m;
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(m.LoadDictionary(large));
        ASSERT_TRUE(m.LoadDictionary(small));
    }
    ExpectSameAsForwardScan(m, small, Words(GroupedLines()));
    m.WaitForMarksPass();
    ExpectSameAsForwardScan(m, small, Words(GroupedLines()));
    ASSERT_TRUE(m.LoadDictionary(large));
    m.WaitForMarksPass();
    ForwardScan ref(large, m.rowCount);
    for (int i : {0, 31, 32, 33, 4095, 99999, 199998, 199999}) {
        const std::string head = big[size_t(i)].substr(0, 10);
        EXPECT_EQ(m.FindRow(wxString::FromAscii(head.c_str())), ref.Find(head)) << head;
        EXPECT_EQ(m.RowText(i), ref.Row(uint32_t(i)));
    }
}

} // namespace
