#include "NearMiss.h"
#include "lookup_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NearFixture {
    TempDir dir;
    DictionaryText text;

    explicit NearFixture(const std::vector<std::string> &lines)
    {
        const DictionaryDescriptor d = WriteLanguageDictionary(dir, "near", "en", lines);
        std::string error;
        EXPECT_TRUE(text.Open(d, {}, &error)) << error;
    }

    std::vector<NearMiss> Find(const std::string &word)
    {
        const CodeClasses classes(text);
        return FindNearMisses(text, classes, word, 5);
    }
};

std::string Describe(const std::vector<NearMiss> &found)
{
    std::string out;
    for (const NearMiss &m : found)
        out += m.headword + "/" + std::to_string(m.edits) + (m.prefixOnly ? "p " : " ");
    return out;
}

} // namespace

TEST(NearMiss, AllowsFewEditsInTheBeginning)
{
    NearFixture f({"abcdefgh\tone", "mnopqrst\ttwo", "zzzz\tthree"});
    struct Case {
        const char *typed;
        int edits;  // to abcdefgh; -1: not offered
    };
    const Case cases[] = {
        {"bacdefgh", 1},    // a swap at the start
        {"abcdefhg", 1},    // a swap at the end
        {"xbcdefgh", 1},    // another first letter
        {"bcdefgh", 1},     // the first letter left out
        {"abcdxfgy", 2},    // both edits past the beginning
        {"abxdefgy", 2},    // one in it, one past it
        {"abcdefghij", 2},  // two letters too many
        {"axydefgh", -1},   // both in it
        {"xbcdefgy", -1},   // another first letter and one more edit
    };
    for (const Case &c : cases) {
        const std::vector<NearMiss> found = f.Find(c.typed);
        if (c.edits < 0) {
            EXPECT_TRUE(found.empty()) << c.typed << ": " << Describe(found);
            continue;
        }
        ASSERT_FALSE(found.empty()) << c.typed;
        EXPECT_EQ(found[0].headword, "abcdefgh") << c.typed << ": " << Describe(found);
        EXPECT_EQ(found[0].edits, c.edits) << c.typed << ": " << Describe(found);
        EXPECT_FALSE(found[0].prefixOnly) << c.typed;
    }
}

TEST(NearMiss, ReadsAGroupLargerThanItsBufferToTheEnd)
{
    // One group of the index (every headword begins "wxyz") of some 150 KB,
    // with a line longer than the buffer the walk reads through.
    std::vector<std::string> lines;
    const std::string padding(40, 't');
    for (char a = 'a'; a <= 'z'; a++)
        for (char b = 'a'; b <= 'z'; b++)
            for (char c = 'a'; c <= 'd'; c++)
                lines.push_back(std::string("wxyzm") + a + b + c + "\t" + padding);
    lines.push_back("wxyzaaaaa\tfirst");
    lines.push_back("wxyzllll\t" + std::string(100000, 'x'));
    lines.push_back("wxyzlllllq\tafter the long line");
    lines.push_back("wxyzzzzzz\tlast");
    NearFixture f(lines);
    const struct {
        const char *typed, *meant;
    } cases[] = {{"wxyzaaaab", "wxyzaaaaa"}, {"wxyzlllllr", "wxyzlllllq"}, {"wxyzzzzzy", "wxyzzzzzz"}};
    for (const auto &c : cases) {
        const std::vector<NearMiss> found = f.Find(c.typed);
        ASSERT_FALSE(found.empty()) << c.typed;
        EXPECT_EQ(found[0].headword, c.meant) << c.typed << ": " << Describe(found);
        EXPECT_EQ(found[0].edits, 1) << c.typed;
    }
}
