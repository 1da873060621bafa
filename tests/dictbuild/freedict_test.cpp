// End to end on real data: the FreeDict English-Czech dictionary built by
// dictbuild and looked up through the viewer's model. Skipped where the
// Debian package is not installed.
#include "dictbuild_test_util.h"

#include "DictionaryModel.h"

#include <unistd.h>

using namespace dictbuild_test;

namespace {

const char kFreedict[] = "/usr/share/dictd/freedict-eng-ces.index";

TEST(FreedictEndToEnd, FindRowGivesTheFirstRowOfEveryHeadwordsKey)
{
    if (access(kFreedict, R_OK) != 0)
        GTEST_SKIP() << "dict-freedict-eng-ces is not installed";
    TempDir dir;
    CliRun r = Main({"-q", "-k", "-o", "UTF-8", kFreedict, LangTable("en-utf8"), dir / "eng-ces"});
    ASSERT_EQ(r.status, 0) << r.err;

    DictionaryDescriptor d;
    d.basePath = dir / "eng-ces";
    d.collationPath = LangTable("en-utf8");
    d.charset = "UTF-8";
    d.name = "FreeDict";
    DictionaryModel model;
    ASSERT_TRUE(model.LoadDictionary(d));
    std::vector<std::string> lines = Lines(ReadFile(dir / "eng-ces.txt"));
    ASSERT_GT(lines.size(), 140000u);
    ASSERT_EQ(size_t(model.rowCount), lines.size());

    size_t failures = 0;
    int32_t first = 0;
    ihash_key firstKey{};
    for (size_t i = 0; i < lines.size(); i++) {
        ihash_key key{};
        ihash_gethash(&model.collation, &key, lines[i].c_str(), 0);
        if (i == 0 || hashcmp(&key, &firstKey) != 0) {
            first = int32_t(i);
            firstKey = key;
        }
        std::string headword = lines[i].substr(0, lines[i].find('\t'));
        // A headword with a wildcard ("pardon?") is looked up in quotes, as
        // it stands.
        if (headword.find_first_of("?*") != std::string::npos || headword[0] == '"')
            headword = "\"" + headword + "\"";
        int32_t row = model.FindRow(wxString::FromUTF8(headword.c_str()));
        if (row != first && ++failures <= 10)
            ADD_FAILURE() << "\"" << headword << "\" found at row " << row << ", expected " << first;
    }
    EXPECT_EQ(failures, 0u);
}

}  // namespace
