// The window's built-in pictures, generated at build time from
// viewer/resources/builtin/: logo, logo@2x, butt-on, butt-on@2x, butt-off,
// butt-off@2x, in this order.
#ifndef QUILLO_BUILT_IN_PICTURES_H
#define QUILLO_BUILT_IN_PICTURES_H

#include "EmbeddedPicture.h"

extern const EmbeddedPicture kBuiltInPictures[];
extern const size_t kBuiltInPictureCount;

#endif
