#include "PanelInput.h"

#include "AccessibleName.h"
#include "BigGridTable.h"
#include "EntryPopup.h"
#include "FullTextMode.h"
#include "QuilloPanel.h"
#include "QuilloTextCtrl.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

// A light red, as browsers tint their find bar; the text is set dark with
// it so that it stays readable under a dark theme.
const wxColour PanelInput::kNoMatchTint(255, 210, 210);
const wxColour PanelInput::kNoMatchText(0, 0, 0);

namespace {

// Keys that only change what other keys mean: they are no typing.
bool IsModifierKey(int key)
{
    switch (key) {
    case WXK_SHIFT:
    case WXK_CONTROL:
    case WXK_ALT:
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
    case WXK_CAPITAL:
    case WXK_NUMLOCK:
    case WXK_SCROLL:
        return true;
    default:
        return false;
    }
}

bool HasSelection(wxTextCtrl *box)
{
    long from = 0, to = 0;
    box->GetSelection(&from, &to);
    return from != to;
}

// Whether w is inside ancestor (or is it).
bool IsInside(const wxWindow *w, const wxWindow *ancestor)
{
    for (; w; w = w->GetParent())
        if (w == ancestor)
            return true;
    return false;
}

}  // namespace

bool CopyToClipboards(const wxString &text)
{
    bool copied = false;
    for (bool primary : {false, true}) {
        wxTheClipboard->UsePrimarySelection(primary);
        if (wxTheClipboard->Open()) {
            copied = wxTheClipboard->SetData(new wxTextDataObject(text)) || copied;
            wxTheClipboard->Close();
        }
    }
    wxTheClipboard->UsePrimarySelection(false);
    return copied;
}

PanelInput::PanelInput(QuilloPanel *owner) : panel(owner), hoverTimer(this)
{
    wxWindow *gridWindow = panel->grid->GetGridWindow();
    panel->searchBox->Bind(wxEVT_KEY_DOWN, &PanelInput::OnBoxKeyDown, this);
    // GTK gives the focus to the grid or to its cells' window.
    for (wxWindow *w : {static_cast<wxWindow *>(panel->grid), gridWindow}) {
        w->Bind(wxEVT_KEY_DOWN, &PanelInput::OnGridKeyDown, this);
        w->Bind(wxEVT_CHAR, &PanelInput::OnGridChar, this);
    }
    gridWindow->Bind(wxEVT_MOTION, &PanelInput::OnGridMotion, this);
    gridWindow->Bind(wxEVT_LEAVE_WINDOW, &PanelInput::OnGridLeave, this);
    gridWindow->Bind(wxEVT_LEFT_DOWN, &PanelInput::OnGridClick, this);
    panel->Bind(wxEVT_CHILD_FOCUS, &PanelInput::OnChildFocus, this);
    if (wxWindow *frame = wxGetTopLevelParent(panel))
        frame->Bind(wxEVT_ACTIVATE, &PanelInput::OnActivate, this);
    Bind(wxEVT_TIMER, &PanelInput::OnHoverTimer, this);
}

// The handlers bound above go with this handler.
PanelInput::~PanelInput() = default;

void PanelInput::AfterSearch()
{
    // An entry shown belongs to the rows before the search (a dictionary
    // switch by a click searches without a key).
    CloseEntry();
    if (copyCutShown) {
        copyCutShown = false;
        panel->fullText->ShowName();
    }
    const wxString word = panel->searchBox->LookupWord();
    const bool none = !word.empty() && !panel->table->BeginsWith(panel->topRow, word);
    ShowNoMatch(none, wxString::Format("No headword begins with \"%s\"", word));
}

void PanelInput::ShowNoMatch(bool none, const wxString &description)
{
    QuilloTextCtrl *box = panel->searchBox;
    if (none != noMatch) {
        box->SetBackgroundColour(none ? kNoMatchTint : wxNullColour);
        box->SetForegroundColour(none ? kNoMatchText : wxNullColour);
        box->Refresh();
        if (!none)
            SetAccessibleDescription(box, wxString());
    }
    if (none)
        SetAccessibleDescription(box, description);
    noMatch = none;
}

bool PanelInput::ShowEntry(int32_t row, const wxPoint &anchor)
{
    CloseEntry();
    const DictionaryModel::Entry entry = panel->table->WholeEntry(row);
    if (!entry.read)
        return false;
    auto *shown = new EntryPopup(panel, entry);
    // A click on the pop-up closes it, as does leaving one a hover opened.
    wxWindow *parts[] = {shown, shown->text};
    for (wxWindow *w : parts) {
        w->Bind(wxEVT_LEAVE_WINDOW, &PanelInput::OnPopupLeave, this);
        w->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent &) { CloseEntry(); });
    }
    popupFromHover = false;
    popup = shown;
    shown->ShowNear(anchor);
    return true;
}

bool PanelInput::ShowTopEntry()
{
    hoverTimer.Stop();
    return ShowEntry(panel->Shown().TopLine(),
                     panel->grid->GetGridWindow()->GetScreenPosition());
}

void PanelInput::CloseEntry()
{
    EntryPopup *shown = popup.get();
    if (!shown)
        return;
    popup = nullptr;
    popupFromHover = false;
    shown->Hide();
    // Not at once: this may run inside one of the pop-up's own handlers.
    wxWeakRef<EntryPopup> doomed(shown);
    CallAfter([doomed] {
        if (doomed)
            doomed->Destroy();
    });
}

