// The window's pictures: read from files with their size checked first,
// decoded without the toolkit's message boxes, scaled smoothly for scaled
// screens, and the built-in ones the program carries for when a file is
// missing.
#ifndef QUILLO_PICTURES_H
#define QUILLO_PICTURES_H

#include <cstdint>
#include <string>

#include <wx/bmpbndl.h>
#include <wx/image.h>
#include <wx/string.h>

// Largest side accepted for a button picture or background, and the logo.
constexpr uint32_t kMaxButtonPictureSide = 1024;
constexpr uint32_t kMaxLogoPictureSide = 4096;

// The window's own pictures, built into the program at 1x and 2x.
enum class BuiltInPicture { Logo, ButtonOn, ButtonOff };

// The built-in picture, drawn for scale 1 and 2; empty only if it failed to
// decode (a broken build).
wxBitmapBundle BuiltInBundle(BuiltInPicture which);

// The PNG at path as a bundle that scales smoothly (see SmoothBundle), or an
// empty bundle when the file is missing, not a regular file, not a PNG,
// larger than maxSide on a side or does not decode. Logs nothing and never
// opens a message box.
wxBitmapBundle LoadPictureFile(const std::string &path, uint32_t maxSide);

// The picture at path as LoadPictureFile reads it, or else the built-in one.
wxBitmapBundle LoadWindowPicture(const std::string &path, uint32_t maxSide,
                                 BuiltInPicture fallback);

// A bundle whose size is the image's and whose larger bitmaps, for scaled
// screens, are the image rescaled with high quality rather than enlarged
// pixel by pixel. An invalid image gives an empty bundle.
wxBitmapBundle SmoothBundle(const wxImage &image);

// The letters a button without a picture shows for a dictionary's name: the
// first letters of its first two words (split at spaces, '-', '_', '/' and
// '.'), upper case; the first two letters of a one-word name, the first
// upper case; empty for a name without letters or digits.
wxString ButtonInitials(const wxString &name);

#endif
