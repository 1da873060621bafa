// The answer to a word selected in another program, in a small window beside
// the pointer: the entry, the dictionaries that have the word, and a click
// to open it in the main window. It never takes the keyboard focus from the
// program the word was selected in: it is a pop-up window, which the window
// manager does not focus, and it takes Esc by a passive grab on the X
// server's root window while it is shown. It closes on Esc, when the
// pointer leaves it, and when it is clicked (which opens the word).
// The X parts apply on X11 only; elsewhere the toolkit's leave events close it.
#ifndef QUILLO_SCAN_POPUP_H
#define QUILLO_SCAN_POPUP_H

#include "DictionaryModel.h"

#include <wx/arrstr.h>
#include <wx/popupwin.h>

#include <functional>
#include <vector>

class BigGridTable;
class DictionaryBar;
class WordOffers;

// What the pop-up shows for a word.
struct ScanAnswer {
    wxString word;
    bool found = false;            // the current dictionary has an entry beginning with word (or its lemma)
    DictionaryModel::Entry entry;  // that entry, the first at or after word (or its first lemma)
    wxString lemmas;               // "went → go" when the entry is a lemma's, else empty
    std::vector<wxString> near;    // headwords near word when nothing begins with it
    wxArrayString dictionaries;    // names of the dictionaries with an entry beginning with word
};

// The answer for word: the entry at or after it of the dictionary the bar
// shows in table, or, when word is an inflected form that offers (made to
// follow the dictionary table shows) knows, the entry of its first lemma;
// the headwords near it when no entry begins with it; and which of the
// bar's dictionaries have an entry beginning with it. offers may be null.
ScanAnswer AnswerFor(const DictionaryBar &bar, BigGridTable &table, WordOffers *offers, const wxString &word);

class ScanPopup : public wxPopupWindow {
public:
    // onOpen runs when the pop-up is clicked, onClosed when Close hides it
    // (not when it goes with its parent).
    ScanPopup(wxWindow *parent, const ScanAnswer &answer, std::function<void()> onOpen,
              std::function<void()> onClosed);
    ~ScanPopup() override;

    // Shows it with the pointer just inside its top left corner (moved to
    // stay on the display), so that moving the pointer out closes it.
    void ShowAtPointer();
    // Hides it and has it destroyed; onClosed runs once.
    void Close();

    // For the filter of X events while it is shown: the X input extension's
    // opcode and the pop-up's own X window.
    int InputOpcode() const { return inputOpcode; }
    unsigned long XWindow() const { return xWindow; }

private:
    void GrabEscape(bool grab);
    void OnLeave(wxMouseEvent &event);

    std::function<void()> onOpen;
    std::function<void()> onClosed;
    int escapeCode = 0;  // the key code grabbed, 0 while none is
    int inputOpcode = -1;
    unsigned long xWindow = 0;
    bool closing = false;
};

#endif
