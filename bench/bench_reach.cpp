// Reaching a running viewer from outside, timed from outside it under one X
// display:
//   - a cold start of the viewer to its window mapped, against "quillo WORD"
//     handed to the running viewer, from the command's start to the last
//     repaint of the grid it brought (the X server's damage reports);
//   - a new primary selection (set by this program as another X client) to
//     the scanning pop-up drawn: its window mapped and the last damage
//     inside it;
//   - the processor time of an idle viewer scanning the selection against
//     one not scanning, over the same seconds.
//
//   bench_reach SCANNING_PROGRAM IDLE_PROGRAM WORDS_FILE [IDLE_SECONDS [PAUSE_MS]]
//
// The two programs are copies of the viewer in folders of their own with the
// same dictionary (so each is the one viewer of its folder); WORDS_FILE holds
// one headword a line, of which the plain ASCII ones are used. Prints INFO
// lines and RESULT lines as bench/run reads them.
#include "x_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
const char kTitle[] = "Quillo - v.0.2";
const int kGridTop = 60;  // the grid starts below the search bar
const int kWaitMs = 5000;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

pid_t Spawn(const std::string &program, const std::vector<std::string> &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

void End(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

long WindowPid(Display *d, Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success && data && count == 1)
        pid = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return pid;
}

// The X events this program waits for: windows mapped on the screen and
// damage to the windows watched.
class Watcher {
public:
    explicit Watcher(Display *display) : d(display)
    {
        int error = 0;
        XDamageQueryExtension(d, &damageEvent, &error);
        XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
        XSync(d, False);
    }

    // The top-level window pid maps, waited for; 0 if none came.
    Window WaitForMap(pid_t pid, Clock::time_point *when, bool popup = false)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(kWaitMs * 4);
        while (Clock::now() < end) {
            XEvent e;
            if (!Next(&e, end))
                break;
            if (e.type != MapNotify)
                continue;
            XWindowAttributes a;
            const Window w = e.xmap.window;
            if (!XGetWindowAttributes(d, w, &a))
                continue;
            if (popup ? a.override_redirect != 0 : WindowPid(d, w) == pid) {
                *when = Clock::now();
                return w;
            }
        }
        return 0;
    }

    // Waits until quietMs pass without damage inside area of w (or timeout
    // without any); when the last came.
    bool LastDamage(Window w, const XRectangle &area, int quietMs, int timeoutMs, Clock::time_point *last)
    {
        const Damage damage = XDamageCreate(d, w, XDamageReportRawRectangles);
        bool seen = DamageUntil(area, quietMs, timeoutMs, last);
        XDamageDestroy(d, damage);
        return seen;
    }

    bool DamageUntil(const XRectangle &area, int quietMs, int timeoutMs, Clock::time_point *last)
    {
        bool seen = false;
        auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        XEvent e;
        while (Next(&e, until)) {
            if (e.type != damageEvent + XDamageNotify)
                continue;
            const auto *n = reinterpret_cast<const XDamageNotifyEvent *>(&e);
            if (n->area.x < area.x + area.width && n->area.x + n->area.width > area.x &&
                n->area.y < area.y + area.height && n->area.y + n->area.height > area.y) {
                *last = Clock::now();
                seen = true;
                until = *last + std::chrono::milliseconds(quietMs);
            }
        }
        return seen;
    }

    Display *d;
    int damageEvent = 0;

private:
    bool Next(XEvent *e, Clock::time_point until)
    {
        for (;;) {
            if (XPending(d)) {
                XNextEvent(d, e);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p = {ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, int(left));
        }
    }
};

std::vector<std::string> ReadWords(const char *path, size_t count)
{
    std::vector<std::string> words;
    std::ifstream in(path);
    std::string line;
    for (size_t i = 0; words.size() < count && std::getline(in, line); i++) {
        line = line.substr(0, line.find('\t'));
        const bool plain = line.size() >= 3 && line.size() <= 12 &&
                           std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        if (plain && i % 7 == 0 && (words.empty() || words.back() != line))
            words.push_back(line);
    }
    return words;
}

// Processor time (user and system) of pid so far, in milliseconds.
double CpuMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    char state;
    unsigned long utime = 0, stime = 0;
    std::sscanf(stat.c_str() + close + 2, "%c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &state, &utime,
                &stime);
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void Result(const char *name, double value, const char *unit, double goal)
{
    std::printf("RESULT|%s|%.3f|%s|%g|%s\n", name, value, unit, goal, value <= goal ? "met" : "missed");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_reach SCANNING_PROGRAM IDLE_PROGRAM WORDS_FILE [IDLE_SECONDS [PAUSE_MS]]\n");
        return 2;
    }
    const std::string scanning = argv[1], idle = argv[2];
    const int idleSeconds = argc > 4 ? std::atoi(argv[4]) : 60;
    const int pauseMs = argc > 5 ? std::atoi(argv[5]) : 500;
    const std::vector<std::string> words = ReadWords(argv[3], 24);
    Display *display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XDamageQueryExtension(display, &event, &error) ||
        !XTestQueryExtension(display, &event, &error, &major, &minor) || words.size() < 10) {
        std::fprintf(stderr, "bench_reach: no display with the damage and test extensions, or too few words\n");
        return 1;
    }
    Watcher screen(display);
    // The pointer away from every window: no window has the focus.
    XTestFakeMotionEvent(display, -1, 1270, 1010, CurrentTime);
    XSync(display, False);

    // Cold starts to the first window.
    std::vector<double> cold;
    for (int i = 0; i < 5; i++) {
        const Clock::time_point t0 = Clock::now();
        const pid_t pid = Spawn(scanning, {});
        Clock::time_point mapped;
        if (screen.WaitForMap(pid, &mapped))
            cold.push_back(Ms(mapped - t0));
        End(pid);
    }

    // "quillo WORD" into the running viewer, to the grid's last repaint.
    const pid_t running = Spawn(scanning, {});
    Clock::time_point mapped;
    const Window window = screen.WaitForMap(running, &mapped);
    if (!window || cold.empty()) {
        std::fprintf(stderr, "bench_reach: the viewer showed no window\n");
        End(running);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    const XRectangle grid = {0, kGridTop, static_cast<unsigned short>(a.width), static_cast<unsigned short>(a.height)};
    std::vector<double> handed;
    size_t lost = 0;
    const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    Clock::time_point last;
    screen.DamageUntil(grid, 200, 200, &last);
    for (const std::string &word : words) {
        // The last word's repaints over (the rest of its band is sized at
        // idle time), so that only this word's count.
        screen.DamageUntil(grid, 300, 3000, &last);
        const Clock::time_point t0 = Clock::now();
        const pid_t later = Spawn(scanning, {word});
        if (screen.DamageUntil(grid, 60, kWaitMs, &last))
            handed.push_back(Ms(last - t0));
        else
            lost++;
        waitpid(later, nullptr, 0);
    }
    XDamageDestroy(display, damage);
    std::printf("INFO quillo WORD into the running viewer: median %.1f ms, max %.1f ms over %zu words (%zu without"
                " a repaint); cold start to the first window: median %.1f ms of %zu\n",
                Quantile(handed, 0.5), Quantile(handed, 1), handed.size(), lost, Quantile(cold, 0.5), cold.size());
    if (!handed.empty() && lost == 0)
        Result("11a quillo WORD to repaint / cold start to window", Quantile(handed, 0.5) / Quantile(cold, 0.5), "x",
               0.3);

    // A new selection to the pop-up drawn.
    waitpid(Spawn(scanning, {"--scan"}), nullptr, 0);
    XTestFakeMotionEvent(display, -1, 800, 600, CurrentTime);
    XSync(display, False);
    std::vector<double> shown;
    lost = 0;
    {
        SelectionOwner other;
        for (const std::string &word : words) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            while (XPending(display)) {
                XEvent e;
                XNextEvent(display, &e);
            }
            const Clock::time_point t0 = Clock::now();
            other.Own("PRIMARY", word);
            Clock::time_point when;
            const Window popup = screen.WaitForMap(0, &when, true);
            XWindowAttributes p;
            if (!popup || !XGetWindowAttributes(display, popup, &p)) {
                lost++;
                continue;
            }
            const XRectangle inside = {0, 0, static_cast<unsigned short>(p.width),
                                       static_cast<unsigned short>(p.height)};
            Clock::time_point drawn = when;
            screen.LastDamage(popup, inside, 60, 300, &drawn);
            shown.push_back(Ms(std::max(drawn, when) - t0));
        }
    }
    std::printf("INFO selection to pop-up drawn, pause %d ms: median %.1f ms, p99 %.1f ms over %zu selections"
                " (%zu without a pop-up)\n",
                pauseMs, Quantile(shown, 0.5), Quantile(shown, 0.99), shown.size(), lost);
    if (!shown.empty() && lost == 0)
        Result("11b selection to pop-up drawn p99", Quantile(shown, 0.99), "ms", pauseMs + 50);

    // Idle: the pop-up closed, the pointer away, the two viewers side by side.
    XTestFakeMotionEvent(display, -1, 1270, 1010, CurrentTime);
    XSync(display, False);
    const pid_t plain = Spawn(idle, {});
    screen.WaitForMap(plain, &mapped);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double on0 = CpuMs(running), off0 = CpuMs(plain);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double on = CpuMs(running) - on0, off = CpuMs(plain) - off0;
    std::printf("INFO idle over %d s: scanning %.0f ms of processor time, not scanning %.0f ms\n", idleSeconds, on,
                off);
    Result("11c idle processor time, scanning - not", on - off, "ms", 20);
    End(plain);
    End(running);
    XCloseDisplay(display);
    return 0;
}
