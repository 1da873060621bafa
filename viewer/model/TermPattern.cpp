#include "TermPattern.h"

#include <cstring>

namespace {

// The start of the character after the one at s.
const char *NextChar(const char *s, const char *end, bool utf8)
{
    ++s;
    if (utf8)
        while (s < end && (static_cast<unsigned char>(*s) & 0xC0) == 0x80)
            ++s;
    return s;
}

// The end of the longest match of pattern that starts at s, or null. Only
// ends the pattern's last byte allows are tried: the end of the text when it
// ends with "*" (which takes any rest), after that byte when it is a
// letter, every character's end after a "?".
const char *LongestMatchAt(const char *s, const char *end, const std::string &pattern, bool utf8)
{
    const char first = pattern[0], last = pattern.back();
    if (first != '*' && first != '?' && *s != first)
        return nullptr;
    if (last == '*')
        return GlobMatches(s, end, pattern, utf8) ? end : nullptr;
    for (const char *e = end; e > s; e--) {
        if (last != '?') {
            const void *at = memrchr(s, last, size_t(e - s));
            if (!at)
                return nullptr;
            e = static_cast<const char *>(at) + 1;
        } else if (utf8 && e < end && (static_cast<unsigned char>(*e) & 0xC0) == 0x80) {
            continue;
        }
        if (GlobMatches(s, e, pattern, utf8))
            return e;
    }
    return nullptr;
}

} // namespace

bool HasWildcards(const std::string &term)
{
    return term.find_first_of("?*") != std::string::npos;
}

std::string LongestLiteral(const std::string &term)
{
    std::string best;
    for (size_t at = 0; at < term.size();) {
        size_t stop = term.find_first_of("?*", at);
        if (stop == std::string::npos)
            stop = term.size();
        if (stop - at > best.size())
            best = term.substr(at, stop - at);
        at = stop + 1;
    }
    return best;
}

bool WordByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// The usual matcher with one point to go back to: the last "*" met takes
// one character more each time the rest fails, so the cost is at most the
// text's length times the pattern's.
bool GlobMatches(const char *s, const char *end, const std::string &pattern, bool utf8)
{
    const size_t m = pattern.size();
    size_t p = 0, starP = std::string::npos;
    const char *starS = nullptr;
    while (s < end) {
        if (p < m && pattern[p] == '*') {
            starP = ++p;
            starS = s;
        } else if (p < m && pattern[p] == '?') {
            s = NextChar(s, end, utf8);
            p++;
        } else if (p < m && pattern[p] == *s) {
            s++;
            p++;
        } else if (starP != std::string::npos) {
            p = starP;
            s = starS = NextChar(starS, end, utf8);
        } else {
            return false;
        }
    }
    while (p < m && pattern[p] == '*')
        p++;
    return p == m;
}

bool SomeWordMatches(const char *s, const char *end, const std::string &pattern, bool utf8)
{
    while (s < end) {
        while (s < end && !WordByte(*s))
            s++;
        const char *word = s;
        while (s < end && WordByte(*s))
            s++;
        if (s > word && GlobMatches(word, s, pattern, utf8))
            return true;
    }
    return false;
}

bool WholeWordAt(const char *start, const char *end, const char *at, size_t n)
{
    return (at == start || !WordByte(at[-1])) && (at + n >= end || !WordByte(at[n]));
}

std::vector<std::pair<size_t, size_t>> MatchesIn(const std::string &text, const std::string &term, bool wildcards,
                                                 bool utf8)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    const bool glob = wildcards && HasWildcards(term);
    if (term.empty() || (glob && LongestLiteral(term).empty()))
        return ranges;
    const char *const base = text.data(), *const end = base + text.size();
    for (const char *s = base; s < end;) {
        const char *stop = nullptr;
        if (glob)
            stop = LongestMatchAt(s, end, term, utf8);
        else if (size_t(end - s) >= term.size() && std::memcmp(s, term.data(), term.size()) == 0)
            stop = s + term.size();
        if (stop) {
            ranges.emplace_back(size_t(s - base), size_t(stop - base));
            s = stop;
        } else {
            s = NextChar(s, end, utf8);
        }
    }
    return ranges;
}
