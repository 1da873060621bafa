#include <csignal>
#include <iostream>

#include "dictbuild.h"
#include "signal_cleanup.h"

int main(int argc, char **argv)
{
    /* Past the file size limit a write should fail and be reported, and the
    ** temporary files removed, rather than the process be killed. */
    std::signal(SIGXFSZ, SIG_IGN);
    RemoveTemporariesOnSignals();
    return DictBuildMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
