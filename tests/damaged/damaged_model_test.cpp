// Damaged dictionary files in the viewer's model: every load either takes
// the dictionary or keeps the one before, every row and lookup stays in
// range, and nothing is written.
#include "DictionaryModel.h"
#include "DictionaryProbe.h"
#include "damaged_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <unistd.h>

namespace {

enum class Kind { Index, Collation, Text };

const char *KindName(Kind k)
{
    return k == Kind::Index ? "Index" : k == Kind::Collation ? "Collation" : "Text";
}

const char *const kWords[] = {"", "a", "aa", "ee", "ej", "jj", "zz", "\xff", "a\tb", "jjjjjjjjjjjjjjjjjjjjjjjj"};

class DamagedModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        good.WriteTo(dir.path());
        d.basePath = (dir / "base");
        d.collationPath = (dir / "lang.test");
        ASSERT_TRUE(model.LoadDictionary(d));
        ASSERT_EQ(model.rowCount, 100);
    }

    // Rows and lookups of whatever is loaded stay within their bounds.
    void ExpectUsable()
    {
        ASSERT_GE(model.rowCount, 0);
        for (int32_t r : {0, 1, 50, model.rowCount - 1, model.rowCount, model.rowCount + 5, -1}) {
            EXPECT_LE(model.RowText(r).size(), DictionaryModel::kShownLineMax) << "row " << r;
            model.CellValue(r, 0);
            model.CellValue(r, 1);
        }
        for (const char *w : kWords) {
            int32_t row = model.FindRow(wxString(w, wxConvISO8859_1));
            EXPECT_GE(row, 0) << "word \"" << w << "\"";
            EXPECT_LT(row, std::max(model.rowCount, 1)) << "word \"" << w << "\"";
        }
    }

    // The row count the documented rule gives for text under the good
    // index: the final entry's line plus the complete lines from its offset.
    int32_t RowsUnderGoodIndex(const std::string &text) const
    {
        size_t from = std::min(good.text.size() - good.lines[99].size() - 1, text.size());
        return 99 + int32_t(std::count(text.begin() + long(from), text.end(), '\n'));
    }

    TempDir dir;
    GoodDictionary good;
    DictionaryDescriptor d;
    DictionaryModel model;
};

class DamagedFile : public DamagedModel, public ::testing::WithParamInterface<std::tuple<Kind, Damage>> {};

