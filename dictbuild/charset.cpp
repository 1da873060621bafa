#include "charset.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <locale.h>
#include <cstring>
#include <strings.h>

namespace {

// What a character alone became.
enum : uint8_t {
    kUnknown = 0,  // not tried yet
    kWritten,      // its bytes, iconv's count added to the text's
    kMissing,      // '?': iconv refused it
    kUnusable,     // only a conversion of the whole text gives the right result
};

void CloseIconv(iconv_t *cd)
{
    if (*cd != iconv_t(-1))
        iconv_close(*cd);
    *cd = iconv_t(-1);
}

// glibc transliterates by the calling thread's locale, and the C locale
// knows no more than a few ligatures: "à" would become '?'. The C.UTF-8
// locale's table gives "a". It is put in place for this thread alone
// around each call that encodes, so the process's locale never changes
// and converters on other threads are not disturbed. Without that locale
// the thread's own applies.
class TransliterationLocale {
public:
    TransliterationLocale() : previous_(Locale() != locale_t(0) ? uselocale(Locale()) : locale_t(0)) {}
    ~TransliterationLocale()
    {
        if (previous_ != locale_t(0))
            uselocale(previous_);
    }
    TransliterationLocale(const TransliterationLocale &) = delete;
    TransliterationLocale &operator=(const TransliterationLocale &) = delete;

    static locale_t Locale() { return Utf8Locale(); }

private:
    locale_t previous_;
};

bool IsControl(uint32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

inline bool Cont(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}


// Well-formed UTF-8 only; false leaves the judgement to iconv.
bool DecodeUtf8(const unsigned char *p, size_t len, std::vector<uint32_t> *chars)
{
    chars->clear();
    const unsigned char *end = p + len;
    while (p < end) {
        if (*p < 0x80) {
            chars->push_back(*p++);
            continue;
        }
        uint32_t cp;
        size_t n = DecodeUtf8Char(p, size_t(end - p), &cp);
        if (n == 0)
            return false;
        chars->push_back(cp);
        p += n;
    }
    return true;
}

}  // namespace

locale_t Utf8Locale()
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return utf8;
}

