/*
 * Checks the two trimmers that prepare text before a lookup, each through a table of inputs and
 * expected results. TrimOutsideText strips surrounding punctuation and blanks and joins inner
 * white space into one space. TrimTypedTerm does the same for a typed term, but spares wildcards
 * and a pair of enclosing quotes.
 */
#include "OutsideText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(TrimOutsideText, TrimsWhatSurroundsAWordAndKeepsWhatBelongsToIt)
{
    // Literals are split after some escapes because a hex escape swallows every hex digit that
    // follows: "\xA0chat" would read the c as part of the number. Inner marks stay, so U.S. loses
    // just its last dot, and bytes that are not valid UTF-8 pass through unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  Haus  ", "Haus"},
        {"word,", "word"},
        {"word\n", "word"},
        {"\r\n\tword.\r\n", "word"},
        {"\xE2\x80\x9E" "Haus" "\xE2\x80\x9C,", "Haus"},            // „Haus“,
        {"\xC2\xBF" "qu\xC3\xA9?", "qu\xC3\xA9"},                    // ¿qué?
        {"\xC2\xAB\xC2\xA0" "chat\xC2\xA0\xC2\xBB", "chat"},          // « chat » with no-break spaces
        {"(went)", "went"},
        {"word\xE2\x80\xA6", "word"},                                  // word…
        {"\xE2\x80\x94" "dash", "dash"},                               // —dash
        {"New\r\nYork", "New York"},
        {"a \t\n b", "a b"},
        {"don't", "don't"},
        {"rock'n'roll!", "rock'n'roll"},
        {"U.S.", "U.S"},
        {"C++", "C++"},
        {"$5", "$5"},
        {"\xC5\xBElut\xC3\xBD", "\xC5\xBElut\xC3\xBD"},                // žlutý untouched
        {"", ""},
        {" \n,.!? ", ""},
        {"\xE2\x80\x8B" "zero\xEF\xBB\xBF", "zero"},                   // zero-width space, BOM
        {" \xE9t\xE9, ", "\xE9t\xE9"},                                  // 8-bit bytes kept
        {"\xE2\x80", "\xE2\x80"},                                       // cut sequence kept
    };
    for (const auto &[in, want] : cases)
        EXPECT_EQ(TrimOutsideText(in), want) << "input: " << in;
}

TEST(TrimTypedTerm, KeepsWildcardsAndQuotesThatEncloseTheTerm)
{
    // A question mark is a wildcard here, so "pardon?" keeps it, where TrimOutsideText drops the
    // one after qué. Quotes around nothing but punctuation vanish with it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" h?us*, ", "h?us*"},
        {"*ouse\n", "*ouse"},
        {"\"Haus\",", "\"Haus\""},
        {"(\"a?b\")", "\"a?b\""},
        {"\t\"cd.\"\r\n", "\"cd\""},                                 // trimmed inside the quotes
        {"\"pardon?\"", "\"pardon?\""},
        {"\". \"", ""},
        {"\"Haus", "Haus"},                                         // a quote that encloses nothing
        {"Haus\"", "Haus"},
        {"\"", ""},
        {"\xE2\x80\x9E" "Haus" "\xE2\x80\x9C,", "Haus"},            // „Haus“, as TrimOutsideText
        {" word. ", "word"},
    };
    for (const auto &[in, want] : cases)
        EXPECT_EQ(TrimTypedTerm(in), want) << "input: " << in;
}
