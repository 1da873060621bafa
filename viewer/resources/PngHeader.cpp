#include "PngHeader.h"

#include "RegularFile.h"

#include <cstring>

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const size_t kIhdrLength = 13;
// Signature, chunk length and type, the IHDR data and its CRC.
const size_t kHeaderBytes = 8 + 8 + kIhdrLength + 4;

uint32_t BigEndian32(const unsigned char *p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

uint32_t Crc32(const unsigned char *p, size_t n)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// The bit depths each colour type allows.
bool ValidDepth(unsigned colourType, unsigned depth)
{
    switch (colourType) {
    case 0:  // grey
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:  // palette
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:  // RGB
    case 4:  // grey and alpha
    case 6:  // RGBA
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

} // namespace

std::optional<PngSize> ReadPngSize(const unsigned char *bytes, size_t size)
{
    if (!bytes || size < kHeaderBytes || std::memcmp(bytes, kSignature, 8) != 0)
        return std::nullopt;
    const unsigned char *chunk = bytes + 8;
    if (BigEndian32(chunk) != kIhdrLength || std::memcmp(chunk + 4, "IHDR", 4) != 0)
        return std::nullopt;
    const unsigned char *data = chunk + 8;
    if (Crc32(chunk + 4, 4 + kIhdrLength) != BigEndian32(data + kIhdrLength))
        return std::nullopt;
    const PngSize result{BigEndian32(data), BigEndian32(data + 4)};
    const uint32_t kMaxSide = 0x7fffffffu;
    if (result.width == 0 || result.height == 0 || result.width > kMaxSide ||
        result.height > kMaxSide)
        return std::nullopt;
    // Depth, colour type, compression, filter, interlace.
    if (!ValidDepth(data[9], data[8]) || data[10] != 0 || data[11] != 0 || data[12] > 1)
        return std::nullopt;
    return result;
}

bool PngFits(const PngSize &size, uint32_t maxSide)
{
    return size.width <= maxSide && size.height <= maxSide;
}

std::optional<std::string> ReadPictureFile(const std::string &path, uint32_t maxSide)
{
    // A file that does not end within the bound is refused like any other
    // that is not a small PNG.
    std::string bytes;
    bool complete = false;
    if (!ReadRegularFile(path, &bytes, kMaxPictureFileBytes, &complete) || !complete)
        return std::nullopt;
    const auto size = ReadPngSize(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    if (!size || !PngFits(*size, maxSide))
        return std::nullopt;
    return bytes;
}
