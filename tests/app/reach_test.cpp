// One Quillo for a dictionary folder, reached from outside: later starts of
// the real program hand their word (or the selection another X client holds)
// to the running window and exit, and a Quillo killed without a chance to
// clean up stops no later one. Read through the state lines of
// QUILLO_TRACE=1.
#include "test_files.h"
#include "tool_process.h"
#include "trace_reader.h"
#include "viewer_folder.h"
#include "x_input.h"
#include "x_selection.h"
#include "x_session.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace fs = std::filesystem;

namespace {

class ReachingQuillo : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *display = getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        const std::string root = programDir.path();
        CopyQuillo(QUILLO_EXECUTABLE, root);
        WritePanelPictures(root);
        WriteFolderDictionary("english", "simple",
                              {"apple\tJablko", "bird\tVogel", "cherry\tKirsche", "church\tKirche",
                               "dog\tHund", "house\tHaus", "owl\tEule", "tree\tBaum"},
                              root);
        WriteFile(root + "/Quillo.ini", "[Dictionaries]\nEnglish-German=english,simple,20,0\n");
        dpy = OpenInputDisplay();
        ASSERT_NE(dpy, nullptr) << "no display with the test extension";
    }
    void TearDown() override
    {
        if (dpy)
            XCloseDisplay(dpy);
    }

    // The environment of every start: traced, with a runtime folder of the
    // test's own for the lock and the socket.
    std::vector<std::string> Environment() const
    {
        return EnvironmentWith({"QUILLO_TRACE=1", "XDG_RUNTIME_DIR=" + runtimeDir.path()});
    }
    TracedProgram Start(const std::vector<std::string> &args = {})
    {
        return StartTraced(programDir / "Quillo", "/", false, Environment(), args);
    }
    // A later start with args, to its end: its exit status.
    int Run(const std::vector<std::string> &args, std::vector<std::pair<std::string, std::string>> env = {})
    {
        env.push_back({"QUILLO_TRACE", "1"});
        env.push_back({"XDG_RUNTIME_DIR", runtimeDir.path()});
        ToolProcess later(programDir / "Quillo", args, ToolOptions("/", env));
        const int status = later.Wait();
        EXPECT_EQ(later.err(), "") << "quillo " << ::testing::PrintToString(args);
        return status;
    }

    TempDir programDir;
    TempDir runtimeDir;
    Display *dpy = nullptr;
};

using Clock = std::chrono::steady_clock;
constexpr int kPauseMs = 300;  // SCANPAUSE of the scanning tests

// Quillo scanning from its start with a pause of kPauseMs, another X client
// that holds the selection, and a window of that client's with the keyboard
// focus, the pointer over it.
class ScanningQuillo : public ReachingQuillo {
protected:
    void SetUp() override
    {
        ReachingQuillo::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteFile(programDir.path() + "/Quillo.ini", "[Dictionaries]\nEnglish-German=english,simple,20,0\n"
                                                     "[Settings]\nSCANPAUSE=" + std::to_string(kPauseMs) + "\n");
        ASSERT_TRUE(other.Ready());
        reader = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 500, 400, 300, 200, 0, 0, 0xffffff);
        XMapWindow(dpy, reader);
        XSync(dpy, False);
        ASSERT_TRUE(Focus(dpy, reader));
        XTestFakeMotionEvent(dpy, DefaultScreen(dpy), 600, 500, CurrentTime);
        quillo = Start({"--scan"});
        ASSERT_GE(quillo.pid, 0);
        window = WaitForWindow(dpy, quillo.pid);
        ASSERT_NE(window, 0u) << quillo.trace->WaitFor("what it printed", {{"-", "-"}}) << " status "
                              << WaitForExit(quillo.pid);
        ASSERT_TRUE(quillo.trace->WaitForEvent("scan", {{"on", "1"}}));
        ASSERT_TRUE(Focus(dpy, reader));
    }
    void TearDown() override
    {
        if (window)
            CloseAndExpectCleanExit(dpy, window, quillo.pid);
        if (reader)
            XDestroyWindow(dpy, reader);
        ReachingQuillo::TearDown();
    }
    Window Focused() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        return focus;
    }
    // Whether no pop-up came for the selections made meanwhile, waiting out
    // the pause and more.
    ::testing::AssertionResult NoPopupAfterThePause()
    {
        if (quillo.trace->WaitForEvent("popup", {{"shown", "1"}}, kPauseMs + 700))
            return ::testing::AssertionFailure() << "a pop-up showed";
        return ::testing::AssertionSuccess();
    }

    SelectionOwner other;
    Window reader = 0;
    TracedProgram quillo;
    Window window = 0;
};

} // namespace

