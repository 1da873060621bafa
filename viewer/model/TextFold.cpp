#include "TextFold.h"

#include "Charset.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>


#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Base letters of U+00C0 to U+017F, one a character: '.' keeps the
// character, '*' looks it up in kTwoLetters.
const char kLatin1Base[] = "aaaaaa*ceeeeiiiidnooooo.ouuuuy**"   // U+00C0
                           "aaaaaa*ceeeeiiiidnooooo.ouuuuy*y";  // U+00E0
const char kLatinABase[] = "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**jjkkk"  // U+0100
                           "llllllllllnnnnnnnnnoooooo**rrrrrrsssssssstttttt"              // U+0139
                           "uuuuuuuuuuuuwwyyyzzzzzzs";                                    // U+0168
static_assert(sizeof kLatin1Base - 1 == 0x40, "U+00C0 to U+00FF");
static_assert(sizeof kLatinABase - 1 == 0x80, "U+0100 to U+017F");

struct TwoLetters {
    uint32_t code;
    char text[3];
};
const TwoLetters kTwoLetters[] = {
    {0xC6, "ae"}, {0xDE, "th"}, {0xDF, "ss"}, {0xE6, "ae"}, {0xFE, "th"}, {0x132, "ij"},
    {0x133, "ij"}, {0x152, "oe"}, {0x153, "oe"}, {0x1E9E, "ss"},
};

// A few letters beyond Latin Extended-A that are in common use: Romanian
// s and t with comma, and the pinyin vowels with caron.
struct OneLetter {
    uint32_t code;
    char letter;
};
const OneLetter kMoreLatin[] = {
    {0x218, 's'}, {0x219, 's'}, {0x21A, 't'}, {0x21B, 't'}, {0x1CD, 'a'}, {0x1CE, 'a'},
    {0x1CF, 'i'}, {0x1D0, 'i'}, {0x1D1, 'o'}, {0x1D2, 'o'}, {0x1D3, 'u'}, {0x1D4, 'u'},
};

// Greek letters with tonos or dialytika, U+0386 to U+03CE, by their base
// letter in lower case; 0 where the character needs no more than case.
uint32_t GreekBase(uint32_t c)
{
    switch (c) {
    case 0x386: case 0x3AC: return 0x3B1;
    case 0x388: case 0x3AD: return 0x3B5;
    case 0x389: case 0x3AE: return 0x3B7;
    case 0x38A: case 0x3AF: case 0x390: case 0x3AA: case 0x3CA: return 0x3B9;
    case 0x38C: case 0x3CC: return 0x3BF;
    case 0x38E: case 0x3CD: case 0x3B0: case 0x3AB: case 0x3CB: return 0x3C5;
    case 0x38F: case 0x3CE: return 0x3C9;
    case 0x3C2: return 0x3C3;  // final sigma
    default: return 0;
    }
}

// The folded form of one character: up to two characters in out; 0 when it
// stays as it is.
int FoldChar(uint32_t c, uint32_t out[2])
{
    if (c >= 'A' && c <= 'Z') {
        out[0] = c + 32;
        return 1;
    }
    if (c >= 0xC0 && c <= 0x17F) {
        char b = c < 0x100 ? kLatin1Base[c - 0xC0] : kLatinABase[c - 0x100];
        if (b == '.')
            return 0;
        if (b != '*') {
            out[0] = uint32_t(b);
            return 1;
        }
    }
    for (const TwoLetters &t : kTwoLetters)
        if (t.code == c) {
            out[0] = uint32_t(t.text[0]);
            out[1] = uint32_t(t.text[1]);
            return 2;
        }
    for (const OneLetter &l : kMoreLatin)
        if (l.code == c) {
            out[0] = uint32_t(l.letter);
            return 1;
        }
    if (uint32_t g = GreekBase(c)) {
        out[0] = g;
        return 1;
    }
    if ((c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F)) {
        out[0] = c + 32;
        return 1;
    }
    if (c >= 0x400 && c <= 0x40F)  // Cyrillic capitals with marks
        c += 0x50;
    if (c == 0x450 || c == 0x451) {  // ѐ and ё read as е
        out[0] = 0x435;
        return 1;
    }
    if (c >= 0x452 && c <= 0x45F) {
        out[0] = c;
        return 1;
    }
    return 0;
}

void AppendUtf8(uint32_t c, std::string &s)
{
    if (c < 0x80) {
        s.push_back(char(c));
    } else if (c < 0x800) {
        s.push_back(char(0xC0 | (c >> 6)));
        s.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(char(0xE0 | (c >> 12)));
        s.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(char(0x80 | (c & 0x3F)));
    } else {
        s.push_back(char(0xF0 | (c >> 18)));
        s.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(char(0x80 | (c & 0x3F)));
    }
}

