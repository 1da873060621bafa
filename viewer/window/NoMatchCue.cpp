#include "NoMatchCue.h"

#include "AccessibleName.h"

#include <wx/textctrl.h>

// A light red, as browsers tint their find bar; the text is set dark with
// it so that it stays readable under a dark theme.
const wxColour NoMatchCue::kTint(255, 210, 210);
const wxColour NoMatchCue::kText(0, 0, 0);

void NoMatchCue::Show(bool none, const wxString &description)
{
    if (none != shown_) {
        box_->SetBackgroundColour(none ? kTint : wxNullColour);
        box_->SetForegroundColour(none ? kText : wxNullColour);
        box_->Refresh();
        if (!none)
            SetAccessibleDescription(box_, wxString());
    }
    if (none)
        SetAccessibleDescription(box_, description);
    shown_ = none;
}
