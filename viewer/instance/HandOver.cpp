#include "HandOver.h"

#include "QuilloFolders.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// How long a later start waits for the Quillo holding the lock to listen:
// one that has just started may still be loading its dictionaries.
const int kPatienceMs = 10000;

int HandOver(int argc, char **argv, const InstanceAddress &address, const StartRequest &request)
{
    // A console application object, whatever application the program
    // declares: no display is opened.
    wxAppConsole::SetInitializerFunction(nullptr);
    wxInitializer base(argc, argv);
    if (base.IsOk() && HandToRunning(address, request, kPatienceMs))
        return 0;
    std::fprintf(stderr, "quillo: the Quillo running for this dictionary folder does not answer\n");
    return 1;
}

// The token the desktop gave this start, on Wayland or on X11.
std::string ActivationToken()
{
    for (const char *name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char *token = std::getenv(name);
        if (token && *token)
            return token;
    }
    return "";
}

} // namespace

std::optional<int> AnswerWithoutWindow(int argc, char **argv, StartRequest *request,
                                       std::unique_ptr<SingleInstance> *instance)
{
    *request = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (request->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!request->error.empty()) {
        std::fprintf(stderr, "quillo: %s\n%s", request->error.c_str(), kUsage);
        return 2;
    }
    request->activationToken = ActivationToken();
    const InstanceAddress address = AddressFor(DictionaryFolder(argv[0]));
    *instance = std::make_unique<SingleInstance>(address);
    if ((*instance)->AnotherRuns()) {
        instance->reset();
        return HandOver(argc, argv, address, *request);
    }
    return std::nullopt;
}
