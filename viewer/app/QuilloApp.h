// The application object and the start-up that builds the one window.
#ifndef QUILLO_QUILLO_APP_H
#define QUILLO_QUILLO_APP_H

#include "CommandLine.h"

#include <wx/app.h>

#include <memory>

class SingleInstance;
class wxFrame;

class QuilloApp : public wxApp {
public:
    ~QuilloApp() override;
    bool OnInit() override;
};

extern const char kQuilloTitle[];  // "Quillo - v.0.2"

// Start-up short of showing the frame: makes the dictionary folder (the
// program's own folder when it holds "Quillo.ini", else the user's; see
// QuilloFolders.h) the working directory, creates the frame with its icon and
// the panel, and reads the configuration found there. Returns the frame, or null when the frame or its panel
// could not be made.
wxFrame *QuilloCreateMainFrame(const wxString &programPath);

// What main found before the toolkit started, for OnInit: the command's
// request, searched once the window is made, and the lock that makes this
// process the one Quillo of its folder (null: it listens for no other).
void SetStartRequest(const StartRequest &request, std::unique_ptr<SingleInstance> instance);

#endif
