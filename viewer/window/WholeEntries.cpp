#include "WholeEntries.h"

#include "BigGridTable.h"
#include "EntryPopup.h"
#include "QuilloGrid.h"
#include "SearchHost.h"
#include "ShownRows.h"

#include <wx/clipbrd.h>
#include <wx/stattext.h>
#include <wx/dataobj.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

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

WholeEntries::WholeEntries(wxWindow *popupParent, QuilloGrid *shownGrid, BigGridTable *rows,
                           const ShownRows *shownRows, SearchHost *searchHost)
    : parent(popupParent), grid(shownGrid), table(rows), shown(shownRows), host(searchHost), hoverTimer(this)
{
    wxWindow *gridWindow = grid->GetGridWindow();
    gridWindow->Bind(wxEVT_MOTION, &WholeEntries::OnGridMotion, this);
    gridWindow->Bind(wxEVT_LEAVE_WINDOW, &WholeEntries::OnGridLeave, this);
    gridWindow->Bind(wxEVT_LEFT_DOWN, &WholeEntries::OnGridClick, this);
    if (wxWindow *frame = wxGetTopLevelParent(parent))
        frame->Bind(wxEVT_ACTIVATE, &WholeEntries::OnActivate, this);
    Bind(wxEVT_TIMER, &WholeEntries::OnHoverTimer, this);
}

// The handlers bound above go with this handler.
WholeEntries::~WholeEntries() = default;

bool WholeEntries::ShowEntry(int32_t line, const wxPoint &anchor)
{
    CloseEntry();
    const DictionaryModel::Entry entry = table->WholeEntry(line);
    if (!entry.read)
        return false;
    auto *entryPopup = new EntryPopup(parent, entry);
    // A click on the pop-up closes it, as does leaving one a hover opened.
    wxWindow *parts[] = {entryPopup, entryPopup->text};
    for (wxWindow *w : parts) {
        w->Bind(wxEVT_LEAVE_WINDOW, &WholeEntries::OnPopupLeave, this);
        w->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent &) { CloseEntry(); });
    }
    popupFromHover = false;
    popup = entryPopup;
    entryPopup->ShowNear(anchor);
    return true;
}

bool WholeEntries::ShowTopEntry()
{
    hoverTimer.Stop();
    return ShowEntry(shown->TopLine(), grid->GetGridWindow()->GetScreenPosition());
}

void WholeEntries::CloseEntry()
{
    EntryPopup *open = popup.get();
    if (!open)
        return;
    popup = nullptr;
    popupFromHover = false;
    open->Hide();
    // Not at once: this may run inside one of the pop-up's own handlers.
    wxWeakRef<EntryPopup> doomed(open);
    CallAfter([doomed] {
        if (doomed)
            doomed->Destroy();
    });
}

void WholeEntries::AfterSearch()
{
    CloseEntry();
    if (copyCutShown) {
        copyCutShown = false;
        host->ShowName();
    }
}

bool WholeEntries::CopyTopRow(bool headwordOnly)
{
    const DictionaryModel::Entry entry = table->WholeEntry(shown->TopLine(), copiedMost);
    if (!entry.read)
        return false;
    // A line too long to copy whole is copied as far as it goes, and the
    // status says so until the next search.
    if (entry.cut) {
        host->SetStatus(wxString("Copied only the beginning of a long entry"), true);
        copyCutShown = true;
    }
    return CopyToClipboards(headwordOnly ? entry.headword : entry.headword + "\t" + entry.translation);
}

void WholeEntries::OnGridMotion(wxMouseEvent &event)
{
    event.Skip();
    hoverAt = grid->GetGridWindow()->ClientToScreen(event.GetPosition());
    const int y = grid->CalcUnscrolledPosition(event.GetPosition()).y;
    const int gridRow = event.Dragging() ? wxNOT_FOUND : grid->YToRow(y);
    const int32_t line = gridRow == wxNOT_FOUND ? -1 : shown->LineAt(gridRow);
    if (line == hoverLine)
        return;
    hoverLine = line;
    if (popupFromHover)
        CloseEntry();
    if (line >= 0)
        hoverTimer.StartOnce(kHoverDelayMs);
    else
        hoverTimer.Stop();
}

void WholeEntries::OnGridLeave(wxMouseEvent &event)
{
    event.Skip();
    hoverTimer.Stop();
    hoverLine = -1;
    // A pop-up moved under the mouse to stay on the screen is not left.
    if (popupFromHover && popup && !popup->GetScreenRect().Contains(wxGetMousePosition()))
        CloseEntry();
}

void WholeEntries::OnGridClick(wxMouseEvent &event)
{
    event.Skip();
    hoverTimer.Stop();
    CloseEntry();
}

void WholeEntries::OnPopupLeave(wxMouseEvent &event)
{
    // Passing between the pop-up's margin and its text leaves neither.
    event.Skip();
    if (popupFromHover && popup && !popup->GetScreenRect().Contains(wxGetMousePosition()))
        CloseEntry();
}

void WholeEntries::OnHoverTimer(wxTimerEvent &)
{
    // Beside the pointer, as a tooltip stands.
    if (hoverLine >= 0 && ShowEntry(hoverLine, hoverAt + wxPoint(12, 20)))
        popupFromHover = true;
}

void WholeEntries::OnActivate(wxActivateEvent &event)
{
    event.Skip();
    if (!event.GetActive())
        CloseEntry();
}
