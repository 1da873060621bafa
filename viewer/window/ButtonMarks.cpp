// The marks on the dictionary buttons: after each search, which dictionaries
// have an entry beginning with the typed word. Each dictionary not shown
// keeps its index and collation table loaded in its probe, so a mark costs
// an index search and at most one group of lines read, within the
// keystroke. The dictionary shown answers from the table, which has just
// found the word's row: a probe of its own would hold its index twice.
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

void QuilloPanel::HandOverProbe(int32_t shown, int32_t previous)
{
    if (shown >= 0 && shown < kMaxDictionaries)
        probes[shown].reset();
    if (previous != shown)
        LoadDictionaryProbe(previous);
}

void QuilloPanel::UpdateButtonMarks()
{
    // An empty box begins every entry of every dictionary: marking all
    // buttons would tell nothing, so none is marked.
    const wxString word = searchBox->LookupWord();
    for (int32_t i = 0; i < dictionaryCount && i < kMaxDictionaries; i++) {
        if (!dictionaryButtons[i])
            continue;
        bool mark = false;
        if (word.empty())
            mark = false;
        else if (probes[i])
            mark = probes[i]->HasEntryBeginningWith(word);
        else if (i == currentDictionary)
            // While full-text hits are shown the top row is a hit's, which
            // tells nothing about the word's place: look it up.
            mark = table->BeginsWith(table->ShowingHits() ? table->FindRow(word) : topRow, word);

        dictionaryButtons[i]->SetMark(mark);
    }
}
