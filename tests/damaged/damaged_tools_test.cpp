// Damaged inputs of the command-line tools: a run either fails with a
// message and leaves no output behind, or writes outputs the viewer can
// read (every index entry at the start of its line in the text).
#include "damaged_files.h"
#include "dictbuild.h"
#include "ihmem.h"
#include "striper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <tuple>

namespace {

// The source index of the good dictionary: its four codes and offsets.
std::string GoodSourceIndex(const GoodDictionary &g)
{
    std::string sind;
    size_t offset = 0;
    for (const std::string &line : g.lines) {
        // Each letter becomes a three-digit code counted from 'a': 'e' is 5 and gives "005", 'j'
        // is 10 and gives "010". Only lowercase letters fit this arithmetic.
        auto code = [](char c) { return std::string("0") + (c - 'a' + 1 < 10 ? "0" : "") + std::to_string(c - 'a' + 1); };
        // Two letter codes and six zeros fill the four codes of an entry, so a line starting with
        // "ec" gives "005003000000", a tab and its offset. Each line must therefore hold at least
        // two characters.
        sind += code(line[0]) + code(line[1]) + "000000\t" + std::to_string(offset) + "\n";
        // The extra one counts the newline that ends each line in the text, so the next offset
        // falls on the first byte of the next line.
        offset += line.size() + 1;
    }
    return sind;
}

// Checks that the outputs fit together as the viewer expects.
void ExpectReadableOutputs(const std::string &textPath, const std::string &indPath)
{
    const std::string text = ReadFile(textPath), ind = ReadFile(indPath);
    // Line i of the text starts at starts[i]: "ab\ncd\n" gives 0, 3 and 6, the last being the end
    // of the text.
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    ihmem_index ix;
    ihmem_init(&ix);
    // The index loads from the bytes already in memory; fmemopen takes a non-const pointer, but a
    // stream opened with "rb" does not write through it.
    FILE *f = fmemopen(const_cast<char *>(ind.data()), ind.size(), "rb");
    ASSERT_NE(f, nullptr);
    ihmem_load(&ix, f);
    std::fclose(f);
    // Stops here because the loop below would read through the null pointer. An ASSERT leaves only
    // this helper, and the calling test goes on.
    ASSERT_NE(ix.entries, nullptr) << "the index does not load";
    // ix.last is the position of the last entry, not a count, hence the inclusive bound.
    for (uint32_t i = 0; i <= ix.last; i++) {
        const ihmem_entry &e = ix.entries[i];
        // Must be fatal and come first: the next line uses e.line as a subscript into starts.
        ASSERT_LT(e.line, starts.size()) << "entry " << i;
        EXPECT_EQ(starts[e.line], e.fpos) << "entry " << i;
    }
    ihmem_close(&ix);
}

// Only the named files, and no temporary file, are in dir.
void ExpectOnlyFiles(const std::string &dir, std::set<std::string> names)
{
    // A set makes the comparison independent of the order in which the folder is listed. Hidden
    // names are listed too, so a leftover temporary file shows up as an extra name.
    std::set<std::string> found;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        found.insert(e.path().filename().string());
    EXPECT_EQ(found, names);
}

enum class Input { SourceIndex, Dictionary };

// Each case damages one of the two inputs in one way and keeps the other good, so a failure points
// at a single cause.
class DamagedStripperInput : public ::testing::TestWithParam<std::tuple<Input, Damage>> {};

TEST_P(DamagedStripperInput, FailsCleanlyOrWritesAReadableIndex)
{
    const auto [input, damage] = GetParam();
    TempDir dir;
    GoodDictionary good;
    // Both are copies. The conditional below yields a reference to one of them, so the damaged
    // bytes replace just the chosen input.
    std::string sind = GoodSourceIndex(good), text = good.text;
    (input == Input::SourceIndex ? sind : text) = Damaged(input == Input::SourceIndex ? sind : text, damage);
    WriteFile((dir / "in.sind"), sind);
    WriteFile((dir / "in.txt"), text);

    // The order is source index, index to write, dictionary, text to write.
    StripperArgs args{(dir / "in.sind"), (dir / "out.ind"), (dir / "in.txt"), (dir / "out.txt")};
    std::string err;
    int status = StripperRun(args, &err);
    // An empty source index is the one case with a fixed outcome, a failure with this message. The
    // other cases may end either way, and the checks below follow the status.
    if (input == Input::SourceIndex && damage == Damage::Empty) {
        EXPECT_EQ(status, STRIPPER_FAILED);
        EXPECT_NE(err.find("holds no line"), std::string::npos) << err;
    }
    if (status != STRIPPER_OK) {
        EXPECT_FALSE(err.empty());
        ExpectOnlyFiles(dir.path(), {"in.sind", "in.txt"});
        return;
    }
    // A success must leave both outputs. They are then checked against each other, not against the
    // good dictionary, since damage may rightly change their content.
    ExpectOnlyFiles(dir.path(), {"in.sind", "in.txt", "out.ind", "out.txt"});
    ExpectReadableOutputs((dir / "out.txt"), (dir / "out.ind"));
}

INSTANTIATE_TEST_SUITE_P(All, DamagedStripperInput,
                         ::testing::Combine(::testing::Values(Input::SourceIndex, Input::Dictionary),
                                            ::testing::ValuesIn(kAllDamages)),
                         [](const auto &test) {
                             // Test names must be unique within the suite, so both the input and
                             // the damage go into them.
                             return std::string(std::get<0>(test.param) == Input::SourceIndex ? "SourceIndex"
                                                                                               : "Dictionary") +
                                    DamageName(std::get<1>(test.param));
                         });

enum class BuildInput { Dictionary, Collation };

class DamagedDictbuildInput : public ::testing::TestWithParam<std::tuple<BuildInput, Damage>> {};

TEST_P(DamagedDictbuildInput, FailsCleanlyOrWritesAReadableIndex)
{
    const auto [input, damage] = GetParam();
    TempDir dir;
    GoodDictionary good;
    std::string text = good.text, table = good.table;
    // A reference, so that the assignment below changes the very string that is later written to
    // disk.
    std::string &damaged = input == BuildInput::Dictionary ? text : table;
    damaged = Damaged(damaged, damage);
    WriteFile((dir / "in.txt"), text);
    WriteFile((dir / "lang"), table);

    BuildOptions o;
    o.input = (dir / "in.txt");
    o.table = (dir / "lang");
    // The base name without an extension: the run adds .ind and .txt to it, the two names expected
    // after a success.
    o.base = (dir / "out");
    o.format = InputFormat::Tab;
    // In ISO-8859-1 each byte value stands for a character, so bytes changed by the damage still
    // decode.
    o.inputCharset = "ISO-8859-1";
    o.quiet = true;
    BuildReport report;
    std::string err;
    if (!DictBuildRun(o, &report, &err)) {
        EXPECT_FALSE(err.empty());
        ExpectOnlyFiles(dir.path(), {"in.txt", "lang"});
        return;
    }
    // With quiet set, a run that succeeds must also leave the message empty.
    EXPECT_TRUE(err.empty()) << err;
    ExpectOnlyFiles(dir.path(), {"in.txt", "lang", "out.ind", "out.txt"});
    ExpectReadableOutputs((dir / "out.txt"), (dir / "out.ind"));
}

INSTANTIATE_TEST_SUITE_P(All, DamagedDictbuildInput,
                         ::testing::Combine(::testing::Values(BuildInput::Dictionary, BuildInput::Collation),
                                            ::testing::ValuesIn(kAllDamages)),
                         [](const auto &test) {
                             return std::string(std::get<0>(test.param) == BuildInput::Dictionary ? "Dictionary"
                                                                                                 : "Collation") +
                                    DamageName(std::get<1>(test.param));
                         });

}  // namespace
