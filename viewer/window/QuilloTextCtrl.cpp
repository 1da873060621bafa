#include "QuilloTextCtrl.h"

#include "OutsideText.h"
#include "QuilloPanel.h"

namespace {
const int32_t kLineStep = 1;
const int32_t kPageStep = 10;
}

// GTK gives the keypad's keys codes of their own; they mean the same.
int32_t QuilloTextCtrl::ScrollStep(int keyCode)
{
    switch (keyCode) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return -kLineStep;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return kLineStep;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return -kPageStep;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return kPageStep;
    default:
        return 0;
    }
}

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
    if (const int32_t step = ScrollStep(event.GetKeyCode())) {
        panel->ScrollRows(step);
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (event.AltDown()) {
            if (panel->currentDictionary >= 1)
                panel->HandleCommand(QuilloPanel::kFirstDictionaryId + panel->currentDictionary - 1);
            return;
        }
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        if (event.AltDown()) {
            panel->HandleCommand(QuilloPanel::kFirstDictionaryId + panel->currentDictionary + 1);
            return;
        }
        break;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        if (GetInsertionPoint() == GetLastPosition()) {
            // Clear() would raise a text event, and the search it starts
            // would come on top of this one.
            ChangeValue(wxEmptyString);
            CheckText(true);
            return;
        }
        break;
    default:
        break;
    }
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
    if (auto *panel = dynamic_cast<QuilloPanel *>(GetParent()))
        panel->SearchWord(forced);
}

wxString QuilloTextCtrl::LookupWord() const
{
    return wxString::FromUTF8(TrimOutsideText(GetValue().utf8_string()));
}

bool QuilloTextCtrl::JoinLines()
{
    const wxString text = GetValue();
    if (text.find_first_of("\r\n") == wxString::npos)
        return false;
    const long caret = GetInsertionPoint();
    long joinedCaret = caret;
    wxString joined;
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
    JoinLines();
    CheckText(true);
}
