/*
** Temporary outputs removed when SIGINT, SIGTERM or SIGHUP ends a tool.
** The handler only unlinks the names registered here (C strings made
** before the files are written) and then dies of the same signal, so the
** exit status still tells what ended the run. SIGKILL cannot be caught:
** a run killed by it leaves its hidden temporaries (".NAME.XXXXXX").
*/
#ifndef QUILLO_SIGNAL_CLEANUP_H
#define QUILLO_SIGNAL_CLEANUP_H

#include <csignal>
#include <string>

/* Installs the handler for the three signals, leaving any of them that is
** ignored (as under nohup) ignored. */
void RemoveTemporariesOnSignals();

/* Registers or forgets a temporary file's name. Call them with the signals
** held (SignalsHeld), so that a file never exists unregistered and a name
** is never freed while the handler reads it. At most a handful of names are
** kept; past that a name is not registered. */
void RegisterTemporary(const std::string &path);
void UnregisterTemporary(const std::string &path);

/* The same for a temporary folder: removed after the files, so that it is
** gone once the registered files it held are. */
void RegisterTemporaryFolder(const std::string &path);
void UnregisterTemporaryFolder(const std::string &path);

/* Holds back the three signals in the calling thread for its lifetime. */
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    sigset_t saved_;
};

#endif
