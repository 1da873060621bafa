/*
 * Holds X selections on a thread with its own display connection, so that they are answered while
 * the test does other work. Own and Release fill the single command through Run, wake the thread
 * with a byte on a pipe and wait until Serve marks it done. Serve carries out the command, then
 * answers requests from the texts it keeps for each selection. The mutex guards the command, while
 * the texts belong to the thread alone.
 */
#include "x_selection.h"

#include <map>

#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The server's time now: the time stamp of a property change of our own,
// as a selection owner must give one.
Time ServerTime(Display *dpy, Window w)
{
    const Atom stamp = XInternAtom(dpy, "QUILLO_TEST_STAMP", False);
    // Appending no bytes leaves the property as it is but still brings a PropertyNotify with the
    // server's time. The window must have PropertyChangeMask selected, or the wait below would
    // never end.
    XChangeProperty(dpy, w, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent ev;
    XWindowEvent(dpy, w, PropertyChangeMask, &ev);
    return ev.xproperty.time;
}

// Answers one request for text (null: this client holds none, and refuses):
// TARGETS, UTF8_STRING, STRING or TEXT.
void Answer(Display *dpy, const XSelectionRequestEvent &req, const std::string *text)
{
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const Atom targets = XInternAtom(dpy, "TARGETS", False);
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = req.requestor;
    reply.selection = req.selection;
    reply.target = req.target;
    reply.time = req.time;
    // Older requestors may name no property; the target's name then serves as one.
    reply.property = req.property == None ? req.target : req.property;
    if (!text) {
        reply.property = None;
    } else if (req.target == targets) {
        // Xlib takes format 32 data as an array of longs, which is the size of an Atom, so the
        // array can be passed as it stands.
        Atom offered[] = {targets, utf8, XA_STRING, XInternAtom(dpy, "TEXT", False)};
        XChangeProperty(dpy, req.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(offered), 4);
    } else if (req.target == utf8 || req.target == XA_STRING || req.target == XInternAtom(dpy, "TEXT", False)) {
        const Atom type = req.target == XA_STRING ? XA_STRING : utf8;
        XChangeProperty(dpy, req.requestor, reply.property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(text->data()), static_cast<int>(text->size()));
    } else {
        reply.property = None;
    }
    // Sent after the property is written, because the requestor reads the property once this event
    // tells it to.
    XSendEvent(dpy, req.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
    XFlush(dpy);
}

} // namespace

SelectionOwner::SelectionOwner()
{
    if (pipe(wake) != 0)
        return;
    std::unique_lock<std::mutex> lock(mutex);
    thread = std::thread([this] { Serve(); });
    // Borrows the done flag for the start: Serve sets it once it has tried the display, so ready
    // is settled before the constructor returns.
    changed.wait(lock, [this] { return command.done; });
    command.done = false;
}

SelectionOwner::~SelectionOwner()
{
    stop = true;
    if (wake[1] >= 0) {
        [[maybe_unused]] const ssize_t n = write(wake[1], "x", 1);
    }
    // The thread polls the pipe, so it must have ended before the descriptors are closed.
    if (thread.joinable())
        thread.join();
    for (int fd : wake)
        if (fd >= 0)
            close(fd);
}

bool SelectionOwner::Own(const std::string &selection, const std::string &text)
{
    return Run(selection, text, true);
}

bool SelectionOwner::Release(const std::string &selection)
{
    return Run(selection, "", false);
}

bool SelectionOwner::Run(const std::string &selection, const std::string &text, bool own)
{
    if (!ready)
        return false;
    std::unique_lock<std::mutex> lock(mutex);
    command.selection = selection;
    command.text = text;
    command.own = own;
    command.pending = true;
    command.done = false;
    // The lock is still held, so Serve cannot take the command until the wait below releases it,
    // and its notification cannot be missed.
    if (write(wake[1], "x", 1) != 1)
        return false;
    changed.wait(lock, [this] { return command.done; });
    return command.ok;
}

void SelectionOwner::Serve()
{
    Display *dpy = XOpenDisplay(nullptr);
    Window w = 0;
    if (dpy) {
        w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(dpy, w, PropertyChangeMask);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        ready = dpy != nullptr;
        command.done = true;
    }
    changed.notify_all();
    if (!dpy)
        return;

    std::map<Atom, std::string> texts;  // what this client holds, by selection
    while (!stop) {
        pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {wake[0], POLLIN, 0}};
        // Events that Xlib has already queued would not make the socket readable, so XPending is
        // asked before poll. The 100 ms limit lets the loop look at stop even without a wake byte.
        if (!XPending(dpy) && poll(fds, 2, 100) <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            char c;
            [[maybe_unused]] const ssize_t n = read(wake[0], &c, 1);
        }
        std::unique_lock<std::mutex> lock(mutex);
        if (command.pending) {
            command.pending = false;
            const Atom which = XInternAtom(dpy, command.selection.c_str(), False);
            XSetSelectionOwner(dpy, which, command.own ? w : None, ServerTime(dpy, w));
            // Asking for the owner makes a round trip, so the server has handled the change before
            // Own returns. A release reports success without asking.
            command.ok = command.own ? XGetSelectionOwner(dpy, which) == w : true;
            if (command.own)
                texts[which] = command.text;
            else
                texts.erase(which);
            command.done = true;
            changed.notify_all();
        }
        lock.unlock();
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == SelectionRequest) {
                auto it = texts.find(ev.xselectionrequest.selection);
                Answer(dpy, ev.xselectionrequest, it == texts.end() ? nullptr : &it->second);
            } else if (ev.type == SelectionClear) {
                // Another client has taken the selection, so its text is forgotten and a late
                // request is refused.
                texts.erase(ev.xselectionclear.selection);
            }
        }
    }
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
}
