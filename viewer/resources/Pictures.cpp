/*
 * Turns PNG bytes, from disk or built into the program, into bitmap bundles, and makes the letters
 * for a button without a picture. A file must pass ReadPictureFile before DecodePng sees it, and
 * SmoothBundle then rescales its image on demand; built-in pictures come ready in two sizes
 * instead. Failures travel as invalid images or empty bundles, which callers test with IsOk.
 */
#include "Pictures.h"

#include "BuiltInPictures.h"
#include "PngHeader.h"

#include <wx/log.h>
#include <wx/mstream.h>

namespace {

// Rescaled copies larger than this many pixels are not made: such a
// picture is shown at its own size and cut like any other.
const long long kMaxScaledPixels = 4096LL * 4096LL;

// Serves any size the window asks for by rescaling the one image smoothly,
// so fractional scales are smooth as well; the last copy is kept.
class SmoothBundleImpl : public wxBitmapBundleImpl {
public:
    explicit SmoothBundleImpl(const wxImage &image) : image_(image), original_(image) {}

    wxSize GetDefaultSize() const override { return image_.GetSize(); }

    wxSize GetPreferredBitmapSizeAtScale(double scale) const override
    {
        // Rounded to whole pixels: a side of 33 at scale 1.25 is 41.25 and gives 41.
        return wxSize(wxRound(image_.GetWidth() * scale), wxRound(image_.GetHeight() * scale));
    }

    wxBitmap GetBitmap(const wxSize &size) override
    {
        // The product is taken in 64 bits because two large sides can overflow an int. 4096 by
        // 4096 is still rescaled; 4097 by 4096 gets the original.
        if (size == image_.GetSize() || size.x <= 0 || size.y <= 0 ||
            static_cast<long long>(size.x) * size.y > kMaxScaledPixels)
            return original_;
        // Only one copy is kept, so asking for two sizes in turn rescales each time.
        if (!scaled_.IsOk() || scaled_.GetSize() != size)
            scaled_ = wxBitmap(image_.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
        return scaled_;
    }

private:
    wxImage image_;
    wxBitmap original_;
    wxBitmap scaled_;
};

void EnsurePngHandler()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

// Decodes PNG bytes whose header was checked; quiet on failure.
wxImage DecodePng(const void *bytes, size_t size)
{
    EnsurePngHandler();
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes, size);
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG))
        return wxImage();
    return image;
}

wxBitmap EmbeddedBitmap(size_t index)
{
    if (index >= kBuiltInPictureCount)
        return wxBitmap();
    const EmbeddedPicture &p = kBuiltInPictures[index];
    const wxImage image = DecodePng(p.bytes, p.size);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

bool IsWordSeparator(wxUniChar c)
{
    return c == ' ' || c == '-' || c == '_' || c == '/' || c == '.' || c == '\t';
}

bool IsLetterOrDigit(wxUniChar c)
{
    return wxIsalnum(c);
}

} // namespace

wxBitmapBundle BuiltInBundle(BuiltInPicture which)
{
    // The table holds the 1x and 2x forms of a picture side by side, in the order of the enum:
    // ButtonOn is 1, so its entries are 2 and 3. A change to either order must be made in both.
    const size_t first = 2 * static_cast<size_t>(which);
    const wxBitmap normal = EmbeddedBitmap(first);
    const wxBitmap doubled = EmbeddedBitmap(first + 1);
    if (!normal.IsOk())
        return wxBitmapBundle();
    if (!doubled.IsOk())
        return wxBitmapBundle(normal);
    return wxBitmapBundle::FromBitmaps(normal, doubled);
}

wxBitmapBundle LoadPictureFile(const std::string &path, uint32_t maxSide)
{
    const auto bytes = ReadPictureFile(path, maxSide);
    if (!bytes)
        return wxBitmapBundle();
    return SmoothBundle(DecodePng(bytes->data(), bytes->size()));
}

wxBitmapBundle LoadWindowPicture(const std::string &path, uint32_t maxSide,
                                 BuiltInPicture fallback)
{
    const wxBitmapBundle picture = LoadPictureFile(path, maxSide);
    return picture.IsOk() ? picture : BuiltInBundle(fallback);
}

wxBitmapBundle SmoothBundle(const wxImage &image)
{
    if (!image.IsOk())
        return wxBitmapBundle();
    // The bundle takes over the new object, so nothing here deletes it.
    return wxBitmapBundle::FromImpl(new SmoothBundleImpl(image));
}

wxString ButtonInitials(const wxString &name)
{
    wxString initials;
    wxString firstWord;
    bool inWord = false;
    int words = 0;
    for (wxUniChar c : name) {
        if (IsWordSeparator(c)) {
            inWord = false;
            continue;
        }
        // Other characters are dropped without ending the word: "O'Neil" is one word and gives
        // "ON".
        if (!IsLetterOrDigit(c))
            continue;
        if (!inWord) {
            inWord = true;
            if (++words <= 2)
                initials += c;
        }
        if (words == 1 && firstWord.length() < 2)
            firstWord += c;
    }
    if (words >= 2)
        return initials.Upper();
    // The second letter keeps its case: "dutch" gives "Du", "DUTCH" gives "DU".
    return firstWord.Left(1).Upper() + firstWord.Mid(1);
}
