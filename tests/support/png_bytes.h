// PNG files built byte by byte for the picture tests: a valid header that
// claims any size, and a small real picture body.
#ifndef QUILLO_PNG_BYTES_H
#define QUILLO_PNG_BYTES_H

#include <cstdint>
#include <string>

#include <zlib.h>

namespace pngbytes {

inline std::string Be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline std::string Chunk(const std::string &type, const std::string &data)
{
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()));
    return Be32(uint32_t(data.size())) + body + Be32(uint32_t(crc));
}

inline std::string Signature()
{
    return std::string("\x89PNG\r\n\x1a\n", 8);
}

// An RGBA picture claiming width x height whose data is a few compressed
// zero rows: about 100 bytes on disk, gigabytes when decoded.
inline std::string Bomb(uint32_t width, uint32_t height, int depth = 8, int colourType = 6)
{
    std::string ihdr = Be32(width) + Be32(height);
    ihdr += {char(depth), char(colourType), 0, 0, 0};
    std::string zeros(4096, '\0');
    uLongf packedSize = compressBound(uLong(zeros.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef *>(&packed[0]), &packedSize,
              reinterpret_cast<const Bytef *>(zeros.data()), uLong(zeros.size()), 9);
    packed.resize(packedSize);
    return Signature() + Chunk("IHDR", ihdr) + Chunk("IDAT", packed) + Chunk("IEND", "");
}

} // namespace pngbytes

#endif