size_t DecodeUtf8Char(const unsigned char *p, size_t left, uint32_t *cp)
{
    unsigned char c = p[0];
    if (c >= 0xC2 && c < 0xE0) {
        if (left < 2 || !Cont(p[1]))
            return 0;
        *cp = uint32_t(c & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (c >= 0xE0 && c < 0xF0) {
        if (left < 3 || !Cont(p[1]) || !Cont(p[2]) || (c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0))
            return 0;
        *cp = uint32_t(c & 0x0F) << 12 | uint32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        return 3;
    }
    if (c >= 0xF0 && c < 0xF5) {
        if (left < 4 || !Cont(p[1]) || !Cont(p[2]) || !Cont(p[3]) || (c == 0xF0 && p[1] < 0x90) ||
            (c == 0xF4 && p[1] >= 0x90))
            return 0;
        *cp = uint32_t(c & 0x07) << 18 | uint32_t(p[1] & 0x3F) << 12 | uint32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

bool IsWellFormedUtf8(const std::string &text, bool *beyondAscii)
{
    *beyondAscii = false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data());
    const unsigned char *end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            p++;
            continue;
        }
        uint32_t cp;
        size_t n = DecodeUtf8Char(p, size_t(end - p), &cp);
        if (n == 0)
            return false;
        *beyondAscii = true;
        p += n;
    }
    return true;
}

CharsetConverter::~CharsetConverter()
{
    CloseIconv(&decode_);
    CloseIconv(&encode_);
}

bool CharsetConverter::Open(const std::string &from, const std::string &to, std::string *err, bool shortcuts)
{
    CloseIconv(&decode_);
    CloseIconv(&encode_);
    asciiAsIs_ = false;
    source_ = Source::Iconv;
    byPieces_ = false;
    onePass_ = false;
    bmp_.clear();
    astral_.clear();
    pieceBytes_.clear();
    decode_ = iconv_open("UTF-32LE", from.c_str());
    if (decode_ == iconv_t(-1)) {
        *err = "unknown character set " + from;
        return false;
    }
    encode_ = iconv_open((to + "//TRANSLIT").c_str(), "UTF-32LE");
    if (encode_ == iconv_t(-1)) {
        *err = "unknown character set " + to;
        return false;
    }
    if (!shortcuts)
        return true;
    // Whether printable ASCII passes through both sets unchanged, as it does
    // for the 8-bit sets and UTF-8; the conversion itself tells.
    std::string probe, back;
    for (char c = ' '; c < 0x7F; c++)
        probe.push_back(c);
    ConversionLoss lost;
    asciiAsIs_ = Convert(probe, &back, &lost) && back == probe && lost.changed == 0;

    if (IsUtf8Charset(from))
        source_ = Source::Utf8;
    else if (CanonicalCharset(from) == "ISO-8859-1")
        source_ = Source::Latin1;
    // Character by character gives what the whole text gives as long as
    // transliteration looks at one character at a time, as the C and
    // C.UTF-8 locales' tables do, and the target keeps no shift state
    // (found out per character). Options of the user's own ("//IGNORE") are
    // left to iconv.
    const char *locale = std::setlocale(LC_CTYPE, nullptr);
    bool plainLocale = TransliterationLocale::Locale() != locale_t(0) ||
                       (locale != nullptr && (std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0));
    if (plainLocale && to.find('/') == std::string::npos)
        byPieces_ = true;
    onePass_ = byPieces_ && asciiAsIs_ && source_ != Source::Iconv;
    return true;
}

// Convert's result in one loop over the bytes; false when the text needs
// the steps one by one (invalid or odd input, long transliterations), which
// then start afresh.
bool CharsetConverter::ConvertInOnePass(const char *in, size_t len, std::string *out, ConversionLoss *loss)
{
    // No more than 4 bytes a character: longer output goes the long way.
    if (len > SIZE_MAX / 4 - 1)
        return false;
    if (onePassOut_.size() < 4 * len + 1)
        onePassOut_.resize(4 * len + 1);
    char *const begin = onePassOut_.data(), *const limit = begin + 4 * len;
    char *o = begin;
    const auto *p = reinterpret_cast<const unsigned char *>(in), *end = p + len;
    const bool utf8 = source_ == Source::Utf8;
    uint64_t missing = 0, pending = 0, replaced = 0;
    bool firstReplaced = false;
    size_t chars = 0;
    while (p < end) {
        // Eight printable ASCII bytes at a time: none below 0x20, none with
        // the top bit, no DEL.
        uint64_t word;
        if (end - p >= 8) {
            std::memcpy(&word, p, 8);
            const uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
            const uint64_t del = word ^ (0x7F * ones);  // a zero byte where DEL was
            const uint64_t below = (word - 0x20 * ones) & ~word & highs;
            const uint64_t zero = (del - ones) & ~del & highs;
            if ((below | zero | (word & highs)) == 0) {
                std::memcpy(o, p, 8);
                o += 8;
                p += 8;
                chars += 8;
                continue;
            }
        }
        unsigned char c = *p;
        chars++;
        if (c < 0x80) {
            *o++ = c < 0x20 || c == 0x7F ? ' ' : char(c);
            p++;
            continue;
        }
        uint32_t cp;
        if (!utf8) {
            cp = c;
            p++;
        } else {
            size_t n = DecodeUtf8Char(p, size_t(end - p), &cp);
            if (n == 0)
                return false;
            p += n;
        }
        if (IsControl(cp)) {
            *o++ = ' ';
            continue;
        }
        const Piece &piece = PieceOf(cp);
        if (piece.state == kUnusable || !byPieces_ || piece.len > size_t(limit - o))
            return false;
        const bool first = o == begin;
        std::memcpy(o, pieceBytes_.data() + piece.at, piece.len);
        o += piece.len;
        if (piece.state == kMissing) {
            missing++;
            pending = 0;
        } else {
            pending += piece.count;
        }
        if (piece.state == kMissing || piece.replaced) {
            replaced++;
            firstReplaced = firstReplaced || first;
        }
    }
    if (size_t(o - begin) > 4 * chars)
        return false;
    out->assign(begin, size_t(o - begin));
    loss->changed += missing + pending;
    loss->replaced += replaced;
    firstReplaced_ = firstReplaced;
    return true;
}

bool CharsetConverter::Convert(const char *in, size_t len, std::string *out, ConversionLoss *loss)
{
    out->clear();
    firstReplaced_ = false;
    if (len == 0)
        return true;
    if (onePass_ && ConvertInOnePass(in, len, out, loss))
        return true;
    if (asciiAsIs_ && std::all_of(in, in + len, [](char c) { return c >= ' ' && c < 0x7F; })) {
        out->assign(in, len);
        return true;
    }
    if (!Decode(in, len))
        return false;  // an invalid or incomplete sequence

    // Control characters (C0, DEL and C1) would end or split a line of the
    // text, or turn into letters of a Windows code page; they become spaces.
    for (uint32_t &cp : chars_)
        if (IsControl(cp))
            cp = ' ';

    if (!byPieces_ || !EncodeByPieces(out, loss))
        EncodeWithIconv(out, loss);
    return true;
}

bool CharsetConverter::Decode(const char *in, size_t len)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(in);
    if (source_ == Source::Latin1) {
        chars_.assign(bytes, bytes + len);
        return true;
    }
    if (source_ == Source::Utf8 && DecodeUtf8(bytes, len, &chars_))
        return true;
    return DecodeWithIconv(in, len);
}

