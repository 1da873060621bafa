/*
 * Brings words from outside to the panel by two paths. A request goes through Apply, which fills
 * the search box and may raise the frame; a watched selection goes through LookUpSelection, which
 * shows a pop-up whose open callback leads back into Apply. SetScanning starts and stops the
 * watcher that feeds the second path.
 */
#include "OutsideReach.h"

#include "ConfigParser.h"
#include "OutsideText.h"
#include "OutsideWord.h"
#include "QuilloPanel.h"
#include "QuilloTextCtrl.h"
#include "ScanPopup.h"
#include "SelectionOnce.h"
#include "SelectionWatcher.h"
#include "SingleInstance.h"
#include "StateTrace.h"

#include <wx/frame.h>
#include <wx/tglbtn.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Bytes that are not valid UTF-8 give an empty string.
wxString FromUtf8(const std::string &s)
{
    return wxString::FromUTF8(s.data(), s.size());
}

// The pause of Quillo.ini in the working directory (the dictionary folder).
int ScanPauseMs()
{
    std::string text;
    if (!ReadFileBytes("Quillo.ini", &text))
        return ConfigFile::kDefaultScanPauseMs;
    return ParseConfig(text, false).scanPauseMs;
}

} // namespace

// The watcher is only made here; it starts with the first SetScanning(true).
OutsideReach::OutsideReach(wxFrame *theFrame, QuilloPanel *thePanel, std::unique_ptr<SingleInstance> theInstance)
    : frame(theFrame), panel(thePanel), instance(std::move(theInstance)),
      watcher(std::make_unique<SelectionWatcher>([this](const std::string &text) { LookUpSelection(text); }))
{
    tracing = TraceRequested();
    if (instance)
        instance->Listen([this](const StartRequest &request) { Apply(request, true); });

    // The panel, as parent, owns the button; toggle and scanToggle are plain pointers to it.
    toggle = new wxToggleButton(panel, wxID_ANY, "Scan", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    toggle->SetToolTip("Look up each word selected in other programs, in a pop-up (F3)");
    toggle->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent &event) { SetScanning(event.IsChecked()); });
    panel->scanToggle = toggle;
    panel->SetScanToggle([this] { SetScanning(!Scanning()); });
}

// Defaulted here because the header only declares the classes held by unique_ptr, and deleting
// them needs their full types.
OutsideReach::~OutsideReach() = default;

void OutsideReach::Apply(const StartRequest &request, bool raise)
{
    if (request.scan)
        SetScanning(true);
    if (request.selection)
        ReadSelectionOnce(alive, [this](const std::string &text) { Search(text); });
    // ParseCommandLine refuses a word beside --selection, so for such a request the word is empty
    // and this does nothing; the text arrives later through the callback above.
    Search(request.word);
    if (raise) {
        frame->Iconize(false);
        frame->Show();
        // Shown as the window of the start that asked, with the desktop's
        // token for it, a window manager that prevents focus stealing lets
        // it come to the front.
        if (!request.activationToken.empty())
            gtk_window_set_startup_id(GTK_WINDOW(frame->GetHandle()), request.activationToken.c_str());
        frame->Raise();
    }
}

void OutsideReach::Search(const std::string &text)
{
    const std::string word = TrimOutsideText(text);
    if (word.empty())
        return;
    panel->searchBox->SetValue(FromUtf8(word));
    panel->searchBox->SetInsertionPointEnd();
}

void OutsideReach::SetScanning(bool on)
{
    if (on)
        watcher->Start(ScanPauseMs());
    else
        watcher->Stop();
    if (!on && popup)
        popup->Close();
    // Taken from the watcher and not from on, so the button shows what is really the case.
    // SetValue sends no toggle event and so does not lead back here.
    toggle->SetValue(watcher->Watching());
    Trace("scan", wxString::Format("on=%d", watcher->Watching() ? 1 : 0));
}

bool OutsideReach::Scanning() const
{
    return watcher->Watching();
}

void OutsideReach::LookUpSelection(const std::string &text)
{
    const std::string trimmed = TrimOutsideText(text);
    if (!ShortEnoughToScan(trimmed))
        return;
    const wxString word = FromUtf8(trimmed);
    // One pop-up at a time. The weak reference is null once the earlier one has been destroyed.
    if (popup)
        popup->Close();
    // The word is captured by value because the callback runs after this call has returned. The
    // request leaves scan and selection unset, so opening the window does not change scanning.
    auto open = [this, trimmed] {
        StartRequest request;
        request.word = trimmed;
        Apply(request, true);
    };
    auto closed = [this, word] { Trace("popup", "shown=0 word=" + word); };
    popup = new ScanPopup(frame, AnswerFor(panel->Bar(), *panel->table, &panel->Offers(), word), open, closed);
    popup->ShowAtPointer();
    Trace("popup", "shown=1 word=" + word);
}

// QUILLO_TRACE=1 lines of their own beside the state lines, so that tools
// outside can follow scanning: "quillo scan: on=1", "quillo popup: shown=1
// word=WORD".
void OutsideReach::Trace(const char *kind, const wxString &fields) const
{
    if (!tracing)
        return;
    std::fprintf(stderr, "quillo %s: %s\n", kind, fields.utf8_string().c_str());
    std::fflush(stderr);
}
