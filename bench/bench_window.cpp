// The baseline of the viewer's memory and start-up: a minimal wxWidgets
// program that shows one frame with an empty two-column grid and nothing
// else. bench/window_goals.sh starts it and Quillo the same way.
#include <wx/grid.h>
#include <wx/wx.h>

class EmptyGridApp : public wxApp {
public:
    bool OnInit() override
    {
        auto *frame = new wxFrame(nullptr, wxID_ANY, "bench empty grid", wxPoint(0, 0), wxSize(480, 420));
        auto *grid = new wxGrid(frame, wxID_ANY);
        grid->CreateGrid(0, 2);
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(EmptyGridApp);
