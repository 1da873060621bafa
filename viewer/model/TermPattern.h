// Terms with wildcards and whole words, over folded text: "?" stands for
// any one character and "*" for any run of them. Text here is one field of
// a line or less; nothing here looks past the end it is given.
#ifndef QUILLO_TERM_PATTERN_H
#define QUILLO_TERM_PATTERN_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

bool HasWildcards(const std::string &term);

// The longest run of term without a wildcard; empty when term is all
// wildcards.
std::string LongestLiteral(const std::string &term);

// Whether c belongs to a word: an ASCII letter or digit, or any byte past
// ASCII (a letter of the charset, or part of a UTF-8 character).
bool WordByte(char c);

// Whether pattern matches the whole of [s, end); "?" takes one character,
// a UTF-8 character whole when utf8 is set.
bool GlobMatches(const char *s, const char *end, const std::string &pattern, bool utf8);

// Whether some word of [s, end) (a run of word bytes) matches pattern whole.
bool SomeWordMatches(const char *s, const char *end, const std::string &pattern, bool utf8);

// Whether the n bytes at at stand as a whole word in [start, end).
bool WholeWordAt(const char *start, const char *end, const char *at, size_t n);

// Where term (already folded as text is, or exact) matches in the folded
// text: [begin, end) byte ranges of text, ascending and apart. Wildcards
// count when wildcards is set; "*" takes the longest run it can within the
// text.
std::vector<std::pair<size_t, size_t>> MatchesIn(const std::string &text, const std::string &term, bool wildcards,
                                                 bool utf8);

#endif
