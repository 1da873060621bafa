// Alternating row looks for the dictionary grid: one shared attribute for
// even rows, one for odd rows, both drawing with the one renderer given.
// (Its name is kept as it stands, on purpose.)
#ifndef QUILLO_MY_GRID_CELL_ATTR_PROVIDER_H
#define QUILLO_MY_GRID_CELL_ATTR_PROVIDER_H

#include <wx/colour.h>
#include <wx/grid.h>

class MyGridCellAttrProvider : public wxGridCellAttrProvider {
public:
    // Both looks draw with renderer (the window's word-wrapping one); takes
    // the caller's reference to it.
    explicit MyGridCellAttrProvider(wxGridCellRenderer *renderer);
    ~MyGridCellAttrProvider() override;
    MyGridCellAttrProvider(const MyGridCellAttrProvider &) = delete;
    MyGridCellAttrProvider &operator=(const MyGridCellAttrProvider &) = delete;

    // Hands out a shared attribute with one more reference, so drawing
    // allocates nothing per cell; the caller releases it.
    wxGridCellAttr *GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) const override;

    void SetOddRowBackgroundColour(wxColour colour);
    void SetOddRowTextColour(wxColour colour);

private:
    wxGridCellAttr *oddRowAttr;                    // background, text colour if set, renderer
    wxGridCellAttr *evenRowAttr;                   // renderer only
    wxGridCellRenderer *renderer;                  // referenced by both attributes, not by us
};

#endif
