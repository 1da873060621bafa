// The PNG header check that runs before any picture is decoded, and the
// guarded read of a picture file around it.
// Input: the first bytes of a picture file.
#include "PngHeader.h"
#include "fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto header = ReadPngSize(data, size);
    if (header) {
        if (size < 33 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0 ||
            std::memcmp(data + 12, "IHDR", 4) != 0)
            std::abort();
        if (header->width == 0 || header->height == 0 || header->width > 0x7fffffffu ||
            header->height > 0x7fffffffu)
            std::abort();
    }

    // The file read agrees with the header check and returns the bytes as
    // they are.
    static fuzz::ScratchDir scratch;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    scratch.Write("picture.png", bytes);
    const auto read = ReadPictureFile(scratch.File("picture.png"), 1024);
    const bool expected = header && PngFits(*header, 1024);
    if (read.has_value() != expected || (read && *read != bytes))
        std::abort();
    return 0;
}
