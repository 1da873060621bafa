// Text that comes from outside the dictionary (typed into the search box,
// pasted, selected in another program, given on a command line) made into
// the word that is looked up. One rule for every way in, so that the viewer,
// a word passed to a running viewer and quillo-lookup look up the same word.
#ifndef QUILLO_OUTSIDE_TEXT_H
#define QUILLO_OUTSIDE_TEXT_H

#include <string>

// The UTF-8 text with the white space (line breaks, tabs, no-break and other
// Unicode spaces), control characters and punctuation (quotes, brackets,
// dashes, full stops, commas, "¿", "«", "…" and the like) at either end
// removed, and each run of white space inside it made one space: " „Haus“,\n"
// gives "Haus", "New\r\nYork" gives "New York". Punctuation inside a word
// stays ("don't", "rock'n'roll", "U.S" of "U.S."), and so do symbols at its
// ends ("C++"). Bytes that are no UTF-8 are kept as they are (a dictionary
// in an 8-bit charset may be typed in it), and a text of nothing but
// trimmed characters gives "".
std::string TrimOutsideText(const std::string &text);

// The same for the viewer's search box, where "?" and "*" are wildcards and
// a term in double quotes is taken as it stands: those stay at the ends,
// the quotes only when they enclose the term, which is trimmed inside them
// too (" h?us*, " gives "h?us*", "\"Haus.\"," gives "\"Haus\"", "\"Haus"
// gives "Haus").
std::string TrimTypedTerm(const std::string &text);

#endif