TEST_F(ReachingQuillo, LaterStartsSearchInTheRunningWindowAndExit)
{
    TracedProgram first = Start();
    ASSERT_GE(first.pid, 0);
    const Window w = WaitForWindow(dpy, first.pid);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(first.trace->WaitFor("start", {{"search", ""}, {"word", "apple"}}));

    struct Case {
        std::vector<std::string> args;
        const char *search;  // in the running window afterwards
        const char *word;
    };
    const Case cases[] = {
        {{"owl"}, "owl", "owl"},
        {{" (dog),\n"}, "dog", "dog"},                 // trimmed of white space and punctuation
        {{"chu"}, "chu", "church"},                     // the entry at or after it, as typed
        {{}, "chu", "church"},                          // a bare start only raises the window
        {{"--", "\"house\""}, "house", "house"},        // after "--" even a dash would be a word
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(Run(c.args), 0);
        EXPECT_TRUE(first.trace->WaitFor("handed over", {{"search", c.search}, {"word", c.word}}));
    }
    CloseAndExpectCleanExit(dpy, w, first.pid);
}

TEST_F(ReachingQuillo, AKilledQuilloStopsNoLaterStart)
{
    TracedProgram killed = Start();
    ASSERT_GE(killed.pid, 0);
    ASSERT_NE(WaitForWindow(dpy, killed.pid), 0u);
    ASSERT_TRUE(killed.trace->WaitFor("start", {{"word", "apple"}}));
    EndProgram(killed.pid, SIGKILL);
    // Its lock file and socket are left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(runtimeDir.path()), fs::directory_iterator()), 2);

    // A start with a word, none running: a window of its own, searched.
    TracedProgram next = Start({"tree"});
    ASSERT_GE(next.pid, 0);
    const Window w = WaitForWindow(dpy, next.pid);
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(next.trace->WaitFor("started with a word", {{"search", "tree"}, {"word", "tree"}}));
    EXPECT_EQ(Run({"bird"}), 0);
    EXPECT_TRUE(next.trace->WaitFor("reached", {{"search", "bird"}, {"word", "bird"}}));
    CloseAndExpectCleanExit(dpy, w, next.pid);
    EXPECT_TRUE(fs::is_empty(runtimeDir.path())) << "the lock or the socket outlived a clean exit";
}

TEST_F(ReachingQuillo, SelectionOfAnotherClientIsLookedUpOnRequest)
{
    SelectionOwner other;
    ASSERT_TRUE(other.Ready());
    // None running: the window started reads it.
    ASSERT_TRUE(other.Own("PRIMARY", "dog"));
    TracedProgram first = Start({"--selection"});
    ASSERT_GE(first.pid, 0);
    const Window w = WaitForWindow(dpy, first.pid);
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(first.trace->WaitFor("started on the selection", {{"search", "dog"}, {"word", "dog"}}));

    ASSERT_TRUE(other.Own("PRIMARY", "  cherry.\n"));
    EXPECT_EQ(Run({"--selection"}), 0);
    EXPECT_TRUE(first.trace->WaitFor("the primary selection", {{"search", "cherry"}, {"word", "cherry"}}));

    // Without a primary selection, the clipboard's text.
    ASSERT_TRUE(other.Release("PRIMARY"));
    ASSERT_TRUE(other.Own("CLIPBOARD", "owl"));
    EXPECT_EQ(Run({"--selection"}), 0);
    EXPECT_TRUE(first.trace->WaitFor("the clipboard", {{"search", "owl"}, {"word", "owl"}}));
    CloseAndExpectCleanExit(dpy, w, first.pid);
}

