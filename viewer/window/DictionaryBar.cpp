/*
 * Keeps the dictionaries, their buttons and their probes in parallel arrays, where one index means
 * the same dictionary throughout. Attach comes first, since the buttons need the parent and the
 * probes the table; LoadWindowPictures comes before AddDictionary, which hands the shared
 * backgrounds to each new button. A switch is Open, then Select: Open moves the probes using the
 * old value of current, and Select replaces it. UpdateMarks then asks the probes or the table.
 */
#include "DictionaryBar.h"

#include "BigGridTable.h"
#include "DictionaryName.h"
#include "Pictures.h"
#include "QuilloBitmap.h"

const char DictionaryBar::kSwitchHint[] = "Alt+Left / Alt+Right: previous / next dictionary";

void DictionaryBar::Attach(wxWindow *buttonParent, BigGridTable *shownTable)
{
    parent = buttonParent;
    table = shownTable;
}

void DictionaryBar::LoadWindowPictures()
{
    logoPicture = LoadWindowPicture("./pict/logo.png", kMaxLogoPictureSide, BuiltInPicture::Logo);
    buttonOnPicture =
        LoadWindowPicture("./pict/butt-on.png", kMaxButtonPictureSide, BuiltInPicture::ButtonOn);
    buttonOffPicture =
        LoadWindowPicture("./pict/butt-off.png", kMaxButtonPictureSide, BuiltInPicture::ButtonOff);
    // Tested only after both backgrounds are loaded, because the dictionary buttons use them even
    // when there is no logo.
    if (!logoPicture.IsOk())
        return;
    logoButton = new QuilloBitmap(parent, kLogoId, logoPicture, wxPoint(10, 10), wxDefaultSize,
                                  buttonOnPicture, buttonOffPicture);
    logoButton->Describe("About Quillo", "About Quillo");
    logoButton->SetState(true);
}

bool DictionaryBar::AddDictionary(const DictionaryDescriptor &d)
{
    if (count >= kMaxDictionaries)
        return false;
    // The count grows only at the end, so the new entry has its button and probe before the loops
    // over count reach it.
    const int32_t i = count;
    dictionaries[i] = d;
    AddButton(i);
    LoadProbe(i);
    count++;
    return true;
}

void DictionaryBar::AddButton(int32_t i)
{
    const DictionaryDescriptor &d = dictionaries[i];
    // The picture lies beside the dictionary's files: a basePath of "dict/en" gives "dict/en.png".
    dictionaryPictures[i] = LoadPictureFile(d.basePath + ".png", kMaxButtonPictureSide);
    auto *button = new QuilloBitmap(parent, kFirstDictionaryId + i, dictionaryPictures[i],
                                    wxPoint(10, 10), wxDefaultSize, buttonOnPicture,
                                    buttonOffPicture);
    const wxString name = DictionaryFullName(d);
    if (!dictionaryPictures[i].IsOk())
        button->SetFallbackLabel(ButtonInitials(name));
    button->Describe(name, name + "\n" + kSwitchHint);
    buttons[i] = button;
}

void DictionaryBar::LoadProbe(int32_t i)
{
    // An index of -1 arrives here from HandOverProbe on the first switch, when nothing was shown
    // before.
    if (i < 0 || i >= kMaxDictionaries)
        return;
    probes[i] = std::make_unique<DictionaryProbe>();
    // A probe that fails to load answers no: its button stays unmarked, as
    // the switch to it would fail too.
    probes[i]->Load(dictionaries[i]);
    probes[i]->UseRecodePairs(table);
}

void DictionaryBar::HandOverProbe(int32_t shown, int32_t previous)
{
    if (shown >= 0 && shown < kMaxDictionaries)
        probes[shown].reset();
    // Opening the shown dictionary again must not load a probe for it, as the table already
    // answers.
    if (previous != shown)
        LoadProbe(previous);
}

bool DictionaryBar::IsSwitch(int32_t id) const
{
    // With three dictionaries and current at 1, ids 101 and 103 are switches; 102 is already shown
    // and 104 is past the end.
    return id >= kFirstDictionaryId && id < kFirstDictionaryId + count && id - kFirstDictionaryId != current;
}

bool DictionaryBar::Open(int32_t i)
{
    // A failed load still switches: the table keeps the rows it had.
    const bool loaded = table->OpenDictionary(dictionaries[i]);
    HandOverProbe(loaded ? i : -1, current);
    return loaded;
}

void DictionaryBar::Select(int32_t i)
{
    current = i;
    LightButtonOf(i);
}

void DictionaryBar::LightButtonOf(int32_t i)
{
    for (int32_t j = 0; j < count; j++) {
        if (buttons[j])
            buttons[j]->SetState(j == i);
    }
}

wxString DictionaryBar::ShownName() const
{
    return current >= 0 && current < count ? DictionaryLabel(dictionaries[current]) : wxString("Quillo");
}

void DictionaryBar::UpdateMarks(const wxString &word, int32_t top, const std::vector<wxString> &lemmas)
{
    // An empty word begins every entry of every dictionary: marking all
    // buttons would tell nothing, so none is marked.
    for (int32_t i = 0; i < count && i < kMaxDictionaries; i++) {
        if (!buttons[i])
            continue;
        bool mark = false;
        // The probe is asked before the table. After a failed switch the current dictionary still
        // has its probe, so the rows the table kept from another dictionary do not decide its
        // mark.
        if (word.empty())
            mark = false;
        else if (probes[i])
            mark = probes[i]->HasEntryBeginningWith(word);
        else if (i == current)
            // While full-text hits are shown the top row is a hit's, which
            // tells nothing about the word's place: look it up.
            mark = table->BeginsWith(table->ShowingHits() ? table->FindRow(word) : top, word);
        // Lemmas are tried only until one matches, and not at all for an empty word. The shown
        // dictionary needs a FindRow for each, since top belongs to the typed word.
        for (size_t k = 0; k < lemmas.size() && !mark && !word.empty(); k++)
            mark = probes[i] ? probes[i]->HasEntryBeginningWith(lemmas[k])
                             : i == current && table->BeginsWith(table->FindRow(lemmas[k]), lemmas[k]);
        buttons[i]->SetMark(mark);
    }
}
