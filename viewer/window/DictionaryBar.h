// The configured dictionaries and their picture buttons along the bottom of
// the window: which one is shown, the switch to another, and the marks on the
// buttons of those that have an entry beginning with the typed word. It keeps
// the pictures the buttons share, the logo button among them.
//
// Each dictionary not shown keeps its index and collation table loaded in a
// probe of its own, so a mark costs an index search and at most one group of
// lines read, within the keystroke. The dictionary shown answers from the
// table, which has just found the word's row: a probe of its own would hold
// its index twice.
#ifndef QUILLO_DICTIONARY_BAR_H
#define QUILLO_DICTIONARY_BAR_H

#include "DictionaryDescriptor.h"
#include "DictionaryProbe.h"

#include <wx/bmpbndl.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class BigGridTable;
class QuilloBitmap;
class wxWindow;

class DictionaryBar {
public:
    static constexpr int kLogoId = 100;             // logo button and the About command
    static constexpr int kFirstDictionaryId = 101;  // button of dictionary i is 101 + i
    static const char kSwitchHint[];                // in each dictionary button's tooltip

    // The buttons are children of parent; the table shows the dictionary
    // switched to. Both must outlive this.
    void Attach(wxWindow *parent, BigGridTable *table);
    // The logo and the button backgrounds from pict/, else built in, and
    // the logo button when there is a logo.
    void LoadWindowPictures();
    // Adds d with its button and its probe; false when all places are taken.
    bool AddDictionary(const DictionaryDescriptor &d);

    // Whether id is the button of a dictionary other than the one shown.
    bool IsSwitch(int32_t id) const;
    // Opens dictionary i in the table, which keeps its rows when that
    // fails; the probes follow. Returns whether it opened.
    bool Open(int32_t i);
    // Makes dictionary i the one shown: its button alone is lit.
    void Select(int32_t i);
    // Lights button i alone, as Select does.
    void LightButtonOf(int32_t i);
    // The label of the dictionary shown, "Quillo" without one.
    wxString ShownName() const;
    // The probe dictionary i keeps loaded; null for the one shown.
    const DictionaryProbe *Probe(int32_t i) const { return i >= 0 && i < kMaxDictionaries ? probes[i].get() : nullptr; }

    // Marks each button whose dictionary has an entry beginning with word
    // or with one of its lemmas; the dictionary shown answers for word by
    // its table row top. An empty word marks none.
    void UpdateMarks(const wxString &word, int32_t top, const std::vector<wxString> &lemmas = {});

    DictionaryDescriptor dictionaries[kMaxDictionaries];  // in the order of their buttons
    int32_t count = 0;                                    // entries in use, 0 to 10
    int32_t current = -1;                                 // selected dictionary, -1 for none
    QuilloBitmap *buttons[kMaxDictionaries] = {};         // button i has id 101 + i
    QuilloBitmap *logoButton = nullptr;                   // id 100; null without a logo picture

private:
    // Makes dictionary i's button from its picture (drawn from its name
    // without one), described by its full name.
    void AddButton(int32_t i);
    // Loads dictionary i's probe for the marks.
    void LoadProbe(int32_t i);
    // The dictionary now shown gives up its probe (the table answers for
    // it; -1 after a failed switch) and the one shown before takes one again.
    void HandOverProbe(int32_t shown, int32_t previous);

    wxWindow *parent = nullptr;
    BigGridTable *table = nullptr;
    std::unique_ptr<DictionaryProbe> probes[kMaxDictionaries];  // of dictionaries[i], for the marks

    // Shared by the picture buttons, which do not own them: from pict/, else
    // built in.
    wxBitmapBundle logoPicture;
    wxBitmapBundle buttonOnPicture;
    wxBitmapBundle buttonOffPicture;
    wxBitmapBundle dictionaryPictures[kMaxDictionaries];  // button i's own picture, or empty
};

#endif
