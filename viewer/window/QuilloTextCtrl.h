// The search box: every change of its text searches at once, and the arrow
// and page keys move the grid's top row without leaving the box (the key
// map, KeyMap.h, decides which key does what).
#ifndef QUILLO_QUILLO_TEXT_CTRL_H
#define QUILLO_QUILLO_TEXT_CTRL_H

#include <wx/textctrl.h>

#include <cstdint>
#include <functional>

class QuilloTextCtrl : public wxTextCtrl {
public:
    // The parent must be the search panel, which the box drives.
    QuilloTextCtrl(wxWindow *parent, const wxPoint &pos);
    ~QuilloTextCtrl() override;

    // Takes the focus and keeps the caret and selection where they were:
    // GTK selects the whole text of an entry that takes the focus, and after
    // a dictionary switch the next key would then replace the word.
    void SetFocus() override;

    // Hands the text to the search unless it is the text handed on last
    // and forced is false.
    void CheckText(bool forced);
    // What CheckText calls to search the text; the panel sets it.
    using Search = std::function<void(bool forced)>;
    void SetSearch(Search search) { search_ = std::move(search); }

    // The box's text as it is looked up: without the white space and the
    // punctuation at its ends that come with a pasted or selected word,
    // keeping wildcards and enclosing quotes (TrimTypedTerm).
    wxString LookupWord() const;

    wxString lastText;  // the text last handed on for a search

private:
    Search search_;
    void OnChar(wxKeyEvent &event);
    void OnTextChange(wxCommandEvent &event);
    // Makes line breaks pasted into the box spaces, the box being one line;
    // false when it held none.
    bool JoinLines();

    wxDECLARE_EVENT_TABLE();
};

#endif
