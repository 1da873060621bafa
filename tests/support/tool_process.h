// A command-line tool run as a child process: standard output and error
// captured in files, extra environment, address-space and file-size limits,
// signals sent to it while it runs. Every run is killed after a minute (or the time
// its options give), so that a tool that hangs fails its test rather than
// stopping the suite.
#ifndef QUILLO_TOOL_PROCESS_H
#define QUILLO_TOOL_PROCESS_H

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_files.h"

struct ToolOptions {
    std::string cwd;
    std::vector<std::pair<std::string, std::string>> env;  // set in the child
    rlim_t addressSpace;                                    // RLIMIT_AS of the child
    unsigned seconds = 60;                                  // killed after this long
    rlim_t fileSize = RLIM_INFINITY;                        // RLIMIT_FSIZE of the child
    bool fileSizeSignalIgnored = false;  // SIGXFSZ ignored: a write past fileSize fails with EFBIG

    ToolOptions(std::string folder = ".", std::vector<std::pair<std::string, std::string>> variables = {},
                rlim_t limit = RLIM_INFINITY)
        : cwd(std::move(folder)), env(std::move(variables)), addressSpace(limit)
    {
    }
};

class ToolProcess {
public:
    ToolProcess(const std::string &exe, const std::vector<std::string> &args, const ToolOptions &o = {})
    {
        outPath_ = capture_ / "stdout";
        errPath_ = capture_ / "stderr";
        pid_ = fork();
        if (pid_ == 0)
            Exec(exe, args, o);
        if (pid_ < 0)
            ADD_FAILURE() << "cannot run " << exe;
    }
    ~ToolProcess()
    {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ToolProcess(const ToolProcess &) = delete;
    ToolProcess &operator=(const ToolProcess &) = delete;

    void Signal(int sig) { kill(pid_, sig); }

    // Waits for the end; the exit status, or 128 + the signal that ended it.
    int Wait()
    {
        if (!done_) {
            int ws = 0;
            if (pid_ < 0 || waitpid(pid_, &ws, 0) != pid_)
                return -1;
            status_ = WIFEXITED(ws) ? WEXITSTATUS(ws) : WIFSIGNALED(ws) ? 128 + WTERMSIG(ws) : -1;
            done_ = true;
        }
        return status_;
    }
    std::string out() const { return ReadFile(outPath_); }
    std::string err() const { return ReadFile(errPath_); }

private:
    [[noreturn]] void Exec(const std::string &exe, const std::vector<std::string> &args, const ToolOptions &o)
    {
        int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(o.cwd.c_str()) != 0)
            _exit(120);
        // A state folder of its own, so that no run sees what another left.
        setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
        for (const auto &e : o.env)
            setenv(e.first.c_str(), e.second.c_str(), 1);
        struct rlimit rl = {o.addressSpace, o.addressSpace};
        if (o.addressSpace != RLIM_INFINITY && setrlimit(RLIMIT_AS, &rl) != 0)
            _exit(121);
        struct rlimit fs = {o.fileSize, o.fileSize};
        if (o.fileSize != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &fs) != 0)
            _exit(121);
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            signal(sig, SIG_DFL);
        signal(SIGXFSZ, o.fileSizeSignalIgnored ? SIG_IGN : SIG_DFL);
        alarm(o.seconds);
        std::vector<char *> argv{const_cast<char *>(exe.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(122);
    }

    TempDir capture_;
    TempDir state_;
    std::string outPath_, errPath_;
    pid_t pid_ = -1;
    bool done_ = false;
    int status_ = -1;
};

#endif
