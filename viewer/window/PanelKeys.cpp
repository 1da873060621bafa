#include "PanelKeys.h"

#include "QuilloGrid.h"
#include "ShownRows.h"
#include "TextScans.h"
#include "WholeEntries.h"
#include "WordOffers.h"

#include <wx/textctrl.h>

namespace {

bool HasSelection(const wxTextCtrl *box)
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

PanelKeys::PanelKeys(wxWindow *owner, wxTextCtrl *searchBox, QuilloGrid *shownGrid, ShownRows *shownRows,
                     WholeEntries *wholeEntries, TextScans *textScans, WordOffers *wordOffers)
    : panel(owner), box(searchBox), grid(shownGrid), shown(shownRows), entries(wholeEntries), scans(textScans),
      offers(wordOffers)
{
    // Keys reach the panel's hook from whichever child has the focus.
    panel->Bind(wxEVT_CHAR_HOOK, &PanelKeys::OnHook, this);
    box->Bind(wxEVT_KEY_DOWN, &PanelKeys::OnBoxKeyDown, this);
    // GTK gives the focus to the grid or to its cells' window.
    for (wxWindow *w : {static_cast<wxWindow *>(grid), grid->GetGridWindow()}) {
        w->Bind(wxEVT_KEY_DOWN, &PanelKeys::OnGridKeyDown, this);
        w->Bind(wxEVT_CHAR, &PanelKeys::OnGridChar, this);
    }
    panel->Bind(wxEVT_CHILD_FOCUS, &PanelKeys::OnChildFocus, this);
}

KeyState PanelKeys::State() const
{
    KeyState s;
    s.fullText = scans->Active();
    s.entryOpen = entries->OpenEntry() != nullptr;
    s.suggestionOffered = scans->SuggestionOffered() || (!scans->Active() && offers->Offered());
    s.boxFocused = wxWindow::FindFocus() == box;
    s.boxSelection = HasSelection(box);
    return s;
}

bool PanelKeys::Carry(const KeyDecision &d)
{
    switch (d.action) {
    case KeyAction::PassOn:
        if (d.closesEntry)
            entries->CloseEntry();
        return false;
    case KeyAction::ToggleFullText:
        scans->Toggle();
        return true;
    case KeyAction::ToggleScanning:
        if (!toggleScanning)
            return false;
        toggleScanning();
        return true;
    case KeyAction::LeaveFullText:
        scans->Leave();
        return true;
    case KeyAction::TakeSuggestion:
        // The lemmas offered before the suggestions; Tab again takes the next.
        if (scans->Active() || !offers->TakeNext())
            scans->TakeSuggestion();
        return true;
    case KeyAction::ShowTopEntry:
        entries->ShowTopEntry();
        return true;
    case KeyAction::CopyTopRow:
    case KeyAction::CopyTopHeadword:
        entries->CopyTopRow(d.action == KeyAction::CopyTopHeadword);
        return true;
    case KeyAction::CloseEntry:
        entries->CloseEntry();
        return true;
    case KeyAction::ScrollRows:
        if (d.closesEntry)
            entries->CloseEntry();
        shown->ScrollRows(d.rows);
        return true;
    default:
        // The box's own keys and the typing the grid hands on: not decided
        // at these points.
        return false;
    }
}

void PanelKeys::OnHook(wxKeyEvent &event)
{
    if (!Carry(DecideKey(KeyPoint::Hook, event.GetKeyCode(), event.GetModifiers(), State())))
        event.Skip();
}

void PanelKeys::OnBoxKeyDown(wxKeyEvent &event)
{
    if (!Carry(DecideKey(KeyPoint::BoxKeyDown, event.GetKeyCode(), event.GetModifiers(), State())))
        event.Skip();
}

void PanelKeys::OnGridKeyDown(wxKeyEvent &event)
{
    if (!Carry(DecideKey(KeyPoint::GridKeyDown, event.GetKeyCode(), event.GetModifiers(), State())))
        event.Skip();
}

void PanelKeys::OnGridChar(wxKeyEvent &event)
{
    // The box takes the focus back with the character; the insertion
    // searches once.
    const wxChar c = event.GetUnicodeKey();
    const KeyDecision d = DecideKey(KeyPoint::GridChar, int(c), event.GetModifiers(), State());
    if (d.action == KeyAction::EraseInBox) {
        box->SetFocus();
        long from = 0, to = 0;
        box->GetSelection(&from, &to);
        if (from == to && from > 0)
            from--;
        if (from != to)
            box->Remove(from, to);
    } else if (d.action == KeyAction::TypeInBox) {
        box->SetFocus();
        box->WriteText(wxString(c));
    } else {
        event.Skip();
    }
}

void PanelKeys::OnChildFocus(wxChildFocusEvent &event)
{
    // Nothing in the panel but the search box takes typing: a click into
    // the grid (or a picture) leaves the keyboard with the box.
    event.Skip();
    if (event.GetWindow() == box)
        return;
    CallAfter([this] {
        wxWindow *focus = wxWindow::FindFocus();
        if (focus && focus != box && IsInside(focus, panel))
            box->SetFocus();
    });
}
