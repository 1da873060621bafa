/*
** Line reading shared by dictbuild's readers: files closed on every path,
** "path:line" places for messages, a loop over lines of any length, and
** the trimming and file tests they all use.
*/
#ifndef QUILLO_DICTBUILD_LINES_H
#define QUILLO_DICTBUILD_LINES_H

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "RegularFile.h"
#include "input_file.h"


inline bool EndsWith(const std::string &s, const char *suffix)
{
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

/* The bounds of [b, e) without blanks at either end. */
inline void TrimRange(const char *&b, const char *&e)
{
    while (b < e && IsBlank(*b))
        b++;
    while (e > b && IsBlank(e[-1]))
        e--;
}

inline void AssignTrimmed(std::string *to, const char *b, const char *e)
{
    TrimRange(b, e);
    to->assign(b, e);
}

inline bool IsRegularFile(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

inline std::string Where(const std::string &path, uint64_t line)
{
    return path + ":" + std::to_string(line);
}

/* Cuts what the readers leave out of line number lineNo at *start, *len
** bytes long: the newline and carriage returns at its end and, on the first
** line, a UTF-8 byte order mark, which is no part of the first headword. */
inline void LineContent(const char **start, size_t *len, uint64_t lineNo)
{
    while (*len > 0 && ((*start)[*len - 1] == '\n' || (*start)[*len - 1] == '\r'))
        --*len;
    if (lineNo == 1 && *len >= 3 && std::memcmp(*start, "\xEF\xBB\xBF", 3) == 0) {
        *start += 3;
        *len -= 3;
    }
}

/* Calls each(line, number) for every line of path (a regular file),
** newline and carriage return removed; lines of any length. false, with
** *err, when path cannot be opened or a line cannot be read (a read error,
** no memory for it). */
template <class Each>
inline bool ForEachLine(const std::string &path, const char *what, Each each, std::string *err)
{
    FilePtr fp(OpenRegularInput(path, std::string(what) + " " + path, "r", err));
    if (!fp)
        return false;
    char *buf = nullptr;
    size_t cap = 0;
    uint64_t lineNo = 0;
    bool go = true;
    errno = 0;
    std::string line;  // one string for all lines: no allocation per line
    for (ssize_t n; go && (n = getline(&buf, &cap, fp.get())) >= 0;) {
        lineNo++;
        const char *start = buf;
        size_t len = size_t(n);
        LineContent(&start, &len, lineNo);
        line.assign(start, len);
        go = each(static_cast<const std::string &>(line), lineNo);
    }
    int e = errno != 0 ? errno : EIO;
    std::free(buf);
    /* getline out of memory sets errno, not the stream's error: a line that
    ** could not be read is an error, never the end of the input. */
    if (std::ferror(fp.get()) || (go && !std::feof(fp.get()))) {
        *err = std::string("cannot read ") + what + " " + path + ": " + std::strerror(e);
        return false;
    }
    return true;
}

#endif
