// The quillo command: a request handed to the Quillo already running for the
// dictionary folder, else the window program started in this process. It
// links wxWidgets' base alone, so that a hand-over costs a handful of shared
// libraries, not the toolkit's eighty; the window program lies beside it
// (in the build tree or a folder of one's own), or in ../libexec/quillo from
// it when installed.
#include "HandOver.h"

#include <wx/app.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char kWindowProgram[] = "quillo-window";

// The window program that belongs to this executable (the real file, not
// the link it was started through); empty when neither place holds it.
std::string WindowProgram(const fs::path &self)
{
    for (const fs::path &candidate : {self.parent_path() / kWindowProgram,
                                      self.parent_path() / "../libexec/quillo" / kWindowProgram}) {
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.lexically_normal().string();
    }
    return "";
}

// Replaces this process with the window program, with the same arguments
// and environment. The window program finds the dictionary folder from its
// first argument as this one did: a bare name (a start through PATH) is
// given this executable's folder, which the window program would otherwise
// take from its own file.
int StartWindowProgram(char **argv)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::string program = ec ? "" : WindowProgram(self);
    if (program.empty()) {
        std::fprintf(stderr, "quillo: the window program %s is missing beside %s\n", kWindowProgram,
                     self.c_str());
        return 127;
    }
    std::string first = argv[0];
    if (first.find('/') == std::string::npos)
        first = (self.parent_path() / first).string();
    std::vector<char *> args{first.data()};
    for (char **arg = argv + 1; *arg; arg++)
        args.push_back(*arg);
    args.push_back(nullptr);
    execv(program.c_str(), args.data());
    std::fprintf(stderr, "quillo: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 127;
}

} // namespace

int main(int argc, char **argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    StartRequest request;
    std::unique_ptr<SingleInstance> instance;
    if (const std::optional<int> status = AnswerWithoutWindow(argc, argv, &request, &instance))
        return *status;
    // Nobody answers for the folder: the window program takes the lock in
    // its turn (and hands over itself should another start win it meanwhile).
    instance.reset();
    return StartWindowProgram(argv);
}
