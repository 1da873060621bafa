#include "OutsideText.h"

#include "Utf8.h"

#include <cstddef>
#include <cstdint>

namespace {

bool IsSpace(uint32_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool IsControl(uint32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Unicode's punctuation (general category P) of the scripts the
// dictionaries are written in, and the CJK and full-width marks a pasted
// text may carry. Symbols (S: "+", "$", "<", "|", "~", "^", "`") are not
// among them.
bool IsPunctuation(uint32_t c)
{
    if (c < 0x80) {
        switch (c) {
        case '!': case '"': case '#': case '%': case '&': case '\'': case '(': case ')':
        case '*': case ',': case '-': case '.': case '/': case ':': case ';': case '?':
        case '@': case '[': case '\\': case ']': case '_': case '{': case '}':
            return true;
        default:
            return false;
        }
    }
    static const uint32_t ranges[][2] = {
        {0x00A1, 0x00A1}, {0x00A7, 0x00A7}, {0x00AB, 0x00AB}, {0x00B6, 0x00B7}, {0x00BB, 0x00BB},
        {0x00BF, 0x00BF}, {0x037E, 0x037E}, {0x0387, 0x0387}, {0x055A, 0x055F}, {0x0589, 0x058A},
        {0x05BE, 0x05BE}, {0x05C0, 0x05C0}, {0x05F3, 0x05F4}, {0x060C, 0x060D}, {0x061B, 0x061F},
        {0x2010, 0x2027}, {0x2030, 0x2043}, {0x2045, 0x2051}, {0x2053, 0x205E}, {0x207D, 0x207E},
        {0x208D, 0x208E}, {0x2E00, 0x2E4F}, {0x3001, 0x3003}, {0x3008, 0x3011}, {0x3014, 0x301F},
        {0xFE10, 0xFE19}, {0xFE30, 0xFE52}, {0xFE54, 0xFE61}, {0xFF01, 0xFF03}, {0xFF05, 0xFF0A},
        {0xFF0C, 0xFF0F}, {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF20}, {0xFF3B, 0xFF3D}, {0xFF3F, 0xFF3F},
        {0xFF5B, 0xFF5B}, {0xFF5D, 0xFF5D}, {0xFF5F, 0xFF65},
    };
    for (const auto &r : ranges)
        if (c >= r[0] && c <= r[1])
            return true;
    return false;
}

// TrimOutsideText, keeping the ASCII characters of kept at the ends.
std::string Trim(const std::string &text, const std::string &kept)
{
    // The bytes from the first to the last character that is neither white
    // space, a control character nor punctuation.
    size_t first = text.size(), last = 0;
    for (size_t i = 0, len; i < text.size(); i += len) {
        const uint32_t c = DecodeUtf8At(text, i, &len);
        const bool punctuation = IsPunctuation(c) && (c >= 0x80 || kept.find(char(c)) == std::string::npos);
        const bool trimmed = c != kNoCharacter && (IsSpace(c) || IsControl(c) || punctuation);
        if (!trimmed) {
            first = first == text.size() ? i : first;
            last = i + len;
        }
    }
    std::string out;
    if (first == text.size())
        return out;
    out.reserve(last - first);
    bool inSpace = false;
    for (size_t i = first, len; i < last; i += len) {
        const uint32_t c = DecodeUtf8At(text, i, &len);
        const bool space = c != kNoCharacter && (IsSpace(c) || IsControl(c));
        if (space && !inSpace)
            out += ' ';
        else if (!space)
            out.append(text, i, len);
        inSpace = space;
    }
    return out;
}

} // namespace

std::string TrimOutsideText(const std::string &text)
{
    return Trim(text, "");
}

std::string TrimTypedTerm(const std::string &text)
{
    const std::string term = Trim(text, "?*\"");
    if (term.size() >= 2 && term.front() == '"' && term.back() == '"') {
        // What the quotes enclose is trimmed alike.
        const std::string inner = Trim(term.substr(1, term.size() - 2), "?*");
        if (!inner.empty())
            return '"' + inner + '"';
    }
    return Trim(text, "?*");
}
