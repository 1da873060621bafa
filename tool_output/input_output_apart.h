/*
** Outputs kept apart from inputs. A run whose output names one of its
** inputs (directly, through a symbolic link or as a hard link of it) would
** replace what it reads with what it made of it and still report success;
** such a run is refused before anything is written.
*/
#ifndef QUILLO_INPUT_OUTPUT_APART_H
#define QUILLO_INPUT_OUTPUT_APART_H

#include <string>
#include <vector>

/* false, with *err naming both ("cannot write OUT over the input IN"), when
** an output is one of the inputs. Names that do not exist are no file and
** match nothing. */
bool CheckOutputsAreNoInputs(const std::vector<std::string> &inputs, const std::vector<std::string> &outputs,
                             std::string *err);

#endif