bool PanelInput::CopyTopRow(bool headwordOnly)
{
    const DictionaryModel::Entry entry = panel->table->WholeEntry(panel->Shown().TopLine(), copiedMost);
    if (!entry.read)
        return false;
    // A line too long to copy whole is copied as far as it goes, and the
    // name label says so until the next search.
    if (entry.cut) {
        panel->nameLabel->SetLabel(wxString("Copied only the beginning of a long entry"));
        panel->SendSizeEvent();
        copyCutShown = true;
    }
    return CopyToClipboards(headwordOnly ? entry.headword : entry.headword + "\t" + entry.translation);
}

bool PanelInput::CommandKey(const wxKeyEvent &event, bool boxHasSelection)
{
    const int key = event.GetKeyCode();
    const int mods = event.GetModifiers();
    if ((key == WXK_F2 && mods == wxMOD_NONE) ||
        (mods == wxMOD_CONTROL && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER))) {
        ShowTopEntry();
        return true;
    }
    if (key == 'C' && (mods == wxMOD_CONTROL || mods == (wxMOD_CONTROL | wxMOD_SHIFT)) && !boxHasSelection) {
        CopyTopRow(mods & wxMOD_SHIFT);
        return true;
    }
    if (key == WXK_ESCAPE && popup) {
        CloseEntry();
        return true;
    }
    return false;
}

void PanelInput::OnBoxKeyDown(wxKeyEvent &event)
{
    if (CommandKey(event, HasSelection(panel->searchBox)))
        return;
    if (!IsModifierKey(event.GetKeyCode()))
        CloseEntry();
    event.Skip();
}

void PanelInput::OnGridKeyDown(wxKeyEvent &event)
{
    if (CommandKey(event, false))
        return;
    if (!IsModifierKey(event.GetKeyCode()))
        CloseEntry();
    event.Skip();
}

void PanelInput::OnGridChar(wxKeyEvent &event)
{
    // A character typed while the grid has the focus goes into the search
    // box, which takes the focus back; the insertion searches once.
    QuilloTextCtrl *box = panel->searchBox;
    const wxChar c = event.GetUnicodeKey();
    if (event.ControlDown() || event.AltDown() || c == WXK_NONE) {
        event.Skip();
        return;
    }
    if (c == WXK_BACK) {
        box->SetFocus();
        long from = 0, to = 0;
        box->GetSelection(&from, &to);
        if (from == to && from > 0)
            from--;
        if (from != to)
            box->Remove(from, to);
        return;
    }
    if (c < 32 || c == WXK_DELETE) {
        event.Skip();
        return;
    }
    box->SetFocus();
    box->WriteText(wxString(c));
}

void PanelInput::OnChildFocus(wxChildFocusEvent &event)
{
    // Nothing in the panel but the search box takes typing: a click into
    // the grid (or a picture) leaves the keyboard with the box.
    event.Skip();
    if (event.GetWindow() == panel->searchBox)
        return;
    CallAfter([this] {
        wxWindow *focus = wxWindow::FindFocus();
        if (focus && focus != panel->searchBox && IsInside(focus, panel))
            panel->searchBox->SetFocus();
    });
}

void PanelInput::OnGridMotion(wxMouseEvent &event)
{
    event.Skip();
    wxGrid *grid = panel->grid;
    hoverAt = grid->GetGridWindow()->ClientToScreen(event.GetPosition());
    const int y = grid->CalcUnscrolledPosition(event.GetPosition()).y;
    const int gridRow = event.Dragging() ? wxNOT_FOUND : grid->YToRow(y);
    const int32_t row = gridRow == wxNOT_FOUND ? -1 : panel->Shown().LineAt(gridRow);
    if (row == hoverRow)
        return;
    hoverRow = row;
    if (popupFromHover)
        CloseEntry();
    if (row >= 0)
        hoverTimer.StartOnce(kHoverDelayMs);
    else
        hoverTimer.Stop();
}

void PanelInput::OnGridLeave(wxMouseEvent &event)
{
    event.Skip();
    hoverTimer.Stop();
    hoverRow = -1;
    // A pop-up moved under the mouse to stay on the screen is not left.
    if (popupFromHover && popup && !popup->GetScreenRect().Contains(wxGetMousePosition()))
        CloseEntry();
}

void PanelInput::OnGridClick(wxMouseEvent &event)
{
    event.Skip();
    hoverTimer.Stop();
    CloseEntry();
}

void PanelInput::OnPopupLeave(wxMouseEvent &event)
{
    // Passing between the pop-up's margin and its text leaves neither.
    event.Skip();
    if (popupFromHover && popup && !popup->GetScreenRect().Contains(wxGetMousePosition()))
        CloseEntry();
}

void PanelInput::OnHoverTimer(wxTimerEvent &)
{
    // Beside the pointer, as a tooltip stands.
    if (hoverRow >= 0 && ShowEntry(hoverRow, hoverAt + wxPoint(12, 20)))
        popupFromHover = true;
}

void PanelInput::OnActivate(wxActivateEvent &event)
{
    event.Skip();
    if (!event.GetActive())
        CloseEntry();
}
