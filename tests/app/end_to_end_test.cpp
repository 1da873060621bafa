// Starts the built Quillo as a user would, from another directory under the
// current display, and drives it with real input: finds its window by title,
// types into it, switches dictionaries by key and by a click on a picture
// button, reads what the window shows from the state lines the program prints
// with QUILLO_TRACE=1, closes it like a window manager's close button does,
// and checks that it exits with status 0.
#include "test_files.h"
#include "trace_reader.h"
#include "viewer_folder.h"
#include "x_input.h"
#include "x_session.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace fs = std::filesystem;

namespace {
// Sizes of the icons the window offers the window manager (_NET_WM_ICON:
// width, height and width * height pixels, one icon after another).
std::multiset<long> IconSizes(Display *dpy, Window w)
{
    const std::vector<long> v = CardinalProperty(dpy, w, "_NET_WM_ICON", 1 << 20);
    std::multiset<long> sizes;
    for (size_t i = 0; i + 2 <= v.size() && v[i] > 0 && v[i + 1] > 0;) {
        if (v[i] == v[i + 1])
            sizes.insert(v[i]);
        i += 2 + static_cast<size_t>(v[i] * v[i + 1]);
    }
    return sizes;
}

// Whether w has become width x height within the timeout.
bool WaitForSize(Display *dpy, Window w, int width, int height)
{
    const auto end = std::chrono::steady_clock::now() + kProgramTimeout;
    XWindowAttributes a{};
    while (XGetWindowAttributes(dpy, w, &a) && (a.width != width || a.height != height) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return a.width == width && a.height == height;
}

struct Launch {
    const char *what;
    bool bareName;  // started through PATH, so argv[0] has no directory
    bool portable;  // "Quillo.ini" beside the program; else QUILLO_HOME is used
};

void PrintTo(const Launch &launch, std::ostream *os)
{
    *os << launch.what;
}

class QuilloExecutable : public ::testing::TestWithParam<Launch> {};
}

TEST_P(QuilloExecutable, StartsFromElsewhereShowsItsWindowAndExitsCleanlyOnClose)
{
    const char *display = getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "needs an X display (run under xvfb-run)";
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);

    // A program folder of its own, with an empty "Quillo.ini" in the
    // portable layout, a user's folder (QUILLO_HOME) with one, and another
    // folder to start it from. The panel's pictures lie only in the folder
    // that must become the working directory (elsewhere the built-in ones
    // would be drawn instead).
    TempDir programDir;
    TempDir userDir;
    TempDir elsewhere;
    const fs::path program = fs::path(programDir.path()) / "Quillo";
    CopyQuillo(QUILLO_EXECUTABLE, programDir.path());
    const fs::path expectedCwd = fs::canonical(GetParam().portable ? programDir.path() : userDir.path());
    WriteFile((expectedCwd / "Quillo.ini").string(), "");
    WritePanelPictures(expectedCwd);

    std::vector<std::string> set{"QUILLO_HOME=" + userDir.path()};
    if (GetParam().bareName)
        set.push_back("PATH=" + programDir.path() + ":/usr/bin:/bin");
    const pid_t pid = StartProgram(program, elsewhere.path(), GetParam().bareName, EnvironmentWith(set), -1);
    ASSERT_GE(pid, 0);

    const Window w = WaitForWindow(dpy, pid);
    EXPECT_NE(w, 0u) << "no window titled \"" << kQuilloTitle << "\" appeared";
    if (w) {
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), expectedCwd);
        // The title can be on the window a moment before its icons are.
        const auto end = std::chrono::steady_clock::now() + kProgramTimeout;
        std::multiset<long> sizes;
        while ((sizes = IconSizes(dpy, w)).empty() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(sizes, (std::multiset<long>{16, 24, 32, 48, 64, 96}));
    }
    CloseAndExpectCleanExit(dpy, w, pid);
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Launches, QuilloExecutable,
                         ::testing::Values(Launch{"FullPath", false, true},
                                           Launch{"BareName", true, true},
                                           Launch{"Installed", true, false}),
                         [](const ::testing::TestParamInfo<Launch> &test) { return test.param.what; });