bool CharsetConverter::DecodeWithIconv(const char *in, size_t len)
{
    // Decoding in one go: every character takes 4 bytes.
    wide_.resize(len * 4 + 16);
    iconv(decode_, nullptr, nullptr, nullptr, nullptr);
    char *ip = const_cast<char *>(in);
    size_t il = len;
    char *op = &wide_[0];
    size_t ol = wide_.size();
    if (iconv(decode_, &ip, &il, &op, &ol) == size_t(-1) ||
        iconv(decode_, nullptr, nullptr, &op, &ol) == size_t(-1))
        return false;
    size_t wideLen = size_t(op - &wide_[0]);
    chars_.clear();
    for (size_t at = 0; at + 4 <= wideLen; at += 4)
        chars_.push_back(uint32_t(static_cast<unsigned char>(wide_[at])) |
                         uint32_t(static_cast<unsigned char>(wide_[at + 1])) << 8 |
                         uint32_t(static_cast<unsigned char>(wide_[at + 2])) << 16 |
                         uint32_t(static_cast<unsigned char>(wide_[at + 3])) << 24);
    return true;
}

void CharsetConverter::EncodeWithIconv(std::string *out, ConversionLoss *loss)
{
    TransliterationLocale translit;
    out->clear();
    size_t wideLen = chars_.size() * 4;
    wide_.resize(wideLen);
    for (size_t i = 0; i < chars_.size(); i++) {
        uint32_t cp = chars_[i];
        for (int b = 0; b < 4; b++)
            wide_[i * 4 + size_t(b)] = char((cp >> (8 * b)) & 0xFF);
    }

    // A character with no place and no transliteration becomes '?';
    // iconv's result counts the transliterated ones.
    iconv(encode_, nullptr, nullptr, nullptr, nullptr);
    char *ip = &wide_[0];
    size_t il = wideLen;
    // Room for every character's bytes, so that E2BIG, whose call's count
    // of transliterations is lost, is rare.
    std::string chunk(wideLen + 64, '\0');
    char *op;
    size_t ol;
    while (il > 0) {
        op = &chunk[0];
        ol = chunk.size();
        size_t r = iconv(encode_, &ip, &il, &op, &ol);
        out->append(chunk.data(), size_t(op - chunk.data()));
        if (r != size_t(-1)) {
            loss->changed += r;
            continue;
        }
        if (errno == E2BIG)
            continue;
        // EILSEQ (or anything else): this character cannot be written.
        out->push_back('?');
        loss->changed++;
        size_t skip = il < 4 ? il : 4;
        ip += skip;
        il -= skip;
    }
    op = &chunk[0];
    ol = chunk.size();
    iconv(encode_, nullptr, nullptr, &op, &ol);
    out->append(chunk.data(), size_t(op - chunk.data()));
    // Which characters became '?' shows one character at a time: some
    // transliterations hold a '?' ("⁇"), and some give nothing.
    bool written = false;
    for (uint32_t cp : chars_) {
        const std::string alone = EncodeAlone(cp);
        const bool lost = cp != '?' && alone == "?";
        loss->replaced += lost;
        if (!written && !alone.empty())
            firstReplaced_ = lost;
        written = written || !alone.empty();
    }
}

