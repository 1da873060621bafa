/*
 * Drives a program through the X server with made-up key presses, clicks and focus changes.
 * OpenInputDisplay supplies a connection that its caller must close, and the other helpers send
 * their requests on it.
 */
#include "x_input.h"

#include "x_session.h"

#include <chrono>
#include <thread>

#include <X11/extensions/XTest.h>

bool HasTestExtension(Display *dpy)
{
    int event, error, major, minor;
    return XTestQueryExtension(dpy, &event, &error, &major, &minor);
}

Display *OpenInputDisplay()
{
    Display *dpy = XOpenDisplay(nullptr);
    if (dpy && !HasTestExtension(dpy)) {
        XCloseDisplay(dpy);
        dpy = nullptr;
    }
    return dpy;
}

void Tap(Display *dpy, KeySym sym, KeySym modifier)
{
    // A key code names a key, not a letter's case: 'A' and 'a' usually give the same key, and
    // capitals need the modifier.
    const KeyCode key = XKeysymToKeycode(dpy, sym);
    const KeyCode mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(dpy, modifier);
    if (mod)
        XTestFakeKeyEvent(dpy, mod, True, CurrentTime);
    XTestFakeKeyEvent(dpy, key, True, CurrentTime);
    XTestFakeKeyEvent(dpy, key, False, CurrentTime);
    if (mod)
        XTestFakeKeyEvent(dpy, mod, False, CurrentTime);
    XFlush(dpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
}

void Type(Display *dpy, const std::string &letters)
{
    // Each character is looked up as a keysym name, which works for letters; a space would need
    // the name "space".
    for (char c : letters)
        Tap(dpy, XStringToKeysym(std::string(1, c).c_str()));
}

void Click(Display *dpy, Window w, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child;
    // The fake motion takes root window coordinates, so the point in w is translated first.
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
}

bool Focus(Display *dpy, Window w)
{
    const auto end = std::chrono::steady_clock::now() + kProgramTimeout;
    Window focus = 0;
    int revert = 0;
    do {
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        XSync(dpy, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The focus is read back after a pause, since another client may have moved it meanwhile.
        XGetInputFocus(dpy, &focus, &revert);
    } while (focus != w && std::chrono::steady_clock::now() < end);
    return focus == w;
}
