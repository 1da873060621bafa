// Source-index keys and checks of ".ind" images for the stripper tests.
#ifndef QUILLO_STRIPPER_TEST_UTIL_H
#define QUILLO_STRIPPER_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "test_files.h"

namespace stripper_test {

// Twelve digits of a source-index key.
inline std::string Key(int a, int b, int c, int d)
{
    char s[16];
    std::snprintf(s, sizeof s, "%03d%03d%03d%03d", a, b, c, d);
    return s;
}

inline uint32_t Hash(int a, int b, int c, int d)
{
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d);
}

// The entries of an ".ind" image; fails the test unless its length is
// exactly what its count field announces.
inline std::vector<IndexEntry> ParseInd(const std::string &bytes)
{
    uint32_t count = 0;
    for (int i = 0; i < 4 && size_t(i) < bytes.size(); i++)
        count |= uint32_t(uint8_t(bytes[i])) << (8 * i);
    if (bytes.size() < 16 || (bytes.size() - 4) % 12 != 0 || count != (bytes.size() - 16) / 12) {
        ADD_FAILURE() << "bad .ind image of " << bytes.size() << " bytes";
        return {};
    }
    return IndexEntries(bytes);
}

// Byte offsets at which the lines of text start, and its length last.
inline std::vector<size_t> LineStarts(const std::string &text)
{
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n' && i + 1 < text.size())
            starts.push_back(i + 1);
    if (text.empty())
        starts.clear();
    starts.push_back(text.size());
    return starts;
}

// What the viewer relies on: each entry's fpos is the start of line number
// line of text, or its end.
inline void ExpectEntriesPointIntoText(const std::vector<IndexEntry> &entries, const std::string &text)
{
    std::vector<size_t> starts = LineStarts(text);
    for (size_t i = 0; i < entries.size(); i++) {
        ASSERT_LT(entries[i].line, starts.size()) << "entry " << i;
        EXPECT_EQ(entries[i].fpos, starts[entries[i].line]) << "entry " << i << " " << entries[i];
    }
}

}  // namespace stripper_test

#endif
