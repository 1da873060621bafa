// The keyboard and the mouse around the search: whole entries in a pop-up
// (F2, Ctrl+Enter, a hover over a row), copying the top row (Ctrl+C with
// nothing selected, Ctrl+Shift+C for the headword), the keyboard kept in the
// search box, and the sign that no headword begins with the typed word.
// It hooks itself onto the panel's windows; the panel only tells it when a
// search is done.
#ifndef QUILLO_PANEL_INPUT_H
#define QUILLO_PANEL_INPUT_H

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdint>

class EntryPopup;
class QuilloPanel;
class wxChildFocusEvent;

// Copies text to the clipboard and, where there is one (X11), the primary
// selection. False when neither could be opened.
bool CopyToClipboards(const wxString &text);

class PanelInput : public wxEvtHandler {
public:
    static constexpr int kHoverDelayMs = 500;  // a still mouse before its row's entry shows
    static const wxColour kNoMatchTint;        // the search box's background while nothing matches
    static const wxColour kNoMatchText;        // and its text

    // The panel's grid and search box must exist.
    explicit PanelInput(QuilloPanel *panel);
    ~PanelInput() override;

    // After every search: closes the entry shown; while no headword begins
    // with the box's word (compared by the found row's sort key) the box is
    // tinted and its accessible description says so. An empty word always
    // matches.
    void AfterSearch();
    bool NoMatch() const { return noMatch; }
    // Tints the box, or takes the tint off, and describes why.
    void ShowNoMatch(bool none, const wxString &description);

    // Shows row's whole entry near anchor (screen coordinates), replacing
    // any pop-up open; false when the row cannot be read.
    bool ShowEntry(int32_t row, const wxPoint &anchor);
    // The top row's entry over the top of the grid.
    bool ShowTopEntry();
    void CloseEntry();
    EntryPopup *OpenEntry() const { return popup.get(); }

    // The top row as "headword<TAB>translation", or its headword alone, to
    // the clipboards; false when there is no row or no clipboard. Of a line
    // longer than copiedMost bytes, only those are copied, and the name
    // label says so.
    bool CopyTopRow(bool headwordOnly);
    static constexpr size_t kCopiedMost = size_t{64} << 20;
    size_t copiedMost = kCopiedMost;

private:
    // F2, Ctrl+Enter, Ctrl+C, Ctrl+Shift+C and Escape; true when the key
    // was one of them and was handled.
    bool CommandKey(const wxKeyEvent &event, bool boxHasSelection);

    void OnBoxKeyDown(wxKeyEvent &event);
    void OnGridKeyDown(wxKeyEvent &event);
    void OnGridChar(wxKeyEvent &event);
    void OnChildFocus(wxChildFocusEvent &event);
    void OnGridMotion(wxMouseEvent &event);
    void OnGridLeave(wxMouseEvent &event);
    void OnGridClick(wxMouseEvent &event);
    void OnPopupLeave(wxMouseEvent &event);
    void OnHoverTimer(wxTimerEvent &event);
    void OnActivate(wxActivateEvent &event);

    QuilloPanel *panel;
    wxWeakRef<EntryPopup> popup;  // the pop-up shown, if any
    bool popupFromHover = false;  // shown by a hover, closed when the mouse leaves
    wxTimer hoverTimer;           // one-shot, restarted when the mouse reaches another row
    int32_t hoverRow = -1;        // the row under the mouse, -1 for none
    wxPoint hoverAt;              // the mouse there, screen coordinates
    bool noMatch = false;         // the box shows that nothing matches
    bool copyCutShown = false;    // the name label tells that a copy was cut
};

#endif
