/*
 * Keeps two fixed tables of path names that a signal handler can walk without allocating or
 * locking. Registering puts a heap copy in the first free slot, unregistering empties the slot
 * again, and the handler removes whatever names it finds, files first, before it ends the process
 * by the same signal.
 */
#include "signal_cleanup.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

/* The registered names; null slots are free. A tool writes three or four
** files at a time. */
const size_t kSlots = 16;
std::atomic<char *> g_temporaries[kSlots];
/* The registered folders; --add builds in one. */
const size_t kFolderSlots = 4;
std::atomic<char *> g_folders[kFolderSlots];

extern "C" void RemoveTemporariesAndDie(int sig)
{
    for (std::atomic<char *> &slot : g_temporaries) {
        char *name = slot.load();
        if (name != nullptr)
            unlink(name);
    }
    for (std::atomic<char *> &slot : g_folders) {
        char *name = slot.load();
        if (name != nullptr)
            rmdir(name);
    }
    // The default action has to be back before the raise, or the signal would only start this
    // handler again.
    std::signal(sig, SIG_DFL);
    raise(sig);  // delivered once the handler returns
}

}  // namespace

void RemoveTemporariesOnSignals()
{
    for (int sig : kSignals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&sa.sa_mask);
        // With all three masked, a second signal of another kind cannot interrupt the handler
        // halfway through the slots.
        for (int other : kSignals)
            sigaddset(&sa.sa_mask, other);
        sigaction(sig, &sa, nullptr);
    }
}

namespace {

template <size_t N>
void Register(std::atomic<char *> (&slots)[N], const std::string &path)
{
    // The copy is complete before a slot points to it. Without memory for it the path simply stays
    // unregistered.
    char *name = strdup(path.c_str());
    if (name == nullptr)
        return;
    for (std::atomic<char *> &slot : slots) {
        char *none = nullptr;
        if (slot.compare_exchange_strong(none, name))
            return;
    }
    std::free(name);
}

template <size_t N>
void Unregister(std::atomic<char *> (&slots)[N], const std::string &path)
{
    for (std::atomic<char *> &slot : slots) {
        char *name = slot.load();
        // The slot is emptied before its string is freed. One call drops one match, so a path
        // registered twice takes two calls.
        if (name != nullptr && path == name && slot.compare_exchange_strong(name, nullptr)) {
            std::free(name);
            return;
        }
    }
}

}  // namespace

void RegisterTemporary(const std::string &path)
{
    Register(g_temporaries, path);
}

void UnregisterTemporary(const std::string &path)
{
    Unregister(g_temporaries, path);
}

void RegisterTemporaryFolder(const std::string &path)
{
    Register(g_folders, path);
}

void UnregisterTemporaryFolder(const std::string &path)
{
    Unregister(g_folders, path);
}

SignalsHeld::SignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kSignals)
        sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

SignalsHeld::~SignalsHeld()
{
    // Putting back the saved mask, not unblocking the three, lets holders nest: an inner one
    // leaves the signals blocked for the outer.
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}
