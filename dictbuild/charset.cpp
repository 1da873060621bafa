#include "charset.h"

#include <algorithm>
#include <cerrno>

namespace {

void CloseIconv(iconv_t *cd)
{
    if (*cd != iconv_t(-1))
        iconv_close(*cd);
    *cd = iconv_t(-1);
}

}  // namespace

CharsetConverter::~CharsetConverter()
{
    CloseIconv(&decode_);
    CloseIconv(&encode_);
}

bool CharsetConverter::Open(const std::string &from, const std::string &to, std::string *err)
{
    CloseIconv(&decode_);
    CloseIconv(&encode_);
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
    // Whether printable ASCII passes through both sets unchanged, as it does
    // for the 8-bit sets and UTF-8; the conversion itself tells.
    asciiAsIs_ = false;
    std::string probe, back;
    for (char c = ' '; c < 0x7F; c++)
        probe.push_back(c);
    uint64_t lost = 0;
    asciiAsIs_ = Convert(probe, &back, &lost) && back == probe && lost == 0;
    return true;
}

bool CharsetConverter::Convert(const std::string &in, std::string *out, uint64_t *unrepresentable)
{
    out->clear();
    if (in.empty())
        return true;
    if (asciiAsIs_ && std::all_of(in.begin(), in.end(), [](char c) { return c >= ' ' && c < 0x7F; })) {
        *out = in;
        return true;
    }

    // Decoding in one go: every character takes 4 bytes.
    wide_.resize(in.size() * 4 + 16);
    iconv(decode_, nullptr, nullptr, nullptr, nullptr);
    char *ip = const_cast<char *>(in.data());
    size_t il = in.size();
    char *op = &wide_[0];
    size_t ol = wide_.size();
    if (iconv(decode_, &ip, &il, &op, &ol) == size_t(-1) ||
        iconv(decode_, nullptr, nullptr, &op, &ol) == size_t(-1))
        return false;  // an invalid or incomplete sequence
    size_t wideLen = size_t(op - &wide_[0]);

    // Control characters (C0, DEL and C1) would end or split a line of the
    // text, or turn into letters of a Windows code page; they become spaces.
    for (size_t at = 0; at + 4 <= wideLen; at += 4) {
        uint32_t cp = uint32_t(static_cast<unsigned char>(wide_[at])) |
                      uint32_t(static_cast<unsigned char>(wide_[at + 1])) << 8 |
                      uint32_t(static_cast<unsigned char>(wide_[at + 2])) << 16 |
                      uint32_t(static_cast<unsigned char>(wide_[at + 3])) << 24;
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
            wide_[at] = ' ';
            wide_[at + 1] = wide_[at + 2] = wide_[at + 3] = '\0';
        }
    }

    // Encoding: a character with no place and no transliteration becomes
    // '?'; iconv's result counts the transliterated ones.
    iconv(encode_, nullptr, nullptr, nullptr, nullptr);
    ip = &wide_[0];
    il = wideLen;
    // Room for every character's bytes, so that E2BIG, whose call's count
    // of transliterations is lost, is rare.
    std::string chunk(wideLen + 64, '\0');
    while (il > 0) {
        op = &chunk[0];
        ol = chunk.size();
        size_t r = iconv(encode_, &ip, &il, &op, &ol);
        out->append(chunk.data(), size_t(op - chunk.data()));
        if (r != size_t(-1)) {
            *unrepresentable += r;
            continue;
        }
        if (errno == E2BIG)
            continue;
        // EILSEQ (or anything else): this character cannot be written.
        out->push_back('?');
        ++*unrepresentable;
        size_t skip = il < 4 ? il : 4;
        ip += skip;
        il -= skip;
    }
    op = &chunk[0];
    ol = chunk.size();
    iconv(encode_, nullptr, nullptr, &op, &ol);
    out->append(chunk.data(), size_t(op - chunk.data()));
    return true;
}
