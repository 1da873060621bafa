// The panel that fills the main frame and carries the whole window: the
// search box, the grid over the current dictionary and the picture buttons.
#ifndef QUILLO_QUILLO_PANEL_H
#define QUILLO_QUILLO_PANEL_H

#include "DictionaryDescriptor.h"
#include "DictionaryProbe.h"
#include "QuilloGrid.h"

#include <cstdint>
#include <memory>
#include <utility>

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/panel.h>
#include <wx/timer.h>

class BigGridTable;
class FullTextMode;
class PanelInput;
class QuilloBitmap;
class QuilloTextCtrl;
class wxGridEvent;
class wxGridSizeEvent;
class wxScrollBar;
class wxScrollEvent;
class wxStaticText;
class wxToggleButton;

class QuilloPanel : public wxPanel {
public:
    static constexpr wxWindowID kLogoId = 100;             // logo button and the About command
    static constexpr wxWindowID kFirstDictionaryId = 101;  // button of dictionary i is 101 + i
    static constexpr int kTimerDelayMs = 100;              // the one-shot timer after a switch
    static const char kSwitchHint[];                       // in each dictionary button's tooltip
    // The band of table rows sized to their text around the top row: 10
    // above, the row, 49 below.
    static constexpr int32_t kBandAbove = QuilloGrid::kRowsAbove;
    static constexpr int32_t kBandBelow = 50;

    QuilloPanel(wxWindow *parent, wxWindowID id);
    ~QuilloPanel() override;

    // Reads "Quillo.ini" from the working directory and applies it
    // (ApplyConfiguration.cpp).
    void LoadConfiguration(bool windowsVariant);
    // The About box (100) or a dictionary switch (101 + i); other ids are
    // ignored (Commands.cpp).
    void HandleCommand(int32_t id);
    // Looks up the search box's text and brings its row to the top of the
    // grid. Every call searches; forced is accepted for the callers' sake.
    void SearchWord(bool forced);
    // Moves the top row by delta; a move past either end is dropped whole.
    void ScrollRows(int32_t delta);
    // Scrolls the grid so that row's top edge is at the top of the visible
    // area, as far as the end of the dictionary allows, and sets the scroll
    // bar to it.
    void ScrollRowToTop(int32_t row);
    // Makes dictionary i's button from dictionaries[i] and its picture
    // (drawn from its name without one), described by its full name
    // (PanelPictures.cpp).
    QuilloBitmap *AddDictionaryButton(int32_t i);
    // Loads dictionary i's probe for the button marks (ButtonMarks.cpp).
    void LoadDictionaryProbe(int32_t i);
    // The dictionary now shown gives up its probe (the table answers for
    // it; -1 after a failed switch) and the one shown before takes one again.
    void HandOverProbe(int32_t shown, int32_t previous);
    // Marks each dictionary's button whose dictionary has an entry beginning
    // with the search box's text; an empty box marks none.
    void UpdateButtonMarks();
    // Shows text in the grid's place, for a window without dictionaries.
    void ShowEmptyHint(const wxString &text);
    // Makes row (limited to the dictionary) the top row, as a search that
    // found it would: the scroll bar's and the mouse wheel's moves.
    void ShowRowAtTop(int32_t row);
    // Sizes the table's rows [from, to) that the grid's window holds to
    // their text, in one layout pass.
    void AutoSizeRows(int32_t from, int32_t to);
    // Sizes the rows of the band around the top row that a jump left
    // unsized (see SizeShownRows), keeping the top row on top.
    void FinishBand();

