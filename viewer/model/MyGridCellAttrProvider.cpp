/*
 * Answers the grid's attribute lookups by row parity: attributes stored in the base provider come
 * first, and cells without one share two reference-counted attributes built once in the
 * constructor.
 */
#include "MyGridCellAttrProvider.h"

namespace {
const unsigned char kLightGrey = 192;  // the stock light grey, odd rows' default background
}

MyGridCellAttrProvider::MyGridCellAttrProvider(wxGridCellRenderer *cellRenderer)
    : oddRowAttr(new wxGridCellAttr),
      evenRowAttr(new wxGridCellAttr),
      renderer(cellRenderer)
{
    oddRowAttr->SetBackgroundColour(wxColour(kLightGrey, kLightGrey, kLightGrey));
    oddRowAttr->SetRenderer(renderer);  // takes the caller's reference
    // Each attribute drops one renderer reference when it dies, so the second needs its own.
    renderer->IncRef();
    evenRowAttr->SetRenderer(renderer);
}

MyGridCellAttrProvider::~MyGridCellAttrProvider()
{
    // Released, not deleted: a caller may still hold a reference.
    oddRowAttr->DecRef();
    evenRowAttr->DecRef();
}

wxGridCellAttr *MyGridCellAttrProvider::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) const
{
    wxGridCellAttrPtr attr(wxGridCellAttrProvider::GetAttr(row, col, kind));
    if (row % 2 == 0) {
        if (!attr) {
            // The caller's DecRef would otherwise use up this object's own reference and free the
            // shared attribute.
            evenRowAttr->IncRef();
            return evenRowAttr;
        }
        return attr.release();
    }
    if (!attr) {
        oddRowAttr->IncRef();
        return oddRowAttr;
    }
    if (attr->HasBackgroundColour())
        return attr.release();
    // A cell or row of its own without a background still gets the odd look.
    wxGridCellAttr *copy = attr->Clone();
    copy->SetBackgroundColour(wxColour(kLightGrey, kLightGrey, kLightGrey));
    return copy;
}

void MyGridCellAttrProvider::SetOddRowBackgroundColour(wxColour colour)
{
    // Changed in place, so later lookups that return the shared attribute show it.
    oddRowAttr->SetBackgroundColour(colour);
}

void MyGridCellAttrProvider::SetOddRowTextColour(wxColour colour)
{
    oddRowAttr->SetTextColour(colour);
}
