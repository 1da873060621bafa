// What the quillo command was asked to do: raise the window, search a word
// in it, look up the selection, turn scanning on. Parsed without a display,
// before the toolkit starts, so that a command handed on to the running
// Quillo costs only what the hand-over costs.
#ifndef QUILLO_COMMAND_LINE_H
#define QUILLO_COMMAND_LINE_H

#include <string>
#include <vector>

struct StartRequest {
    std::string word;        // to search; the arguments joined by spaces, not yet trimmed
    bool selection = false;  // --selection: look up the selection once
    bool scan = false;       // --scan: watch the selection from the start
    bool help = false;       // --help
    std::string error;       // why the command line was refused; empty when it was not
    // The desktop's token for this start (XDG_ACTIVATION_TOKEN, else
    // DESKTOP_STARTUP_ID): handed over with the request, it lets the running
    // window take the focus where the desktop would refuse it to a window
    // that merely asks.
    std::string activationToken;
};

// The request of the arguments after the program's name. "--" ends the
// options; an argument after it, or one not beginning with "--", is part of
// the word. GTK's and wxWidgets' own options are not expected here: the
// command has none of theirs.
StartRequest ParseCommandLine(const std::vector<std::string> &args);

// What --help prints.
extern const char kUsage[];

#endif
