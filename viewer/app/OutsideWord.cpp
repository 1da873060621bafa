/*
 * Checks the byte length first, then counts spaces: "a b c" makes three words.
 */
#include "OutsideWord.h"

bool ShortEnoughToScan(const std::string &word)
{
    if (word.empty() || word.size() > kScanBytes)
        return false;
    int words = 1;
    for (char c : word)
        words += c == ' ';
    return words <= kScanWords;
}