// A FIFO where "Quillo.ini" should be: opening it for reading used to wait
// for a writer, before any window came up. It reads as a missing file: the
// window comes up empty and closes cleanly.
TEST(QuilloSpecialFiles, FifoAsConfigurationStillShowsTheWindow)
{
    const char *display = getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "needs an X display (run under xvfb-run)";
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);

    TempDir programDir;
    const fs::path program = fs::path(programDir.path()) / "Quillo";
    CopyQuillo(QUILLO_EXECUTABLE, programDir.path());
    WritePanelPictures(programDir.path());
    ASSERT_EQ(mkfifo((programDir / "Quillo.ini").c_str(), 0600), 0);

    const pid_t pid = StartProgram(program, programDir.path(), false, EnvironmentWith({}), -1);
    ASSERT_GE(pid, 0);
    const Window w = WaitForWindow(dpy, pid);
    EXPECT_NE(w, 0u) << "no window came up with a FIFO as Quillo.ini";
    CloseAndExpectCleanExit(dpy, w, pid);
    XCloseDisplay(dpy);
}

// Without GEOMETRY the first window opens at the default size and the next
// run opens where and as large as the last one closed; a GEOMETRY in
// Quillo.ini wins and leaves the remembered place alone.
TEST(QuilloWindowPlace, RememberedBetweenRunsUnlessTheIniSetsIt)
{
    const char *display = getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "needs an X display (run under xvfb-run)";
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);

    TempDir programDir;
    TempDir stateHome;
    const fs::path program = fs::path(programDir.path()) / "Quillo";
    CopyQuillo(QUILLO_EXECUTABLE, programDir.path());
    WritePanelPictures(programDir.path());
    WriteFile(programDir / "Quillo.ini", "");
    const std::vector<std::string> env = EnvironmentWith({"XDG_STATE_HOME=" + stateHome.path()});
    const std::string stateFile = stateHome / "quillo/geometry";

    // First run: the default size; moved and resized, then closed.
    pid_t pid = StartProgram(program, programDir.path(), false, env, -1);
    ASSERT_GE(pid, 0);
    Window w = WaitForWindow(dpy, pid);
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(WaitForSize(dpy, w, 480, 420)) << "not the default size";
    XMoveResizeWindow(dpy, w, 30, 40, 640, 500);
    XSync(dpy, False);
    EXPECT_TRUE(WaitForSize(dpy, w, 640, 500));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    CloseAndExpectCleanExit(dpy, w, pid);
    EXPECT_EQ(ReadFile(stateFile), "30,40,640,500,160\n");

    // Second run: as the first one closed.
    pid = StartProgram(program, programDir.path(), false, env, -1);
    ASSERT_GE(pid, 0);
    w = WaitForWindow(dpy, pid);
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(WaitForSize(dpy, w, 640, 500)) << "not the remembered size";
    CloseAndExpectCleanExit(dpy, w, pid);

    // GEOMETRY in Quillo.ini: its size, and the state file is not written.
    // (The ini's size is put in force once its first dictionary is open.)
    WriteFolderDictionary("english", "simple", {"apple\tApfel", "tree\tBaum"}, programDir.path());
    WriteFile(programDir / "Quillo.ini", "[Dictionaries]\nEnglish-German=english,simple,20,0\n"
                                         "[Settings]\nGEOMETRY=0,0,400,300,150\n");
    WriteFile(stateFile, "5,5,700,600,200\n");
    pid = StartProgram(program, programDir.path(), false, env, -1);
    ASSERT_GE(pid, 0);
    w = WaitForWindow(dpy, pid);
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(WaitForSize(dpy, w, 400, 300)) << "GEOMETRY did not win";
    CloseAndExpectCleanExit(dpy, w, pid);
    EXPECT_EQ(ReadFile(stateFile), "5,5,700,600,200\n");
    XCloseDisplay(dpy);
}

