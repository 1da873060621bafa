// A word that comes from outside the window (a command line, a selection)
// made into the word searched.
#ifndef QUILLO_OUTSIDE_WORD_H
#define QUILLO_OUTSIDE_WORD_H

#include <string>

// The UTF-8 text without the white space, line breaks and punctuation at its
// ends, each run of white space inside it one space.
std::string WordFromOutside(const std::string &text);

#endif
