#include "x_session.h"

#include "test_files.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

extern char **environ;

namespace {
// Other programs' windows come and go while a test walks the window tree or
// reads one: an X error for a window that is gone (or not yet on screen)
// must fail only the call that met it, not end the test program, as Xlib's
// own handler does.
int IgnoreError(Display *, XErrorEvent *)
{
    return 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display *dpy) : dpy_(dpy)
    {
        XSync(dpy_, False);
        previous_ = XSetErrorHandler(IgnoreError);
    }
    ~ErrorTrap()
    {
        XSync(dpy_, False);
        XSetErrorHandler(previous_);
    }
    ErrorTrap(const ErrorTrap &) = delete;
    ErrorTrap &operator=(const ErrorTrap &) = delete;

private:
    Display *dpy_;
    XErrorHandler previous_;
};

bool Viewable(Display *dpy, Window w)
{
    XWindowAttributes attrs{};
    return XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state == IsViewable;
}
} // namespace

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

std::vector<long> CardinalProperty(Display *dpy, Window w, const char *name, long maxCount)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::vector<long> numbers;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, maxCount, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const long *v = reinterpret_cast<const long *>(data);
        numbers.assign(v, v + count);
    }
    if (data)
        XFree(data);
    return numbers;
}

long WindowPid(Display *dpy, Window w)
{
    const std::vector<long> pid = CardinalProperty(dpy, w, "_NET_WM_PID", 1);
    return pid.size() == 1 ? pid[0] : -1;
}

namespace {
Window FindWindowUnder(Display *dpy, Window under, pid_t pid, const std::string &title)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, under, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (WindowTitle(dpy, children[i]) == title && WindowPid(dpy, children[i]) == pid)
            found = children[i];
        else
            found = FindWindowUnder(dpy, children[i], pid, title);
    }
    if (children)
        XFree(children);
    return found;
}
} // namespace

Window FindWindow(Display *dpy, Window under, pid_t pid, const std::string &title)
{
    ErrorTrap trap(dpy);
    return FindWindowUnder(dpy, under, pid, title);
}

Window WaitForWindow(Display *dpy, pid_t pid, const std::string &title)
{
    Window w = 0;
    const auto end = std::chrono::steady_clock::now() + kProgramTimeout;
    while (std::chrono::steady_clock::now() < end) {
        if (!w)
            w = FindWindow(dpy, DefaultRootWindow(dpy), pid, title);
        if (w) {
            ErrorTrap trap(dpy);
            if (Viewable(dpy, w))
                return w;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string> &set)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string &s : set)
            replaced = replaced || entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

pid_t StartProgram(const std::string &program, const std::string &from, bool bareName,
                   const std::vector<std::string> &env, int errorFd, const std::vector<std::string> &args)
{
    // Each start gets a state folder of its own unless the test names one
    // (other than the one it inherited), so that no run reads a window place
    // another left or writes into the user's; removed at exit.
    static std::deque<TempDir> stateHomes;
    const std::string stateKey = "XDG_STATE_HOME=";
    const char *inherited = std::getenv("XDG_STATE_HOME");
    std::vector<std::string> environment;
    for (const std::string &e : env) {
        const bool state = e.compare(0, stateKey.size(), stateKey) == 0;
        if (!state || (!inherited || e.substr(stateKey.size()) != inherited))
            environment.push_back(e);
    }
    bool named = false;
    for (const std::string &e : environment)
        named = named || e.compare(0, stateKey.size(), stateKey) == 0;
    if (!named)
        environment.push_back(stateKey + stateHomes.emplace_back().path());
    std::vector<char *> envp;
    for (const std::string &e : environment)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    const std::string name = bareName ? std::filesystem::path(program).filename().string() : program;
    std::vector<char *> argv{const_cast<char *>(name.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (chdir(from.c_str()) != 0)
        _exit(126);
    if (errorFd != -1 && dup2(errorFd, STDERR_FILENO) == -1)
        _exit(126);
    environ = envp.data();
    if (bareName)
        execvp(argv[0], argv.data());
    else
        execv(argv[0], argv.data());
    _exit(127);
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

int WaitForExit(pid_t pid)
{
    const auto end = std::chrono::steady_clock::now() + kProgramTimeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

void EndProgram(pid_t pid, int signal)
{
    kill(pid, signal);
    waitpid(pid, nullptr, 0);
}

void CloseAndExpectCleanExit(Display *dpy, Window w, pid_t pid)
{
    if (w)
        SendClose(dpy, w);
    else
        kill(pid, SIGTERM);
    const int status = WaitForExit(pid);
    if (status == -1) {
        EndProgram(pid, SIGKILL);
        ADD_FAILURE() << "Quillo did not exit after its window was closed";
    } else {
        EXPECT_TRUE(WIFEXITED(status)) << "wait status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

std::optional<Shot> Grab(Display *dpy, Window w)
{
    ErrorTrap trap(dpy);
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(dpy, w, &attrs))
        return std::nullopt;
    // Tests share the display, and windows without a window manager open
    // over each other: the window is read from a picture of its own that
    // the server keeps while it is redirected (from the first shot on, for
    // as long as this connection lasts), not from the screen, where another
    // window may cover it. Its first shot may hold no drawing yet: callers
    // wait for a picture that has settled.
    int eventBase = 0, errorBase = 0;
    Pixmap picture = 0;
    if (XCompositeQueryExtension(dpy, &eventBase, &errorBase)) {
        XCompositeRedirectWindow(dpy, w, CompositeRedirectAutomatic);
        picture = XCompositeNameWindowPixmap(dpy, w);
        XSync(dpy, False);
    }
    XImage *image = XGetImage(dpy, picture ? picture : w, 0, 0, unsigned(attrs.width), unsigned(attrs.height),
                              AllPlanes, ZPixmap);
    if (picture)
        XFreePixmap(dpy, picture);
    if (!image)
        return std::nullopt;
    Shot shot;
    shot.width = attrs.width;
    shot.height = attrs.height;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            shot.pixels.push_back({int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)});
        }
    XDestroyImage(image);
    return shot;
}
