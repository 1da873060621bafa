// Another X client that holds the primary selection or the clipboard, as a
// program the user selects or copies text in does: it owns the selection
// with a text and answers the requests for it (as UTF8_STRING or STRING),
// on a connection and thread of its own, until it is destroyed.
#ifndef QUILLO_X_SELECTION_H
#define QUILLO_X_SELECTION_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class SelectionOwner {
public:
    // Connects to the display; Ready() tells whether that worked.
    SelectionOwner();
    ~SelectionOwner();
    SelectionOwner(const SelectionOwner &) = delete;
    SelectionOwner &operator=(const SelectionOwner &) = delete;

    bool Ready() const { return ready; }
    // Takes the selection ("PRIMARY" or "CLIPBOARD") with text (UTF-8), as a
    // new selection; returns once the server has made this client its owner.
    bool Own(const std::string &selection, const std::string &text);
    // Gives the selection up: it then has no owner.
    bool Release(const std::string &selection);

private:
    struct Command {
        std::string selection, text;
        bool own = false;
        bool pending = false;
        bool done = false;
        bool ok = false;
    };
    bool Run(const std::string &selection, const std::string &text, bool own);
    void Serve();

    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    Command command;
    int wake[2] = {-1, -1};
    std::atomic<bool> stop{false};
    bool ready = false;
};

#endif
