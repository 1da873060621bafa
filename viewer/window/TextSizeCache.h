// The sizes of texts as the dictionary grid measures them, each text in each
// font measured once: wrapping a cell measures it word by word, the words of
// a dictionary repeat from row to row, and sizing a row measures each of its
// lines, then drawing the row measures them again. The grid owns one and
// hands it to the renderer that draws its cells.
#ifndef QUILLO_TEXT_SIZE_CACHE_H
#define QUILLO_TEXT_SIZE_CACHE_H

#include <wx/dc.h>
#include <wx/font.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class wxWindowDC;

class TextSizeCache {
public:
    // The lines text wraps to in maxWidth pixels in dc's font, as the
    // toolkit's wrapping renderer breaks them (see WrapText).
    wxArrayString WrappedLines(wxDC &dc, const wxString &text, wxCoord maxWidth);
    // The height of one of the lines WrappedLines gave, as dc measures it.
    // A line drawn in one font is as high as each of its words measured
    // alone, so a line whose words were all measured while wrapping its
    // row is not measured again when the row is drawn. Taken for a line
    // of the first 256 characters but the control ones (every text font
    // has those, so the line is drawn in one font) whose words are kept
    // with one height and descent; any other line is measured.
    wxCoord LineHeight(wxDC &dc, const wxString &line);

    // How far the pen moves over c in dc's font, c measured alone, in
    // 1/kAdvanceUnits of a pixel.
    static int32_t Advance(wxDC &dc, wxUniChar c);

    // Text extents measured while sizing and drawing rows, by font and
    // text: the words of the rows and the last lines measured whole. When a
    // half fills, what was not used since the other half filled is
    // forgotten.
    struct Extent {
        wxCoord x = 0, y = 0, descent = 0, leading = 0;
    };
    class Extents {
    public:
        // A small number for what a font's measurements are kept under.
        uint32_t FontId(const wxString &fontKey);
        const Extent *Find(uint32_t font, const wxString &text);
        void Keep(uint32_t font, const wxString &text, const Extent &e);

        // What text measures in font: as kept, or as measure() gives it,
        // then kept.
        template <class Measure>
        Extent Get(uint32_t font, const wxString &text, Measure measure)
        {
            if (const Extent *known = Find(font, text))
                return *known;
            const Extent e = measure();
            Keep(font, text, e);
            return e;
        }

        // The advance of character code in font (as Advance gives it), or
        // kUnknown; Advance measures it with measure() and keeps it.
        // Advances are never forgotten, but those of a font's characters
        // past the first 65,536 codes are when more than kOtherAdvances of
        // them are kept.
        static constexpr int32_t kUnknown = INT32_MIN;
        int32_t FindAdvance(uint32_t font, uint32_t code) const;
        void KeepAdvance(uint32_t font, uint32_t code, int32_t advance);
        template <class Measure>
        int32_t Advance(uint32_t font, uint32_t code, Measure measure)
        {
            int32_t a = FindAdvance(font, code);
            if (a == kUnknown) {
                a = measure();
                KeepAdvance(font, code, a);
            }
            return a;
        }
        static constexpr size_t kOtherAdvances = 65536;

        static const size_t kLongest = 32;          // characters of a kept word
        static const size_t kGeneration = 4096;     // words in each half
        static const size_t kLongestLine = 512;     // characters of a kept line
        static const size_t kLineGeneration = 128;  // lines in each half

    private:
        struct Halves {
            std::unordered_map<std::string, Extent> young, old;
        };
        // The halves text is kept in and how many texts fill each; null
        // for a text too long to keep.
        Halves *HalvesFor(const wxString &text, size_t *halfSize);
        static void Key(uint32_t font, const wxString &text, std::string *key);

        // A font's advances: pages of 256 codes of the first 65,536, made
        // when first used, and the other codes.
        struct Advances {
            std::vector<std::unique_ptr<std::array<int32_t, 256>>> pages;
            std::unordered_map<uint32_t, int32_t> others;
        };

        std::vector<wxString> fonts_;
        std::vector<Advances> advances_;  // by font
        Halves words_, lines_;
        std::string key_;
    };

    // A context that measures as screen does (a window's own context), but
    // each text in each font once, what it measured kept in sizes.
    class RememberingDC : public wxDC {
    public:
        RememberingDC(const wxWindowDC &screen, TextSizeCache &sizes);
    };

    // What text measures on dc, from the extents kept or measured there and
    // kept.
    Extent Measured(wxDC &dc, const wxString &text);
    // What text measured on dc when it is kept; null when it is not.
    const Extent *Kept(wxDC &dc, const wxString &text);
    // The advances of word's characters on dc, kept or measured there and
    // kept.
    void MeasuredAdvances(wxDC &dc, const wxString &word, std::vector<int32_t> &advances);

private:
    // The number extents_ keeps what dc's font measures under.
    uint32_t DrawnFontId(wxDC &dc);

    Extents extents_;
    wxFont drawnFont_;  // the font and scale last measured in
    double drawnScale_ = 0;
    uint32_t drawnFontId_ = 0;
};

#endif