// Whether top lies above bottom among the root window's children (no window
// manager runs on the tests' display, so these are the programs' own).
// The X server's time now, as a desktop stamps the token of a start it
// launches: the time of a property change on w.
Time ServerTime(Display *dpy, Window w)
{
    XSelectInput(dpy, w, PropertyChangeMask);
    const Atom stamp = XInternAtom(dpy, "QUILLO_TEST_STAMP", False);
    XChangeProperty(dpy, w, stamp, XA_STRING, 8, PropModeReplace, nullptr, 0);
    XEvent event;
    XWindowEvent(dpy, w, PropertyChangeMask, &event);
    return event.xproperty.time;
}

// The start a window says it belongs to (its _NET_STARTUP_ID).
std::string StartupId(Display *dpy, Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string id;
    const Atom property = XInternAtom(dpy, "_NET_STARTUP_ID", False);
    if (XGetWindowProperty(dpy, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        id.assign(reinterpret_cast<char *>(data), count);
    if (data)
        XFree(data);
    return id;
}

bool OverIt(Display *dpy, Window top, Window bottom)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
        return false;
    int topAt = -1, bottomAt = -1;
    for (unsigned i = 0; i < count; i++) {
        topAt = children[i] == top ? int(i) : topAt;
        bottomAt = children[i] == bottom ? int(i) : bottomAt;
    }
    XFree(children);
    return topAt > bottomAt && bottomAt >= 0;
}

TEST_F(ReachingQuillo, ALaterStartRaisesTheRunningWindowAndFocusesIt)
{
    TracedProgram first = Start();
    ASSERT_GE(first.pid, 0);
    const Window w = WaitForWindow(dpy, first.pid);
    ASSERT_NE(w, 0u);
    // Another client's window over it, with the keyboard focus.
    const Window cover = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1000, 800, 0, 0, 0xffffff);
    XMapRaised(dpy, cover);
    XSync(dpy, False);
    ASSERT_TRUE(OverIt(dpy, cover, w));
    ASSERT_TRUE(Focus(dpy, cover));

    // Started from a desktop that gave the start a token: the running window
    // shows itself as that start's, which a window manager that prevents
    // focus stealing reads to let it come to the front.
    const std::string token = "quillo-test-1_TIME" + std::to_string(ServerTime(dpy, cover));
    EXPECT_EQ(Run({}, {{"DESKTOP_STARTUP_ID", token}}), 0);
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!OverIt(dpy, w, cover) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(OverIt(dpy, w, cover)) << "the running window stayed under the other one";
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    EXPECT_NE(focus, cover) << "the other window kept the keyboard focus";
    EXPECT_EQ(StartupId(dpy, w), token);
    XDestroyWindow(dpy, cover);
    CloseAndExpectCleanExit(dpy, w, first.pid);
}

// A copy of the command without the window program it starts says so, and
// fails, rather than failing silently.
TEST(QuilloCommand, SaysWhenItsWindowProgramIsMissing)
{
    TempDir folder, runtime;
    fs::copy_file(QUILLO_EXECUTABLE, folder / "Quillo");
    WriteFile(folder / "Quillo.ini", "");
    ToolProcess start(folder / "Quillo", {"owl"}, ToolOptions("/", {{"XDG_RUNTIME_DIR", runtime.path()}}));
    EXPECT_EQ(start.Wait(), 127);
    EXPECT_NE(start.err().find("the window program quillo-window is missing"), std::string::npos) << start.err();
}

