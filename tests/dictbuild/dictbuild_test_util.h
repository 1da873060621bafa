// Folders, files and small helpers for the dictbuild tests.
#ifndef QUILLO_DICTBUILD_TEST_UTIL_H
#define QUILLO_DICTBUILD_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <iconv.h>

#include "dictbuild.h"

namespace dictbuild_test {

// A fresh folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/dictbuild-test-XXXXXX";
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

inline std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The headwords (text before the first tab) of a built text.
inline std::vector<std::string> Headwords(const std::string &text)
{
    std::vector<std::string> out;
    for (const std::string &line : Lines(text))
        out.push_back(line.substr(0, line.find('\t')));
    return out;
}

// UTF-8 text in another character set, converted by iconv itself.
inline std::string Encode(const std::string &utf8, const std::string &charset)
{
    iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
    EXPECT_NE(cd, iconv_t(-1)) << charset;
    std::string out(utf8.size() * 4 + 4, '\0');
    char *ip = const_cast<char *>(utf8.data());
    size_t il = utf8.size();
    char *op = &out[0];
    size_t ol = out.size();
    EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1)) << utf8;
    out.resize(out.size() - ol);
    iconv_close(cd);
    return out;
}

inline std::vector<std::string> Encode(const std::vector<std::string> &utf8, const std::string &charset)
{
    std::vector<std::string> out;
    for (const std::string &s : utf8)
        out.push_back(Encode(s, charset));
    return out;
}

// The table shipped in data/lang.
inline std::string LangTable(const std::string &suffix)
{
    return std::string(QUILLO_SOURCE_DIR) + "/data/lang/lang." + suffix;
}

struct CliRun {
    int status;
    std::string out, err;
};

inline CliRun Main(const std::vector<std::string> &args)
{
    std::ostringstream out, err;
    int status = DictBuildMain(args, out, err);
    return CliRun{status, out.str(), err.str()};
}

struct IndexEntry {
    uint32_t hash, fpos, line;
};

inline std::vector<IndexEntry> ReadIndex(const std::string &path)
{
    std::string bytes = ReadFile(path);
    std::vector<IndexEntry> entries;
    for (size_t at = 4; at + 12 <= bytes.size(); at += 12) {
        IndexEntry e;
        std::memcpy(&e, bytes.data() + at, 12);
        entries.push_back(e);
    }
    return entries;
}

}  // namespace dictbuild_test

#endif
