// Which words from outside the window scanning looks up.
#ifndef QUILLO_OUTSIDE_WORD_H
#define QUILLO_OUTSIDE_WORD_H

#include <cstddef>
#include <string>

// Whether a trimmed selection (TrimOutsideText) is short enough to be
// looked up while scanning: at most kScanWords words and kScanBytes bytes.
// A longer one is a passage selected to be copied or read, not a word to
// look up.
constexpr int kScanWords = 3;
constexpr size_t kScanBytes = 80;
bool ShortEnoughToScan(const std::string &word);

#endif
