// The viewer's own folder as the tests lay it out: Quillo.ini, pict/ with the
// panel's pictures, data/ with each dictionary's text, index and button
// picture, lang/ with the collation tables. Every path is below folder,
// which defaults to the working directory.
#ifndef QUILLO_VIEWER_FOLDER_H
#define QUILLO_VIEWER_FOLDER_H

#include <wx/colour.h>

#include <string>
#include <vector>

// A PNG of w x h pixels in colour; the pixels of the rectangle clear are
// fully transparent.
struct Rect {
    int x, y, w, h;
};
void WritePng(const std::string &path, int w, int h, const wxColour &colour,
              Rect clear = Rect{0, 0, 0, 0});

// The three pictures the panel loads: pict/logo.png of 20 x 20 and the
// 24 x 24 button backgrounds pict/butt-on.png and pict/butt-off.png.
void WritePanelPictures(const std::string &folder = ".");

// data/base.txt and data/base.ind for lines ("word\ttranslation", already in
// order) under the collation table lang/lang.<lang>, which holds the space
// and a to z.
void WriteFolderDictionary(const std::string &base, const std::string &lang,
                           const std::vector<std::string> &lines, const std::string &folder = ".");

// The built quillo command (command, the Quillo executable) copied into
// folder as Quillo, with the window program it starts beside it.
void CopyQuillo(const std::string &command, const std::string &folder);

#endif
