#include "KeyMap.h"

#include <wx/defs.h>

namespace {
const int32_t kLineStep = 1;
const int32_t kPageStep = 10;

// Keys that only change what other keys mean: they are no typing.
bool IsModifierKey(int code)
{
    switch (code) {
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

bool IsEnter(int code)
{
    return code == WXK_RETURN || code == WXK_NUMPAD_ENTER;
}

KeyDecision Do(KeyAction action, int32_t rows = 0)
{
    KeyDecision d;
    d.action = action;
    d.rows = rows;
    return d;
}

KeyDecision AtHook(int code, int mods, const KeyState &state)
{
    if (code == 'F' && mods == wxMOD_CONTROL)
        return Do(KeyAction::ToggleFullText);
    if (code == WXK_F3 && mods == wxMOD_NONE)
        return Do(KeyAction::ToggleScanning);
    // Escape closes the entry shown first, then leaves the full-text mode.
    if (code == WXK_ESCAPE && state.entryOpen)
        return Do(KeyAction::CloseEntry);
    if (state.fullText && mods == wxMOD_NONE && (IsEnter(code) || code == WXK_ESCAPE))
        return Do(KeyAction::LeaveFullText);
    if (code == WXK_TAB && mods == wxMOD_NONE && state.boxFocused && state.suggestionOffered)
        return Do(KeyAction::TakeSuggestion);
    return Do(KeyAction::PassOn);
}

// The box's and the grid's key-down: the commands on the top row's entry.
KeyDecision AtKeyDown(KeyPoint at, int code, int mods, const KeyState &state)
{
    if ((code == WXK_F2 && mods == wxMOD_NONE) || (mods == wxMOD_CONTROL && IsEnter(code)))
        return Do(KeyAction::ShowTopEntry);
    // With text selected in the box, Ctrl+C copies it as usual.
    const bool selection = at == KeyPoint::BoxKeyDown && state.boxSelection;
    if (code == 'C' && mods == wxMOD_CONTROL && !selection)
        return Do(KeyAction::CopyTopRow);
    if (code == 'C' && mods == (wxMOD_CONTROL | wxMOD_SHIFT) && !selection)
        return Do(KeyAction::CopyTopHeadword);
    // The grid's own moves would scroll its window away from the top row.
    if (at == KeyPoint::GridKeyDown) {
        if (const int32_t rows = ScrollStep(code)) {
            KeyDecision d = Do(KeyAction::ScrollRows, rows);
            d.closesEntry = true;
            return d;
        }
    }
    KeyDecision d = Do(KeyAction::PassOn);
    d.closesEntry = !IsModifierKey(code);
    return d;
}

KeyDecision AtBoxChar(int code, int mods, const KeyState &state)
{
    if (const int32_t rows = ScrollStep(code))
        return Do(KeyAction::ScrollRows, rows);
    const bool alt = (mods & wxMOD_ALT) != 0;
    switch (code) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (alt)
            return Do(KeyAction::PreviousDictionary);
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        if (alt)
            return Do(KeyAction::NextDictionary);
        break;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        if (state.caretAtEnd)
            return Do(KeyAction::ClearBox);
        break;
    default:
        break;
    }
    return Do(KeyAction::PassOn);
}

// A character typed while the grid has the focus goes into the search box.
KeyDecision AtGridChar(int c, int mods)
{
    if ((mods & (wxMOD_CONTROL | wxMOD_ALT)) != 0 || c == WXK_NONE)
        return Do(KeyAction::PassOn);
    if (c == WXK_BACK)
        return Do(KeyAction::EraseInBox);
    if (c < 32 || c == WXK_DELETE)
        return Do(KeyAction::PassOn);
    return Do(KeyAction::TypeInBox);
}

}  // namespace

// GTK gives the keypad's keys codes of their own; they mean the same.
int32_t ScrollStep(int code)
{
    switch (code) {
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

KeyDecision DecideKey(KeyPoint at, int code, int modifiers, const KeyState &state)
{
    switch (at) {
    case KeyPoint::Hook:
        return AtHook(code, modifiers, state);
    case KeyPoint::BoxKeyDown:
    case KeyPoint::GridKeyDown:
        return AtKeyDown(at, code, modifiers, state);
    case KeyPoint::BoxChar:
        return AtBoxChar(code, modifiers, state);
    case KeyPoint::GridChar:
        return AtGridChar(code, modifiers);
    }
    return KeyDecision{};
}
