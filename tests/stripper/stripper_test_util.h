// Files, folders and ".ind" images for the stripper tests.
#ifndef QUILLO_STRIPPER_TEST_UTIL_H
#define QUILLO_STRIPPER_TEST_UTIL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace stripper_test {

struct Entry {
    uint32_t hash, fpos, line;
    bool operator==(const Entry &o) const { return hash == o.hash && fpos == o.fpos && line == o.line; }
};

inline std::ostream &operator<<(std::ostream &os, const Entry &e)
{
    return os << "{" << e.hash << ", " << e.fpos << ", " << e.line << "}";
}

// A fresh folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/stripper-test-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }
    const std::string &path() const { return path_; }

    // The names in the folder, sorted: tells whether a run left files behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

inline void WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
    ASSERT_TRUE(f.good()) << path;
}

inline std::string ReadFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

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

inline std::string IndBytes(const std::vector<Entry> &entries)
{
    std::string s;
    auto put = [&s](uint32_t v) {
        for (int i = 0; i < 4; i++)
            s.push_back(char(v >> (8 * i) & 0xff));
    };
    put(uint32_t(entries.size() - 1));
    for (const Entry &e : entries) {
        put(e.hash);
        put(e.fpos);
        put(e.line);
    }
    return s;
}

// The entries of an ".ind" image; fails the test unless its length is
// exactly what its count field announces.
inline std::vector<Entry> ParseInd(const std::string &bytes)
{
    auto get = [&bytes](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
        return v;
    };
    std::vector<Entry> entries;
    if (bytes.size() < 16 || (bytes.size() - 4) % 12 != 0 || get(0) != (bytes.size() - 16) / 12) {
        ADD_FAILURE() << "bad .ind image of " << bytes.size() << " bytes";
        return entries;
    }
    for (size_t at = 4; at < bytes.size(); at += 12)
        entries.push_back({get(at), get(at + 4), get(at + 8)});
    return entries;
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
inline void ExpectEntriesPointIntoText(const std::vector<Entry> &entries, const std::string &text)
{
    std::vector<size_t> starts = LineStarts(text);
    for (size_t i = 0; i < entries.size(); i++) {
        ASSERT_LT(entries[i].line, starts.size()) << "entry " << i;
        EXPECT_EQ(entries[i].fpos, starts[entries[i].line]) << "entry " << i << " " << entries[i];
    }
}

}  // namespace stripper_test

#endif