TEST_P(DamagedFile, LoadsOrKeepsTheDictionaryBeforeAndWritesNothing)
{
    const auto [kind, damage] = GetParam();
    const char *name = kind == Kind::Index ? "base.ind" : kind == Kind::Collation ? "lang.test" : "base.txt";
    const std::string &bytes = kind == Kind::Index ? good.index : kind == Kind::Collation ? good.table : good.text;
    WriteFile((dir / name), Damaged(bytes, damage));
    const auto before = Snapshot(dir.path());

    bool loaded = model.LoadDictionary(d);
    switch (kind) {
    case Kind::Index:
        // No damaged index is taken: the dictionary before stays whole.
        EXPECT_FALSE(loaded);
        EXPECT_EQ(model.rowCount, 100);
        EXPECT_EQ(model.RowText(42), good.lines[42]);
        EXPECT_EQ(model.FindRow("ec"), 42);
        break;
    case Kind::Collation:
        // The table only orders words; rows read as before.
        EXPECT_TRUE(loaded);
        EXPECT_EQ(model.rowCount, 100);
        for (int32_t r = 0; r < 100; r++)
            ASSERT_EQ(model.RowText(r), good.lines[size_t(r)]) << "row " << r;
        break;
    case Kind::Text:
        EXPECT_TRUE(loaded);
        EXPECT_EQ(model.rowCount, RowsUnderGoodIndex(Damaged(bytes, damage)));
        break;
    }
    ExpectUsable();
    EXPECT_EQ(Snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, DamagedFile,
                         ::testing::Combine(::testing::Values(Kind::Index, Kind::Collation, Kind::Text),
                                            ::testing::ValuesIn(kAllDamages)),
                         [](const auto &test) {
                             return std::string(KindName(std::get<0>(test.param))) +
                                    DamageName(std::get<1>(test.param));
                         });

// The text changed after the index was made.
struct ChangedText {
    const char *name;
    std::string (*change)(const GoodDictionary &);
};

class TextChangedUnderIndex : public DamagedModel, public ::testing::WithParamInterface<ChangedText> {};

TEST_P(TextChangedUnderIndex, RowsAndLookupsStayInRange)
{
    const std::string text = GetParam().change(good);
    WriteFile((dir / "base.txt"), text);
    const auto before = Snapshot(dir.path());
    ASSERT_TRUE(model.LoadDictionary(d));
    EXPECT_EQ(model.rowCount, RowsUnderGoodIndex(text));
    ExpectUsable();
    EXPECT_EQ(Snapshot(dir.path()), before);
}

std::string FirstTenLines(const GoodDictionary &g)
{
    std::string t;
    for (int i = 0; i < 10; i++)
        t += g.lines[size_t(i)] + "\n";
    return t;
}

std::string EveryLineLonger(const GoodDictionary &g)
{
    std::string t;
    for (const auto &l : g.lines)
        t += "x" + l + "\n";
    return t;
}

std::string OneHugeLine(const GoodDictionary &g)
{
    std::string t = g.text;
    t.insert(g.text.find("ba\t"), std::string(50000, 'b') + "\n");
    return t;
}

std::string NoLineFeeds(const GoodDictionary &g)
{
    std::string t = g.text;
    std::replace(t.begin(), t.end(), '\n', ' ');
    return t;
}

std::string NulBytes(const GoodDictionary &g)
{
    std::string t = g.text;
    for (size_t i = 0; i < t.size(); i += 7)
        t[i] = '\0';
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TextChangedUnderIndex,
    ::testing::Values(
        ChangedText{"IndexPromisesMoreLines", FirstTenLines},
        ChangedText{"OffsetsInsideLines", EveryLineLonger},
        ChangedText{"HugeLine", OneHugeLine},
        ChangedText{"NoLineFeeds", NoLineFeeds},
        ChangedText{"NulBytes", NulBytes}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(DamagedModel, IndexPromisingMoreLinesShowsEmptyRowsPastTheText)
{
    WriteFile((dir / "base.txt"), FirstTenLines(good));
    ASSERT_TRUE(model.LoadDictionary(d));
    EXPECT_EQ(model.rowCount, 99);  // the final entry's line; no line after it
    EXPECT_EQ(model.RowText(9), good.lines[9]);
    EXPECT_EQ(model.RowText(10), "");  // its indexed line lies past the end
    EXPECT_EQ(model.RowText(98), "");
    EXPECT_EQ(model.FindRow("ac"), 2);
}

// FindRow promises a row from 0 to rowCount - 1 while the text can be read,
// also when the index entry found lies past the end of the text: here "jj"
// finds entry 99 of 99 rows, and the answer is the last row.
TEST_F(DamagedModel, FindRowPastTheTextStaysInsideTheRows)
{
    WriteFile((dir / "base.txt"), FirstTenLines(good));
    ASSERT_TRUE(model.LoadDictionary(d));
    ASSERT_EQ(model.rowCount, 99);
    EXPECT_EQ(model.FindRow("jj"), 98);
    EXPECT_EQ(model.FindRow("zz"), 98);
}

// The stripper's index-only mode stores line all-ones for source lines before
// the first keyed one. A word that sorts before everything finds that entry:
// the answer is the top of the dictionary, never its last row.
TEST_F(DamagedModel, AnEntryBeforeTheFirstLineFindsTheTop)
{
    std::string ind = good.index;
    ind[8 + 4] = ind[8 + 5] = ind[8 + 6] = ind[8 + 7] = '\xff';  // entry 0: line all ones
    WriteFile((dir / "base.ind"), ind);
    ASSERT_TRUE(model.LoadDictionary(d));
    ASSERT_EQ(model.rowCount, 100);
    for (const char *w : {"", "a", "aa"})
        EXPECT_EQ(model.FindRow(w), 0) << "word \"" << w << "\"";
    EXPECT_EQ(model.FindRow("ec"), 42);
}

TEST_F(DamagedModel, MissingTextLoadsWithTheIndexRowCount)
{
    std::remove((dir / "base.txt").c_str());
    ASSERT_TRUE(model.LoadDictionary(d));
    EXPECT_EQ(model.rowCount, 99);
    EXPECT_EQ(model.RowText(5), "");
    EXPECT_EQ(model.FindRow("ec"), 42);  // the line of the index entry found
}

// Offsets in the index have 32 bits: a text grown past 4 GiB (here a
// sparse file, which takes no disk) is refused as a damaged one is, by the
// model and the probe alike, and the dictionary shown stays.
TEST_F(DamagedModel, TextPast4GiBIsRefused)
{
    TempDir other;
    good.WriteTo(other.path());
    DictionaryDescriptor big = d;
    big.basePath = other / "base";
    const std::string text = big.basePath + ".txt";
    ASSERT_EQ(truncate(text.c_str(), off_t(kMaxTextBytes + 1)), 0);
    DictionaryProbe probe;
    EXPECT_FALSE(probe.Load(big));
    EXPECT_FALSE(model.LoadDictionary(big));
    EXPECT_EQ(model.rowCount, 100);
    EXPECT_EQ(model.RowText(5), good.lines[5]);
}

}  // namespace
