// Where cell text breaks into lines, with widths from a made-up font: no
// display needed.
#include "TextWrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A font of whole pixels: a blank 5 wide, a tab 20, any other character 10,
// and the pair "AV" kerned 3 closer. Measured alone, 'x' advances 10.4
// pixels: a word cut by its summed advances fits fewer of them on a line
// than one cut as drawn whole.
class MadeUpFont : public WrapMeasure {
public:
    int Width(const wxString &text) override
    {
        int width = 0;
        for (size_t i = 0; i < text.length(); i++) {
            const wxUniChar c = text[i];
            width += c == ' ' ? 5 : c == '\t' ? 20 : 10;
            if (c == 'V' && i > 0 && text[i - 1] == 'A')
                width -= 3;
        }
        return width;
    }
    void Reach(const wxString &text, wxArrayInt &reach) override
    {
        reach.clear();
        for (size_t i = 0; i < text.length(); i++)
            reach.push_back(Width(text.substr(0, i + 1)));
    }
    void Advances(const wxString &word, std::vector<int32_t> &advances) override
    {
        advances.clear();
        for (wxUniChar c : word)
            advances.push_back(Width(wxString(c)) * kAdvanceUnits + (c == 'x' ? 410 : 0));
    }
};

// count lines of piece, then last if not empty.
std::vector<std::string> Repeated(const std::string &piece, size_t count, const std::string &last)
{
    std::vector<std::string> lines(count, piece);
    if (!last.empty())
        lines.push_back(last);
    return lines;
}

TEST(WrapText, BreaksAsTheToolkitsWrappingRendererBreaks)
{
    const struct {
        const char *what;
        int maxWidth;
        wxString text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a line that fits", 100, "short", {"short"}},
        {"an empty text", 100, "", {}},
        // A word goes on only while the line stays narrower than the width.
        {"after the last whole word, blanks kept", 50, "ab cd ef", {"ab ", "cd ef"}},
        {"tabs are blanks", 60, "ab\tcd ef", {"ab\t", "cd ef"}},
        {"own line breaks and an empty line", 100, "a\n\nb", {"a", "", "b"}},
        {"no width: the text's own lines", 0, "a b\nc", {"a b", "c"}},
        {"a word wider than a line is cut", 35, "abcdefghij", {"abc", "def", "ghi", "j"}},
        {"the rest of a cut word starts a line", 35, "abcdefg hi", {"abc", "def", "g ", "hi"}},
        // Cut inside a kerned pair, the rest measured alone is wider than the
        // difference of the whole word's widths: cut by what it measures.
        {"a kerned pair cut", 25, "xAVAVAVAV", {"xA", "VA", "VA", "VA", "V"}},
        {"the longest word cut as drawn whole", 100, wxString(kLongestShapedWord, 'x'),
         Repeated(std::string(10, 'x'), 51, "xx")},
        {"a longer word cut by its summed advances", 100, wxString(kLongestShapedWord + 1, 'x'),
         Repeated(std::string(9, 'x'), 57, "")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MadeUpFont font;
        std::vector<std::string> lines;
        for (const wxString &line : WrapText(c.text, c.maxWidth, font))
            lines.push_back(line.ToStdString());
        EXPECT_EQ(lines, c.lines);
    }
}


// The made-up font with some widths kept: it tells what it measured.
class KeepingFont : public MadeUpFont {
public:
    explicit KeepingFont(std::vector<wxString> keptTexts) : kept(std::move(keptTexts)) {}
    int Width(const wxString &text) override
    {
        measured.push_back(text.ToStdString());
        return MadeUpFont::Width(text);
    }
    bool KnownWidth(const wxString &text, int *width) override
    {
        if (std::find(kept.begin(), kept.end(), text) == kept.end())
            return false;
        *width = MadeUpFont::Width(text);
        return true;
    }
    std::vector<wxString> kept;
    std::vector<std::string> measured;
};

// A line fits by the sum of its words' widths, kept or measured, with a
// pixel a word and one more to spare, or is wider by as much, and is not
// measured whole; near the edge it is, and breaks as before.
TEST(WrapText, TakesALineForFittingOrNotByTheWidthsOfItsWords)
{
    const struct {
        const char *what;
        int maxWidth;
        std::vector<wxString> kept;
        std::vector<std::string> measured, lines;
    } cases[] = {
        // "ab " 25 + "cd" 20, and 3 to spare.
        {"all words kept", 48, {"ab ", "cd"}, {}, {"ab cd"}},
        {"words measured", 48, {"ab "}, {"cd"}, {"ab cd"}},
        {"too near the edge", 47, {"ab ", "cd"}, {"ab cd"}, {"ab cd"}},
        {"wider by more than a pixel a word", 41, {"ab ", "cd"}, {"ab ", "cd"}, {"ab ", "cd"}},
        {"wider, but too near the edge", 42, {"ab ", "cd"}, {"ab cd", "ab ", "cd"}, {"ab ", "cd"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KeepingFont font(c.kept);
        std::vector<std::string> lines;
        for (const wxString &line : WrapText("ab cd", c.maxWidth, font))
            lines.push_back(line.ToStdString());
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(font.measured, c.measured);
    }
}

}  // namespace
