#include "CloseUnderBoxes.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace {

// GTK hands a close request for a window outside the running box to nobody,
// before any handler of the window sees it. While a box runs, this object
// takes the display's events first (and gives GTK all others): told when a
// box opens and closes by the toolkit's hook for modal dialogs.
class CloseUnderBoxes : public wxModalDialogHook {
public:
    explicit CloseUnderBoxes(wxFrame *frame) : frame_(frame) { Register(); }
    ~CloseUnderBoxes() override
    {
        if (!boxes_.empty())
            gdk_event_handler_set(ToGtk, nullptr, nullptr);
    }
    CloseUnderBoxes(const CloseUnderBoxes &) = delete;
    CloseUnderBoxes &operator=(const CloseUnderBoxes &) = delete;

protected:
    int Enter(wxDialog *dialog) override
    {
        if (boxes_.empty())
            gdk_event_handler_set(Take, this, nullptr);
        boxes_.push_back(dialog);
        return wxID_NONE;
    }

    void Exit(wxDialog *dialog) override
    {
        boxes_.erase(std::remove(boxes_.begin(), boxes_.end(), dialog), boxes_.end());
        if (boxes_.empty())
            gdk_event_handler_set(ToGtk, nullptr, nullptr);
    }

private:
    static void ToGtk(GdkEvent *event, gpointer) { gtk_main_do_event(event); }

    static void Take(GdkEvent *event, gpointer self)
    {
        auto *closer = static_cast<CloseUnderBoxes *>(self);
        if (event->type == GDK_DELETE && closer->frame_ && closer->frame_->GetHandle() &&
            event->any.window == gtk_widget_get_window(closer->frame_->GetHandle()))
            closer->CloseAll();
        else
            gtk_main_do_event(event);
    }

    // Answers every open box as its close button would; the window closes
    // once the last has returned.
    void CloseAll()
    {
        for (wxDialog *dialog : boxes_) {
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            else if (dialog->GetHandle() && GTK_IS_DIALOG(dialog->GetHandle()))
                gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_DELETE_EVENT);
        }
        CloseWhenBoxesAreGone();
    }

    void CloseWhenBoxesAreGone()
    {
        wxTheApp->CallAfter([this, frame = frame_] {
            if (!frame)
                return;
            if (boxes_.empty())
                frame->Close();
            else
                CloseWhenBoxesAreGone();
        });
    }

    wxWeakRef<wxFrame> frame_;
    std::vector<wxDialog *> boxes_;  // open, innermost last
};

} // namespace

void KeepClosableUnderBoxes(wxFrame *frame)
{
    auto *closer = new CloseUnderBoxes(frame);
    frame->Bind(wxEVT_DESTROY, [frame, closer](wxWindowDestroyEvent &event) {
        if (event.GetEventObject() == frame)
            delete closer;
        event.Skip();
    });
}
