// The bilingual lists Debian packages, added whole without --keep-going as
// the README's command adds them. Each is skipped where its package is not
// installed.
#include "dictbuild_test_util.h"

#include <unistd.h>

using namespace dictbuild_test;

namespace {

TEST(PackagedLists, AddWholeWithoutKeepGoing)
{
    const struct {
        const char *package, *path, *language;
        uint64_t entries;         // what an import without loss holds
        const char *warning;      // in standard error
    } cases[] = {
        {"dict-freedict-eng-ces", "/usr/share/dictd/freedict-eng-ces.index", "en", 150004, ""},
        {"dict-freedict-deu-eng", "/usr/share/dictd/freedict-deu-eng.index", "de", 519417, ""},
        {"dict-freedict-eng-fra", "/usr/share/dictd/freedict-eng-fra.index", "en", 8799, ""},
        {"trans-de-en", "/usr/share/trans/de-en", "de", 391762,
         "dictbuild: warning: 1 part with nothing before \" :: \" left out\n"},
        // Headwords the index folded to nothing: "." beside "pero", Japanese
        // marks named among several; one article that names none at all.
        {"dict-freedict-spa-deu", "/usr/share/dictd/freedict-spa-deu.index", "es", 22968, ""},
        {"dict-freedict-jpn-rus", "/usr/share/dictd/freedict-jpn-rus.index", "en", 15494, ""},
        {"dict-freedict-fra-bre", "/usr/share/dictd/freedict-fra-bre.index", "fr", 36019,
         "dictbuild: warning: 1 article naming no headword left out\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.package);
        if (access(c.path, R_OK) != 0) {
            std::cout << c.package << " is not installed: skipped\n";
            continue;
        }
        TempDir dir;
        CliRun r = Main({"--add", c.package, "--folder", dir.path(), "-l", c.language, c.path});
        EXPECT_EQ(r.status, DICTBUILD_OK) << r.err;
        EXPECT_EQ(r.err.find("malformed"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
        // One line an entry, and continuation lines ("...\t+") for the long.
        uint64_t entries = 0;
        for (const std::string &line : Lines(ReadFile(dir / ("data/" + std::string(c.package) + ".txt"))))
            entries += line.size() < 2 || line.compare(line.size() - 2, 2, "\t+") != 0;
        EXPECT_EQ(entries, c.entries);
        // "dictbuild: added 'NAME' to FOLDER/Quillo.ini: N entries in ...", continuation lines apart.
        const size_t colon = r.out.find(": ", r.out.find("Quillo.ini"));
        ASSERT_NE(colon, std::string::npos) << r.out;
        EXPECT_EQ(std::stoull(r.out.substr(colon + 2)), c.entries) << r.out;
    }
}

}  // namespace
