#include "dictbuild.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE *fp) const { std::fclose(fp); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

std::string Where(const std::string &path, uint64_t line)
{
    return path + ":" + std::to_string(line);
}

}  // namespace

bool LoadCollation(const std::string &path, ihash_table *t, std::vector<std::string> *warnings,
                   std::string *err)
{
    FilePtr fp(std::fopen(path.c_str(), "r"));
    if (!fp) {
        *err = "cannot open collation table " + path + ": " + std::strerror(errno);
        return false;
    }

    /* The library accepts any line and gives odd codes to odd ones; a table
    ** that would sort wrongly is refused here, before anything is built. */
    char *buf = nullptr;
    size_t cap = 0;
    uint64_t lineNo = 0;
    bool singleSeen[256] = {};
    bool ok = true;
    for (ssize_t n; ok && (n = getline(&buf, &cap, fp.get())) >= 0;) {
        lineNo++;
        std::string line(buf, size_t(n));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.empty())
            continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            *err = Where(path, lineNo) + ": no tab between unit and code";
            ok = false;
            break;
        }
        std::string unit = line.substr(0, tab);
        std::string codeText = line.substr(tab + 1);
        if (unit.empty() || unit.size() > IHASH_UNIT_MAX) {
            *err = Where(path, lineNo) + ": a unit must have 1 to " + std::to_string(IHASH_UNIT_MAX) +
                   " characters";
            ok = false;
            break;
        }
        char *end = nullptr;
        errno = 0;
        long code = std::strtol(codeText.c_str(), &end, 10);
        while (end != nullptr && (*end == ' ' || *end == '\t'))
            end++;
        if (codeText.empty() || end == codeText.c_str() || *end != '\0' || errno == ERANGE ||
            code < 1 || code > 254) {
            *err = Where(path, lineNo) + ": code \"" + codeText + "\" is not a number from 1 to 254";
            ok = false;
            break;
        }
        unsigned char first = static_cast<unsigned char>(unit[0]);
        if (unit.size() == 1)
            singleSeen[first] = true;
        else if (singleSeen[first])
            warnings->push_back("warning: " + Where(path, lineNo) + ": unit \"" + unit +
                                "\" stands after the one-character unit \"" + unit.substr(0, 1) +
                                "\" and is never matched");
    }
    std::free(buf);
    if (ok && std::ferror(fp.get())) {
        *err = "cannot read collation table " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok)
        return false;
    if (lineNo == 0) {
        *err = "collation table " + path + " is empty";
        return false;
    }

    std::rewind(fp.get());
    ihash_load(t, fp.get());
    if (t->units == nullptr) {
        *err = "collation table " + path + " holds no unit";
        return false;
    }
    return true;
}
