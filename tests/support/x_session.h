// The built Quillo under the X display, as the end-to-end tests drive it:
// started as its own process with an environment of the test's choosing,
// its window found by title and process id, screenshots of that window,
// and the window closed or the process ended.
#ifndef QUILLO_X_SESSION_H
#define QUILLO_X_SESSION_H

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

// The title of Quillo's main window.
constexpr char kQuilloTitle[] = "Quillo - v.0.2";

// How long the program may take to show its window or to exit, the bound of
// every wait on it: sanitizer builds start slowly, and more so while the
// other tests of a parallel run load the machine. Waits end as soon as
// what they wait for happens.
constexpr auto kProgramTimeout = std::chrono::seconds(60);

// The title of w, empty when it has none.
std::string WindowTitle(Display *dpy, Window w);

// The 32-bit numbers of w's property name, at most maxCount of them.
std::vector<long> CardinalProperty(Display *dpy, Window w, const char *name, long maxCount);

// The process id w's owner set (_NET_WM_PID), or -1.
long WindowPid(Display *dpy, Window w);

// The window below under titled title that belongs to pid, or 0.
Window FindWindow(Display *dpy, Window under, pid_t pid, const std::string &title = kQuilloTitle);

// The window of pid titled title, waited for up to kProgramTimeout until it
// is on screen (mapped and viewable, so that it can be shot); 0 if none came.
Window WaitForWindow(Display *dpy, pid_t pid, const std::string &title = kQuilloTitle);

// The environment of the test with each "name=value" of set in place.
std::vector<std::string> EnvironmentWith(const std::vector<std::string> &set);

// Starts program in the folder from with the environment env; by its file
// name alone through PATH when bareName is set, so that argv[0] has no
// directory.
// Its standard error goes to errorFd unless that is -1; args follow its
// name. The child does only what is safe after a fork in a process with
// threads. The process id, or -1 when fork failed.
pid_t StartProgram(const std::string &program, const std::string &from, bool bareName,
                   const std::vector<std::string> &env, int errorFd = -1,
                   const std::vector<std::string> &args = {});

// Asks w to close as a window manager's close button does.
void SendClose(Display *dpy, Window w);

// Waits up to kProgramTimeout for pid to end: its wait status, or -1.
int WaitForExit(pid_t pid);

// Sends pid the signal and waits for it to end.
void EndProgram(pid_t pid, int signal);

// Closes w (or, without a window, ends pid) and waits for pid: it should
// exit with status 0. Failures are reported to the running test.
void CloseAndExpectCleanExit(Display *dpy, Window w, pid_t pid);

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb &o) const { return !(*this == o); }
};

// A screenshot of one window.
struct Shot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// What w shows now; nothing when it cannot be read.
std::optional<Shot> Grab(Display *dpy, Window w);

#endif
