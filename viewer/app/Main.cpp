// The window program, started by the quillo command when no Quillo answers
// for the dictionary folder. It takes the folder's lock itself, and hands
// the request over as the command does when another start took the lock
// first.
#include "HandOver.h"
#include "QuilloApp.h"

#include <memory>

wxIMPLEMENT_APP_NO_MAIN(QuilloApp);

int main(int argc, char **argv)
{
    // As wxIMPLEMENT_APP's own main: no debug messages or asserts in a
    // release build.
    wxDISABLE_DEBUG_SUPPORT();
    StartRequest request;
    std::unique_ptr<SingleInstance> instance;
    if (const std::optional<int> status = AnswerWithoutWindow(argc, argv, &request, &instance))
        return *status;
    SetStartRequest(request, std::move(instance));
    return wxEntry(argc, argv);
}
