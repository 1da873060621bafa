// A picture file's bytes, built into the program by embed.cmake.
#ifndef QUILLO_EMBEDDED_PICTURE_H
#define QUILLO_EMBEDDED_PICTURE_H

#include <cstddef>

struct EmbeddedPicture {
    const unsigned char *bytes;
    size_t size;
};

#endif
