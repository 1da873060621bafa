#include "OutsideWord.h"

#include <wx/string.h>
#include <wx/wxcrt.h>

namespace {

bool Trimmed(wxUniChar c)
{
    return wxIsspace(c) || wxIspunct(c) || wxIscntrl(c);
}

} // namespace

std::string WordFromOutside(const std::string &text)
{
    const wxString in = wxString::FromUTF8(text.data(), text.size());
    wxString out;
    bool space = false;
    for (wxUniChar c : in) {
        if (wxIsspace(c) || wxIscntrl(c)) {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    size_t from = 0, to = out.size();
    while (from < to && Trimmed(out[from]))
        from++;
    while (to > from && Trimmed(out[to - 1]))
        to--;
    return out.substr(from, to - from).utf8_string();
}

bool ShortEnoughToScan(const std::string &word)
{
    if (word.empty() || word.size() > kScanBytes)
        return false;
    int words = 1;
    for (char c : word)
        words += c == ' ';
    return words <= kScanWords;
}
