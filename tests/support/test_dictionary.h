// Small dictionaries made with the index library: a collation table, the
// text and its ".ind", written as the index builder writes them.
#ifndef QUILLO_TEST_DICTIONARY_H
#define QUILLO_TEST_DICTIONARY_H

#include "ihash.h"

#include <string>
#include <vector>

// A collation table of the letters a to z with the codes firstCode,
// firstCode + 1, ..., after the space with spaceCode (left out when 0).
std::string LetterTable(int firstCode, int spaceCode = 0);

// The table in the collation table file at path (empty when it cannot be
// read); the caller closes it with ihash_close.
ihash_table LoadTable(const std::string &path);

// The collation key of line's first field.
ihash_key KeyOf(const ihash_table &table, const std::string &line);

// The ".ind" bytes the index builder makes for text under the collation
// table: one entry for each line whose key differs from the previous line's.
std::string IndexFor(const std::string &table, const std::string &text);

// Writes table to collationPath, basePath + ".txt" with lines (each ending in
// a line feed, unless finalLineFeed is false for the last one) and
// basePath + ".ind". The lines must already be in collation order.
void WriteDictionary(const std::string &basePath, const std::string &collationPath,
                     const std::string &table, const std::vector<std::string> &lines,
                     bool finalLineFeed = true);

// The 100 headwords "aa", "ab", ... "jj" (row r is letters r / 10 and r % 10),
// in order, so the row of a word is easy to tell.
std::vector<std::string> TwoLetterHeadwords();

#endif