// The well-formed UTF-8 character at p (n bytes left) and its length; 0 for
// bytes that are none.
int DecodeUtf8(const unsigned char *p, size_t n, uint32_t *c)
{
    if (p[0] < 0x80) {
        *c = p[0];
        return 1;
    }
    int len = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 && p[0] < 0xE0 ? 2 : 0;
    if (len == 0 || size_t(len) > n)
        return 0;
    uint32_t v = p[0] & (0x7F >> len);
    for (int i = 1; i < len; i++) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (p[i] & 0x3F);
    }
    static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kLeast[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    *c = v;
    return len;
}

#ifdef __SSE2__
// Lower-case ASCII letters of 16 bytes that are all ASCII.
inline __m128i LowerAscii(__m128i v)
{
    __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)),
                                  _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
    return _mm_or_si128(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
}
#endif

} // namespace

const TextFold *TextFold::ForCharset(const std::string &charset)
{
    return ForCharset(charset, std::string());
}

const TextFold &TextFold::Utf8()
{
    return *ForCharset("UTF-8");
}

const TextFold *TextFold::ForCharset(const std::string &charset, const std::string &recode)
{
    const ByteCharacters *codes = CharactersOfBytes(charset);
    if (codes == nullptr && !IsUtf8Charset(charset))
        return nullptr;
    static std::mutex lock;
    // Never destroyed: a search's threads may still fold a piece while the
    // program ends.
    static auto *folds = new std::map<std::pair<const ByteCharacters *, std::string>, std::unique_ptr<TextFold>>;
    const std::string map = recode.size() == 256 ? recode : std::string();
    std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<TextFold> &f = (*folds)[{codes, map}];
    if (!f) {
        f.reset(new TextFold(codes));
        f->ComposeRecode(map);
        f->FillOneByteFold();
    }
    return f.get();
}

TextFold::TextFold(const ByteCharacters *codes)
{
    for (int b = 0; b < 128; b++) {
        uint32_t c[2];
        int n = FoldChar(uint32_t(b), c);
        byteFold[size_t(b)] = {uint16_t(n ? c[0] : uint32_t(b)), 1};
    }
    if (codes == nullptr)
        BuildUtf8();
    else
        BuildEightBit(*codes);
}

// An 8-bit fold takes the map into its table; UTF-8 text is mapped before
// it is decoded. A map that would make or unmake a line feed or a tab is
// left out for that byte, so lines and fields stay as they are.
void TextFold::ComposeRecode(const std::string &recode)
{
    if (recode.empty())
        return;
    std::array<uint8_t, 256> map;
    bool any = false;
    for (int b = 0; b < 256; b++) {
        uint8_t to = uint8_t(recode[size_t(b)]);
        const bool keepsLines = to == b || (b != '\n' && b != '\t' && to != '\n' && to != '\t');
        map[size_t(b)] = keepsLines ? to : uint8_t(b);
        any = any || map[size_t(b)] != b;
    }
    if (!any)
        return;
    if (utf8) {
        recodeMap.assign(reinterpret_cast<const char *>(map.data()), map.size());
        return;
    }
    const std::array<Folded, 256> plain = byteFold;
    for (size_t b = 0; b < 256; b++)
        byteFold[b] = plain[map[b]];
    for (int b = 0; b < 128; b++)
        asciiLowersOnly = asciiLowersOnly && byteFold[size_t(b)].len == 1 &&
                          byteFold[size_t(b)].bytes == uint16_t(b >= 'A' && b <= 'Z' ? b + 32 : b);
}

void TextFold::FillOneByteFold()
{
    for (size_t b = 0; b < 256; b++) {
        oneByteFold[b] = uint8_t(byteFold[b].bytes & 0xFF);
        foldsToTwo[b] = byteFold[b].len == 2;
    }
}

void TextFold::BuildUtf8()
{
    utf8 = true;
    twoByteFold.resize(0x800 - 0x80);
    for (uint32_t c = 0x80; c < 0x800; c++) {
        uint32_t f[2];
        int n = FoldChar(c, f);
        std::string s;
        if (n == 0)
            AppendUtf8(c, s);
        for (int i = 0; i < n; i++)
            AppendUtf8(f[i], s);
        // Folds never grow a character: two bytes at most.
        Folded &d = twoByteFold[c - 0x80];
        d.len = uint8_t(s.size());
        d.bytes = uint16_t(uint8_t(s[0]) | (s.size() > 1 ? uint8_t(s[1]) << 8 : 0));
    }
}

