// The panel's command routine: the About box and the dictionary switch.
#include "QuilloPanel.h"

#include "About.h"
#include "BigGridTable.h"
#include "DictionaryName.h"
#include "QuilloBitmap.h"
#include "QuilloTextCtrl.h"

#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

// Shows the About box for the logo's id, or switches dictionary for a dictionary button's id. With
// three dictionaries the accepted ids run from kFirstDictionaryId to kFirstDictionaryId + 2, less
// the one already shown.
void QuilloPanel::HandleCommand(int32_t id)
{
    if (id == kLogoId) {
        ShowAboutBox(false);
        return;
    }
    if (id < kFirstDictionaryId || id >= kFirstDictionaryId + dictionaryCount ||
        id - kFirstDictionaryId == currentDictionary)
        return;
    const int32_t i = id - kFirstDictionaryId;
    // A failed load still switches: the table keeps the rows it had.
    const bool loaded = table->OpenDictionary(dictionaries[i]);
    // Must run before currentDictionary changes, as it names the dictionary that needs a probe
    // again. After a failed load, -1 leaves the probe of dictionary i in place to answer for its
    // mark.
    HandOverProbe(loaded ? i : -1, currentDictionary);
    if (!loaded)
        wxMessageBox("Error occured during language switch", "Quillo error",
                     wxOK | wxICON_EXCLAMATION, nullptr, -1, -1);
    nameLabel->SetLabel(DictionaryLabel(dictionaries[i]));
    currentDictionary = i;
    for (int32_t j = 0; j < dictionaryCount; j++) {
        if (dictionaryButtons[j])
            dictionaryButtons[j]->SetState(j == i);
    }
    SearchWord(true);
    grid->ForceRefresh();
    searchBox->SetFocus();
    timer.Start(kTimerDelayMs, true);
}
