/*
 * Builds a StartRequest in one pass over the arguments, going on past an unknown option, and
 * checks the one refused combination at the end.
 */
#include "CommandLine.h"

const char kUsage[] =
    "Usage: quillo [--scan] [--selection | WORD...]\n"
    "Shows the dictionaries; with WORD, searches it. A Quillo already running for\n"
    "the same dictionary folder is raised and searches instead of a second window.\n"
    "  --selection  look up the selected text (else the clipboard's) once\n"
    "  --scan       look up each new selection in a pop-up beside the pointer\n"
    "  --help       show this and exit\n";

StartRequest ParseCommandLine(const std::vector<std::string> &args)
{
    StartRequest request;
    bool options = true;
    for (const std::string &arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--selection") {
            request.selection = true;
        } else if (options && arg == "--scan") {
            request.scan = true;
        } else if (options && (arg == "--help" || arg == "-h")) {
            // The size test lets a lone "-" and an empty argument through to the word; of several
            // unknown options the last is reported.
            request.help = true;
        } else if (options && arg.size() > 1 && arg[0] == '-' && arg != "-") {
            request.error = "unknown option " + arg;
        } else {
            // The arguments "take" and "off" become "take off".
            request.word += (request.word.empty() ? "" : " ") + arg;
        }
    }
    // An unknown option keeps its own message.
    if (request.error.empty() && request.selection && !request.word.empty())
        request.error = "--selection takes no word";
    return request;
}
