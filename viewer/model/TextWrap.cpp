#include "TextWrap.h"

#include <wx/tokenzr.h>

#include <algorithm>

namespace {

// Characters at the end of a piece of a word measured alone whose widths are
// not trusted: a character's width can depend on the ones after it (kerning).
const size_t kContext = 8;

// Characters of a long text measured first: when they are already wider
// than a line, so is the text, and the whole of it is not measured. A few
// are tried first, enough for most columns: measuring costs by the
// character.
const size_t kProbes[] = {32, 256};

/* Whether text is surely wider than maxWidth: its first kProbes characters
** are, by more than a pixel of rounding. (Characters added to a text never
** make it narrower by more.) */
bool SurelyWider(const wxString &text, int maxWidth, WrapMeasure &measure)
{
    for (size_t probe : kProbes) {
        if (text.length() <= probe)
            return false;
        if (measure.Width(text.substr(0, probe)) > maxWidth + 1)
            return true;
    }
    return false;
}

enum class LineFit { Fits, Wider, Unsure };

/* Whether line surely fits maxWidth, or is surely wider, by the widths of
** its words, each with the blanks after it as WrapLine takes them: kept, or
** measured and kept, as WrapLine would measure them all for a wider line.
** Measured whole, a line is as wide as the sum of its words' widths within
** a pixel a word (each is rounded to a pixel, and a blank kerned with the
** letter after it moves that letter by less than one), and a pixel more. */
LineFit FitByWords(const wxString &line, int maxWidth, WrapMeasure &measure)
{
    wxStringTokenizer words(line, wxS(" \t"), wxTOKEN_RET_DELIMS);
    int64_t sum = 0, count = 0;
    while (words.HasMoreTokens()) {
        const wxString word = words.GetNextToken();
        if (word.length() > kLongestShapedWord)
            return LineFit::Unsure;
        int width = 0;
        if (!measure.KnownWidth(word, &width))
            width = measure.Width(word);
        sum += width;
        count++;
        if (sum - count - 1 > maxWidth)
            return LineFit::Wider;
    }
    return count > 0 && sum + count + 1 <= maxWidth ? LineFit::Fits : LineFit::Unsure;
}

/* The widths the first characters of word from start on reach, measured
** as the rest of the word alone (reach[j]: the j+1 first), at least up to
** one reaching past limit or else to the end of the word. Only a piece of
** the rest is measured, a bigger one while too few of its characters reach
** past limit: measuring the whole rest at every cut would make cutting a
** long word quadratic in its length. */
void MeasureRest(WrapMeasure &measure, const wxString &word, size_t start, int limit, size_t guess, wxArrayInt &reach)
{
    const size_t left = word.length() - start;
    for (size_t piece = std::max<size_t>(guess, 16);; piece *= 2) {
        const bool whole = piece + kContext >= left;
        measure.Reach(word.substr(start, whole ? left : piece + kContext), reach);
        if (whole || reach.size() <= kContext)
            return;
        // Widths past the characters of the text (a cluster of several
        // characters has one width) repeat the whole width: not trusted.
        const size_t trusted = reach.size() - kContext;
        if (reach[trusted - 1] > limit && reach[trusted - 1] < reach.back()) {
            reach.resize(trusted);
            return;
        }
    }
}

/* Puts the characters of word, wider than maxWidth, on lines of their own:
** as many as fit on each (at least one), as measured in the rest of the word
** alone. The rest that fits a line starts current; returns its width.
**
** The word is measured once as a whole, and the widths within the rest are
** taken as the differences of those. A check at the first cut shows whether
** that holds in the font (it does where every character is a cluster of its
** own, whole pixels wide); where it does not, each cut measures a piece of
** the rest alone instead, a little more than a line of it. */
int CutWord(WrapMeasure &measure, const wxString &word, int maxWidth, wxArrayString &lines, wxString &current)
{
    const size_t end = word.length();
    wxArrayInt whole, piece;
    measure.Reach(word, whole);
    // A word of fewer clusters than characters (a ligature, a combining
    // mark) has a width for each cluster, then the whole width repeated:
    // cutting its rest moves those widths, so it is measured piece by piece.
    bool derived = whole.size() == end && (end < 2 || whole[end - 2] < whole[end - 1]), checked = false;
    size_t start = 0, n = 0;
    for (;;) {
        if (start == 0 || derived) {
            const int base = start == 0 ? 0 : whole[start - 1];
            for (n = 0; start + n < whole.size() && whole[start + n] - base <= maxWidth;)
                n++;
        } else {
            MeasureRest(measure, word, start, maxWidth, n + kContext, piece);
            for (n = 0; n < piece.size() && piece[n] <= maxWidth;)
                n++;
        }
        n = std::max<size_t>(n, 1);
        lines.push_back(word.substr(start, n));
        start += n;
        if (start >= end)
            return 0;  // nothing left: an empty rest
        if (derived && !checked) {
            // The check: the rest measured alone against the differences.
            checked = true;
            MeasureRest(measure, word, start, 2 * maxWidth + 2, 3 * n, piece);
            for (size_t j = 0; j < piece.size() && derived; j++)
                derived = piece[j] == whole[start + j] - whole[start - 1];
        }
        // Whether the rest fits: measured alone, unless it is surely wider,
        // less a pixel for rounding. The first `start` widths of the whole
        // word cover at least `start` characters (a cluster one or more).
        const int restAtLeast = whole.size() < start ? 0 : whole.back() - whole[start - 1] - 1;
        if (restAtLeast > maxWidth)
            continue;
        const wxString rest = word.substr(start);
        const int restWidth = measure.Width(rest);
        if (restWidth <= maxWidth) {
            current = rest;
            return restWidth;
        }
    }
}

// Whole pixels of a width in advance units, rounded as the toolkit rounds
// where characters reach.
int Pixels(int64_t units)
{
    return int((units + kAdvanceUnits / 2) / kAdvanceUnits);
}

int64_t Sum(const std::vector<int32_t> &advances)
{
    int64_t sum = 0;
    for (int32_t a : advances)
        sum += a;
    return sum;
}

/* CutWord for a word measured by the advances of its characters: as many
** characters on each line as reach no further than maxWidth (at least one),
** until the rest fits a line; the rest starts current; returns its width. */
int CutSummed(const wxString &word, const std::vector<int32_t> &advances, int maxWidth, wxArrayString &lines,
              wxString &current)
{
    const size_t end = advances.size();
    int64_t rest = Sum(advances);
    for (size_t start = 0;;) {
        int64_t reach = 0;
        size_t n = 0;
        while (start + n < end && Pixels(reach + advances[start + n]) <= maxWidth)
            reach += advances[start + n++];
        if (n == 0)
            reach = advances[start + n++];
        lines.push_back(word.substr(start, n));
        start += n;
        rest -= reach;
        if (start >= end)
            return 0;  // nothing left: an empty rest
        if (Pixels(rest) <= maxWidth) {
            current = word.substr(start);
            return Pixels(rest);
        }
    }
}

/* Appends the lines one line of text (no line break in it) wider than
** maxWidth wraps to. */
void WrapLine(const wxString &line, int maxWidth, WrapMeasure &measure, wxArrayString &lines)
{
    wxString current;
    int used = 0;
    std::vector<int32_t> summed;
    wxStringTokenizer words(line, wxS(" \t"), wxTOKEN_RET_DELIMS);
    while (words.HasMoreTokens()) {
        const wxString word = words.GetNextToken();
        const bool byAdvances = word.length() > kLongestShapedWord;
        if (byAdvances)
            measure.Advances(word, summed);
        // A word surely wider than a line is cut whatever its width.
        const int w = byAdvances                             ? Pixels(Sum(summed))
                      : SurelyWider(word, maxWidth, measure) ? maxWidth
                                                             : measure.Width(word);
        if (used + w < maxWidth) {
            current += word;
            used += w;
        } else if (w < maxWidth) {
            lines.push_back(current);
            current = word;
            used = w;
        } else {
            if (!current.empty()) {
                lines.push_back(current);
                current.clear();
            }
            used = byAdvances ? CutSummed(word, summed, maxWidth, lines, current)
                              : CutWord(measure, word, maxWidth, lines, current);
        }
    }
    if (!current.empty())
        lines.push_back(current);
}

}  // namespace

wxArrayString WrapText(const wxString &text, int maxWidth, WrapMeasure &measure)
{
    const wxArrayString own = wxSplit(text, '\n', '\0');
    if (maxWidth <= 0)
        return own;
    wxArrayString lines;
    for (const wxString &line : own) {
        const LineFit fit = FitByWords(line, maxWidth, measure);
        if (fit == LineFit::Fits ||
            (fit == LineFit::Unsure && !SurelyWider(line, maxWidth, measure) && measure.Width(line) <= maxWidth))
            lines.push_back(line);
        else
            WrapLine(line, maxWidth, measure, lines);
    }
    return lines;
}
