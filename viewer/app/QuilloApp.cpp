#include "QuilloApp.h"

#include "AllocatorSettings.h"
#include "OutsideReach.h"
#include "QuilloFolders.h"
#include "QuilloIcon.h"
#include "QuilloPanel.h"
#include "SelectionOnce.h"
#include "SingleInstance.h"

#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>

#include <string>


const char kQuilloTitle[] = "Quillo - v.0.2";

namespace {

// Set by main before the toolkit starts, taken by OnInit.
StartRequest startRequest;
std::unique_ptr<SingleInstance> startInstance;

// What a window without dictionaries says: where they are read from. The
// command has a line of its own, so that the first window, 300 pixels wide,
// shows it whole.
wxString EmptyHint(const std::string &folder)
{
    if (folder.empty())
        return "No dictionary yet.\n\nSet QUILLO_HOME to the folder\nof your dictionaries; add one with\n"
               "\"dictbuild --add NAME -l LANG FILE\".";
    return "No dictionary yet.\n\nQuillo reads its dictionaries from\n" +
           wxString(folder.c_str(), *wxConvFileName) + "\n\nAdd one with\n\"dictbuild --add NAME -l LANG FILE\".";
}

} // namespace

QuilloApp::~QuilloApp() = default;

bool QuilloApp::OnInit()
{
    ApplyAllocatorSettings();
    wxFrame *frame = QuilloCreateMainFrame(argv[0]);
    if (!frame)
        return false;
    auto *panel = frame->GetChildren().empty() ? nullptr
                                               : dynamic_cast<QuilloPanel *>(frame->GetChildren().front());
    if (panel) {
        auto *reach = new OutsideReach(frame, panel, std::move(startInstance));
        frame->SetClientObject(reach);
        if (startRequest.selection)
            startRequest.word = ReadSelectionOnce(nullptr, nullptr);
        reach->Apply(startRequest, false);
    }
    frame->Show(true);
    return true;
}

void SetStartRequest(const StartRequest &request, std::unique_ptr<SingleInstance> instance)
{
    startRequest = request;
    startInstance = std::move(instance);
}

wxFrame *QuilloCreateMainFrame(const wxString &programPath)
{
    // The folder beside the program when it holds "Quillo.ini", else the
    // user's dictionary folder. One that is missing or unusable leaves the
    // working directory as it was and the window without dictionaries.
    const std::string folder = DictionaryFolder(std::string(programPath.fn_str()));
    bool inFolder = false;
    if (!folder.empty()) {
        wxLogNull quiet;
        inFolder = wxSetWorkingDirectory(wxString(folder.c_str(), *wxConvFileName));
    }

    auto *frame = new wxFrame(nullptr, wxID_ANY, kQuilloTitle, wxPoint(0, 0), wxSize(300, 300),
                              wxDEFAULT_FRAME_STYLE);
    frame->SetIcons(QuilloIconBundle());

    // The panel and the configuration load PNG pictures.
    wxInitAllImageHandlers();

    auto *panel = new QuilloPanel(frame, wxID_ANY);
    if (inFolder)
        panel->LoadConfiguration(false);
    if (panel->dictionaryCount == 0)
        panel->ShowEmptyHint(EmptyHint(folder));
    return frame;
}