    QuilloGrid *grid;                                 // a window of the table rows
    wxScrollBar *rowBar;                              // beside the grid, for every row of the dictionary
    std::unique_ptr<BigGridTable> table;              // behind grid; lives as long as the panel
    QuilloTextCtrl *searchBox;                        // the search box
    wxStaticText *searchLabel;                        // "Search:"
    wxStaticText *nameLabel;                          // the current dictionary's name
    QuilloBitmap *dictionaryButtons[kMaxDictionaries];  // button i has id 101 + i
    QuilloBitmap *logoButton;                         // id 100; null without a logo picture
    wxStaticText *emptyHint = nullptr;                // in the grid's place; null unless shown
    wxWindow *scanToggle = nullptr;                   // right of the box, placed by the layout; made by the app
    DictionaryDescriptor dictionaries[kMaxDictionaries];  // in the order of their buttons
    int32_t dictionaryCount;                          // entries in use, 0 to 10
    int32_t currentDictionary;                        // selected dictionary, -1 for none
    int32_t topRow;                                   // the row shown at the top of the grid
    wxTimer timer;                                    // one-shot, restarted by every switch
    int32_t pendingResize;                            // non-zero while a frame size waits
    int32_t pendingWidth;                             // that frame size
    int32_t pendingHeight;
    uint64_t searchCount = 0;                         // SearchWord calls: one per key that searches
    std::unique_ptr<PanelInput> input;                // entries, copying, focus, the no-match tint
    std::unique_ptr<DictionaryProbe> probes[kMaxDictionaries];  // of dictionaries[i], for the marks
    // Full-text hits and the suggestions for words typed without accents;
    // declared after the table, which shows its hits, so it goes first.
    std::unique_ptr<FullTextMode> fullText;

    // Shared by the picture buttons: from pict/, else built in.
    wxBitmapBundle logoPicture;
    wxBitmapBundle buttonOnPicture;
    wxBitmapBundle buttonOffPicture;
    wxBitmapBundle dictionaryPictures[kMaxDictionaries];  // button i's own picture, or empty

private:
    void LayoutChildren();
    void LoadWindowPictures();
    void PlaceEmptyHint();
    // Sets the scroll bar to top among the dictionary's rows.
    void UpdateRowBar(int32_t top);
    // The grid's window follows the table's new rows.
    void OnRowsReplaced(int rowHeight);

    // With auto-sized rows, a jump to row sizes only the rows from row down
    // that fill the grid before it is drawn. The rest of the band around
    // it (kBandAbove rows above, up to kBandBelow in all below) is measured
    // at idle time, a few rows at a time, without a change to the grid,
    // which would have it drawn again; FinishBand gives those rows their
    // heights before a scroll needs them.
    void SizeShownRows(int32_t row);
    // Whether rows of the top row's band are left to FinishBand; forgets
    // them once another row is on top.
    bool BandLeftIsCurrent();
    // After the columns changed width: rows sized to other widths are sized
    // again, those shown at once, the rest of the band as after a jump.
    void RefitRows();
    std::pair<int, int> ColumnWidths() const;
    std::pair<int, int> sizedWidths{-1, -1};  // the column widths rows were last sized at
    // Measures the next few rows of the band left; false once all are.
    bool MeasureBandStep();
    void OnIdle(wxIdleEvent &event);
    // What a jump left of the top row's band: the rows from shown on to
    // size, the rows from measured on not measured yet below the top row,
    // and whether those above are. top is -1 when nothing is left.
    struct BandLeft {
        int32_t top = -1;
        int32_t shown = 0;
        int32_t measured = 0;
        bool aboveMeasured = false;
    };
    BandLeft bandLeft;

    int wheelRotation = 0;  // the mouse wheel's turn not yet a whole notch

    void OnRowBar(wxScrollEvent &event);
    void OnGridWheel(wxMouseEvent &event);
    void OnGridKey(wxKeyEvent &event);
    void OnGridCellSelected(wxGridEvent &event);

    void OnSize(wxSizeEvent &event);
    void OnPanelClick(wxMouseEvent &event);
    void OnPanelClick(wxCommandEvent &event);
    void OnColumnSize(wxGridSizeEvent &event);
    void OnTimer(wxTimerEvent &event);
    void ShowOldAbout(int id);

    wxDECLARE_EVENT_TABLE();
};

#endif
