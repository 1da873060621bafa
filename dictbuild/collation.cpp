#include "dictbuild.h"
#include "lines.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool LoadCollation(const std::string &path, ihash_table *t, std::vector<std::string> *warnings,
                   std::string *err)
{
    /* The library accepts any line and gives odd codes to odd ones; a table
    ** that would sort wrongly is refused here, before anything is built. */
    uint64_t lines = 0;
    bool singleSeen[256] = {};
    bool refused = false;
    auto check = [&](const std::string &line, uint64_t lineNo) {
        lines = lineNo;
        if (line.empty())
            return true;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            *err = Where(path, lineNo) + ": no tab between unit and code";
            return !(refused = true);
        }
        std::string unit = line.substr(0, tab);
        std::string codeText = line.substr(tab + 1);
        if (unit.empty() || unit.size() > IHASH_UNIT_MAX) {
            *err = Where(path, lineNo) + ": a unit must have 1 to " + std::to_string(IHASH_UNIT_MAX) +
                   " characters";
            return !(refused = true);
        }
        char *end = nullptr;
        errno = 0;
        long code = std::strtol(codeText.c_str(), &end, 10);
        while (end != nullptr && (*end == ' ' || *end == '\t'))
            end++;
        if (codeText.empty() || end == codeText.c_str() || *end != '\0' || errno == ERANGE ||
            code < 1 || code > 254) {
            *err = Where(path, lineNo) + ": code \"" + codeText + "\" is not a number from 1 to 254";
            return !(refused = true);
        }
        unsigned char first = static_cast<unsigned char>(unit[0]);
        if (unit.size() == 1)
            singleSeen[first] = true;
        else if (singleSeen[first])
            warnings->push_back("warning: " + Where(path, lineNo) + ": unit \"" + unit +
                                "\" stands after the one-character unit \"" + unit.substr(0, 1) +
                                "\" and is never matched");
        return true;
    };
    if (!ForEachLine(path, "collation table", check, err) || refused)
        return false;
    if (lines == 0) {
        *err = "collation table " + path + " is empty";
        return false;
    }

    FilePtr fp(std::fopen(path.c_str(), "r"));
    if (!fp) {
        *err = "cannot open collation table " + path + ": " + std::strerror(errno);
        return false;
    }
    ihash_load(t, fp.get());
    if (t->units == nullptr) {
        *err = "collation table " + path + " holds no unit";
        return false;
    }
    /* Keys are packed a byte a code: a table changed since the check above
    ** is refused too. */
    for (int32_t i = 0; i <= t->last; i++)
        if (t->units[i].code < 1 || t->units[i].code > 254) {
            *err = "collation table " + path + " changed while it was read";
            return false;
        }
    return true;
}
