// The About box. The older text, which the panel's own click handler shows,
// names version 0.1 and has no sponsor line.
#ifndef QUILLO_ABOUT_H
#define QUILLO_ABOUT_H

#include <wx/string.h>

wxString AboutText(bool older);
void ShowAboutBox(bool older);

#endif
