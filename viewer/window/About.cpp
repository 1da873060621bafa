/*
 * Composes the About text, with one flag choosing both the version line and the sponsor line, and
 * shows it in a message box.
 */
#include "About.h"

#include <wx/msgdlg.h>

wxString AboutText(bool older)
{
    wxString text = older ? "Quillo - v.0.1\n" : "Quillo - v.0.2\n";
    text += "A dictionary program for various bilingual dictionaries\n"
            "\n"
            "Written by the Quillo developers\n"
            "Distributed under the GNU General Public License";
    if (!older)
        text += "\n\nSponsored by the friends of Quillo";
    return text;
}

void ShowAboutBox(bool older)
{
    // Returns only once the box is closed.
    wxMessageBox(AboutText(older), "About Quillo...", wxOK | wxICON_INFORMATION, nullptr, -1, -1);
}