std::string CharsetConverter::EncodeAlone(uint32_t cp)
{
    char in[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF), char((cp >> 24) & 0xFF)};
    char buf[256];
    char *ip = in, *op = buf;
    size_t il = sizeof in, ol = sizeof buf;
    iconv(encode_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(encode_, &ip, &il, &op, &ol) == size_t(-1))
        return errno == EILSEQ ? "?" : std::string(buf, size_t(op - buf));
    iconv(encode_, nullptr, nullptr, &op, &ol);
    return std::string(buf, size_t(op - buf));
}

// The same bytes and count as EncodeWithIconv, from the characters' pieces;
// false when only EncodeWithIconv can tell.
bool CharsetConverter::EncodeByPieces(std::string *out, ConversionLoss *loss)
{
    out->clear();
    uint64_t missing = 0, pending = 0, replaced = 0;
    bool firstReplaced = false;
    for (uint32_t cp : chars_) {
        if (cp < 0x80 && asciiAsIs_) {
            out->push_back(char(cp));
            continue;
        }
        const Piece &p = PieceOf(cp);
        if (p.state == kUnusable || !byPieces_)
            return false;
        const bool first = out->empty();
        out->append(pieceBytes_, p.at, p.len);
        if (p.state == kMissing) {
            // iconv's failing call returns no count: the transliterations
            // since the last '?' go uncounted.
            missing++;
            pending = 0;
        } else {
            pending += p.count;
        }
        if (p.state == kMissing || p.replaced) {
            replaced++;
            firstReplaced = firstReplaced || first;
        }
    }
    // Output longer than the characters' 4 bytes each might have met E2BIG
    // in EncodeWithIconv, which loses counts.
    if (out->size() > chars_.size() * 4)
        return false;
    loss->changed += missing + pending;
    loss->replaced += replaced;
    firstReplaced_ = firstReplaced;
    return true;
}

const CharsetConverter::Piece &CharsetConverter::PieceOf(uint32_t cp)
{
    Piece *p;
    if (cp < 0x10000 && bmp_.empty())
        bmp_.resize(0x10000);
    if (cp < bmp_.size())
        p = &bmp_[cp];
    else
        p = &astral_[cp];
    if (p->state == kUnknown)
        *p = MakePiece(cp);
    return *p;
}

CharsetConverter::Piece CharsetConverter::MakePiece(uint32_t cp)
{
    TransliterationLocale translit;
    Piece piece;
    piece.state = kUnusable;
    char in[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF), char((cp >> 24) & 0xFF)};
    char buf[256];
    iconv(encode_, nullptr, nullptr, nullptr, nullptr);
    char *ip = in;
    size_t il = sizeof in;
    char *op = buf;
    size_t ol = sizeof buf;
    size_t r = iconv(encode_, &ip, &il, &op, &ol);
    int e = errno;
    size_t written = size_t(op - buf);
    // Anything the reset writes is shift state: such a target cannot be
    // converted piecewise at all.
    char *flushStart = op;
    iconv(encode_, nullptr, nullptr, &op, &ol);
    if (op != flushStart) {
        byPieces_ = false;
        return piece;
    }
    if (r != size_t(-1)) {
        if (il != 0 || r > 255)
            return piece;
        piece.state = kWritten;
        piece.count = uint8_t(r);
        // With no transliteration the converter writes its default, '?'.
        piece.replaced = cp != '?' && written == 1 && buf[0] == '?';
    } else {
        if (e == E2BIG || written != 0)
            return piece;
        buf[0] = '?';
        written = 1;
        piece.state = kMissing;
    }
    if (pieceBytes_.size() > UINT32_MAX - written) {
        piece.state = kUnusable;
        return piece;
    }
    piece.at = uint32_t(pieceBytes_.size());
    piece.len = uint16_t(written);
    pieceBytes_.append(buf, written);
    return piece;
}
