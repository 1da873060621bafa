// One Quillo for a dictionary folder, reached from outside: later starts of
// the real program hand their word (or the selection another X client holds)
// to the running window and exit, and a Quillo killed without a chance to
// clean up stops no later one. Read through the state lines of
// QUILLO_TRACE=1.
#include "test_files.h"
#include "tool_process.h"
#include "trace_reader.h"
#include "viewer_folder.h"
#include "x_selection.h"
#include "x_session.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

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
        fs::copy_file(QUILLO_EXECUTABLE, programDir / "Quillo");
        WritePanelPictures(root);
        WriteFolderDictionary("english", "simple",
                              {"apple\tJablko", "bird\tVogel", "cherry\tKirsche", "church\tKirche",
                               "dog\tHund", "house\tHaus", "owl\tEule", "tree\tBaum"},
                              root);
        WriteFile(root + "/Quillo.ini", "[Dictionaries]\nEnglish-German=english,simple,20,0\n");
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr);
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
    int Run(const std::vector<std::string> &args)
    {
        std::vector<std::pair<std::string, std::string>> env{{"QUILLO_TRACE", "1"},
                                                              {"XDG_RUNTIME_DIR", runtimeDir.path()}};
        ToolProcess later(programDir / "Quillo", args, ToolOptions("/", env));
        const int status = later.Wait();
        EXPECT_EQ(later.err(), "") << "quillo " << ::testing::PrintToString(args);
        return status;
    }

    TempDir programDir;
    TempDir runtimeDir;
    Display *dpy = nullptr;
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
    TracedProgram first = Start();
    ASSERT_GE(first.pid, 0);
    const Window w = WaitForWindow(dpy, first.pid);
    ASSERT_NE(w, 0u);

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
