// QuilloPanel::HandleCommand, the panel's command routine: the About box and
// the dictionary switch.
#include "QuilloPanel.h"

#include "About.h"
#include "DictionaryName.h"
#include "QuilloTextCtrl.h"

#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

void QuilloPanel::HandleCommand(int32_t id)
{
    if (id == kLogoId) {
        ShowAboutBox(false);
        return;
    }
    if (!bar.IsSwitch(id))
        return;
    // Dictionary ids run on from kFirstDictionaryId, so the difference is the index:
    // kFirstDictionaryId + 2 gives i = 2.
    const int32_t i = id - kFirstDictionaryId;
    if (!bar.Open(i))
        wxMessageBox("Error occured during language switch", "Quillo error",
                     wxOK | wxICON_EXCLAMATION, nullptr, -1, -1);
    nameLabel->SetLabel(DictionaryLabel(dictionaries[i]));
    bar.Select(i);
    SearchWord(true);
    grid->ForceRefresh();
    searchBox->SetFocus();
    // The true makes the timer fire once; a further switch before then starts the wait anew.
    timer.Start(kTimerDelayMs, true);
}
