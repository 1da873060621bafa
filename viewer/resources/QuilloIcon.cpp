/*
 * Builds the program's icon by decoding each embedded PNG from memory into a bitmap and collecting
 * the resulting icons in one bundle.
 */
#include "QuilloIcon.h"

#include <wx/image.h>
#include <wx/mstream.h>

wxIconBundle QuilloIconBundle()
{
    // Looked up first so that the decoder is not registered twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxIconBundle bundle;
    for (size_t i = 0; i < kQuilloIconPictureCount; ++i) {
        wxMemoryInputStream stream(kQuilloIconPictures[i].bytes, kQuilloIconPictures[i].size);
        wxImage image(stream, wxBITMAP_TYPE_PNG);
        if (!image.IsOk())
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        bundle.AddIcon(icon);
    }
    return bundle;
}
