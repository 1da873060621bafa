// Starts the built Quillo as a user would, from another directory under the
// current display, finds its window by title, closes it like a window
// manager's close button does, and checks that it exits with status 0.
#include "TestDictionary.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace {
const char kTitle[] = "Quillo - v.0.2";
const auto kTimeout = std::chrono::seconds(20);  // sanitizer builds start slowly

std::string WindowTitle(Display *dpy, Window w)
{
    char *name = nullptr;
    std::string title;
    if (XFetchName(dpy, w, &name) && name)
        title = name;
    if (name)
        XFree(name);
    return title;
}

long WindowPid(Display *dpy, Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = -1;
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return pid;
}

// Sizes of the icons the window offers the window manager (_NET_WM_ICON:
// width, height and width * height pixels, one icon after another).
std::multiset<long> IconSizes(Display *dpy, Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::multiset<long> sizes;
    const Atom iconAtom = XInternAtom(dpy, "_NET_WM_ICON", False);
    if (XGetWindowProperty(dpy, w, iconAtom, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const long *v = reinterpret_cast<const long *>(data);
        for (unsigned long i = 0; i + 2 <= count && v[i] > 0 && v[i + 1] > 0;) {
            if (v[i] == v[i + 1])
                sizes.insert(v[i]);
            i += 2 + static_cast<unsigned long>(v[i] * v[i + 1]);
        }
    }
    if (data)
        XFree(data);
    return sizes;
}

// The top-level window titled kTitle that belongs to pid, or 0.
Window FindWindow(Display *dpy, Window under, pid_t pid)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, under, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (WindowTitle(dpy, children[i]) == kTitle && WindowPid(dpy, children[i]) == pid)
            found = children[i];
        else
            found = FindWindow(dpy, children[i], pid);
    }
    if (children)
        XFree(children);
    return found;
}

void SendClose(Display *dpy, Window w)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &ev);
    XFlush(dpy);
}

// Waits for pid to end; its wait status, or -1 after the timeout.
int WaitFor(pid_t pid)
{
    const auto end = std::chrono::steady_clock::now() + kTimeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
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
    // folder to start it from. The window's pictures lie only in the folder
    // that must become the working directory: a picture that fails to load
    // is reported in a dialog, which would keep the program from closing.
    TempDir programDir;
    TempDir userDir;
    TempDir elsewhere;
    const fs::path program = fs::path(programDir.path()) / "Quillo";
    fs::copy_file(QUILLO_EXECUTABLE, program);
    const fs::path expectedCwd = fs::canonical(GetParam().portable ? programDir.path() : userDir.path());
    WriteFile((expectedCwd / "Quillo.ini").string(), "");
    fs::copy(fs::path(QUILLO_SOURCE_DIR) / "data/demo/pict", expectedCwd / "pict");

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(elsewhere.path().c_str()) != 0)
            _exit(126);
        setenv("QUILLO_HOME", userDir.path().c_str(), 1);
        if (GetParam().bareName) {
            setenv("PATH", (programDir.path() + ":/usr/bin:/bin").c_str(), 1);
            execlp("Quillo", "Quillo", static_cast<char *>(nullptr));
        } else {
            execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        }
        _exit(127);
    }

    Window w = 0;
    const auto end = std::chrono::steady_clock::now() + kTimeout;
    while (!w && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        w = FindWindow(dpy, DefaultRootWindow(dpy), pid);
    }
    EXPECT_NE(w, 0u) << "no window titled \"" << kTitle << "\" appeared";
    if (w) {
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), expectedCwd);
        // The title can be on the window a moment before its icons are.
        std::multiset<long> sizes;
        while ((sizes = IconSizes(dpy, w)).empty() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(sizes, (std::multiset<long>{16, 24, 32, 48}));
        SendClose(dpy, w);
    } else {
        kill(pid, SIGTERM);
    }
    const int status = WaitFor(pid);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ADD_FAILURE() << "Quillo did not exit after its window was closed";
    } else {
        EXPECT_TRUE(WIFEXITED(status)) << "wait status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Launches, QuilloExecutable,
                         ::testing::Values(Launch{"FullPath", false, true},
                                           Launch{"BareName", true, true},
                                           Launch{"Installed", true, false}),
                         [](const ::testing::TestParamInfo<Launch> &info) { return info.param.what; });
