#include "SelectionOnce.h"

#include <gtk/gtk.h>

namespace {

struct SelectionRead {
    std::weak_ptr<void> guard;
    std::function<void(const std::string &)> done;
    bool primary = true;  // the primary selection being read, not yet the clipboard
};

void Request(SelectionRead *read);

// A clipboard's text has come: handed on unless it is blank and the
// clipboard is still to be asked.
void Received(GtkClipboard *, const gchar *text, gpointer data)
{
    std::unique_ptr<SelectionRead> read(static_cast<SelectionRead *>(data));
    if (read->guard.expired())
        return;
    std::string out = text ? text : "";
    if (out.find_first_not_of(" \t\r\n\f\v") == std::string::npos)
        out.clear();
    if (out.empty() && read->primary) {
        read->primary = false;
        Request(read.release());
        return;
    }
    read->done(out);
}

void Request(SelectionRead *read)
{
    GtkClipboard *clipboard = gtk_clipboard_get(read->primary ? GDK_SELECTION_PRIMARY : GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_request_text(clipboard, Received, read);
}

} // namespace

void ReadSelectionOnce(std::weak_ptr<void> guard, std::function<void(const std::string &)> done)
{
    if (!gdk_display_get_default()) {
        done("");
        return;
    }
    Request(new SelectionRead{std::move(guard), std::move(done)});
}
