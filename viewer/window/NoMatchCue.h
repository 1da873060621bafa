// The sign on the search box that no headword begins with the typed word
// (or, in full-text mode, that no line holds it): the box is tinted and its
// accessible description says why.
#ifndef QUILLO_NO_MATCH_CUE_H
#define QUILLO_NO_MATCH_CUE_H

#include <wx/colour.h>
#include <wx/string.h>

class wxTextCtrl;

class NoMatchCue {
public:
    static const wxColour kTint;  // the search box's background while nothing matches
    static const wxColour kText;  // and its text

    explicit NoMatchCue(wxTextCtrl *box) : box_(box) {}

    // Tints the box, or takes the tint off, and describes why.
    void Show(bool none, const wxString &description);
    bool Shown() const { return shown_; }

private:
    wxTextCtrl *box_;
    bool shown_ = false;
};

#endif
