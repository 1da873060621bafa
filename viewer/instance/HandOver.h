// What every start of the quillo command does before it opens a window:
// answers --help and a command line it refuses, and hands the request over
// to the Quillo already running for the dictionary folder. Needs wxWidgets'
// base only, no display.
#ifndef QUILLO_HAND_OVER_H
#define QUILLO_HAND_OVER_H

#include "CommandLine.h"
#include "SingleInstance.h"

#include <memory>
#include <optional>

// The exit status when that was all this start had to do: the help
// printed, the command line refused, or the request handed over (or not
// taken by the running Quillo). Otherwise nothing, with *request parsed and
// *instance holding the lock of the folder: no other Quillo runs for it.
std::optional<int> AnswerWithoutWindow(int argc, char **argv, StartRequest *request,
                                       std::unique_ptr<SingleInstance> *instance);

#endif
