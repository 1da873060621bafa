#include "SelectionWatcher.h"

#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>

struct SelectionWatcher::Shared {
    SelectionWatcher *owner = nullptr;  // null once the watcher is gone
    GtkClipboard *changed = nullptr;    // the one that changed last
    unsigned generation = 0;            // counts changes; a read of an older one is dropped
    gulong handlers[2] = {0, 0};
    GtkClipboard *clipboards[2] = {nullptr, nullptr};
};

namespace {

// Whether the selection's new owner is a window of this program: X11 gives
// the owner as a window GDK did not make (a foreign one) when it belongs to
// another client.
bool OwnedHere(const GdkEventOwnerChange *event)
{
    return event->owner && gdk_window_get_window_type(event->owner) != GDK_WINDOW_FOREIGN;
}

struct Read {
    std::weak_ptr<void> shared;
    unsigned generation;
};

} // namespace

SelectionWatcher::SelectionWatcher(TextHandler handler)
    : onText(std::move(handler)), pause(this), shared(std::make_shared<Shared>())
{
    shared->owner = this;
    Bind(wxEVT_TIMER, &SelectionWatcher::OnPause, this);
}

SelectionWatcher::~SelectionWatcher()
{
    Stop();
    shared->owner = nullptr;
}

void SelectionWatcher::Start(int ms)
{
    pauseMs = ms;
    if (watching)
        return;
    GdkDisplay *display = gdk_display_get_default();
    if (!display)
        return;
    const GdkAtom atoms[2] = {GDK_SELECTION_PRIMARY, GDK_SELECTION_CLIPBOARD};
    auto changedCallback = +[](GtkClipboard *clipboard, GdkEvent *event, gpointer data) {
        auto *s = static_cast<Shared *>(data);
        if (!s->owner || OwnedHere(&event->owner_change))
            return;
        s->changed = clipboard;
        s->generation++;
        s->owner->pause.StartOnce(std::max(1, s->owner->pauseMs));
    };
    for (int i = 0; i < 2; i++) {
        shared->clipboards[i] = gtk_clipboard_get_for_display(display, atoms[i]);
        shared->handlers[i] =
            g_signal_connect(shared->clipboards[i], "owner-change", G_CALLBACK(changedCallback), shared.get());
    }
    watching = true;
}

void SelectionWatcher::Stop()
{
    if (!watching)
        return;
    for (int i = 0; i < 2; i++)
        g_signal_handler_disconnect(shared->clipboards[i], shared->handlers[i]);
    pause.Stop();
    shared->changed = nullptr;
    shared->generation++;
    watching = false;
}

void SelectionWatcher::OnPause(wxTimerEvent &)
{
    if (!shared->changed)
        return;
    // A selection still being dragged out: a text field claims the
    // selection once, when it begins, and then only extends it.
    if (wxGetMouseState().LeftIsDown()) {
        pause.StartOnce(std::max(1, pauseMs));
        return;
    }
    auto *read = new Read{shared, shared->generation};
    gtk_clipboard_request_text(
        shared->changed,
        +[](GtkClipboard *, const gchar *text, gpointer data) {
            std::unique_ptr<Read> done(static_cast<Read *>(data));
            auto s = std::static_pointer_cast<Shared>(done->shared.lock());
            if (s && s->owner && s->generation == done->generation && text)
                s->owner->onText(text);
        },
        read);
}
