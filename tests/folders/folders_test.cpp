// The choice of the dictionary folder and of the shared files' folder.
#include "QuilloFolders.h"

#include "test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct FolderCase {
    const char *what;
    FolderEnvironment env;
    const char *expected;
};

// GoogleTest finds this overload through the parameter's namespace, so it must stay beside
// FolderCase. A failure then shows the case's name instead of raw bytes.
void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << c.what;
}

class ChooseFolder : public ::testing::TestWithParam<FolderCase> {};

// Sets an environment variable for one test and puts back what was there.
class ScopedVariable {
public:
    // A null value removes the variable for the guard's lifetime. The old value is copied into
    // old_ before the change, since setenv and unsetenv may invalidate the pointer getenv
    // returned.
    ScopedVariable(const char *name, const char *value) : name_(name)
    {
        const char *old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Guards are destroyed in reverse order, so two on one variable nest: the inner one puts back
    // the outer one's value, then the outer one puts back the value from before the test.
    ~ScopedVariable()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // guard, as a string literal does.
    const char *name_;
    // Tells a variable that was unset from one set to an empty string; old_ is empty in both
    // cases.
    bool had_ = false;
    std::string old_;
};

} // namespace

TEST_P(ChooseFolder, PicksTheFirstThatApplies)
{
    EXPECT_EQ(ChooseDictionaryFolder(GetParam().env), GetParam().expected);
}

// Each row leaves the earlier choices empty or unusable so that the next one shows. The last
// argument turns what into the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseFolder,
    ::testing::Values(
        FolderCase{"ProgramFolderWithIniWinsOverEverything",
                   {"/opt/q", true, "/qh", "/xdg", "/home/u"}, "/opt/q"},
        FolderCase{"QuilloHome", {"/usr/bin", false, "/qh", "/xdg", "/home/u"}, "/qh"},
        FolderCase{"RelativeQuilloHomeKept", {"/usr/bin", false, "dicts", "", "/home/u"}, "dicts"},
        FolderCase{"XdgDataHome", {"/usr/bin", false, "", "/xdg", "/home/u"}, "/xdg/quillo"},
        FolderCase{"RelativeXdgDataHomeIgnored", {"/usr/bin", false, "", "xdg", "/home/u"},
                   "/home/u/.local/share/quillo"},
        FolderCase{"HomeOnly", {"/usr/bin", false, "", "", "/home/u"}, "/home/u/.local/share/quillo"},
        FolderCase{"UnknownProgramFolderStillFindsHome", {"", false, "", "", "/home/u"},
                   "/home/u/.local/share/quillo"},
        FolderCase{"NothingSet", {"/usr/bin", false, "", "", ""}, ""}),
    [](const ::testing::TestParamInfo<FolderCase> &test) { return test.param.what; });

TEST(ProgramFolder, DirectoryPartOfThePathOrTheRunningExecutable)
{
    EXPECT_EQ(ProgramFolder("/usr/bin/quillo"), "/usr/bin");
    EXPECT_EQ(ProgramFolder("build/Quillo"), "build");
    // The root keeps its slash; cutting before the last slash would leave an empty string.
    EXPECT_EQ(ProgramFolder("/Quillo"), "/");
    // Started through PATH: the folder of this very test program.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    // A bare name has no directory part to cut off, so the expected folder comes from the link
    // /proc/self/exe, which ties this check to Linux.
    EXPECT_EQ(ProgramFolder("folders_tests"), self);
}

TEST(SharedDataFolder, BesideTheProgramsFolderUnderAnyRoot)
{
    EXPECT_EQ(SharedDataFolder("/usr/bin"), "/usr/share/quillo");
    // A trailing slash does not count as a component: bin is still the part replaced by
    // share/quillo.
    EXPECT_EQ(SharedDataFolder("/tmp/root/usr/bin/"), "/tmp/root/usr/share/quillo");
    EXPECT_EQ(SharedDataFolder("opt/quillo/bin"), "opt/quillo/share/quillo");
}

TEST(DictionaryFolder, ReadsTheIniBesideTheProgramAndTheEnvironment)
{
    TempDir program;
    ScopedVariable quilloHome("QUILLO_HOME", "/somewhere/dicts");
    ScopedVariable xdg("XDG_DATA_HOME", nullptr);
    const std::string argv0 = program / "Quillo";
    // The temporary folder has no Quillo.ini yet, so QUILLO_HOME decides.
    EXPECT_EQ(DictionaryFolder(argv0), "/somewhere/dicts");

    // A folder of that name is not the configuration file.
    std::filesystem::create_directory(program / "Quillo.ini");
    EXPECT_EQ(DictionaryFolder(argv0), "/somewhere/dicts");
    // The directory has to go first, or the stream below could not create a file under the same
    // name.
    std::filesystem::remove(program / "Quillo.ini");

    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before DictionaryFolder looks for it.
    std::ofstream(program / "Quillo.ini") << "[Dictionaries]\n";
    EXPECT_EQ(DictionaryFolder(argv0), program.path());

    ScopedVariable noQuilloHome("QUILLO_HOME", nullptr);
    ScopedVariable home("HOME", "/home/someone");
    // The program's folder does not exist, and QUILLO_HOME and XDG_DATA_HOME are both unset by
    // now, which leaves HOME to decide.
    EXPECT_EQ(DictionaryFolder("/no/such/folder/Quillo"), "/home/someone/.local/share/quillo");
}
