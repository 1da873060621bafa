// The little of UTF-8 the lookup needs: reading one character, and the
// lower case of the letters of the scripts the dictionaries are written in.
#ifndef QUILLO_LOOKUP_UTF8_H
#define QUILLO_LOOKUP_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "Charset.h"  // kNoCharacter

// The code point that starts at text[i] and its length in bytes; a byte that
// starts no well-formed sequence is kNoCharacter of one byte.
uint32_t DecodeUtf8At(const std::string &text, size_t i, size_t *len);

void AppendUtf8(uint32_t cp, std::string *out);

// The lower case of Latin (Basic, Latin-1, Extended-A), Greek and Cyrillic
// capitals; any other character as it is.
uint32_t LowerCodePoint(uint32_t cp);

// text with those capitals made small; other bytes kept.
std::string LowerUtf8(const std::string &text);

// text with its first character made a capital where LowerCodePoint has one
// for it ("männer" gives "Männer").
std::string CapitalizeUtf8(const std::string &text);

#endif
