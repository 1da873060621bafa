#include "dictbuild.h"
#include "big_buffer.h"
#include "lines.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <zlib.h>

namespace {

bool EndsWith(const std::string &s, const char *suffix)
{
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        b++;
    while (e > b && IsBlank(s[e - 1]))
        e--;
    return s.substr(b, e - b);
}

std::vector<std::string> Split(const std::string &s, const std::string &sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size())
        parts.push_back(s.substr(start, at - start));
    parts.push_back(s.substr(start));
    return parts;
}


bool IsRegularFile(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/* A headword as dictd's index keeps it: ASCII letters in lower case, other
** ASCII characters but letters, digits and spaces left out, spaces single. */
std::string DictdNormal(const std::string &text)
{
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80 || std::isalnum(u))
            out.push_back(u < 0x80 ? char(std::tolower(u)) : c);
        else if (c == ' ' && !out.empty() && out.back() != ' ')
            out.push_back(' ');
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

/* The longest start of line, ending before a space or at the end, that is
** the headword as the index spells it; 0 when there is none. */
size_t HeadwordLength(const std::string &line, const std::string &headword)
{
    const std::string want = DictdNormal(headword);
    size_t best = 0;
    for (size_t end = 1; end <= line.size(); end++) {
        if (end < line.size() && line[end] != ' ')
            continue;
        std::string normal = DictdNormal(line.substr(0, end));
        if (normal == want)
            best = end;
        else if (normal.size() > want.size())
            break;
    }
    return best;
}

}  // namespace

bool ReadTabFile(const std::string &path, const EntrySink &sink, const MalformedSink &bad,
                 std::string *err)
{
    return ForEachLine(
        path, "dictionary",
        [&](const std::string &line, uint64_t lineNo) {
            if (Trim(line).empty())
                return true;
            size_t tab = line.find('\t');
            if (tab == std::string::npos) {
                bad(Where(path, lineNo), "no tab between headword and translation");
                return true;
            }
            RawEntry e;
            e.where = Where(path, lineNo);
            e.headword = Trim(line.substr(0, tab));
            size_t end = line.find('\t', tab + 1);
            e.translation = Trim(line.substr(tab + 1, end == std::string::npos ? end : end - tab - 1));
            if (e.headword.empty()) {
                bad(Where(path, lineNo), "empty headword");
                return true;
            }
            return sink(e);
        },
        err);
}

bool ReadDingFile(const std::string &path, const EntrySink &sink, const MalformedSink &bad,
                  std::string *err)
{
    return ForEachLine(
        path, "dictionary",
        [&](const std::string &line, uint64_t lineNo) {
            if (Trim(line).empty() || line[0] == '#')
                return true;
            size_t sep = line.find(" :: ");
            if (sep == std::string::npos) {
                bad(Where(path, lineNo), "no \" :: \" between the two languages");
                return true;
            }
            std::vector<std::string> left = Split(line.substr(0, sep), " | ");
            std::vector<std::string> right = Split(line.substr(sep + 4), " | ");
            if (left.size() != right.size()) {
                bad(Where(path, lineNo), std::to_string(left.size()) + " parts before \" :: \" but " +
                                             std::to_string(right.size()) + " after it");
                return true;
            }
            bool emptyPart = false;
            for (size_t i = 0; i < left.size(); i++) {
                RawEntry e;
                e.where = Where(path, lineNo);
                e.headword = Trim(left[i]);
                e.translation = Trim(right[i]);
                if (e.headword.empty()) {
                    emptyPart = true;
                    continue;
                }
                if (!sink(e))
                    return false;
            }
            if (emptyPart)
                bad(Where(path, lineNo), "a part before \" :: \" is empty");
            return true;
        },
        err);
}

bool DecodeDictdNumber(const std::string &text, uint64_t *value)
{
    if (text.empty() || text.size() > 10)  // 10 digits of 6 bits stay below 2^60
        return false;
    uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '+')
            d = 62;
        else if (c == '/')
            d = 63;
        else
            return false;
        v = v * 64 + uint64_t(d);
    }
    *value = v;
    return true;
}

