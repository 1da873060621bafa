// The program's icon, carried inside the executable as PNG pictures of 48,
// 16, 32 and 24 pixels, so the frame has it wherever the program starts.
#ifndef QUILLO_QUILLO_ICON_H
#define QUILLO_QUILLO_ICON_H

#include <cstddef>

#include <wx/iconbndl.h>

struct EmbeddedPicture {
    const unsigned char *bytes;
    size_t size;
};

// Generated at build time from the PNG files beside this header.
extern const EmbeddedPicture kQuilloIconPictures[];
extern const size_t kQuilloIconPictureCount;

// The icon in all its sizes, in the order above. Registers the PNG decoder if
// it is missing; a picture that does not decode is left out.
wxIconBundle QuilloIconBundle();

#endif
