// Makes the Debian package with cpack, unpacks it into a scratch root with
// dpkg-deb -x, and checks the install as a user would meet it:
// - the package depends on the toolkit's Debian package; the desktop file
//   and the AppStream metainfo validate, and the icons and manual pages are
//   where the desktop and man look for them;
// - with HOME and QUILLO_HOME in a scratch folder, the installed dictbuild
//   --add builds a small UTF-8 dictionary there with an installed collation
//   table, and --list shows it;
// - the installed viewer, started as the desktop starts it (the lower-case
//   command through PATH), shows the dictionary's rows and finds typed
//   words, judged by the lines it prints with QUILLO_TRACE=1, and writes
//   nothing into the folder or the home.
// - the copyright file is in Debian's machine-readable format and lintian
//   finds no errors in the package (skipped without lintian).
// Needs a display, dpkg-deb, desktop-file-validate and appstreamcli; skipped
// without them.
#include "test_files.h"
#include "tool_process.h"
#include "trace_reader.h"
#include "x_input.h"
#include "x_session.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace fs = std::filesystem;

namespace {
constexpr char kAppId[] = "org.quillo.Quillo";
// The installed table the test dictionary is sorted by, as dictbuild --add
// names it in Quillo.ini.
constexpr char kLanguage[] = "lang/lang.en-utf8";
const std::vector<std::string> kWords = {"apple\tJablko", "café\tKavárna", "cherry\tTřešeň",
                                         "house\tDům",    "owl\tSova",       "zebra\tZebra"};

// The full name of program as found through PATH, or empty.
std::string OnPath(const std::string &program)
{
    const char *path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Runs exe with args and o: success when it exits with status 0, with its
// standard output in *out when given.
::testing::AssertionResult Runs(const std::string &exe, const std::vector<std::string> &args,
                                std::string *out = nullptr, const ToolOptions &o = {})
{
    ToolProcess tool(exe, args, o);
    const int status = tool.Wait();
    if (out)
        *out = tool.out();
    if (status == 0)
        return ::testing::AssertionSuccess();
    std::string command = exe;
    for (const std::string &a : args)
        command += " " + a;
    return ::testing::AssertionFailure() << command << " ended with " << status << ":\n"
                                         << tool.out() << tool.err();
}

// The relative names of everything below folder, to tell whether a run
// wrote there.
std::set<std::string> Tree(const fs::path &folder)
{
    std::set<std::string> names;
    for (const auto &e : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(e.path(), folder).string());
    return names;
}

// The names in folder that are not hidden.
std::set<std::string> ShownNames(const fs::path &folder)
{
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(folder))
        if (e.path().filename().string()[0] != '.')
            names.insert(e.path().filename().string());
    return names;
}

// The test's environment with the given variables set and XDG_DATA_HOME
// taken out, so that the toolkit keeps its files in the scratch home.
std::vector<std::string> ViewerEnvironment(const std::vector<std::string> &set)
{
    std::vector<std::string> env = EnvironmentWith(set);
    std::vector<std::string> kept;
    for (const std::string &e : env)
        if (e.compare(0, 14, "XDG_DATA_HOME=") != 0)
            kept.push_back(e);
    return kept;
}

// The package, made and unpacked once for all the tests.
class InstalledPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display)
            skip_ = "needs a display";
        for (const char *tool : {"dpkg-deb", "desktop-file-validate", "appstreamcli"})
            if (OnPath(tool).empty())
                skip_ += std::string(skip_.empty() ? "" : "; ") + "needs " + tool;
        if (skip_.empty()) {
            scratch_ = std::make_unique<TempDir>();
            made_ = MakePackage(scratch_->path());
        }
    }
    static void TearDownTestSuite() { scratch_.reset(); }

    void SetUp() override
    {
        if (!skip_.empty())
            GTEST_SKIP() << skip_;
        ASSERT_TRUE(made_);
    }

    // Makes the package in scratch/package with the build's cpack
    // configuration and unpacks it into scratch/root.
    static ::testing::AssertionResult MakePackage(const fs::path &scratch)
    {
        const fs::path out = scratch / "package";
        ToolOptions slow(scratch.string());
        slow.seconds = 240;
        const std::string config = std::string(QUILLO_BUILD_DIR) + "/CPackConfig.cmake";
        const auto packed =
            Runs(CPACK_COMMAND, {"-G", "DEB", "--config", config, "-B", out.string()}, nullptr, slow);
        if (!packed)
            return packed;
        std::vector<fs::path> debs;
        for (const auto &e : fs::directory_iterator(out))
            if (e.path().extension() == ".deb")
                debs.push_back(e.path());
        if (debs.size() != 1)
            return ::testing::AssertionFailure() << "cpack made " << debs.size() << " .deb files, not one";
        deb_ = debs[0].string();
        const fs::path root = scratch / "root";
        usr_ = (root / "usr").string();
        return Runs(OnPath("dpkg-deb"), {"-x", deb_, root.string()});
    }

    static std::string skip_;
    static std::unique_ptr<TempDir> scratch_;
    static ::testing::AssertionResult made_;
    static std::string deb_;  // the package file
    static std::string usr_;  // the unpacked tree's usr folder
};

