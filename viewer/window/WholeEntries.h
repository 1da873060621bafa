// Whole entries of the shown rows, beyond what their cells show: in a pop-up
// (F2, Ctrl+Enter, a hover over a row) and on the clipboard (Ctrl+C with
// nothing selected, Ctrl+Shift+C for the headword). Hooks itself onto the
// grid's mouse; the keys come from the key map.
#ifndef QUILLO_WHOLE_ENTRIES_H
#define QUILLO_WHOLE_ENTRIES_H

#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstddef>
#include <cstdint>

class BigGridTable;
class EntryPopup;
class QuilloGrid;
class SearchHost;
class ShownRows;

// Copies text to the clipboard and, where there is one (X11), the primary
// selection. False when neither could be opened.
bool CopyToClipboards(const wxString &text);

class WholeEntries : public wxEvtHandler {
public:
    static constexpr int kHoverDelayMs = 500;  // a still mouse before its row's entry shows

    static constexpr size_t kCopiedMost = size_t{64} << 20;

    // The pop-ups are children of parent; all five must outlive this. The
    // host's status tells of a copy cut short.
    WholeEntries(wxWindow *parent, QuilloGrid *grid, BigGridTable *table, const ShownRows *shown,
                 SearchHost *host);
    ~WholeEntries() override;

    // Shows a dictionary line's whole entry near anchor (screen
    // coordinates), replacing any pop-up open; false when the line cannot
    // be read.
    bool ShowEntry(int32_t line, const wxPoint &anchor);
    // The top row's entry over the top of the grid.
    bool ShowTopEntry();
    void CloseEntry();
    EntryPopup *OpenEntry() const { return popup.get(); }

    // After a search: the entry shown belongs to the rows before it, and the
    // status no longer tells of the last copy.
    void AfterSearch();

    // The top row as "headword<TAB>translation", or its headword alone, to
    // the clipboards; false when there is no row or no clipboard. Of a line
    // longer than copiedMost bytes, only those are copied, and the status
    // says so until the next search.
    bool CopyTopRow(bool headwordOnly);
    size_t copiedMost = kCopiedMost;

private:
    void OnGridMotion(wxMouseEvent &event);
    void OnGridLeave(wxMouseEvent &event);
    void OnGridClick(wxMouseEvent &event);
    void OnPopupLeave(wxMouseEvent &event);
    void OnHoverTimer(wxTimerEvent &event);
    void OnActivate(wxActivateEvent &event);

    wxWindow *parent;
    QuilloGrid *grid;
    BigGridTable *table;
    const ShownRows *shown;
    SearchHost *host;
    wxWeakRef<EntryPopup> popup;  // the pop-up shown, if any
    bool popupFromHover = false;  // shown by a hover, closed when the mouse leaves
    wxTimer hoverTimer;           // one-shot, restarted when the mouse reaches another row
    int32_t hoverLine = -1;       // the dictionary line under the mouse, -1 for none
    wxPoint hoverAt;              // the mouse there, screen coordinates
    bool copyCutShown = false;    // the status tells that a copy was cut
};

#endif
