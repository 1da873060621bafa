// The name a screen reader says for a control. The toolkit's own
// accessibility classes are not built on GTK, and its window name is not
// passed on; so the name is set as the window's name and, on GTK, also on
// the widget's accessible object (ATK), which screen readers read there.
#ifndef QUILLO_ACCESSIBLE_NAME_H
#define QUILLO_ACCESSIBLE_NAME_H

#include <wx/string.h>
#include <wx/window.h>

void SetAccessibleName(wxWindow *window, const wxString &name);

// The name the widget's accessible object reports (ATK on GTK), or the
// window's name where there is no such object.
wxString AccessibleName(wxWindow *window);

// The longer description a screen reader gives after the name (ATK on
// GTK); elsewhere the window's help text, kept where a help provider is set.
void SetAccessibleDescription(wxWindow *window, const wxString &description);
wxString AccessibleDescription(wxWindow *window);

#endif
