// One Quillo for each user and dictionary folder. The first to start holds a
// lock (wxSingleInstanceChecker) and listens on a Unix socket beside it
// (wxWidgets' IPC: a wxServer whose connections carry "raise", "scan",
// "selection" and "search", each after the start's activation token when the
// desktop gave it one); a later start finds the lock held and hands
// its request over through a wxClient instead of opening a window. Both lie
// in the user's runtime folder. The lock is a file lock, which the system
// lets go with the process, and the server removes a socket file left
// behind before it listens, so a Quillo that was killed stops no later one.
#ifndef QUILLO_SINGLE_INSTANCE_H
#define QUILLO_SINGLE_INSTANCE_H

#include "CommandLine.h"

#include <functional>
#include <memory>
#include <string>

class wxServerBase;
class wxSingleInstanceChecker;

// Where the Quillo of a dictionary folder keeps its lock and its socket.
struct InstanceAddress {
    std::string folder;      // $XDG_RUNTIME_DIR, else the system's temporary folder
    std::string lockName;    // quillo-UID-HASH.lock in folder
    std::string socketPath;  // folder/quillo-UID-HASH.socket
};

// The address for this user and the dictionary folder (empty for none); the
// folder is taken as its real path, so that two ways of naming it meet.
InstanceAddress AddressFor(const std::string &dictionaryFolder);

// Hands the request to the Quillo listening at address, retrying for up to
// patienceMs while one that holds the lock is still starting: true once it
// took it. Needs wxWidgets' base initialised (sockets), not the display.
bool HandToRunning(const InstanceAddress &address, const StartRequest &request, int patienceMs);

// The running Quillo's side: the lock, and the server that passes what
// others hand over to onRequest, on the window thread. A request with an
// empty word and neither scan nor selection asks only to raise the window;
// one with selection asks the running Quillo to read the selection itself,
// as it has the display open already.
class SingleInstance {
public:
    using RequestHandler = std::function<void(const StartRequest &)>;

    // Takes the lock when nobody holds it.
    explicit SingleInstance(const InstanceAddress &address);
    ~SingleInstance();

    // Whether another process holds the lock: this one should hand over.
    bool AnotherRuns() const;
    // Listens at the address; false when it cannot (the program then runs
    // on, alone and unreachable).
    bool Listen(RequestHandler onRequest);

private:
    InstanceAddress address;
    std::unique_ptr<wxSingleInstanceChecker> checker;
    std::unique_ptr<wxServerBase> server;
    bool another = false;
};

#endif