std::string FlattenDictdBody(std::string *headword, const std::string &body)
{
    std::vector<std::string> lines;
    for (const std::string &raw : Split(body, "\n")) {
        std::string line = Trim(raw);
        for (char &c : line)
            if (c == '\t' || c == '\r' || c == '\v' || c == '\f')
                c = ' ';
        if (!line.empty())
            lines.push_back(line);
    }
    std::string note;
    size_t length = lines.empty() ? 0 : HeadwordLength(lines[0], *headword);
    if (length > 0) {
        *headword = lines[0].substr(0, length);
        note = Trim(lines[0].substr(length));
        lines.erase(lines.begin());
    }
    std::string out;
    for (const std::string &line : lines) {
        if (!out.empty())
            out += "; ";
        out += line;
    }
    if (!note.empty())
        out += out.empty() ? note : " " + note;
    return out;
}

bool ReadDictd(const std::string &path, const EntrySink &sink, const MalformedSink &bad,
               uint64_t *skipped, std::string *err)
{
    std::string base = path;
    for (const char *suffix : {".index", ".dict.dz", ".dict"})
        if (EndsWith(base, suffix)) {
            base.resize(base.size() - std::strlen(suffix));
            break;
        }
    const std::string indexPath = base + ".index";
    std::string dictPath = base + ".dict";
    if (!IsRegularFile(dictPath))
        dictPath = base + ".dict.dz";

    /* zlib reads plain files as they are, so one path serves both; the
    ** random-access chunks of .dz are ordinary gzip to it. */
    gzFile gz = gzopen(dictPath.c_str(), "rb");
    if (gz == nullptr) {
        *err = "cannot open " + base + ".dict or " + base + ".dict.dz: " +
               std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    BigBuffer data;
    char chunk[65536];
    int n;
    while ((n = gzread(gz, chunk, sizeof chunk)) > 0)
        data.append(chunk, size_t(n));
    /* A truncated stream ends like a whole one but leaves an error behind. */
    int zerr = Z_OK;
    const char *zmsg = gzerror(gz, &zerr);
    std::string zwhy = zerr == Z_ERRNO ? std::strerror(errno) : zmsg;
    gzclose(gz);
    if (n < 0 || zerr != Z_OK) {
        *err = "cannot read " + dictPath + ": " + zwhy;
        return false;
    }

    return ForEachLine(
        indexPath, "dictd index",
        [&](const std::string &line, uint64_t lineNo) {
            if (line.empty())
                return true;
            std::vector<std::string> f = Split(line, "\t");
            uint64_t offset = 0, length = 0;
            if (f.size() < 3 || !DecodeDictdNumber(f[1], &offset) || !DecodeDictdNumber(f[2], &length)) {
                bad(Where(indexPath, lineNo), "not \"headword<TAB>offset<TAB>length\"");
                return true;
            }
            /* A fourth field, where present, keeps the headword's own spelling. */
            std::string headword = Trim(f.size() > 3 && !f[3].empty() ? f[3] : f[0]);
            if (headword.compare(0, 10, "00database") == 0 || headword.compare(0, 11, "00-database") == 0) {
                ++*skipped;
                return true;
            }
            if (offset > data.size() || length > data.size() - offset) {
                bad(Where(indexPath, lineNo), "entry lies outside " + dictPath);
                return true;
            }
            if (headword.empty()) {
                bad(Where(indexPath, lineNo), "empty headword");
                return true;
            }
            RawEntry e;
            e.where = Where(indexPath, lineNo);
            e.headword = headword;
            e.translation = FlattenDictdBody(&e.headword, std::string(data.data() + offset, length));
            return sink(e);
        },
        err);
}

InputFormat GuessFormat(const std::string &path)
{
    if (EndsWith(path, ".index") || EndsWith(path, ".dict") || EndsWith(path, ".dict.dz"))
        return InputFormat::Dictd;
    if (!IsRegularFile(path) && IsRegularFile(path + ".index"))
        return InputFormat::Dictd;
    FilePtr fp(std::fopen(path.c_str(), "r"));
    if (!fp)
        return InputFormat::Tab;
    char buf[4096];
    for (int i = 0; i < 200 && std::fgets(buf, sizeof buf, fp.get()) != nullptr; i++) {
        if (buf[0] == '#' || Trim(buf).empty())
            continue;
        return std::strstr(buf, " :: ") != nullptr && std::strchr(buf, '\t') == nullptr ? InputFormat::Ding
                                                                                          : InputFormat::Tab;
    }
    return InputFormat::Tab;
}
