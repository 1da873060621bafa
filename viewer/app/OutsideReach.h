// How words from outside reach the window: requests handed over by later
// starts of quillo (a word to search, a raise) and the command line's own.
// Owned by the frame (its client object), so it goes with the window.
#ifndef QUILLO_OUTSIDE_REACH_H
#define QUILLO_OUTSIDE_REACH_H

#include "CommandLine.h"

#include <wx/clntdata.h>

#include <memory>

class QuilloPanel;
class SingleInstance;
class wxFrame;

class OutsideReach : public wxClientData {
public:
    // Listens for later starts when instance is given.
    OutsideReach(wxFrame *frame, QuilloPanel *panel, std::unique_ptr<SingleInstance> instance);
    ~OutsideReach() override;

    // Searches the request's word, trimmed, in the window; raises the window
    // when raise is set.
    void Apply(const StartRequest &request, bool raise);

private:
    wxFrame *frame;
    QuilloPanel *panel;
    std::unique_ptr<SingleInstance> instance;
};

#endif