void TextFold::BuildEightBit(const ByteCharacters &codes)
{
    codeOfByte = codes;
    std::map<uint32_t, uint8_t> byteOf;
    for (int b = 255; b >= 0; b--)
        if (codeOfByte[size_t(b)] != kNoCharacter)
            byteOf[codeOfByte[size_t(b)]] = uint8_t(b);
    for (int b = 128; b < 256; b++) {
        Folded &d = byteFold[size_t(b)];
        d = {uint16_t(b), 1};
        uint32_t f[2];
        int n = codeOfByte[size_t(b)] == kNoCharacter ? 0 : FoldChar(codeOfByte[size_t(b)], f);
        uint8_t out[2];
        bool ok = n > 0;
        for (int i = 0; i < n && ok; i++) {
            auto it = byteOf.find(f[i]);
            ok = it != byteOf.end() && it->second != '\n' && it->second != '\t';
            if (ok)
                out[i] = it->second;
        }
        if (ok)
            d = {uint16_t(out[0] | (n > 1 ? out[1] << 8 : 0)), uint8_t(n)};
    }
}

size_t TextFold::FoldInto(const char *p, size_t n, char *out) const
{
    return utf8 ? FoldUtf8(p, n, out) : FoldEightBit(p, n, out);
}

namespace {

// Folds the plain ASCII that opens the sixteen bytes at s into out (which
// takes sixteen bytes), sixteen at a time where SSE2 is at hand; how many
// bytes that was, from 0 to 16.
size_t FoldAsciiRun(const unsigned char *s, char *out)
{
#ifdef __SSE2__
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    unsigned high = unsigned(_mm_movemask_epi8(v));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), LowerAscii(v));
    return high ? size_t(__builtin_ctz(high)) : 16;
#else
    (void)s;
    (void)out;
    return 0;
#endif
}

// Writes the sixteen bytes at s to out with ASCII capitals lowered, and
// returns the mask of the bytes that are no ASCII (bit k for byte k).
unsigned HighBytes(const unsigned char *s, char *out)
{
#ifdef __SSE2__
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), LowerAscii(v));
    return unsigned(_mm_movemask_epi8(v));
#else
    unsigned high = 0;
    for (int k = 0; k < 16; k++) {
        out[k] = char(s[k] >= 'A' && s[k] <= 'Z' ? s[k] + 32 : s[k]);
        high |= s[k] < 0x80 ? 0u : 1u << k;
    }
    return high;
#endif
}

}  // namespace

std::string TextFold::Fold(const std::string &text) const
{
    std::string out(text.size() * kMaxGrowth, '\0');
    out.resize(FoldInto(text.data(), text.size(), &out[0]));
    return out;
}

// Sixteen bytes at a time where the fold of ASCII is its lower case: SSE2
// lowers the block, and the table of one-byte folds mends its other bytes,
// with no branch on an ASCII byte. A block with a letter that folds to two
// ("ß" to "ss") goes again through the table of folds with their lengths:
// each byte writes two bytes, of which the table says how many count, and
// out has room, as it holds twice the text.
size_t TextFold::FoldEightBit(const char *p, size_t n, char *out) const
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(p);
    size_t i = 0, j = 0;
    if (asciiLowersOnly) {
        for (; n - i >= 16; i += 16) {
            unsigned high = HighBytes(s + i, out + j);
            unsigned two = 0;
            for (; high != 0; high &= high - 1) {
                const size_t k = size_t(__builtin_ctz(high));
                out[j + k] = char(oneByteFold[s[i + k]]);
                two |= foldsToTwo[s[i + k]];
            }
            if (two == 0) {
                j += 16;
                continue;
            }
            for (size_t k = 0; k < 16; k++) {
                const Folded &d = byteFold[s[i + k]];
                std::memcpy(out + j, &d.bytes, 2);
                j += d.len;
            }
        }
    }
    for (; i < n; i++) {
        const Folded &d = byteFold[s[i]];
        std::memcpy(out + j, &d.bytes, 2);
        j += d.len;
    }
    return j;
}

size_t TextFold::FoldUtf8(const char *p, size_t n, char *out) const
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(p);
    if (!recodeMap.empty()) {
        // The rare case of pairs over UTF-8 text: mapped into a copy first.
        thread_local std::vector<unsigned char> mapped;
        mapped.resize(n);
        for (size_t k = 0; k < n; k++)
            mapped[k] = uint8_t(recodeMap[s[k]]);
        s = mapped.data();
    }
    size_t i = 0, j = 0;
    while (i < n) {
        if (n - i >= 16) {
            const size_t ascii = FoldAsciiRun(s + i, out + j);
            i += ascii;
            j += ascii;
            if (ascii == 16)
                continue;
        }
        unsigned char b = s[i];
        if (b < 0x80) {
            out[j++] = char(byteFold[b].bytes);
            i++;
            continue;
        }
        if (b >= 0xC2 && b < 0xE0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            const Folded &d = twoByteFold[((b & 0x1Fu) << 6 | (s[i + 1] & 0x3Fu)) - 0x80];
            std::memcpy(out + j, &d.bytes, 2);
            j += d.len;
            i += 2;
            continue;
        }
        if (b == 0xE1 && i + 2 < n && s[i + 1] == 0xBA && s[i + 2] == 0x9E) {  // capital sharp s
            out[j++] = 's';
            out[j++] = 's';
            i += 3;
            continue;
        }
        out[j++] = char(b);
        i++;
    }
    return j;
}

