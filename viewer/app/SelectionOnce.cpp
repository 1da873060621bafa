#include "SelectionOnce.h"

#include <gtk/gtk.h>

namespace {

// The clipboard's text with everything but white space in it, or "".
std::string TextOf(GdkAtom which)
{
    gchar *text = gtk_clipboard_wait_for_text(gtk_clipboard_get(which));
    std::string out = text ? text : "";
    g_free(text);
    if (out.find_first_not_of(" \t\r\n\f\v") == std::string::npos)
        out.clear();
    return out;
}

} // namespace

std::string ReadSelectionOnce(int *argc, char ***argv)
{
    // Started here only to read: the locale stays as it is, as the window
    // (wxWidgets) keeps it.
    if (!gdk_display_get_default()) {
        gtk_disable_setlocale();
        if (!gtk_init_check(argc, argv))
            return "";
    }
    std::string text = TextOf(GDK_SELECTION_PRIMARY);
    if (text.empty())
        text = TextOf(GDK_SELECTION_CLIPBOARD);
    return text;
}
