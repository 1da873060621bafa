// How words from outside reach the window: requests handed over by later
// starts of quillo (a word to search, a raise, scanning on) and the command
// line's own, and scanning: each new selection of another program looked up
// in a pop-up beside the pointer. Scanning is switched by a toggle right of
// the search box, by F3 in the window and by --scan. Owned by the frame
// (its client object), so it goes with the window.
#ifndef QUILLO_OUTSIDE_REACH_H
#define QUILLO_OUTSIDE_REACH_H

#include "CommandLine.h"

#include <wx/clntdata.h>
#include <wx/weakref.h>

#include <memory>
#include <string>

class QuilloPanel;
class ScanPopup;
class SelectionWatcher;
class SingleInstance;
class wxFrame;
class wxToggleButton;

class OutsideReach : public wxClientData {
public:
    // Listens for later starts when instance is given.
    OutsideReach(wxFrame *frame, QuilloPanel *panel, std::unique_ptr<SingleInstance> instance);
    ~OutsideReach() override;

    // Searches the request's word, trimmed, in the window (or the
    // selection's text once it came, for a request of the selection) and
    // turns scanning on when the request says so; raises the window when
    // raise is set.
    void Apply(const StartRequest &request, bool raise);

    // Scanning on or off; the pause is read from Quillo.ini's [Settings]
    // each time it is turned on.
    void SetScanning(bool on);
    bool Scanning() const;

private:
    // Searches text, trimmed, unless nothing is left of it.
    void Search(const std::string &text);
    // A selection's text: looked up in the pop-up when it is a word or few.
    void LookUpSelection(const std::string &text);
    void Trace(const char *kind, const wxString &fields) const;

    wxFrame *frame;
    QuilloPanel *panel;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<SelectionWatcher> watcher;
    wxToggleButton *toggle;
    wxWeakRef<ScanPopup> popup;
    bool tracing = false;
    // Expires with this object: a selection read still under way when the
    // window goes is dropped.
    std::shared_ptr<char> alive = std::make_shared<char>();
};

#endif
