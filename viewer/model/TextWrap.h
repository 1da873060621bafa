// Where a cell's text breaks into lines, as the toolkit's wrapping renderer
// breaks it, given only the widths of pieces of the text: no drawing here,
// so the breaking is tested without a display.
#ifndef QUILLO_TEXT_WRAP_H
#define QUILLO_TEXT_WRAP_H

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The widths the breaking asks for, in whole pixels unless said otherwise,
// as a drawing context in the cell's font measures them.
class WrapMeasure {
public:
    virtual ~WrapMeasure() = default;
    // The width of text drawn as one piece.
    virtual int Width(const wxString &text) = 0;
    // That width when it is known without measuring (kept from measuring
    // before); false when it is not.
    virtual bool KnownWidth(const wxString &text, int *width)
    {
        (void)text;
        (void)width;
        return false;
    }
    // Where the characters of text drawn alone reach: reach[j] for the j+1
    // first, as the toolkit's partial text extents give them.
    virtual void Reach(const wxString &text, wxArrayInt &reach) = 0;
    // The advance of each character of word, in order, each measured alone,
    // in 1/kAdvanceUnits of a pixel.
    virtual void Advances(const wxString &word, std::vector<int32_t> &advances) = 0;
};

// Advances are kept in 1/kAdvanceUnits of a pixel: the toolkit lays text out
// in fractions of pixels.
constexpr int32_t kAdvanceUnits = 1024;

// Characters of the longest word measured as a whole: a longer one is
// measured and cut by the summed advances of its characters (see WrapText).
constexpr size_t kLongestShapedWord = 512;

// The lines the toolkit's wrapping renderer breaks text into for maxWidth
// pixels: the text's own lines, each broken after the last whole word (with
// the blanks after it) that fits, a word wider than a line cut where its
// characters reach the edge. With maxWidth 0 or less, the text's own lines.
//
// A line is measured by its words first (each kept, or measured and kept),
// and not measured whole when the sum of their widths is narrower than
// maxWidth, or wider, by more than a pixel a word: it then fits, or not, as
// it would measured whole (its words' widths are rounded to whole pixels,
// and a blank kerned with the letter after it moves that letter by less
// than a pixel). Words repeat from row to row, whole lines seldom do.
//
// A word (with its blanks) of more than kLongestShapedWord characters is
// measured by advances instead: its width and where its characters reach are
// the sums of their advances, rounded to whole pixels. That can differ from
// its shaped width by the kerning of the pairs inside and by its ligatures,
// a few pixels a line at most (a line drawn wider than the cell is clipped).
// This is deliberate: such words are not prose, and cutting them as shaped
// costs a measuring call per line, or per character with ligatures, where
// summing costs a look-up.
wxArrayString WrapText(const wxString &text, int maxWidth, WrapMeasure &measure);

#endif
