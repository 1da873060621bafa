#include "PanelLayout.h"

#include <algorithm>

namespace {
const int kMargin = 5;
const int kBarHeight = 30;     // top bar without a logo, and the bottom strip
const int kButtonSlot = 30;    // each dictionary button is centred in one
const int kScrollBarRoom = 20;
// The least height of the grid and the scroll bar beside it, whose arrows
// and slider GTK will not squeeze below about this: in a window too low
// for the bars and this, the grid runs on under the bottom strip.
const int kMinGridHeight = 60;
}

PanelLayout ComputePanelLayout(const PanelLayoutInput &in)
{
    const int w = in.client.x;
    const int h = in.client.y;
    int left = kMargin;
    int right = w - kMargin;
    int bar = kBarHeight;
    const int bottom = h - kBarHeight - kMargin;
    PanelLayout out;

    if (in.logo) {
        out.logo = wxRect(w - in.logo->x, 0, in.logo->x, in.logo->y);
        right = w - kMargin - in.logo->x;
        bar = in.logo->y;
    }
    if (in.searchLabel) {
        const wxSize s = *in.searchLabel;
        out.searchLabel = wxRect(kMargin, (bar - s.y) / 2, s.x, s.y);
        left = s.x + 2 * kMargin;
    }
    if (in.fullTextToggle) {
        const wxSize s = *in.fullTextToggle;
        out.fullTextToggle = wxRect(right - s.x, (bar - s.y) / 2, s.x, s.y);
        right -= s.x + kMargin;
    }
    if (in.scanToggle) {
        const wxSize s = *in.scanToggle;
        out.scanToggle = wxRect(right - s.x, (bar - s.y) / 2, s.x, s.y);
        right -= s.x + kMargin;
    }
    if (in.searchBox)
        out.searchBox = wxRect(left, (bar - in.searchBox->y) / 2, std::max(0, right - left), in.searchBox->y);
    if (in.nameLabel) {
        const wxSize s = *in.nameLabel;
        // A long label (the suggestions for a word) is cut short of the
        // dictionary buttons' slots rather than run under them.
        const int room = in.dictionaryCount > 0 ? w - in.dictionaryCount * kButtonSlot - 2 * kMargin : s.x;
        out.nameLabel = wxRect(kMargin, bottom + kMargin + (kBarHeight - s.y) / 2, std::max(0, std::min(s.x, room)), s.y);
    }
    for (int i = 0; i < in.dictionaryCount && i < static_cast<int>(in.buttons.size()); ++i) {
        const wxSize s = in.buttons[i];
        out.buttons.emplace_back(w - (in.dictionaryCount - i) * kButtonSlot + (kButtonSlot - s.x) / 2,
                                 bottom + kMargin, s.x, s.y);
    }
    bar += kMargin;
    if (in.hasGrid)
        out.grid = wxRect(kMargin, bar, GridWidth(w), std::max(kMinGridHeight, bottom - bar));
    return out;
}

int GridWidth(int clientWidth)
{
    return clientWidth - 2 * kMargin;
}

int SecondColumnWidth(int gridWidth, int col0)
{
    // None left, in a window narrower than the first column: no negative
    // width, which the grid refuses.
    return std::max(0, gridWidth - col0 - kScrollBarRoom);
}

std::optional<int> DraggedFirstColumnWidth(int clientWidth, int x)
{
    if (x > 10 && x < GridWidth(clientWidth) - 30)
        return x;
    return std::nullopt;
}
