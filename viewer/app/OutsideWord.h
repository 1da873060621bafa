// A word that comes from outside the window (a command line, a selection)
// made into the word searched.
#ifndef QUILLO_OUTSIDE_WORD_H
#define QUILLO_OUTSIDE_WORD_H

#include <cstddef>
#include <string>

// The UTF-8 text without the white space, line breaks and punctuation at its
// ends, each run of white space inside it one space.
std::string WordFromOutside(const std::string &text);

// Whether a trimmed selection is short enough to be looked up while
// scanning: at most kScanWords words and kScanBytes bytes. A longer one is a
// passage selected to be copied or read, not a word to look up.
constexpr int kScanWords = 3;
constexpr size_t kScanBytes = 80;
bool ShortEnoughToScan(const std::string &word);

#endif
