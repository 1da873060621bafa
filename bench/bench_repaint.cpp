// Keystroke to repaint, seen from outside the viewer: real key events through
// the X test extension into a running viewer, and the X server's damage
// notifications of its window. Each key is timed from just before the key
// press is sent to the last damage of the grid's area (the window below
// GRID_TOP pixels) that the key brought, the burst ending after 60 ms
// without any. Words are typed one character at a time, each followed by
// Delete at its end, which empties the box and searches again.
//
//   bench_repaint TITLE WORDS_FILE [WORDS [GRID_TOP]]
//
// TITLE is the viewer's window title; WORDS_FILE holds one word a line in
// the dictionary's 8-bit characters (Latin-1 here); every tenth word is
// typed, WORDS of them (default 40). Characters without a key on the
// server's keyboard are given spare key codes first. Prints INFO lines and
// "p99 MS keys N" last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;
const int kWaitMs = 2000;

Window FindWindow(Display *display, Window from, const char *title)
{
    char *name = nullptr;
    if (XFetchName(display, from, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return from;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, from, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; i++)
            found = FindWindow(display, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

std::vector<std::string> ReadWords(const char *path, size_t every, size_t count)
{
    std::vector<std::string> out;
    FILE *f = std::fopen(path, "rb");
    char buf[1024];
    for (size_t i = 0; f && out.size() < count && std::fgets(buf, sizeof buf, f); i++) {
        std::string w(buf);
        while (!w.empty() && (w.back() == '\n' || w.back() == '\r'))
            w.pop_back();
        if (i % every == 0 && !w.empty())
            out.push_back(w);
    }
    if (f)
        std::fclose(f);
    return out;
}

// Key codes for every byte the words use (Latin-1 bytes are their own key
// symbols), spare codes taking the symbols the keyboard lacks.
std::map<unsigned char, KeyCode> KeysFor(Display *display, const std::vector<std::string> &words)
{
    std::set<unsigned char> bytes;
    for (const std::string &w : words)
        bytes.insert(w.begin(), w.end());
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym *map = XGetKeyboardMapping(display, KeyCode(low), high - low + 1, &perCode);
    std::vector<KeyCode> spare;
    for (int code = low; code <= high; code++) {
        bool empty = true;
        for (int k = 0; k < perCode; k++)
            empty = empty && map[(code - low) * perCode + k] == NoSymbol;
        if (empty)
            spare.push_back(KeyCode(code));
    }
    XFree(map);
    std::map<unsigned char, KeyCode> keys;
    bool changed = false;
    for (unsigned char b : bytes) {
        const KeySym sym = KeySym(b);
        KeyCode code = XKeysymToKeycode(display, sym);
        // A code whose first symbol is this one: no Shift needed.
        if (code && XkbKeycodeToKeysym(display, code, 0, 0) != sym)
            code = 0;
        if (!code && !spare.empty()) {
            code = spare.back();
            spare.pop_back();
            KeySym syms[2] = {sym, sym};
            XChangeKeyboardMapping(display, code, 2, syms, 1);
            changed = true;
        }
        if (code)
            keys[b] = code;
    }
    XSync(display, False);
    if (changed)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // clients reload the keyboard
    return keys;
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

class Watch {
public:
    Watch(Display *display, Window window, int gridTop, int damageEvent)
        : display_(display), window_(window), gridTop_(gridTop), damageEvent_(damageEvent)
    {
        damage_ = XDamageCreate(display_, window_, XDamageReportRawRectangles);
        XSync(display_, False);
    }
    ~Watch() { XDamageDestroy(display_, damage_); }

    // Waits until quietMs pass without damage to the grid (or timeoutMs
    // without any at all); returns when the last grid damage arrived, or
    // nothing.
    bool LastGridDamage(int quietMs, int timeoutMs, Clock::time_point *last)
    {
        bool seen = false;
        Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            while (XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type != damageEvent_ + XDamageNotify)
                    continue;
                const auto *d = reinterpret_cast<const XDamageNotifyEvent *>(&e);
                if (d->area.y + d->area.height > gridTop_) {
                    *last = Clock::now();
                    seen = true;
                    until = *last + std::chrono::milliseconds(quietMs);
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return seen;
            pollfd p = {ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, int(left));
        }
    }

    void Drain()
    {
        Clock::time_point ignored;
        LastGridDamage(200, 200, &ignored);
    }

private:
    Display *display_;
    Window window_;
    int gridTop_;
    int damageEvent_;
    Damage damage_ = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_repaint TITLE WORDS_FILE [WORDS [GRID_TOP]]\n");
        return 2;
    }
    const size_t wordCount = argc > 3 ? size_t(std::atoi(argv[3])) : 40;
    const int gridTop = argc > 4 ? std::atoi(argv[4]) : 80;
    Display *display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0, xtestEvent = 0, xtestError = 0, major = 0, minor = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError) ||
        !XTestQueryExtension(display, &xtestEvent, &xtestError, &major, &minor)) {
        std::fprintf(stderr, "bench_repaint: no display with the damage and test extensions\n");
        return 1;
    }
    const Window window = FindWindow(display, DefaultRootWindow(display), argv[1]);
    if (!window) {
        std::fprintf(stderr, "bench_repaint: no window titled %s\n", argv[1]);
        return 1;
    }
    const std::vector<std::string> words = ReadWords(argv[2], 10, wordCount);
    const std::map<unsigned char, KeyCode> keys = KeysFor(display, words);
    const KeyCode del = XKeysymToKeycode(display, XK_Delete);

    // Keys go where the pointer is when no window manager gives the focus.
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), a.width / 2, 10, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);

    std::vector<double> times;
    size_t lost = 0, skipped = 0;
    {  // the damage is watched while the display is open
        Watch watch(display, window, gridTop, damageEvent);
        watch.Drain();
        auto press = [&](KeyCode code) {
            const Clock::time_point t0 = Clock::now();
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
            XFlush(display);
            Clock::time_point last;
            // A key that never repaints the grid counts as the whole wait.
            if (watch.LastGridDamage(60, kWaitMs, &last)) {
                times.push_back(std::chrono::duration<double, std::milli>(last - t0).count());
            } else {
                times.push_back(kWaitMs);
                lost++;
            }
        };
        for (const std::string &w : words) {
            if (!std::all_of(w.begin(), w.end(), [&](char c) { return keys.count(static_cast<unsigned char>(c)); })) {
                skipped++;
                continue;
            }
            for (char c : w)
                press(keys.at(static_cast<unsigned char>(c)));
            press(del);
        }
    }
    std::printf("INFO key to repaint from outside: %zu keys, median %.2f ms, p99 %.2f ms, max %.2f ms;"
                " %zu keys without a repaint of the grid, %zu words without keys\n",
                times.size(), Quantile(times, 0.5), Quantile(times, 0.99), Quantile(times, 1.0), lost, skipped);
    std::printf("p99 %.2f keys %zu lost %zu\n", Quantile(times, 0.99), times.size(), lost);
    XCloseDisplay(display);
    return times.empty() || lost == times.size() ? 1 : 0;
}
