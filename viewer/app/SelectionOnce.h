// The text selected in any program, read once for `quillo --selection`.
#ifndef QUILLO_SELECTION_ONCE_H
#define QUILLO_SELECTION_ONCE_H

#include <string>

// The primary selection's text (UTF-8), else the clipboard's when the
// selection is empty or gone; empty when neither holds text or there is no
// display. Starts GTK for the reading unless it runs: a process that goes
// on to open the window reads it after the toolkit started, which must be
// the first to start GTK.
std::string ReadSelectionOnce(int *argc, char ***argv);

#endif
