// Conversion between character sets with iconv: invalid input is refused,
// characters the target set cannot hold are transliterated or replaced by
// '?' and counted, never dropped without a trace.
#ifndef QUILLO_DICTBUILD_CHARSET_H
#define QUILLO_DICTBUILD_CHARSET_H

#include <cstdint>
#include <string>

#include <iconv.h>

class CharsetConverter {
public:
    CharsetConverter() = default;
    CharsetConverter(const CharsetConverter &) = delete;
    CharsetConverter &operator=(const CharsetConverter &) = delete;
    ~CharsetConverter();

    // false, with *err, when iconv knows either set not.
    bool Open(const std::string &from, const std::string &to, std::string *err);

    // Converts in to *out, control characters (tabs and newlines among them)
    // turned into spaces. false when in is not valid text of the source set.
    // *unrepresentable grows by the characters the target set could not hold.
    bool Convert(const std::string &in, std::string *out, uint64_t *unrepresentable);

private:
    iconv_t decode_ = iconv_t(-1);  // source set to UTF-32LE
    iconv_t encode_ = iconv_t(-1);  // UTF-32LE to the target set, transliterating
    std::string wide_;
    // Both sets write printable ASCII as themselves, so such text needs no
    // conversion.
    bool asciiAsIs_ = false;
};

#endif
