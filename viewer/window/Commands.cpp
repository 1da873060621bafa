// The panel's command routine: the About box and the dictionary switch.
#include "QuilloPanel.h"

#include "About.h"
#include "BigGridTable.h"
#include "QuilloBitmap.h"
#include "QuilloTextCtrl.h"

#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/strconv.h>

#include <memory>

namespace {

// The name as the configuration wrote it: UTF-8 when it is valid, else in
// the dictionary's own character set, else Latin-1; cut for the label.
wxString DisplayName(const DictionaryDescriptor &d)
{
    wxString name = wxString::FromUTF8(d.name.data(), d.name.size());
    std::unique_ptr<wxCSConv> conv;
    if (name.empty() && !d.name.empty() && MakeCharsetConv(d.charset, conv) && conv)
        name = wxString(d.name.data(), *conv, d.name.size());
    if (name.empty() && !d.name.empty())
        name = wxString::From8BitData(d.name.data(), d.name.size());
    if (name.length() > DictionaryDescriptor::kMaxNameLength)
        name.Truncate(DictionaryDescriptor::kMaxNameLength);
    return name;
}

} // namespace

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
    if (!table->OpenDictionary(dictionaries[i]))
        wxMessageBox("Error occured during language switch", "Quillo error",
                     wxOK | wxICON_EXCLAMATION, nullptr, -1, -1);
    nameLabel->SetLabel(DisplayName(dictionaries[i]));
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