TEST_F(ScanningQuillo, ASettledSelectionShowsThePopupWithoutTakingTheFocus)
{
    // A selection made in steps, as a dragging mouse makes it: one look-up,
    // of the last, once it has stayed a pause.
    for (const char *step : {"b", "bi", "bir", "bird"}) {
        ASSERT_TRUE(other.Own("PRIMARY", step));
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs / 3));
    }
    const auto settled = Clock::now() - std::chrono::milliseconds(kPauseMs / 3);
    ASSERT_TRUE(quillo.trace->WaitForEvent("popup", {{"shown", "1"}, {"word", "bird"}}));
    EXPECT_GE(Clock::now() - settled, std::chrono::milliseconds(kPauseMs));
    EXPECT_EQ(quillo.trace->Events("popup").size(), 1u) << "an unsettled selection was looked up";
    EXPECT_EQ(Focused(), reader) << "the pop-up took the keyboard focus";

    Tap(dpy, XK_Escape);
    EXPECT_TRUE(quillo.trace->WaitForEvent("popup", {{"shown", "0"}, {"word", "bird"}}));
    EXPECT_EQ(Focused(), reader);

    // A passage is no word to look up; the next word is.
    ASSERT_TRUE(other.Own("PRIMARY", "The owl sat in the old tree."));
    EXPECT_TRUE(NoPopupAfterThePause());
    ASSERT_TRUE(other.Own("CLIPBOARD", "\u201Cowl,\u201D"));
    EXPECT_TRUE(quillo.trace->WaitForEvent("popup", {{"shown", "1"}, {"word", "owl"}}));
    EXPECT_EQ(Focused(), reader);

    // The pointer, just inside the pop-up's corner, moves out: it closes.
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), 550, 450, CurrentTime);
    XFlush(dpy);
    EXPECT_TRUE(quillo.trace->WaitForEvent("popup", {{"shown", "0"}, {"word", "owl"}}));

    // A selection still being dragged out is looked up once the button is up.
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XFlush(dpy);
    ASSERT_TRUE(other.Own("PRIMARY", "apple"));
    EXPECT_TRUE(NoPopupAfterThePause());
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
    EXPECT_TRUE(quillo.trace->WaitForEvent("popup", {{"shown", "1"}, {"word", "apple"}}));
}

TEST_F(ScanningQuillo, TogglesByKeyAndCommandAndSkipsItsOwnSelections)
{
    // A copy made in Quillo itself (Ctrl+Shift+C: the top row's headword)
    // sets both selections; neither is looked up.
    ASSERT_TRUE(Focus(dpy, window));
    Type(dpy, "tree");
    ASSERT_TRUE(quillo.trace->WaitFor("typed", {{"word", "tree"}}));
    const KeyCode control = XKeysymToKeycode(dpy, XK_Control_L);
    XTestFakeKeyEvent(dpy, control, True, CurrentTime);
    Tap(dpy, XK_c, XK_Shift_L);
    XTestFakeKeyEvent(dpy, control, False, CurrentTime);
    XFlush(dpy);
    EXPECT_TRUE(NoPopupAfterThePause());

    Tap(dpy, XK_F3);
    ASSERT_TRUE(quillo.trace->WaitForEvent("scan", {{"on", "0"}}));
    ASSERT_TRUE(other.Own("PRIMARY", "cherry"));
    EXPECT_TRUE(NoPopupAfterThePause());

    EXPECT_EQ(Run({"--scan"}), 0);
    ASSERT_TRUE(quillo.trace->WaitForEvent("scan", {{"on", "1"}}));
    ASSERT_TRUE(other.Own("PRIMARY", "dog"));
    EXPECT_TRUE(quillo.trace->WaitForEvent("popup", {{"shown", "1"}, {"word", "dog"}}));
}
