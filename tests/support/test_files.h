// Scratch folders, whole-file reads and writes, and ".ind" images for the
// tests of every part.
#ifndef QUILLO_TEST_FILES_H
#define QUILLO_TEST_FILES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

// A fresh folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/quillo-test-XXXXXX";
        // Going on with no folder would write the test's files elsewhere.
        if (mkdtemp(&pattern[0]) == nullptr)
            throw std::runtime_error("cannot make a folder like " + pattern);
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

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

// Makes dir the working directory for the object's lifetime.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string &dir) : saved_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory()
    {
        std::error_code ec;
        std::filesystem::current_path(saved_, ec);
        if (ec)
            ADD_FAILURE() << "cannot return to " << saved_;
    }
    WorkingDirectory(const WorkingDirectory &) = delete;
    WorkingDirectory &operator=(const WorkingDirectory &) = delete;

private:
    std::filesystem::path saved_;
};

// A fresh folder, made the working directory for the scratch's lifetime; the
// folder itself goes once the working directory has left it.
class ScratchDir {
public:
    const std::string &path() const { return dir_.path(); }

private:
    TempDir dir_;
    WorkingDirectory cwd_{dir_.path()};
};

// Makes the missing folders on the way, so that relative paths such as
// "lang/pairs.rec" can be written in a fresh working directory.
inline void WriteFile(const std::string &path, const std::string &bytes)
{
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
    f.close();
    ASSERT_TRUE(f.good()) << "cannot write " << path;
}

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

// One entry of a ".ind" file: the hash of a line's key, the line's byte
// offset and its number.
struct IndexEntry {
    uint32_t hash, fpos, line;
    bool operator==(const IndexEntry &o) const { return hash == o.hash && fpos == o.fpos && line == o.line; }
};

inline std::ostream &operator<<(std::ostream &os, const IndexEntry &e)
{
    return os << "{" << e.hash << ", " << e.fpos << ", " << e.line << "}";
}

// The bytes of a ".ind" file, made by hand so that tests can state entries
// the index builder would never write: the entry count less one, then the
// entries, every number four bytes little-endian.
inline std::string IndexBytes(const std::vector<IndexEntry> &entries)
{
    std::string s;
    auto put = [&s](uint32_t v) {
        for (int i = 0; i < 4; i++)
            s.push_back(char(v >> (8 * i) & 0xff));
    };
    put(uint32_t(entries.size() - 1));
    for (const IndexEntry &e : entries) {
        put(e.hash);
        put(e.fpos);
        put(e.line);
    }
    return s;
}

// Writes a ".ind" file of entries the index builder would never make.
inline void WriteIndex(const std::string &path, const std::vector<IndexEntry> &entries)
{
    WriteFile(path, IndexBytes(entries));
}

// The whole entries after the count field of a ".ind" image; the count
// itself is not checked.
inline std::vector<IndexEntry> IndexEntries(const std::string &bytes)
{
    auto get = [&bytes](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
        return v;
    };
    std::vector<IndexEntry> entries;
    for (size_t at = 4; at + 12 <= bytes.size(); at += 12)
        entries.push_back({get(at), get(at + 4), get(at + 8)});
    return entries;
}

#endif
