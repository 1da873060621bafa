// main() for window tests: starts the toolkit without a main window, runs
// the tests on the GUI thread, then shuts the toolkit down.
#include "gui_test.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}

void PumpEvents(int ms)
{
    PumpUntil([] { return false; }, ms);
}

bool PumpUntil(const std::function<bool()> &done, int ms)
{
    wxStopWatch sw;
    while (!done() && sw.Time() < ms) {
        wxYield();
        wxMilliSleep(2);
    }
    wxYield();
    return done();
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (test discovery) needs no display; the toolkit's
    // start-up allocations would also count as leaks in sanitizer builds.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // Windows made here remember their place in a folder of this run's own,
    // never in the user's.
    TempDir stateHome;
    setenv("XDG_STATE_HOME", stateHome.path().c_str(), 1);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "window tests need a display (run them under xvfb-run)\n");
        return 1;
    }
    // Messages the toolkit logs (a picture that fails to load, say) go to
    // standard error: a log dialog would wait for a click that never comes.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
