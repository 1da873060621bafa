// The character sets a dictionary's text may be in: UTF-8 and the 8-bit
// sets the viewer reads, each under the one name the programs write, and
// what each byte of an 8-bit set stands for. dictbuild writes only these
// sets; the viewer's model, its folding and the lookup refuse any other
// name alike.
#ifndef QUILLO_CHARSET_H
#define QUILLO_CHARSET_H

#include <array>
#include <cstdint>
#include <string>

// The canonical name of a supported set ("ISO-8859-2" for "latin2",
// "ISO_8859-2" or "iso8859-2"; "windows-1250" for "CP1250"; "UTF-8" for
// "utf8"; "US-ASCII" for "ASCII"), or "" for any other name (GB18030,
// SHIFT_JIS, UTF-16, a name with the converter's "//" options).
std::string CanonicalCharset(const std::string &name);

// Whether name is one of the spellings of UTF-8.
bool IsUtf8Charset(const std::string &name);

// The supported sets, for messages: "UTF-8, US-ASCII, ISO-8859-1 to ...".
const char *SupportedCharsets();

constexpr uint32_t kNoCharacter = 0xFFFFFFFFu;
using ByteCharacters = std::array<uint32_t, 256>;

// The character each byte of an 8-bit set stands for, kNoCharacter where
// the set has none; an empty name is ISO-8859-1, the set of a dictionary
// that names none. US-ASCII text is read as ISO-8859-1, its superset, so a
// byte past ASCII shows as itself. Null for UTF-8 and for a name
// CanonicalCharset does not know. Each table is read once from the
// system's converter and kept for the run; safe from any thread.
const ByteCharacters *CharactersOfBytes(const std::string &name);

#endif
