// Conversion between character sets with iconv: invalid input is refused,
// characters the target set cannot hold are transliterated ("à" as "a",
// by the C.UTF-8 locale's table whatever the process's locale) or replaced
// by '?' and counted, never dropped without a trace.
#ifndef QUILLO_DICTBUILD_CHARSET_H
#define QUILLO_DICTBUILD_CHARSET_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <iconv.h>
#include <locale.h>

#include "Charset.h"

// Whether text is well-formed UTF-8; *beyondAscii tells whether it holds a
// character past ASCII.
bool IsWellFormedUtf8(const std::string &text, bool *beyondAscii);

// The well-formed UTF-8 character at p (no overlong form, surrogate or
// value past U+10FFFF) in *cp; its length, or 0 when it is none. p[0] is
// not ASCII; left bytes remain.
size_t DecodeUtf8Char(const unsigned char *p, size_t left, uint32_t *cp);

// The C.UTF-8 locale's character classes and transliteration, made once;
// null where the system has no such locale.
locale_t Utf8Locale();

// Characters a conversion could not write as they stand.
struct ConversionLoss {
    uint64_t changed = 0;   // written otherwise: transliterated ("a" for "à") or as '?'
    uint64_t replaced = 0;  // of those, the ones written as '?', which nothing transliterates
};

class CharsetConverter {
public:
    CharsetConverter() = default;
    CharsetConverter(const CharsetConverter &) = delete;
    CharsetConverter &operator=(const CharsetConverter &) = delete;
    ~CharsetConverter();

    // false, with *err, when iconv knows either set not. shortcuts false
    // sends all text through iconv, for comparing the two.
    bool Open(const std::string &from, const std::string &to, std::string *err, bool shortcuts = true);

    // Converts in to *out, control characters (tabs and newlines among them)
    // turned into spaces. false when in is not valid text of the source set.
    // *loss grows by the characters the target set could not hold.
    bool Convert(const char *in, size_t len, std::string *out, ConversionLoss *loss);
    bool Convert(const std::string &in, std::string *out, ConversionLoss *loss)
    {
        return Convert(in.data(), in.size(), out, loss);
    }
    // Whether the last Convert wrote the text's first character as '?'.
    bool FirstCharacterReplaced() const { return firstReplaced_; }

private:
    // What iconv makes of one character alone, kept for the next time.
    struct Piece {
        uint32_t at = 0;     // start of its bytes in pieceBytes_
        uint16_t len = 0;    // bytes written
        uint8_t count = 0;   // what iconv counted for it
        uint8_t state = 0;   // one of the states in charset.cpp
        bool replaced = false;  // written as '?' though it is none
    };

    bool ConvertInOnePass(const char *in, size_t len, std::string *out, ConversionLoss *loss);
    bool Decode(const char *in, size_t len);
    bool DecodeWithIconv(const char *in, size_t len);
    void EncodeWithIconv(std::string *out, ConversionLoss *loss);
    std::string EncodeAlone(uint32_t cp);  // one character's bytes, '?' where iconv refuses it
    bool EncodeByPieces(std::string *out, ConversionLoss *loss);
    const Piece &PieceOf(uint32_t cp);
    Piece MakePiece(uint32_t cp);

    iconv_t decode_ = iconv_t(-1);  // source set to UTF-32LE
    iconv_t encode_ = iconv_t(-1);  // UTF-32LE to the target set, transliterating
    std::string wide_;
    std::vector<uint32_t> chars_;   // the decoded text
    // Both sets write printable ASCII as themselves, so such text needs no
    // conversion.
    bool asciiAsIs_ = false;
    enum class Source { Iconv, Utf8, Latin1 } source_ = Source::Iconv;
    // A stateless target converts text character by character; the pieces
    // of the characters met so far are kept, those of the BMP in a table.
    bool byPieces_ = false;
    std::vector<Piece> bmp_;
    std::unordered_map<uint32_t, Piece> astral_;
    std::string pieceBytes_;
    // Decoding, flattening and encoding in one loop, for UTF-8 or Latin-1
    // text into a set that writes ASCII as itself.
    bool onePass_ = false;
    std::vector<char> onePassOut_;
    bool firstReplaced_ = false;
};

#endif
