// Texts, character sets and command runs for the dictbuild tests.
#ifndef QUILLO_DICTBUILD_TEST_UTIL_H
#define QUILLO_DICTBUILD_TEST_UTIL_H

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <iconv.h>

#include "dictbuild.h"
#include "test_files.h"

namespace dictbuild_test {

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

// A table shipped in data/lang: "cs-utf8" as it is, "cs-iso8859-2" or
// "cs-cp1250" converted from it as --language does, into a file that lasts
// as long as the test program.
inline std::string LangTable(const std::string &suffix)
{
    const std::string language = suffix.substr(0, suffix.find('-'));
    const std::string charset = suffix.substr(suffix.find('-') + 1);
    const std::string source = std::string(QUILLO_SOURCE_DIR) + "/data/lang/lang." + language + "-utf8";
    if (charset == "utf8")
        return source;
    static TempDir converted;
    std::string text, err;
    EXPECT_TRUE(ConvertCollation(ReadFile(source), charset, &text, &err)) << err;
    WriteFile(converted / ("lang." + suffix), text);
    return converted / ("lang." + suffix);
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

}  // namespace dictbuild_test

#endif
