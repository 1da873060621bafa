// Whole entries read past the display limit, and begins-with under a
// collation that folds case.
#include "BigGridTable.h"
#include "test_descriptor.h"

#include <gtest/gtest.h>

namespace {

TEST(WholeEntry, KeepsWhatTheCellsCut)
{
    TempDir dir;
    const std::string longTranslation = "start " + std::string(12000, 'x') + " end";
    const std::string huge(DictionaryModel::kEntryMax + 500, 'y');
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(),
                                            {"a\tone\tnote\tmore  ", "b\t" + longTranslation, "c",
                                             "d\t" + huge, "e\txay"});
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    table.recodeActive = true;
    table.recodeFrom[0] = "x";
    table.recodeTo[0] = "*";
    table.recodeCount = 1;

    DictionaryModel::Entry e = table.WholeEntry(0);
    EXPECT_TRUE(e.read);
    EXPECT_EQ(e.headword, "a");
    EXPECT_EQ(e.translation, "one");
    EXPECT_EQ(e.notes, "note\tmore");
    EXPECT_FALSE(e.cut);

    // The cell stops at the display limit; the entry has it all, recoded.
    e = table.WholeEntry(1);
    EXPECT_LT(table.GetValue(1, 1).length(), longTranslation.size());
    EXPECT_EQ(e.translation.length(), longTranslation.size());
    EXPECT_TRUE(e.translation.EndsWith("*** end"));

    e = table.WholeEntry(2);
    EXPECT_EQ(e.headword, "c");
    EXPECT_EQ(e.translation, "");

    e = table.WholeEntry(3);
    EXPECT_TRUE(e.cut);
    EXPECT_EQ(e.translation.length(), DictionaryModel::kEntryMax - 2);
    // Read whole when as many bytes are kept.
    e = table.WholeEntry(3, huge.size() + 2);
    EXPECT_FALSE(e.cut);
    EXPECT_EQ(e.translation.length(), huge.size());

    // Rows are read through the same cache-free path in any order.
    EXPECT_EQ(table.WholeEntry(4).translation, "*ay");
    EXPECT_FALSE(table.WholeEntry(5).read);
    EXPECT_FALSE(table.WholeEntry(-1).read);
}

TEST(WholeEntry, CutsBeforeASplitCharacter)
{
    TempDir dir;
    // "é" is two bytes; the limit falls between them.
    std::string translation(DictionaryModel::kEntryMax - 3, 'e');
    translation += "\xC3\xA9\xC3\xA9";
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(), {"a\t" + translation}, "UTF-8");
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    const DictionaryModel::Entry e = table.WholeEntry(0);
    EXPECT_TRUE(e.cut);
    ASSERT_EQ(e.translation.length(), DictionaryModel::kEntryMax - 3);
    EXPECT_EQ(e.translation.Last(), 'e');
}

TEST(WholeEntry, JoinsTheContinuationLinesOfALongEntry)
{
    TempDir dir;
    // "b" is carried on two continuation lines; "c" has a line of its own
    // with a third field, and a line marked "+" under another headword is
    // no continuation of it.
    DictionaryDescriptor d = MakeDictionary(dir, "d", AsciiTable(),
                                            {"a\tfirst", "b\tone two", "b\t three\t+", "b\t four\t+", "b\tother",
                                             "c\tsee\tnote", "d\tstray\t+"});
    BigGridTable table;
    ASSERT_TRUE(table.OpenDictionary(d));
    for (int row : {1, 2, 3}) {
        const DictionaryModel::Entry e = table.WholeEntry(row);
        EXPECT_EQ(e.headword, "b") << row;
        EXPECT_EQ(e.translation, "one two three four") << row;
        EXPECT_EQ(e.notes, "") << row;
        EXPECT_FALSE(e.cut) << row;
    }
    EXPECT_EQ(table.WholeEntry(4).translation, "other");
    EXPECT_EQ(table.WholeEntry(5).notes, "note");
    EXPECT_EQ(table.WholeEntry(6).translation, "stray");
    EXPECT_EQ(table.WholeEntry(0).translation, "first");
}

TEST(BeginsWith, FollowsTheTablesCaseRule)
{
    // Capitals share the codes of their small letters here.
    std::string table = AsciiTable();
    for (char c = 'a'; c <= 'z'; c++)
        table += std::string(1, char(c - 'a' + 'A')) + "\t" + std::to_string(10 + (c - 'a')) + "\n";
    TempDir dir;
    DictionaryDescriptor d = MakeDictionary(dir, "d", table, {"apple\t1", "Bank\t2", "banker\t3", "car\t4"});
    BigGridTable t;
    ASSERT_TRUE(t.OpenDictionary(d));
    const struct {
        const char *word;
        bool begins;
    } cases[] = {{"BAN", true}, {"bank", true}, {"Apple", true}, {"banks", false}, {"c", true}, {"d", false}};
    for (const auto &c : cases)
        EXPECT_EQ(t.BeginsWith(t.FindRow(c.word), c.word), c.begins) << c.word;
}

}  // namespace
