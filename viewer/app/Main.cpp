// The quillo command: a request handed to the Quillo already running for the
// dictionary folder, or the window started with it. The hand-over needs only
// wxWidgets' base, not the display, so it starts in a fraction of a window's
// time.
#include "CommandLine.h"
#include "QuilloApp.h"
#include "QuilloFolders.h"
#include "SelectionOnce.h"
#include "SingleInstance.h"

#include <wx/init.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(QuilloApp);

namespace {

// How long a later start waits for the Quillo holding the lock to listen:
// one that has just started may still be loading its dictionaries.
const int kPatienceMs = 10000;

int HandOver(int argc, char **argv, const InstanceAddress &address, const StartRequest &request)
{
    // A console application object: no display is opened.
    wxApp::SetInitializerFunction(nullptr);
    wxInitializer base(argc, argv);
    if (base.IsOk() && HandToRunning(address, request, kPatienceMs))
        return 0;
    std::fprintf(stderr, "quillo: the Quillo running for this dictionary folder does not answer\n");
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // As wxIMPLEMENT_APP's own main: no debug messages or asserts in a
    // release build.
    wxDISABLE_DEBUG_SUPPORT();
    StartRequest request = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (request.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!request.error.empty()) {
        std::fprintf(stderr, "quillo: %s\n%s", request.error.c_str(), kUsage);
        return 2;
    }
    const InstanceAddress address = AddressFor(DictionaryFolder(argv[0]));
    auto instance = std::make_unique<SingleInstance>(address);
    if (instance->AnotherRuns()) {
        if (request.selection)
            request.word = ReadSelectionOnce(&argc, &argv);
        return HandOver(argc, argv, address, request);
    }
    SetStartRequest(request, std::move(instance));
    return wxEntry(argc, argv);
}
