/*
 * Takes a typed word to a sort key in steps the caller chains: encode it to bytes, recode those
 * bytes in place, then hash them. The cut flag from encoding must be passed on to the hashing,
 * since the bytes alone do not show that the word went on.
 */
#include "WordKey.h"

#include <wx/strconv.h>

#include <algorithm>

std::string EncodeTypedWord(const wxString &word, const wxCSConv *conv, bool *cut)
{
    std::string out;
    *cut = false;
    for (wxUniChar ch : word) {
        const wxUniChar::value_type v = ch.GetValue();
        if (!conv) {
            if (v > 0xFF) {
                *cut = true;
                break;
            }
            out.push_back(char(v));
            continue;
        }
        const wchar_t wc = wchar_t(v);
        char buf[16];
        const size_t n = conv->FromWChar(buf, sizeof buf, &wc, 1);
        if (n == wxCONV_FAILED || n > sizeof buf) {
            *cut = true;
            break;
        }
        out.append(buf, n);
    }
    return out;
}

void ApplyRecodePairs(std::string &text, bool toFile, const std::string *from,
                      const std::string *to, int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        const std::string &a = toFile ? to[i] : from[i];
        const std::string &b = toFile ? from[i] : to[i];
        // An empty pattern matches everywhere without moving pos, so the loop below would never
        // end.
        if (a.empty())
            continue;
        if (a.size() == 1 && b.size() == 1) {
            std::replace(text.begin(), text.end(), a[0], b[0]);
            continue;
        }
        // Replaced text is not searched again for this pair, but later pairs see it: a to b, then
        // b to c, turns a into c.
        std::string out;
        size_t pos = 0, hit;
        while ((hit = text.find(a, pos)) != std::string::npos) {
            out.append(text, pos, hit - pos);
            out += b;
            pos = hit + a.size();
        }
        // Still 0 only when nothing matched, as a is not empty.
        if (pos == 0)
            continue;
        out.append(text, pos, std::string::npos);
        text = std::move(out);
    }
}

ihash_key KeyOfWordBytes(const ihash_table *t, const std::string &bytes, bool cut)
{
    ihash_key key;
    if (!cut) {
        ihash_gethash(t, &key, bytes.c_str(), 0);
        return key;
    }
    const char *p = bytes.c_str(), *end = p + bytes.size();
    // Once p reaches end, the remaining codes all become IHASH_CODE_NONE, not the end code.
    for (int32_t &code : key.code) {
        uint32_t used = 0;
        code = p == end ? IHASH_CODE_NONE : ihash_charhash(t, p, &used);
        p += used;
    }
    return key;
}

int KeyLength(const ihash_key &key)
{
    int n = 0;
    while (n < IHASH_KEY_CODES && key.code[n] != IHASH_CODE_END)
        n++;
    return n;
}
