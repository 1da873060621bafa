// Every key the window acts on, decided in one place.
//
// A key press reaches the window at up to four points, in this order, and a
// key decided at one point goes no further: the panel's hook (whichever
// child has the focus), the key-down of the search box or of the grid, and
// the characters of the search box or of the grid. What each point does
// with a key is in DecideKey; the handlers only carry it out.
#ifndef QUILLO_KEY_MAP_H
#define QUILLO_KEY_MAP_H

#include <cstdint>

enum class KeyPoint {
    Hook,         // the panel's hook
    BoxKeyDown,   // the search box's key-down
    GridKeyDown,  // the grid's key-down
    BoxChar,      // the search box's characters
    GridChar,     // the grid's characters: its code is the character's
};

enum class KeyAction {
    PassOn,  // not the window's: the control with the focus handles it
    ToggleFullText,
    ToggleScanning,  // looking up what other programs select
    LeaveFullText,
    TakeSuggestion,
    ShowTopEntry,
    CopyTopRow,
    CopyTopHeadword,
    CloseEntry,
    ScrollRows,  // by KeyDecision::rows
    PreviousDictionary,
    NextDictionary,
    ClearBox,      // Delete with the caret at the end of the text
    EraseInBox,    // Backspace typed in the grid: the box takes it
    TypeInBox,     // a character typed in the grid: the box takes it
};

// What the window is in when the key comes.
struct KeyState {
    bool fullText = false;           // the full-text mode is on
    bool entryOpen = false;          // a pop-up shows a whole entry
    bool suggestionOffered = false;  // the name label offers headwords
    bool boxFocused = false;         // the search box has the focus
    bool boxSelection = false;       // the search box has selected text
    bool caretAtEnd = false;         // the box's caret is after its last character
};

struct KeyDecision {
    KeyAction action = KeyAction::PassOn;
    int32_t rows = 0;           // for ScrollRows: negative moves up
    bool closesEntry = false;   // with PassOn: the entry shown closes first
};

// code is the key's code (at GridChar, the character's), modifiers the
// wxMOD_ flags held.
KeyDecision DecideKey(KeyPoint at, int code, int modifiers, const KeyState &state);

// The rows an arrow or page key moves the top row by; 0 for other keys.
int32_t ScrollStep(int code);

#endif
