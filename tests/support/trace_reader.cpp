/*
 * Runs a program with its standard error on a pipe and turns what it prints into state and events
 * that a test can wait for. ReadSome cuts the bytes into lines, and TakeLine sorts them into the
 * last state or the events of each kind. Both waits check what is already held before reading
 * more, and the pipe is read only inside a wait.
 */
#include "trace_reader.h"

#include "x_session.h"

#include <chrono>
#include <cstdio>

#include <poll.h>
#include <unistd.h>

TracedProgram StartTraced(const std::string &program, const std::string &from, bool bareName,
                          const std::vector<std::string> &env, const std::vector<std::string> &args)
{
    TracedProgram started;
    int fds[2];
    if (pipe(fds) != 0)
        return started;
    started.trace = std::make_unique<TraceReader>(fds[0]);
    started.pid = StartProgram(program, from, bareName, env, fds[1], args);
    // While this process keeps a writing end open, read cannot report the end of the pipe after
    // the program exits.
    close(fds[1]);
    return started;
}

TraceReader::~TraceReader()
{
    close(fd_);
}

::testing::AssertionResult TraceReader::WaitFor(const char *what, const std::map<std::string, std::string> &expected)
{
    const auto end = std::chrono::steady_clock::now() + kProgramTimeout;
    // A state taken in by an earlier wait can satisfy this one at once. When one read brings
    // several state lines, only the last is compared.
    while (!Holds(expected)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
            return ::testing::AssertionFailure() << what << ": wanted " << Show(expected) << ", last state "
                                                 << Show(last_);
    }
    return ::testing::AssertionSuccess();
}

bool TraceReader::Holds(const std::map<std::string, std::string> &expected) const
{
    for (const auto &[key, value] : expected) {
        auto it = last_.find(key);
        if (it == last_.end() || it->second != value)
            return false;
    }
    return true;
}

// Reads what has come within ms milliseconds and takes in its whole lines;
// false once the program's end of the pipe is closed or nothing came.
bool TraceReader::ReadSome(int ms)
{
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0)
        return false;
    char buf[4096];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0)
        return false;
    // A read may end in the middle of a line; the rest stays in pending_ until its newline comes.
    pending_.append(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = pending_.find('\n')) != std::string::npos; pending_.erase(0, nl + 1))
        TakeLine(pending_.substr(0, nl));
    return true;
}

::testing::AssertionResult TraceReader::WaitForEvent(const std::string &kind, const Fields &expected, int ms)
{
    const auto end = std::chrono::steady_clock::now() +
                     (ms < 0 ? std::chrono::milliseconds(kProgramTimeout) : std::chrono::milliseconds(ms));
    for (;;) {
        const std::vector<Fields> &events = events_[kind];
        // i refers into seen_ and moves past the matching event too, so the next wait for this
        // kind starts after it.
        for (size_t &i = seen_[kind]; i < events.size();) {
            const Fields &e = events[i++];
            bool holds = true;
            for (const auto &[key, value] : expected) {
                auto it = e.find(key);
                holds = holds && it != e.end() && it->second == value;
            }
            if (holds)
                return ::testing::AssertionSuccess();
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
            return ::testing::AssertionFailure()
                   << "no \"quillo " << kind << ":\" line with" << Show(expected) << " came; the last was "
                   << (events_[kind].empty() ? std::string("none") : Show(events_[kind].back()));
    }
}

void TraceReader::TakeLine(const std::string &line)
{
    const std::string prefix = "quillo: ";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        const size_t colon = line.find(": ");
        const size_t space = line.find(' ');
        // In "quillo popup: shown=1" the spaces are at 6 and 13 and the colon at 12, so the kind
        // is "popup" and the fields start at 14. A message with several words before its colon is
        // passed on instead.
        if (line.compare(0, 7, "quillo ") == 0 && colon != std::string::npos && space == 6 &&
            line.find(' ', 7) == colon + 1) {
            events_[line.substr(7, colon - 7)].push_back(ReadFields(line, colon + 2));
            return;
        }
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    // Replaces the whole map: a field that the new line lacks is gone from the state.
    last_ = ReadFields(line, prefix.size());
}

TraceReader::Fields TraceReader::ReadFields(const std::string &line, size_t at)
{
    Fields fields;
    while (at <= line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos)
            end = line.size();
        const std::string field = line.substr(at, end - at);
        // The first '=' splits, so "a=b=c" gives a the value "b=c". A word without '=' is dropped,
        // and a repeated name keeps its last value.
        const size_t eq = field.find('=');
        if (eq != std::string::npos)
            fields[field.substr(0, eq)] = field.substr(eq + 1);
        at = end + 1;
    }
    return fields;
}

std::string TraceReader::Show(const std::map<std::string, std::string> &state)
{
    std::string s = "{";
    for (const auto &[key, value] : state)
        s += " " + key + "=" + value;
    return s + " }";
}
