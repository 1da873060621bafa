/*
 * Reads and writes UTF-8 one code point at a time and builds the case changes on that. LowerUtf8
 * decodes, lowers and encodes again; CapitalizeUtf8 runs LowerCodePoint backwards by trying
 * candidates, so one set of ranges serves both directions. Bytes that decode to kNoCharacter are
 * kept unchanged, which lets text in another charset pass through.
 */
#include "Utf8.h"


uint32_t DecodeUtf8At(const std::string &text, size_t i, size_t *len)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    *len = 1;
    if (b < 0x80)
        return b;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and up would pass 0x10FFFF,
    // so they get n = 0 like a stray continuation byte.
    const size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > text.size())
        return kNoCharacter;
    // Keeps the payload bits of the lead byte: for "ä" (C3 A4) n is 2, 0xC3 & 0x1F is 3, and the
    // loop makes (3 << 6) | 0x24 = 0xE4.
    uint32_t cp = b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; k++) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return kNoCharacter;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kNoCharacter;
    *len = n;
    return cp;
}

// Does not check cp, so a caller has to sort out kNoCharacter first, as LowerUtf8 does.
void AppendUtf8(uint32_t cp, std::string *out)
{
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | (cp >> 6)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(char(0xE0 | (cp >> 12)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (cp >> 18)));
        out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

uint32_t LowerCodePoint(uint32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs capital-small, except where the block's pairs start on an
        // odd code point.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // These cases must come before the parity rule, which would turn 0x130 into 0x131, 0x178
        // into 0x179 and 0x138 into 0x139.
        if (c == 0x130)
            return 'i';
        if (c == 0x178)
            return 0xFF;
        if (c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return (c % 2 == (oddPairs ? 1u : 0u)) ? c + 1 : c;
    }
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

std::string LowerUtf8(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0, len; i < text.size(); i += len) {
        const uint32_t c = DecodeUtf8At(text, i, &len);
        if (c == kNoCharacter)
            out.append(text, i, len);
        else
            AppendUtf8(LowerCodePoint(c), &out);
    }
    return out;
}

std::string CapitalizeUtf8(const std::string &text)
{
    if (text.empty())
        return text;
    size_t len;
    const uint32_t c = DecodeUtf8At(text, 0, &len);
    if (c == kNoCharacter)
        return text;
    // The capital is the character whose lower case c is: the few blocks
    // LowerCodePoint knows are searched near c.
    for (uint32_t cap = c >= 0x60 ? c - 0x60 : 0; cap < c; cap++) {
        // The farthest capital below its small letter is 0x50 away (0x400 for 0x450), so the 0x60
        // searched reaches it.
        if (LowerCodePoint(cap) == c && cap != c) {
            std::string out;
            AppendUtf8(cap, &out);
            return out + text.substr(len);
        }
    }
    return text;
}