std::array<bool, 256> TextFold::SourcesOf(unsigned char b) const
{
    std::array<bool, 256> sources{};
    if (!utf8) {
        // The recode pairs are in the table already.
        for (size_t r = 0; r < 256; r++) {
            const Folded &d = byteFold[r];
            sources[r] = (d.bytes & 0xFF) == b || (d.len == 2 && d.bytes >> 8 == b);
        }
        return sources;
    }
    // The bytes after the recode pairs that give b: an ASCII byte by its
    // fold, any other byte kept as it stands, and a character of two bytes
    // (or capital sharp s) by its last byte, which it always holds.
    std::array<bool, 256> mapped{};
    for (size_t x = 0; x < 256; x++)
        mapped[x] = x < 0x80 ? (byteFold[x].bytes & 0xFF) == b : x == b;
    for (uint32_t c = 0x80; c < 0x800; c++) {
        const Folded &d = twoByteFold[c - 0x80];
        if ((d.bytes & 0xFF) == b || (d.len == 2 && d.bytes >> 8 == b))
            mapped[0x80 | (c & 0x3F)] = true;
    }
    if (b == 's')
        mapped[0x9E] = true;  // U+1E9E, E1 BA 9E
    for (size_t r = 0; r < 256; r++)
        sources[r] = mapped[recodeMap.empty() ? r : uint8_t(recodeMap[r])];
    return sources;
}

TextFold::PairSources TextFold::SourcesOf(unsigned char x, unsigned char y) const
{
    // The text is read as units, each folded alone: a byte (of an 8-bit
    // charset, of ASCII or kept as it stands), a character of two bytes or
    // capital sharp s. x and y in a row come from one unit whose fold is
    // both, marked by its last byte, or from a unit whose fold ends with x
    // followed by one whose fold begins with y.
    PairSources s;
    auto mark = [&](const Folded &d, unsigned char last, unsigned char firstByte) {
        const unsigned char f0 = uint8_t(d.bytes & 0xFF), f1 = uint8_t(d.bytes >> 8);
        s.first[last] = s.first[last] || (d.len == 2 ? f1 : f0) == x;
        s.second[firstByte] = s.second[firstByte] || f0 == y;
        s.both[last] = s.both[last] || (d.len == 2 && f0 == x && f1 == y);
    };
    if (!utf8) {
        // The recode pairs are in the table already.
        for (size_t r = 0; r < 256; r++)
            mark(byteFold[r], uint8_t(r), uint8_t(r));
        return s;
    }
    for (size_t b = 0; b < 256; b++)
        mark(b < 0x80 ? byteFold[b] : Folded{uint16_t(b), 1}, uint8_t(b), uint8_t(b));
    for (uint32_t c = 0x80; c < 0x800; c++)
        mark(twoByteFold[c - 0x80], uint8_t(0x80 | (c & 0x3F)), uint8_t(0xC0 | (c >> 6)));
    mark(Folded{uint16_t('s' | 's' << 8), 2}, 0x9E, 0xE1);  // U+1E9E, E1 BA 9E
    if (recodeMap.empty())
        return s;
    PairSources mapped = s;
    for (size_t r = 0; r < 256; r++) {
        const uint8_t m = uint8_t(recodeMap[r]);
        s.first[r] = mapped.first[m];
        s.second[r] = mapped.second[m];
        s.both[r] = mapped.both[m];
    }
    return s;
}

bool TextFold::FromUtf8(const std::string &utf8Text, std::string *out, bool foldMissing) const
{
    out->clear();
    if (utf8) {
        *out = utf8Text;
        return true;
    }
    std::map<uint32_t, char> byteOf;
    for (int b = 255; b >= 0; b--)
        if (codeOfByte[size_t(b)] != kNoCharacter)
            byteOf[codeOfByte[size_t(b)]] = char(b);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(utf8Text.data());
    for (size_t i = 0; i < utf8Text.size();) {
        uint32_t c;
        int len = DecodeUtf8(s + i, utf8Text.size() - i, &c);
        if (len == 0)
            return false;
        i += size_t(len);
        auto it = byteOf.find(c);
        if (it != byteOf.end()) {
            out->push_back(it->second);
            continue;
        }
        uint32_t f[2];
        int n = foldMissing ? FoldChar(c, f) : 0;
        if (n == 0)
            return false;
        for (int k = 0; k < n; k++) {
            it = byteOf.find(f[k]);
            if (it == byteOf.end())
                return false;
            out->push_back(it->second);
        }
    }
    return true;
}