std::string InstalledPackage::skip_;
std::unique_ptr<TempDir> InstalledPackage::scratch_;
::testing::AssertionResult InstalledPackage::made_ = ::testing::AssertionFailure() << "not made";
std::string InstalledPackage::deb_;
std::string InstalledPackage::usr_;
}

TEST_F(InstalledPackage, DependsOnTheToolkitAndPutsValidFilesWhereTheyAreLookedFor)
{
    std::string fields;
    ASSERT_TRUE(Runs(OnPath("dpkg-deb"), {"-f", deb_, "Package", "Depends"}, &fields));
    EXPECT_NE(fields.find("libwxgtk3.2-1"), std::string::npos) << fields;

    const std::string app = kAppId;
    const std::string desktop = usr_ + "/share/applications/" + app + ".desktop";
    EXPECT_TRUE(Runs(OnPath("desktop-file-validate"), {desktop}));
    const std::string metainfo = usr_ + "/share/metainfo/" + app + ".metainfo.xml";
    EXPECT_TRUE(Runs(OnPath("appstreamcli"), {"validate", "--no-net", metainfo}));

    std::vector<std::string> expected = {"bin/Quillo",
                                         "bin/quillo",
                                         "libexec/quillo/quillo-window",
                                         "bin/dictbuild",
                                         "bin/stripper",
                                         "bin/quillo-lookup",
                                         "share/quillo/forms/en.tsv",
                                         std::string("share/quillo/") + kLanguage,
                                         "share/icons/hicolor/scalable/apps/" + app + ".svg"};
    for (int n : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string size = std::to_string(n) + "x" + std::to_string(n);
        expected.push_back("share/icons/hicolor/" + size + "/apps/" + app + ".png");
    }
    for (const char *page : {"quillo", "Quillo", "dictbuild", "stripper", "quillo-lookup"})
        expected.push_back(std::string("share/man/man1/") + page + ".1.gz");
    expected.push_back("share/doc/quillo/changelog.gz");
    for (const std::string &file : expected)
        EXPECT_TRUE(fs::is_regular_file(usr_ + "/" + file)) << file << " is not installed (or a dangling link)";

    // The copyright file in the machine-readable format, naming the
    // sources of the demo's dictionaries beside our own.
    const std::string copyright = ReadFile(usr_ + "/share/doc/quillo/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
              0u)
        << copyright;
    for (const char *named : {"\nFiles: *\n", "dict-freedict-eng-ces", "trans-de-en", "\nLicense: GPL-2+\n"})
        EXPECT_NE(copyright.find(named), std::string::npos) << named;
}

// Debian's own check of a package finds no errors (its warnings and notes
// are for the people who make the package).
TEST_F(InstalledPackage, LintianFindsNoErrors)
{
    const std::string lintian = OnPath("lintian");
    if (lintian.empty())
        GTEST_SKIP() << "needs lintian";
    ToolOptions slow(scratch_->path());
    slow.seconds = 120;
    std::string tags;
    EXPECT_TRUE(Runs(lintian, {deb_}, &tags, slow));  // it fails on errors
    EXPECT_EQ(tags.find("E: "), std::string::npos) << tags;
}

