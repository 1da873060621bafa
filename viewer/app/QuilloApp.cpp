#include "QuilloApp.h"

#include "AllocatorSettings.h"
#include "CloseUnderBoxes.h"
#include "OutsideReach.h"
#include "QuilloFolders.h"
#include "QuilloIcon.h"
#include "QuilloPanel.h"
#include "SingleInstance.h"
#include "StateTrace.h"
#include "WindowState.h"

#include <wx/gdicmn.h>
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
// command has a line of its own, so that a narrow window shows it whole.
wxString EmptyHint(const std::string &folder)
{
    if (folder.empty())
        return "No dictionary yet.\n\nSet QUILLO_HOME to the folder\nof your dictionaries; add one with\n"
               "\"dictbuild --add NAME -l LANG FILE\".";
    return "No dictionary yet.\n\nQuillo reads its dictionaries from\n" +
           wxString(folder.c_str(), *wxConvFileName) + "\n\nAdd one with\n\"dictbuild --add NAME -l LANG FILE\".";
}

// Keeps the window's place, size and headword column for the next run; a
// failed write changes nothing.
void RememberWindowPlace(wxFrame *frame, QuilloPanel *panel)
{
    const wxPoint place = frame->GetPosition();
    const wxSize size = frame->GetSize();
    WriteWindowState(WindowStatePath(),
                     Geometry{place.x, place.y, size.x, size.y, panel->grid->GetColSize(0)});
}

// Without GEOMETRY in Quillo.ini the window takes the place it had when it
// last closed, else the default, corrected to the screen as GEOMETRY is,
// and remembers its place when it closes.
void PlaceWindowFromState(wxFrame *frame, QuilloPanel *panel)
{
    std::array<int32_t, 5> numbers = kDefaultGeometry;
    if (!ReadWindowState(WindowStatePath(), &numbers))
        numbers = kDefaultGeometry;
    int screenWidth = 0, screenHeight = 0;
    wxDisplaySize(&screenWidth, &screenHeight);
    const Geometry g = CorrectGeometry(numbers, screenWidth, screenHeight);
    frame->SetSize(g.x, g.y, g.width, g.height);
    panel->grid->SetColSize(0, g.column);
    frame->Bind(wxEVT_CLOSE_WINDOW, [frame, panel](wxCloseEvent &event) {
        RememberWindowPlace(frame, panel);
        event.Skip();
    });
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
        reach->Apply(startRequest, false);
    }
    KeepClosableUnderBoxes(frame);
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
    if (inFolder) {
        if (TraceRequested())
            TraceStateChanges(panel);
        panel->LoadConfiguration(false);
    }
    if (!panel->geometryFromConfig)
        PlaceWindowFromState(frame, panel);
    if (panel->dictionaryCount == 0)
        panel->ShowEmptyHint(EmptyHint(folder));
    return frame;
}
