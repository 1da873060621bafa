#include "TextReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

TextReader::TextReader(const std::string &path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

TextReader::~TextReader()
{
    if (fd >= 0)
        close(fd);
}

void TextReader::Seek(uint64_t pos)
{
    bufPos = pos;
    begin = end = 0;
    want = kFirstRead;
}

bool TextReader::ReadLine(std::string &out, size_t keep, uint64_t *consumed)
{
    if (begin == end && !Fill())
        return false;
    out.clear();
    size_t length = 0;
    int previous = EOF;
    bool newline = false;
    for (;;) {
        const char *p = buf.data() + begin;
        size_t avail = end - begin;
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', avail));
        size_t n = nl ? size_t(nl - p) : avail;
        if (length < keep)
            out.append(p, std::min(n, keep - length));
        if (n > 0)
            previous = static_cast<unsigned char>(p[n - 1]);
        length += n;
        begin += n;
        if (nl) {
            begin++;
            newline = true;
            break;
        }
        if (!Fill())
            break;
    }
    if (newline && previous == '\r' && length <= keep)
        out.pop_back();
    if (consumed)
        *consumed = length + (newline ? 1 : 0);
    return true;
}

bool TextReader::Fill()
{
    bufPos += end;
    begin = end = 0;
    if (buf.size() < want)
        buf.resize(want);
    ssize_t got;
    do
        got = pread(fd, buf.data(), want, off_t(bufPos));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        failed = true;
    if (got <= 0)
        return false;
    end = size_t(got);
    want = std::min(want * 2, kLongestRead);
    return true;
}
