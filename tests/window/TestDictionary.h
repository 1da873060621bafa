// Small real dictionaries for the window tests, written with the index
// library into a temporary folder.
#ifndef QUILLO_TEST_DICTIONARY_H
#define QUILLO_TEST_DICTIONARY_H

#include "DictionaryDescriptor.h"
#include "test_files.h"

#include <string>
#include <vector>

// The 100 headwords "aa", "ab", ... "jj" (row r is letters r / 10 and r % 10),
// each with a translation; sorted, so the row of a word is easy to tell.
std::vector<std::string> TwoLetterHeadwords();

// Writes base.txt (headword TAB translation per line), base.ind and a
// collation table of the letters a to z, and returns the descriptor.
DictionaryDescriptor WriteDictionary(const std::string &dir, const std::vector<std::string> &headwords,
                                     unsigned rowHeight, bool autoSizeRows);

#endif
