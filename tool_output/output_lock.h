/*
** One run at a time onto the same outputs. Two runs that write the same
** pair (text and index) would otherwise interleave their renames and leave
** the text of one beside the index of the other.
**
** The lock is an advisory flock on the folder each output is renamed into,
** taken before the first temporary file is made and held until the last
** rename: a second run waits for the first and then replaces its outputs
** whole. Locking the folder rather than a lock file beside the outputs
** leaves nothing behind and has no window in which a lock file is removed
** while another run waits on it; the cost is that runs writing different
** outputs into one folder also take turns. The lock goes with the process,
** however it ends.
*/
#ifndef QUILLO_OUTPUT_LOCK_H
#define QUILLO_OUTPUT_LOCK_H

#include <functional>
#include <string>
#include <vector>

/* The path a target is written to: symbolic links resolved, and for a
** target that does not exist yet, its folder resolved. Used to tell when
** two names are one file. */
std::string ResolvedTarget(const std::string &target);

class OutputLock {
public:
    OutputLock() = default;
    ~OutputLock();
    OutputLock(const OutputLock &) = delete;
    OutputLock &operator=(const OutputLock &) = delete;

    /* Locks the folders of targets (in one order for every run, so two runs
    ** never wait on each other), calling onWait(folder) before waiting for
    ** another run. A folder that cannot be opened or locked (no read
    ** permission, a file system without locks) is passed over: opening the
    ** outputs then tells what is wrong, if anything. */
    void Acquire(const std::vector<std::string> &targets, const std::function<void(const std::string &)> &onWait);

private:
    std::vector<int> fds_;
};

/* For the tests of the lock: when QUILLO_TEST_PAUSE_BETWEEN_RENAMES names
** a folder, creates "paused" in it and waits until "resume" appears there
** (at most a minute). Does nothing otherwise. */
void PauseBetweenRenamesForTests();

#endif
