/*
 * Turns keys and text changes in the search box into scrolling, dictionary switches and searches.
 * OnChar asks DecideKey about a key first; one with no action here goes on to the toolkit, and the
 * text it changes comes back through OnTextChange. Both routes reach the search through CheckText,
 * which keeps lastText.
 */
#include "QuilloTextCtrl.h"

#include "KeyMap.h"
#include "OutsideText.h"
#include "QuilloPanel.h"

wxBEGIN_EVENT_TABLE(QuilloTextCtrl, wxTextCtrl)
    EVT_CHAR(QuilloTextCtrl::OnChar)
    EVT_TEXT(wxID_ANY, QuilloTextCtrl::OnTextChange)
    EVT_TEXT_ENTER(wxID_ANY, QuilloTextCtrl::OnTextChange)
wxEND_EVENT_TABLE()

QuilloTextCtrl::QuilloTextCtrl(wxWindow *parent, const wxPoint &pos)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, pos, wxDefaultSize, wxTE_PROCESS_ENTER)
{
}

QuilloTextCtrl::~QuilloTextCtrl() = default;

void QuilloTextCtrl::OnChar(wxKeyEvent &event)
{
    auto *panel = dynamic_cast<QuilloPanel *>(GetParent());
    if (!panel) {
        event.Skip();
        return;
    }
    KeyState state;
    state.caretAtEnd = GetInsertionPoint() == GetLastPosition();
    const KeyDecision d = DecideKey(KeyPoint::BoxChar, event.GetKeyCode(), event.GetModifiers(), state);
    switch (d.action) {
    case KeyAction::ScrollRows:
        panel->ScrollRows(d.rows);
        return;
    case KeyAction::PreviousDictionary:
        // On dictionary 0 the key does nothing, as there is no id below it. The next case has no
        // such check and relies on HandleCommand dropping an id that is no switch.
        if (panel->currentDictionary >= 1)
            panel->HandleCommand(QuilloPanel::kFirstDictionaryId + panel->currentDictionary - 1);
        return;
    case KeyAction::NextDictionary:
        panel->HandleCommand(QuilloPanel::kFirstDictionaryId + panel->currentDictionary + 1);
        return;
    case KeyAction::ClearBox:
        // Clear() would raise a text event, and the search it starts would
        // come on top of this one.
        ChangeValue(wxEmptyString);
        // ChangeValue raises no text event, so the search has to be asked for here.
        CheckText(true);
        return;
    default:
        break;
    }
    // The key has not reached the text yet, so this sees the text before it.
    CheckText(false);
    event.Skip();
}

void QuilloTextCtrl::SetFocus()
{
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    const long caret = GetInsertionPoint();
    wxTextCtrl::SetFocus();
    // Setting the insertion point drops a selection, so it is used only when there was none.
    if (from != to)
        SetSelection(from, to);
    else
        SetInsertionPoint(caret);
}

void QuilloTextCtrl::CheckText(bool forced)
{
    const wxString text = GetValue();
    if (!forced && text == lastText)
        return;
    lastText = text;
    if (search_)
        search_(forced);
}

wxString QuilloTextCtrl::LookupWord() const
{
    return wxString::FromUTF8(TrimTypedTerm(GetValue().utf8_string()));
}

bool QuilloTextCtrl::JoinLines()
{
    const wxString text = GetValue();
    if (text.find_first_of("\r\n") == wxString::npos)
        return false;
    const long caret = GetInsertionPoint();
    long joinedCaret = caret;
    wxString joined;
    // A "\r\n" pair becomes one space: its '\r' is dropped and a caret behind it moves back by
    // one. "ab\r\ncd" with the caret at 6 becomes "ab cd" with the caret at 5.
    for (size_t i = 0; i < text.length(); i++) {
        if (text[i] == '\r' && i + 1 < text.length() && text[i + 1] == '\n') {
            if (long(i) < caret)
                joinedCaret--;
            continue;
        }
        joined += text[i] == '\r' || text[i] == '\n' ? wxUniChar(' ') : text[i];
    }
    ChangeValue(joined);
    SetInsertionPoint(joinedCaret);
    return true;
}

void QuilloTextCtrl::OnTextChange(wxCommandEvent &event)
{
    event.Skip();
    // Joined first, so that the search gets the text as one line.
    JoinLines();
    CheckText(true);
}
