// The marks on the dictionary buttons: after each search, which dictionaries
// have an entry beginning with the typed word. Each dictionary's index and
// collation table stay loaded in its probe, so a mark costs an index search
// and at most one group of lines read, within the keystroke.
#include "QuilloPanel.h"

#include "BigGridTable.h"
#include "QuilloBitmap.h"
#include "QuilloTextCtrl.h"

void QuilloPanel::LoadDictionaryProbe(int32_t i)
{
    if (i < 0 || i >= kMaxDictionaries)
        return;
    probes[i] = std::make_unique<DictionaryProbe>();
    // A probe that fails to load answers no: its button stays unmarked, as
    // the switch to it would fail too.
    probes[i]->Load(dictionaries[i]);
    probes[i]->UseRecodePairs(table.get());
}

void QuilloPanel::UpdateButtonMarks()
{
    // An empty box begins every entry of every dictionary: marking all
    // buttons would tell nothing, so none is marked.
    const wxString word = searchBox->GetValue();
    for (int32_t i = 0; i < dictionaryCount && i < kMaxDictionaries; i++) {
        if (!dictionaryButtons[i])
            continue;
        const bool mark = !word.empty() && probes[i] && probes[i]->HasEntryBeginningWith(word);
        dictionaryButtons[i]->SetMark(mark);
    }
}