// The program's folder with two dictionaries: the bundled Czech sample
// indexed by the stripper, and a small English list under a table of its own.
class QuilloInUse : public ::testing::Test {
protected:
    static constexpr int kWidth = 400, kHeight = 300;

    void SetUp() override
    {
        const std::string root = programDir.path();
        const std::string source = QUILLO_SOURCE_DIR;
        CopyQuillo(QUILLO_EXECUTABLE, root);
        WritePanelPictures(root);
        WritePng(root + "/data/sample.png", 24, 24, wxColour(0, 100, 0));
        WritePng(root + "/data/english.png", 24, 24, wxColour(100, 0, 0));
        fs::create_directories(root + "/lang");
        fs::copy_file(source + "/data/sample/lang.cs", root + "/lang/lang.cs");
        const std::string strip = std::string("'") + STRIPPER_EXECUTABLE + "' '" + source +
                                  "/data/sample/sample.sind' '" + root + "/data/sample.ind' '" + source +
                                  "/data/sample/sample.txt' '" + root + "/data/sample.txt'";
        ASSERT_EQ(std::system(strip.c_str()), 0) << strip;
        WriteFolderDictionary("english", "simple",
                              {"apple\tJablko", "bird\tVogel", "cherry\tKirsche", "church\tKirche",
                               "dog\tHund", "house\tHaus", "owl\tEule", "tree\tBaum"},
                              root);
        WriteFile(root + "/Quillo.ini", "[Dictionaries]\n"
                                        "Czech-English=sample,cs,20,0,ISO-8859-2\n"
                                        "English-German=english,simple,20,0\n"
                                        "[Settings]\n"
                                        "GEOMETRY=0,0," + std::to_string(kWidth) + "," +
                                            std::to_string(kHeight) + ",150\n");
    }

    TempDir programDir;
};

TEST_F(QuilloInUse, TypesSwitchesByKeyAndByButtonAndShowsTheRightRows)
{
    const char *display = getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "needs an X display (run under xvfb-run)";
    Display *dpy = OpenInputDisplay();
    ASSERT_NE(dpy, nullptr) << "no display with the test extension";

    // Started from another folder: the program finds its files in its own.
    TracedProgram viewer = StartTraced(programDir / "Quillo", "/", false, EnvironmentWith({"QUILLO_TRACE=1"}));
    ASSERT_GE(viewer.pid, 0);
    const pid_t pid = viewer.pid;
    TraceReader &trace = *viewer.trace;

    const Window w = WaitForWindow(dpy, pid);
    EXPECT_NE(w, 0u) << "no window titled \"" << kQuilloTitle << "\" appeared";
    if (w) {
        EXPECT_TRUE(trace.WaitFor("start", {{"dictionary", "0"}, {"name", "Czech-English"}, {"top", "0"},
                                            {"word", "abeceda"}, {"lit", "10"}}));
        // The frame takes the configured size 100 ms after the first selection.
        EXPECT_TRUE(WaitForSize(dpy, w, kWidth, kHeight)) << "the frame never took its configured size";
        ASSERT_TRUE(Focus(dpy, w));

        Type(dpy, "ch");
        // In Czech "ch" sorts after "h": the first entry at or after it is chata.
        EXPECT_TRUE(trace.WaitFor("typing", {{"search", "ch"}, {"word", "chata"}}));

        Tap(dpy, XK_Right, XK_Alt_L);
        EXPECT_TRUE(trace.WaitFor("Alt+Right", {{"dictionary", "1"}, {"name", "English-German"},
                                                {"search", "ch"}, {"word", "cherry"}, {"lit", "01"}}));

        // The first dictionary's button: 30-pixel slots at the bottom right,
        // the buttons centred in them, 5 pixels below the grid.
        Click(dpy, w, kWidth - 2 * 30 + 1 + 14, kHeight - 30 + 14);
        EXPECT_TRUE(trace.WaitFor("button press", {{"dictionary", "0"}, {"name", "Czech-English"},
                                                   {"word", "chata"}, {"lit", "10"}}));

        // The focus is back in the search box: typing goes on there.
        Type(dpy, "u");
        EXPECT_TRUE(trace.WaitFor("typing after the press", {{"search", "chu"}, {"word", "chu\xc5\xa5"}}));

        Tap(dpy, XK_Left, XK_Alt_L);
        EXPECT_TRUE(trace.WaitFor("Alt+Left at the first dictionary", {{"dictionary", "0"}}));
        Tap(dpy, XK_Right, XK_Alt_L);
        EXPECT_TRUE(trace.WaitFor("Alt+Right again", {{"dictionary", "1"}, {"word", "church"}, {"lit", "01"}}));

        // Full-text hits: top is the dictionary line of the top hit, word its
        // headword; Escape goes back with that hit on top.
        Tap(dpy, XK_f, XK_Control_L);
        EXPECT_TRUE(trace.WaitFor("Ctrl+F", {{"search", "chu"}, {"top", "3"}, {"word", "church"}, {"name", "1"}}));
        Tap(dpy, XK_BackSpace);
        EXPECT_TRUE(trace.WaitFor("hits for ch", {{"search", "ch"}, {"top", "2"}, {"word", "cherry"}, {"name", "2"}}));
        Tap(dpy, XK_Down);
        EXPECT_TRUE(trace.WaitFor("the next hit", {{"top", "3"}, {"word", "church"}}));
        Tap(dpy, XK_Escape);
        EXPECT_TRUE(trace.WaitFor("Escape", {{"name", "English-German"}, {"top", "3"}, {"word", "church"}}));
    }
    CloseAndExpectCleanExit(dpy, w, pid);
    XCloseDisplay(dpy);
}