TEST_F(InstalledPackage, ItsToolAddsADictionaryAndItsViewerFindsTypedWords)
{
    TempDir scratch;
    const fs::path home = scratch / "home";
    const fs::path folder = home / "dictionaries";
    fs::create_directories(home);
    const std::string source = scratch / "words.tab";
    std::string words;
    for (const std::string &w : kWords)
        words += w + "\n";
    WriteFile(source, words);

    const std::string dictbuild = usr_ + "/bin/dictbuild";
    const ToolOptions user(scratch.path(), {{"HOME", home.string()}, {"QUILLO_HOME", folder.string()}});
    ASSERT_TRUE(Runs(dictbuild, {"-q", "--add", "English-Czech", "--language", "en", source}, nullptr, user));
    std::string listing;
    ASSERT_TRUE(Runs(dictbuild, {"--list"}, &listing, user));
    EXPECT_NE(listing.find("English-Czech\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(kLanguage), std::string::npos) << listing;
    EXPECT_EQ(listing.find("(missing)"), std::string::npos) << listing;
    // The terminal's lookup reads the same folder.
    std::string found;
    EXPECT_TRUE(Runs(usr_ + "/bin/quillo-lookup", {"Café,", "zebar"}, &found, user));
    EXPECT_EQ(found, "café\tKavárna\texact\nzebra\tZebra\tfuzzy (zebar)\n");

    // The user's own picture for the dictionary's button.
    const fs::path demo = fs::path(QUILLO_SOURCE_DIR) / "data/demo";
    fs::copy_file(demo / "data/sample.png", folder / "data/English-Czech.png");
    const std::set<std::string> before = Tree(folder);

    Display *dpy = OpenInputDisplay();
    ASSERT_NE(dpy, nullptr) << "no display with the test extension";
    // Started by its bare name through PATH, as the desktop file starts it.
    const std::vector<std::string> env =
        ViewerEnvironment({"HOME=" + home.string(), "QUILLO_HOME=" + folder.string(), "QUILLO_TRACE=1",
                           "PATH=" + usr_ + "/bin:" + std::getenv("PATH")});
    TracedProgram viewer = StartTraced(usr_ + "/bin/quillo", "/", true, env);
    ASSERT_GE(viewer.pid, 0);
    const pid_t pid = viewer.pid;
    TraceReader &trace = *viewer.trace;

    EXPECT_TRUE(
        trace.WaitFor("start", {{"name", "English-Czech"}, {"search", ""}, {"top", "0"}, {"word", "apple"}}));
    const Window w = WaitForWindow(dpy, pid);
    EXPECT_NE(w, 0u) << "no window titled \"" << kQuilloTitle << "\" appeared";
    const bool focused = w && Focus(dpy, w);
    EXPECT_TRUE(!w || focused) << "the window never took the keyboard focus";
    if (focused) {
        Type(dpy, "ho");
        EXPECT_TRUE(trace.WaitFor("typing", {{"search", "ho"}, {"top", "3"}, {"word", "house"}}));
        Tap(dpy, XK_BackSpace);
        Tap(dpy, XK_BackSpace);
        Type(dpy, "caf");
        EXPECT_TRUE(trace.WaitFor("typing a word of many bytes",
                                  {{"search", "caf"}, {"top", "1"}, {"word", "café"}}));
        // The title of the viewer's one message box for errors.
        EXPECT_EQ(FindWindow(dpy, DefaultRootWindow(dpy), pid, "Quillo error"), 0u)
            << "the viewer showed an error box";
    }
    CloseAndExpectCleanExit(dpy, w, pid);
    XCloseDisplay(dpy);

    // The toolkit may keep caches in hidden folders; the viewer writes nothing.
    EXPECT_EQ(Tree(folder), before);
    EXPECT_EQ(ShownNames(home), std::set<std::string>{"dictionaries"});
}
