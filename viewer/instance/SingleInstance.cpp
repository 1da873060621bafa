/*
 * Derives the lock and socket names from the user and folder alone, so that separate processes
 * arrive at the same address without talking. The constructor of SingleInstance tries the lock;
 * the process that gets it calls Listen, whose server makes a connection object for each client
 * and turns its messages into requests for the handler. A process that finds the lock held calls
 * HandToRunning, which repeats SendOnce until it succeeds or time runs out. Both ends use the same
 * topic and command strings, and a token has to go ahead of its command on the same connection.
 */
#include "SingleInstance.h"

#include <wx/ipc.h>
#include <wx/log.h>
#include <wx/snglinst.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

const char kTopic[] = "quillo";
const char kRaise[] = "raise";
const char kScan[] = "scan";
const char kSelection[] = "selection";
const char kSearch[] = "search";
const char kActivation[] = "activation";

// FNV-1a: a short, stable name for a folder's path.
uint64_t PathHash(const std::string &path)
{
    uint64_t h = 14695981039346656037ull;
    // Taking the bytes as unsigned matters for names outside ASCII: a signed 0xC3 would be widened
    // with ones and change the upper bits of the hash too. The multiplication wraps at 64 bits, as
    // the hash intends.
    for (unsigned char c : path) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string RealPath(const std::string &path)
{
    if (path.empty())
        return path;
    char *real = realpath(path.c_str(), nullptr);
    // A path that cannot be resolved is used as written, so different spellings of it give
    // different addresses.
    if (!real)
        return path;
    std::string out = real;
    std::free(real);
    return out;
}

wxString FromUtf8(const std::string &s)
{
    return wxString::FromUTF8(s.data(), s.size());
}

// A connection from a later start: each message becomes a request.
class InstanceConnection : public wxConnection {
public:
    explicit InstanceConnection(SingleInstance::RequestHandler handler) : onRequest(std::move(handler)) {}

    // "raise" leaves the request at its defaults, which is how the handler knows it. An unknown
    // command returns false and does not reach the handler.
    bool OnExecute(const wxString &, const void *data, size_t size, wxIPCFormat format) override
    {
        const wxString command = GetTextFromData(data, size, format);
        StartRequest request;
        if (command == kScan)
            request.scan = true;
        else if (command == kSelection)
            request.selection = true;
        else if (command != kRaise)
            return false;
        Pass(request);
        return true;
    }

    bool OnPoke(const wxString &, const wxString &item, const void *data, size_t size,
                wxIPCFormat format) override
    {
        // The token is only stored here; it waits for the next command or word on this connection.
        if (item == kActivation) {
            activationToken = GetTextFromData(data, size, format).utf8_string();
            return true;
        }
        if (item != kSearch)
            return false;
        StartRequest request;
        request.word = GetTextFromData(data, size, format).utf8_string();
        Pass(request);
        return true;
    }

private:
    // The token a later start sent first goes with its request.
    void Pass(StartRequest &request)
    {
        // The token is copied, not used up: when a scan and a word come over one connection, both
        // requests carry it.
        request.activationToken = activationToken;
        onRequest(request);
    }

    SingleInstance::RequestHandler onRequest;
    std::string activationToken;
};

class InstanceServer : public wxServer {
public:
    explicit InstanceServer(SingleInstance::RequestHandler handler) : onRequest(std::move(handler)) {}

    wxConnectionBase *OnAcceptConnection(const wxString &topic) override
    {
        // Each connection gets its own copy of the handler and its own token, so clients do not
        // mix. wxWidgets takes the new object over, and null refuses a client with another topic.
        return topic == kTopic ? new InstanceConnection(onRequest) : nullptr;
    }

private:
    SingleInstance::RequestHandler onRequest;
};

// One attempt: false when nobody listens or the message did not go.
bool SendOnce(const InstanceAddress &address, const StartRequest &request)
{
    // Failed attempts are expected while the other process is starting, so their log messages are
    // kept quiet.
    wxLogNull quiet;
    wxClient client;
    std::unique_ptr<wxConnectionBase> connection(
        client.MakeConnection("localhost", FromUtf8(address.socketPath), kTopic));
    if (!connection)
        return false;
    // A Quillo of an older version does not take the token: what it
    // answers to it is no reason to fail the request.
    if (!request.activationToken.empty())
        connection->Poke(kActivation, FromUtf8(request.activationToken));
    // One request can need two messages. Scan with the word "tree" sends "scan", then "search";
    // scan alone sends just "scan"; a request with nothing set sends "raise". When selection is
    // set, a word is not sent. A failed scan stops what would follow.
    bool sent = true;
    if (request.scan)
        sent = connection->Execute(kScan);
    if (sent && request.selection)
        sent = connection->Execute(kSelection);
    else if (sent)
        sent = request.word.empty() ? (request.scan || connection->Execute(kRaise))
                                    : connection->Poke(kSearch, FromUtf8(request.word));
    connection->Disconnect();
    return sent;
}

} // namespace

InstanceAddress AddressFor(const std::string &dictionaryFolder)
{
    InstanceAddress address;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute path is accepted, since a relative one would mean different places in
    // processes with different working directories.
    address.folder = runtime && *runtime == '/' ? runtime : "/tmp";
    // Sixteen hex digits and the closing zero; the padding in the format gives every hash the same
    // length.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(PathHash(RealPath(dictionaryFolder))));
    // The user's number keeps users apart where the folder is shared, as /tmp is. User 1000 gets
    // "quillo-1000-" and the sixteen digits.
    const std::string stem = "quillo-" + std::to_string(getuid()) + "-" + hash;
    address.lockName = stem + ".lock";
    address.socketPath = address.folder + "/" + stem + ".socket";
    return address;
}

bool HandToRunning(const InstanceAddress &address, const StartRequest &request, int patienceMs)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(patienceMs);
    for (;;) {
        // The attempt comes before the look at the clock, so even a patience of 0 gets one try. A
        // patience of 10000 allows at most about 500 tries with the pause below.
        if (SendOnce(address, request))
            return true;
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

SingleInstance::SingleInstance(const InstanceAddress &where) : address(where)
{
    wxLogNull quiet;
    checker = std::make_unique<wxSingleInstanceChecker>();
    // When the lock file cannot be created, another stays false and this process carries on as if
    // it were the first.
    if (checker->Create(FromUtf8(address.lockName), FromUtf8(address.folder)))
        another = checker->IsAnotherRunning();
}

// Defined here, where the types the header only declares are complete. Members go in reverse
// order, so the server closes before the lock is released.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::AnotherRuns() const
{
    return another;
}

bool SingleInstance::Listen(RequestHandler onRequest)
{
    wxLogNull quiet;
    auto listening = std::make_unique<InstanceServer>(std::move(onRequest));
    if (!listening->Create(FromUtf8(address.socketPath)))
        return false;
    // The server is kept only once it listens; after a failure the member is unchanged.
    server = std::move(listening);
    return true;
}