// A close request for the window while one of its message boxes is up
// closes the program. The toolkit drops the request while a modal box runs,
// and the program used to stay, with the box, after the window manager had
// asked it to go.
TEST_F(QuilloInUse, ClosesOnRequestWhileAMessageBoxIsUp)
{
    const char *display = getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "needs an X display (run under xvfb-run)";
    Display *dpy = OpenInputDisplay();
    ASSERT_NE(dpy, nullptr) << "no display with the test extension";

    struct Box {
        const char *what;
        const char *title;
        std::function<void(Window)> open;
    };
    const std::vector<Box> boxes{
        // The logo, top right.
        {"the About box", "About Quillo...", [dpy](Window w) { Click(dpy, w, kWidth - 14, 14); }},
        {"the warning of a failed switch", "Quillo error",
         [this, dpy](Window) {
             fs::remove(programDir / "data/english.txt");
             fs::remove(programDir / "data/english.ind");
             Tap(dpy, XK_Right, XK_Alt_L);
         }},
    };
    for (const Box &box : boxes) {
        SCOPED_TRACE(box.what);
        TracedProgram viewer =
            StartTraced(programDir / "Quillo", "/", false, EnvironmentWith({"QUILLO_TRACE=1"}));
        ASSERT_GE(viewer.pid, 0);
        const Window w = WaitForWindow(dpy, viewer.pid);
        EXPECT_NE(w, 0u) << "no window titled \"" << kQuilloTitle << "\" appeared";
        if (w) {
            EXPECT_TRUE(viewer.trace->WaitFor("start", {{"dictionary", "0"}}));
            EXPECT_TRUE(WaitForSize(dpy, w, kWidth, kHeight));
            EXPECT_TRUE(Focus(dpy, w));
            box.open(w);
            EXPECT_NE(WaitForWindow(dpy, viewer.pid, box.title), 0u) << "the box did not come up";
        }
        CloseAndExpectCleanExit(dpy, w, viewer.pid);
    }
    XCloseDisplay(dpy);
}
