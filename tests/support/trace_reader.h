// The state lines Quillo prints with QUILLO_TRACE=1 ("quillo: " and
// name=value fields, such as name=, search=, top= and word=), read from the
// other end of its standard error, and its lines of one kind of event
// ("quillo KIND: " and fields, such as "quillo popup: shown=1 word=owl").
// Other lines are passed on to the test's own standard error.
#ifndef QUILLO_TRACE_READER_H
#define QUILLO_TRACE_READER_H

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

class TraceReader {
public:
    // Takes fd, the reading end of the program's standard error, and closes
    // it at the end.
    explicit TraceReader(int fd) : fd_(fd) {}
    ~TraceReader();
    TraceReader(const TraceReader &) = delete;
    TraceReader &operator=(const TraceReader &) = delete;

    // Waits up to kProgramTimeout until the last state printed has every
    // expected field; what names the step in the failure message.
    ::testing::AssertionResult WaitFor(const char *what, const std::map<std::string, std::string> &expected);

    using Fields = std::map<std::string, std::string>;
    // Waits up to ms (kProgramTimeout when negative) until a line of kind
    // has every expected field; lines of kind before it are passed over
    // and kept in Events.
    ::testing::AssertionResult WaitForEvent(const std::string &kind, const Fields &expected, int ms = -1);
    // Every line of kind read so far, in order.
    const std::vector<Fields> &Events(const std::string &kind) { return events_[kind]; }

private:
    bool Holds(const std::map<std::string, std::string> &expected) const;
    static Fields ReadFields(const std::string &line, size_t at);
    bool ReadSome(int ms);
    void TakeLine(const std::string &line);
    static std::string Show(const std::map<std::string, std::string> &state);

    int fd_;
    std::string pending_;
    std::map<std::string, std::string> last_;
    std::map<std::string, std::vector<Fields>> events_;  // by kind
    std::map<std::string, size_t> seen_;                  // events of each kind WaitForEvent has passed
};

// A program started as StartProgram starts it, its standard error read by
// trace; pid is -1 when it could not be started.
struct TracedProgram {
    pid_t pid = -1;
    std::unique_ptr<TraceReader> trace;
};
TracedProgram StartTraced(const std::string &program, const std::string &from, bool bareName,
                          const std::vector<std::string> &env, const std::vector<std::string> &args = {});

#endif
