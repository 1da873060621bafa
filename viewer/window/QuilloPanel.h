// The panel that fills the main frame and carries the whole window: the
// search box, the grid over the current dictionary and the picture buttons.
#ifndef QUILLO_QUILLO_PANEL_H
#define QUILLO_QUILLO_PANEL_H

#include "DictionaryBar.h"
#include "DictionaryDescriptor.h"
#include "QuilloGrid.h"
#include "ShownRows.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include <wx/panel.h>
#include <wx/timer.h>

class BigGridTable;
class NoMatchCue;
class PanelKeys;
class QuilloBitmap;
class SearchHost;
class TextScans;
class WholeEntries;
class WordOffers;
class QuilloTextCtrl;
class wxGridSizeEvent;
class wxStaticText;

class QuilloPanel : public wxPanel {
public:
    static constexpr wxWindowID kLogoId = DictionaryBar::kLogoId;
    static constexpr wxWindowID kFirstDictionaryId = DictionaryBar::kFirstDictionaryId;
    static constexpr int kTimerDelayMs = 100;  // the one-shot timer after a switch

    QuilloPanel(wxWindow *parent, wxWindowID id);
    ~QuilloPanel() override;

    // Reads "Quillo.ini" from the working directory and applies it
    // (QuilloPanelConfiguration.cpp).
    void LoadConfiguration(bool windowsVariant);
    // The About box (100) or a dictionary switch (101 + i); other ids are
    // ignored (QuilloPanelCommands.cpp).
    void HandleCommand(int32_t id);
    // Looks up the search box's text and brings its row to the top of the
    // grid. Every call searches; forced is accepted for the callers' sake.
    void SearchWord(bool forced);
    // Moves the top row by delta; a move past either end is dropped whole.
    void ScrollRows(int32_t delta);
    // Shows text in the grid's place, for a window without dictionaries.
    void ShowEmptyHint(const wxString &text);
    // The text shown in the grid's place; null unless shown.
    wxStaticText *EmptyHint() const { return emptyHint; }

    // The owners of the window's state, each with its own narrow face.
    ShownRows &Shown() { return shown; }
    DictionaryBar &Bar() { return bar; }
    WholeEntries &Entries() { return *entries; }
    const NoMatchCue &Cue() const { return *cue; }
    TextScans &Scans() { return *scans; }
    WordOffers &Offers() { return *offers; }
    // What the scan key (F3) does: switching scanning, which the app owns.
    void SetScanToggle(std::function<void()> toggle);

private:
    ShownRows shown;    // the top row, the grid's window of rows, the band, the scroll bar
    DictionaryBar bar;  // the dictionaries, their buttons, probes, pictures and marks

public:
    // The panel's own fields. Those that are state of the owners above
    // name it there: a write through them is the owner's.
    QuilloGrid *grid;                                     // a window of the table rows
    std::unique_ptr<BigGridTable> table;                  // behind grid; lives as long as the panel
    QuilloTextCtrl *searchBox;                            // the search box
    wxStaticText *searchLabel;                            // "Search:"
    wxStaticText *nameLabel;                              // the current dictionary's name
    QuilloBitmap *(&dictionaryButtons)[kMaxDictionaries];  // bar.buttons: button i has id 101 + i
    QuilloBitmap *&logoButton;                            // bar.logoButton: id 100; null without a logo picture
    DictionaryDescriptor (&dictionaries)[kMaxDictionaries];  // bar.dictionaries, in the order of their buttons
    int32_t &dictionaryCount;                             // bar.count: entries in use, 0 to 10
    int32_t &currentDictionary;                           // bar.current: selected dictionary, -1 for none
    int32_t &topRow;                                      // shown.top: the table row at the top of the grid
    wxWindow *scanToggle = nullptr;                       // right of the box, placed by the layout; made by the app
    wxTimer timer;                                        // one-shot, restarted by every switch
    int32_t pendingResize;                                // non-zero while a frame size waits
    int32_t pendingWidth;                                 // that frame size
    int32_t pendingHeight;
    bool geometryFromConfig = false;                      // Quillo.ini's GEOMETRY placed the window

private:
    class Host;

    std::unique_ptr<NoMatchCue> cue;        // the search box's sign that nothing matches
    std::unique_ptr<SearchHost> host;       // what the helpers below may ask of the panel
    std::unique_ptr<WholeEntries> entries;  // the pop-up and copying of whole entries
    // Full-text hits and the suggestions for words typed without accents;
    // declared after the table, which shows its hits, so it goes first.
    std::unique_ptr<TextScans> scans;
    std::unique_ptr<WordOffers> offers;  // the lemmas the name label offers for a word
    std::unique_ptr<PanelKeys> keys;     // the key map's handlers; the keyboard kept in the box

    void LayoutChildren();
    void PlaceEmptyHint();

    wxStaticText *emptyHint = nullptr;  // in the grid's place; null unless shown

    void OnSize(wxSizeEvent &event);
    void OnPanelClick(wxMouseEvent &event);
    void OnPanelClick(wxCommandEvent &event);
    void OnColumnSize(wxGridSizeEvent &event);
    void OnTimer(wxTimerEvent &event);
    void ShowOldAbout(int id);

    wxDECLARE_EVENT_TABLE();
};

#endif
