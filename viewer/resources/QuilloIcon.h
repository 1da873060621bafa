// The program's icon, carried inside the executable as PNG pictures of 48,
// 16, 32, 24, 64 and 96 pixels (the last two for screens scaled by two), so
// the frame has it wherever the program starts.
#ifndef QUILLO_QUILLO_ICON_H
#define QUILLO_QUILLO_ICON_H

#include "EmbeddedPicture.h"

#include <wx/iconbndl.h>

// Generated at build time from the PNG files beside this header.
extern const EmbeddedPicture kQuilloIconPictures[];
extern const size_t kQuilloIconPictureCount;

// The icon in all its sizes, in the order above. Registers the PNG decoder if
// it is missing; a picture that does not decode is left out.
wxIconBundle QuilloIconBundle();

#endif
