// What the helpers of the search may ask of the window they serve, and no
// more: the word in the search box, another search of it, the keyboard back
// in the box, and the status in the name label's place. The panel answers;
// the rows shown and the no-match cue are asked of their own owners.
#ifndef QUILLO_SEARCH_HOST_H
#define QUILLO_SEARCH_HOST_H

#include <wx/string.h>

class SearchHost {
public:
    virtual ~SearchHost() = default;

    // The word in the search box.
    virtual wxString Word() const = 0;
    // Puts word in the search box, whose text event looks it up.
    virtual void PutWord(const wxString &word) = 0;
    // Looks the box's word up again.
    virtual void SearchAgain() = 0;
    // Gives the keyboard back to the search box.
    virtual void FocusBox() = 0;
    // Shows text in the name label's place (a hit count, suggestions); with
    // layOut the window is laid out again, which cuts a long text short of
    // the dictionary buttons.
    virtual void SetStatus(const wxString &text, bool layOut) = 0;
    // The name label shows the dictionary's name again.
    virtual void ShowName() = 0;
};

#endif
