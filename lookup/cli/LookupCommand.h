// quillo-lookup: the viewer's answers for words, in a terminal.
#ifndef QUILLO_LOOKUP_COMMAND_H
#define QUILLO_LOOKUP_COMMAND_H

#include <ostream>
#include <string>
#include <vector>

// Runs the command with args (argv after the program's name); program is
// argv[0], for the folders it finds beside itself. Returns the exit status:
// 0 something printed, 1 nothing found, 2 an error (one line on err).
int LookupMain(const std::string &program, const std::vector<std::string> &args, std::ostream &out,
               std::ostream &err);

#endif
