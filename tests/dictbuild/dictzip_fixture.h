// Dictzip files for the tests of the readers that take them.
#ifndef QUILLO_DICTZIP_FIXTURE_H
#define QUILLO_DICTZIP_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

namespace dictbuild_test {

// A dictzip file: a gzip member whose deflate data is cut into chunks of
// chunkLen bytes of text, each compressed after a full flush, with their
// compressed sizes in an "RA" extra field. endApart puts the end of the
// stream after the last chunk, as the usual compressor does.
inline std::string Dictzip(const std::string &body, size_t chunkLen, bool withName, bool endApart)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    auto squeeze = [&](const std::string &in, int flush) {
        std::string out(in.size() * 2 + 64, '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
        z.avail_in = unsigned(in.size());
        z.next_out = reinterpret_cast<Bytef *>(&out[0]);
        z.avail_out = unsigned(out.size());
        EXPECT_NE(deflate(&z, flush), Z_STREAM_ERROR);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    std::vector<std::string> chunks;
    for (size_t at = 0; at < body.size(); at += chunkLen) {
        bool last = at + chunkLen >= body.size();
        chunks.push_back(squeeze(body.substr(at, chunkLen), last && !endApart ? Z_FINISH : Z_FULL_FLUSH));
    }
    std::string tail = endApart ? squeeze("", Z_FINISH) : "";
    deflateEnd(&z);

    auto le16 = [](size_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    std::string ra = le16(1) + le16(chunkLen) + le16(chunks.size());
    for (const std::string &c : chunks)
        ra += le16(c.size());
    std::string extra = "RA" + le16(ra.size()) + ra;
    std::string out = std::string("\x1f\x8b\x08", 3) + char(withName ? 4 | 8 : 4) + std::string(4, '\0') + "\x02\x03";
    out += le16(extra.size()) + extra;
    if (withName)
        out += std::string("body.dict", 10);
    for (const std::string &c : chunks)
        out += c;
    out += tail;
    uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef *>(body.data()), unsigned(body.size())));
    out += le16(crc & 0xFFFF) + le16(crc >> 16) + le16(body.size() & 0xFFFF) + le16(body.size() >> 16);
    return out;
}

}  // namespace dictbuild_test

#endif
