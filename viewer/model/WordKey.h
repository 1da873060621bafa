// Typed words as sort keys, without a loaded dictionary model: the bytes of
// a word in a dictionary's charset, the recode pairs applied to it and its
// key under a collation table. The probes of the dictionaries not shown
// build their keys here.
#ifndef QUILLO_WORD_KEY_H
#define QUILLO_WORD_KEY_H

#include "ihash.h"

#include <wx/string.h>

#include <cstdint>
#include <string>

class wxCSConv;

// The word's bytes in the charset of conv (ISO-8859-1 when null), up to the
// first character the charset cannot hold; *cut tells whether one was met.
std::string EncodeTypedWord(const wxString &word, const wxCSConv *conv, bool *cut);

// Applies recode pairs 0..count-1 of from and to in order (to is what is
// shown and typed): file to display when toFile is false, display to file
// when true.
void ApplyRecodePairs(std::string &text, bool toFile, const std::string *from,
                      const std::string *to, int32_t count);

// The sort key of encoded word bytes under t; a cut word sorts like a
// character the table lacks: 255 from the cut on.
ihash_key KeyOfWordBytes(const ihash_table *t, const std::string &bytes, bool cut);

// How many codes of key come before the word's end (code 0); 20 when the
// key is full.
int KeyLength(const ihash_key &key);

#endif
