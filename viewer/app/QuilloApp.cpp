#include "QuilloApp.h"

#include "QuilloIcon.h"
#include "QuilloPanel.h"

#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>

const char kQuilloTitle[] = "Quillo - v.0.2";

QuilloApp::~QuilloApp() = default;

bool QuilloApp::OnInit()
{
    wxFrame *frame = QuilloCreateMainFrame(argv[0]);
    if (!frame)
        return false;
    frame->Show(true);
    return true;
}

wxFrame *QuilloCreateMainFrame(const wxString &programPath)
{
    // Everything the program reads lies beside it; an empty or unusable
    // directory leaves the working directory as it was.
    const wxString dir = wxPathOnly(programPath);
    if (!dir.empty()) {
        wxLogNull quiet;
        wxSetWorkingDirectory(dir);
    }

    auto *frame = new wxFrame(nullptr, wxID_ANY, kQuilloTitle, wxPoint(0, 0), wxSize(300, 300),
                              wxDEFAULT_FRAME_STYLE);
    frame->SetIcons(QuilloIconBundle());

    // The panel and the configuration load PNG pictures.
    wxInitAllImageHandlers();

    auto *panel = new QuilloPanel(frame, wxID_ANY);
    panel->LoadConfiguration(false);
    return frame;
}
