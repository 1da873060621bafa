// The size a PNG picture claims, read from its first chunk before anything
// is decoded, and the read of a picture file that refuses what is not a
// small regular file. No toolkit here: the checks run without a display.
#ifndef QUILLO_PNG_HEADER_H
#define QUILLO_PNG_HEADER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct PngSize {
    uint32_t width;
    uint32_t height;
};

// Width and height from the IHDR chunk at the start of bytes: the eight
// signature bytes, then a 13-byte IHDR with its CRC intact, both sides 1 to
// 2^31 - 1, and a bit depth allowed for its colour type. Anything else,
// including a truncated header, gives nothing.
std::optional<PngSize> ReadPngSize(const unsigned char *bytes, size_t size);

// Whether the size is within maxSide on both sides.
bool PngFits(const PngSize &size, uint32_t maxSide);

// A picture file is read whole only when it is a regular file of at most
// this many bytes; a PNG that large is far beyond any button.
constexpr size_t kMaxPictureFileBytes = 16u << 20;

// The bytes of the PNG at path when it is a regular file (opened without
// blocking, so a FIFO or a device is refused, not waited on), at most
// kMaxPictureFileBytes long, and its header claims at most maxSide pixels on
// each side. Otherwise nothing: the caller treats the picture as missing.
std::optional<std::string> ReadPictureFile(const std::string &path, uint32_t maxSide);

#endif
