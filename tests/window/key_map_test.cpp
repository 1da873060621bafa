// The key map: which point of a key's way decides it and what it does,
// where the window's state changes the answer.
#include "KeyMap.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

namespace {

// Makes the state most cases start from. Fields not set here keep the defaults of KeyState, and a
// case that needs another one sets it on its own copy.
KeyState With(bool fullText, bool entryOpen)
{
    KeyState s;
    s.fullText = fullText;
    s.entryOpen = entryOpen;
    // Set for the grid's cases too, so in this table the KeyPoint alone tells the box's keys from
    // the grid's.
    s.boxFocused = true;
    return s;
}

// Calls DecideKey directly, with no window or events, so each row is a full statement of one
// decision: the point, the key, the modifiers and the state go in, and the three fields of
// KeyDecision come out.
TEST(KeyMap, EachKeyIsDecidedWhereTheWindowsStateSays)
{
    // Each of these three states differs from the plain one in a single field, so a changed answer
    // can only come from that field. Tab, for example, gives TakeSuggestion with suggesting and
    // PassOn without it.
    KeyState suggesting = With(false, false);
    suggesting.suggestionOffered = true;
    KeyState selected = With(false, false);
    selected.boxSelection = true;
    KeyState caretAtEnd = With(false, false);
    caretAtEnd.caretAtEnd = true;
    // The same key can be asked about at several points, and just one of them may act. Down in the
    // box is passed on at key-down and scrolls one row at BoxChar; the grid scrolls at key-down
    // already. A new key needs a row for each point where its answer matters.
    const struct {
        const char *what;
        KeyPoint at;
        int code, mods;
        KeyState state;
        KeyAction action;
        // Signed, with negative numbers going up: Page Up is -10 and Down is 1. It is 0 for every
        // action but ScrollRows.
        int32_t rows;
        // Tells that the key closes an entry as a side effect, whether or not one is open: Ctrl+C
        // with a selection gives true though entryOpen is false. The CloseEntry action itself
        // leaves it false, since there closing is the action.
        bool closesEntry;
    } cases[] = {
        {"Ctrl+F toggles", KeyPoint::Hook, 'F', wxMOD_CONTROL, With(true, true), KeyAction::ToggleFullText, 0, false},
        {"F3 toggles scanning", KeyPoint::Hook, WXK_F3, wxMOD_NONE, With(true, true), KeyAction::ToggleScanning, 0, false},
        {"Shift+F3 does not", KeyPoint::Hook, WXK_F3, wxMOD_SHIFT, With(false, false), KeyAction::PassOn, 0, false},
        // Escape: the entry shown first, then the full-text mode.
        {"Escape closes the entry", KeyPoint::Hook, WXK_ESCAPE, wxMOD_NONE, With(true, true), KeyAction::CloseEntry, 0, false},
        {"Shift+Escape too", KeyPoint::Hook, WXK_ESCAPE, wxMOD_SHIFT, With(false, true), KeyAction::CloseEntry, 0, false},
        {"Escape leaves full text", KeyPoint::Hook, WXK_ESCAPE, wxMOD_NONE, With(true, false), KeyAction::LeaveFullText, 0, false},
        {"Enter leaves full text", KeyPoint::Hook, WXK_NUMPAD_ENTER, wxMOD_NONE, With(true, false), KeyAction::LeaveFullText, 0, false},
        {"Escape else types on", KeyPoint::Hook, WXK_ESCAPE, wxMOD_NONE, With(false, false), KeyAction::PassOn, 0, false},
        {"Tab takes a suggestion", KeyPoint::Hook, WXK_TAB, wxMOD_NONE, suggesting, KeyAction::TakeSuggestion, 0, false},
        {"Tab without one moves on", KeyPoint::Hook, WXK_TAB, wxMOD_NONE, With(false, false), KeyAction::PassOn, 0, false},
        {"F2 shows the entry", KeyPoint::BoxKeyDown, WXK_F2, wxMOD_NONE, With(false, false), KeyAction::ShowTopEntry, 0, false},
        {"Ctrl+Enter too", KeyPoint::GridKeyDown, WXK_RETURN, wxMOD_CONTROL, With(false, false), KeyAction::ShowTopEntry, 0, false},
        {"Ctrl+C copies the row", KeyPoint::BoxKeyDown, 'C', wxMOD_CONTROL, With(false, false), KeyAction::CopyTopRow, 0, false},
        {"Ctrl+Shift+C the headword", KeyPoint::GridKeyDown, 'C', wxMOD_CONTROL | wxMOD_SHIFT, selected, KeyAction::CopyTopHeadword, 0, false},
        {"Ctrl+C copies a selection", KeyPoint::BoxKeyDown, 'C', wxMOD_CONTROL, selected, KeyAction::PassOn, 0, true},
        {"a letter closes the entry", KeyPoint::BoxKeyDown, 'A', wxMOD_NONE, With(false, true), KeyAction::PassOn, 0, true},
        {"Shift alone does not", KeyPoint::GridKeyDown, WXK_SHIFT, wxMOD_SHIFT, With(false, true), KeyAction::PassOn, 0, false},
        {"the box scrolls on its characters", KeyPoint::BoxKeyDown, WXK_DOWN, wxMOD_NONE, With(false, false), KeyAction::PassOn, 0, true},
        {"the grid scrolls on key-down", KeyPoint::GridKeyDown, WXK_NUMPAD_PAGEUP, wxMOD_NONE, With(false, false), KeyAction::ScrollRows, -10, true},
        {"Down in the box", KeyPoint::BoxChar, WXK_DOWN, wxMOD_NONE, With(false, false), KeyAction::ScrollRows, 1, false},
        {"Alt+Up still scrolls", KeyPoint::BoxChar, WXK_UP, wxMOD_ALT, With(false, false), KeyAction::ScrollRows, -1, false},
        {"Alt+Left", KeyPoint::BoxChar, WXK_NUMPAD_LEFT, wxMOD_ALT, With(false, false), KeyAction::PreviousDictionary, 0, false},
        {"Alt+Right", KeyPoint::BoxChar, WXK_RIGHT, wxMOD_ALT, With(false, false), KeyAction::NextDictionary, 0, false},
        {"Right moves the caret", KeyPoint::BoxChar, WXK_RIGHT, wxMOD_NONE, With(false, false), KeyAction::PassOn, 0, false},
        {"Delete at the end clears", KeyPoint::BoxChar, WXK_DELETE, wxMOD_NONE, caretAtEnd, KeyAction::ClearBox, 0, false},
        {"Delete elsewhere deletes", KeyPoint::BoxChar, WXK_DELETE, wxMOD_NONE, With(false, false), KeyAction::PassOn, 0, false},
        {"a letter in the grid", KeyPoint::GridChar, 'x', wxMOD_SHIFT, With(false, false), KeyAction::TypeInBox, 0, false},
        {"Backspace in the grid", KeyPoint::GridChar, WXK_BACK, wxMOD_NONE, With(false, false), KeyAction::EraseInBox, 0, false},
        {"Ctrl+x in the grid", KeyPoint::GridChar, 'x', wxMOD_CONTROL, With(false, false), KeyAction::PassOn, 0, false},
        {"a control character", KeyPoint::GridChar, '\t', wxMOD_NONE, With(false, false), KeyAction::PassOn, 0, false},
    };
    // The checks do not stop the loop, so one run reports every wrong row, and what names the row
    // in the message.
    for (const auto &c : cases) {
        const KeyDecision d = DecideKey(c.at, c.code, c.mods, c.state);
        EXPECT_EQ(d.action, c.action) << c.what;
        EXPECT_EQ(d.rows, c.rows) << c.what;
        EXPECT_EQ(d.closesEntry, c.closesEntry) << c.what;
    }
}

}  // namespace
