// The search panel's pixel layout as plain arithmetic, so it can be checked
// without a window. All divisions by 2 truncate toward zero.
#ifndef QUILLO_PANEL_LAYOUT_H
#define QUILLO_PANEL_LAYOUT_H

#include <optional>
#include <vector>

#include <wx/gdicmn.h>

// The panel's client size and the current sizes of its children; an empty
// optional is a child that does not exist.
struct PanelLayoutInput {
    wxSize client;
    std::optional<wxSize> logo;
    std::optional<wxSize> searchLabel;
    std::optional<wxSize> searchBox;
    std::optional<wxSize> fullTextToggle;  // right of the box, which gives it room
    std::optional<wxSize> scanToggle;      // right of the box, left of the full-text toggle
    std::optional<wxSize> nameLabel;
    bool hasGrid = true;
    // Sizes of the dictionary buttons that exist, from the first on (the
    // layout stops at the first missing one), and the number of dictionaries,
    // which fixes the slots they stand in.
    std::vector<wxSize> buttons;
    int dictionaryCount = 0;
};

struct PanelLayout {
    std::optional<wxRect> logo;
    std::optional<wxRect> searchLabel;
    std::optional<wxRect> searchBox;
    std::optional<wxRect> fullTextToggle;
    std::optional<wxRect> scanToggle;
    std::optional<wxRect> nameLabel;
    std::optional<wxRect> grid;
    std::vector<wxRect> buttons;
};

PanelLayout ComputePanelLayout(const PanelLayoutInput &in);

// Width of the grid in a panel clientWidth wide.
int GridWidth(int clientWidth);

// Width of the second column when the first is col0 wide in a grid gridWidth
// wide: the rest, less room for the vertical scroll bar; 0 when nothing is
// left.
int SecondColumnWidth(int gridWidth, int col0);

// The first column's width after a column border was dragged to x in a panel
// clientWidth wide, or nothing when x is too close to either edge.
std::optional<int> DraggedFirstColumnWidth(int clientWidth, int x);

#endif
