// The window's keyboard: carries out what the key map decides for the keys
// that reach the panel's hook, the search box's key-down and the grid's keys
// (the box's characters are its own, QuilloTextCtrl::OnChar), and keeps the
// keyboard in the search box, the one control that takes typing.
#ifndef QUILLO_PANEL_KEYS_H
#define QUILLO_PANEL_KEYS_H

#include "KeyMap.h"

#include <wx/event.h>

#include <functional>
#include <utility>

class QuilloGrid;
class ShownRows;
class TextScans;
class WholeEntries;
class WordOffers;
class wxChildFocusEvent;
class wxTextCtrl;

class PanelKeys : public wxEvtHandler {
public:
    // Hooks onto panel, its search box and its grid; all must outlive this.
    PanelKeys(wxWindow *panel, wxTextCtrl *box, QuilloGrid *grid, ShownRows *shown, WholeEntries *entries,
              TextScans *scans, WordOffers *offers);

    // What the scan key does; without it the key goes on to the control.
    void SetScanToggle(std::function<void()> toggle) { toggleScanning = std::move(toggle); }

private:
    KeyState State() const;
    // Carries out d; false when the key goes on to the control.
    bool Carry(const KeyDecision &d);

    void OnHook(wxKeyEvent &event);
    void OnBoxKeyDown(wxKeyEvent &event);
    void OnGridKeyDown(wxKeyEvent &event);
    void OnGridChar(wxKeyEvent &event);
    void OnChildFocus(wxChildFocusEvent &event);

    wxWindow *panel;
    wxTextCtrl *box;
    QuilloGrid *grid;
    ShownRows *shown;
    WholeEntries *entries;
    TextScans *scans;
    WordOffers *offers;
    std::function<void()> toggleScanning;
};

#endif
