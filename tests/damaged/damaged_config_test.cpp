// Damaged "Quillo.ini" and recode files: the parser takes what it can and
// never more than the formats allow.
#include "ConfigParser.h"
#include "damaged_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const std::string kGoodConfig =
    "[Dictionaries]\n"
    "English-Czech=en-cs,en,20,0\n"
    "Czech-English=cs-en,cs,24,1,ISO-8859-2\n"
    "[Recode]\n"
    "UNX=unix\n"
    "[Settings]\n"
    "GEOMETRY=10,20,400,300,150\n"
    "DRAWGRID=1\n"
    "COLORODBG=192,192,192\n";

const std::string kGoodRecode = "abc\nxyz\n";

std::string Describe(const ConfigFile &c)
{
    std::string s;
    for (const auto &d : c.dictionaries)
        s += d.name + "|" + d.basePath + "|" + d.collationPath + "|" + std::to_string(d.rowHeight) + "|" +
             std::to_string(d.autoSizeRows) + "|" + d.charset + "\n";
    s += "recode " + std::to_string(c.recodeSelected) + " " + c.recodePath + "\n";
    for (const auto &st : c.settings) {
        s += "setting " + std::to_string(int(st.kind));
        for (int32_t n : st.numbers)
            s += " " + std::to_string(n);
        s += st.relative ? " R\n" : "\n";
    }
    return s;
}

class DamagedConfig : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedConfig, ParsesWhatTheFormatAllows)
{
    TempDir dir;
    const std::string path = (dir / "Quillo.ini");
    WriteFile(path, Damaged(kGoodConfig, GetParam()));
    const auto before = Snapshot(dir.path());

    std::string text;
    ASSERT_TRUE(ReadFileBytes(path, &text));
    const ConfigFile c = ParseConfig(text, false);
    const ConfigFile good = ParseConfig(kGoodConfig, false);
    switch (GetParam()) {
    case Damage::Empty:
        EXPECT_TRUE(c.dictionaries.empty());
        EXPECT_FALSE(c.recodeSelected);
        EXPECT_TRUE(c.settings.empty());
        break;
    case Damage::Truncated: {
        // The cut line has no line end and is not taken: what is parsed is
        // what the whole lines before it give.
        const size_t cut = text.rfind('\n') + 1;
        EXPECT_LT(cut, text.size());
        EXPECT_EQ(Describe(c), Describe(ParseConfig(kGoodConfig.substr(0, cut), false)));
        EXPECT_LE(c.dictionaries.size(), good.dictionaries.size());
        break;
    }
    case Damage::Oversized:
        // A final line without a line end is not taken, however long.
        EXPECT_EQ(Describe(c), Describe(good));
        break;
    case Damage::Random:
        EXPECT_LE(c.dictionaries.size(), size_t(kMaxDictionaries));
        break;
    }
    for (const auto &d : c.dictionaries) {
        EXPECT_EQ(d.basePath.rfind("./data/", 0), 0u);
        EXPECT_EQ(d.collationPath.rfind("./lang/lang.", 0), 0u);
    }
    EXPECT_EQ(Snapshot(dir.path()), before);
}

class DamagedRecode : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedRecode, PairsOnlyWhatBothLinesHold)
{
    const auto pairs = ParseRecode(Damaged(kGoodRecode, GetParam()), 256);
    switch (GetParam()) {
    case Damage::Empty:
    case Damage::Truncated:  // one line, cut: no second line to pair with
        EXPECT_TRUE(pairs.empty());
        break;
    case Damage::Oversized:
        EXPECT_EQ(pairs, (std::vector<std::pair<char, char>>{{'a', 'x'}, {'b', 'y'}, {'c', 'z'}}));
        break;
    case Damage::Random:
        EXPECT_LE(pairs.size(), 256u);
        break;
    }
}

auto DamageNames = [](const auto &info) { return std::string(DamageName(info.param)); };
INSTANTIATE_TEST_SUITE_P(All, DamagedConfig, ::testing::ValuesIn(kAllDamages), DamageNames);
INSTANTIATE_TEST_SUITE_P(All, DamagedRecode, ::testing::ValuesIn(kAllDamages), DamageNames);

TEST(DamagedConfigFile, LongRecodeLinesGiveAtMostTheTablesPairs)
{
    const std::string line(1000, 'q');
    EXPECT_EQ(ParseRecode(line + "\n" + line + "\n", 256).size(), 256u);
}

TEST(DamagedConfigFile, HugeOrOddFilesAreReadOnlyUpToTheLimit)
{
    TempDir dir;
    // A sparse file past the limit: reading stops there.
    const std::string big = (dir / "big.ini");
    WriteFile(big, "");
    ASSERT_EQ(truncate(big.c_str(), off_t(kMaxConfigBytes) + 4096), 0);
    std::string text;
    ASSERT_TRUE(ReadFileBytes(big, &text));
    EXPECT_EQ(text.size(), kMaxConfigBytes);
    EXPECT_TRUE(ParseConfig(text, false).dictionaries.empty());

    // A folder where the file should be reads as nothing.
    EXPECT_TRUE(!ReadFileBytes(dir.path(), &text) || text.empty());
    EXPECT_FALSE(ReadFileBytes((dir / "missing.ini"), &text));
}

}  // namespace
