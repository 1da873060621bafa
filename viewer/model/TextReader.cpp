#include "TextReader.h"

#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileId IdOf(const struct stat &st)
{
    FileId id;
    id.dev = uint64_t(st.st_dev);
    id.ino = uint64_t(st.st_ino);
    id.size = uint64_t(st.st_size);
    id.mtimeSec = int64_t(st.st_mtim.tv_sec);
    id.mtimeNsec = int64_t(st.st_mtim.tv_nsec);
    return id;
}

} // namespace

FileId FileId::Of(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 ? IdOf(st) : FileId();
}

void KeptText::Reset(const std::string &newPath)
{
    Close();
    path = newPath;
}

void KeptText::Close()
{
    if (notices >= 0)
        close(notices);
    notices = -1;
    if (fd >= 0)
        close(fd);
    fd = -1;
    id = FileId();
}

namespace {

// The folder part of a path: "." for a bare name.
std::string FolderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// The file itself (through links) for writes, truncation and new times;
// its folder, and the folder of the file a link leads to, for a file
// renamed onto the path, removed or replaced.
void KeptText::Watch()
{
    notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notices < 0)
        return;
    const uint32_t inFolder = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
    const uint32_t onFile = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_CLOSE_WRITE;
    bool ok = inotify_add_watch(notices, path.c_str(), onFile) >= 0 &&
              inotify_add_watch(notices, FolderOf(path).c_str(), inFolder) >= 0;
    if (ok) {
        char *real = realpath(path.c_str(), nullptr);
        ok = real != nullptr && inotify_add_watch(notices, FolderOf(real).c_str(), inFolder) >= 0;
        std::free(real);
    }
    if (!ok) {
        close(notices);
        notices = -1;
    }
}

bool KeptText::MayHaveChanged()
{
    if (notices < 0)
        return true;
    // Notices are queued before the call that made the change returns, so
    // an empty queue means no change since the last look.
    alignas(inotify_event) char buf[4096];
    const ssize_t got = read(notices, buf, sizeof buf);
    if (got < 0 && errno == EAGAIN)
        return false;
    // Something changed, or the queue overflowed: look at the path, and
    // keep looking until a look finds no further notice.
    while (read(notices, buf, sizeof buf) > 0) {
    }
    return true;
}

int KeptText::Current()
{
    if (fd >= 0 && !MayHaveChanged())
        return fd;
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        Close();
        return -1;
    }
    if (fd >= 0 && IdOf(st) == id)
        return fd;
    Close();
    // Only a regular file: a pipe named like the text must not wait for a
    // writer, nor a device be read without end.
    mode_t type;
    // Watched before it is opened, so that no change between the two goes
    // unnoticed.
    Watch();
    fd = OpenRegularFd(path, &type);
    if (fd >= 0)
        id = FileId::Of(fd);
    else
        Close();
    return fd;
}

TextReader::TextReader(int file, size_t firstRead, size_t longestRead)
    : fd(file), first(std::max<size_t>(firstRead, 1)), longest(std::max(longestRead, first)), want(first)
{
}

void TextReader::Seek(uint64_t pos)
{
    if (pos >= bufPos && pos - bufPos <= end) {
        begin = size_t(pos - bufPos);
        return;
    }
    bufPos = pos;
    begin = end = 0;
    want = first;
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

const char *TextReader::BufferedLine(uint64_t *consumed)
{
    const char *p = buf.data() + begin;
    const size_t avail = end - begin;
    const char *nl = avail > 0 ? static_cast<const char *>(std::memchr(p, '\n', avail)) : nullptr;
    if (nl == nullptr || (nl > p && nl[-1] == '\r'))
        return nullptr;
    *consumed = uint64_t(nl - p) + 1;
    begin += size_t(nl - p) + 1;
    return p;
}

bool TextReader::Fill()
{
    bufPos += end;
    begin = end = 0;
    if (buf.size() < want)
        buf.resize(want);
    size_t n = want;
    if (limit > bufPos && limit - bufPos < n)
        n = size_t(limit - bufPos);
    ssize_t got;
    do
        got = pread(fd, buf.data(), n, off_t(bufPos));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        failed = true;
    if (got <= 0)
        return false;
    end = size_t(got);
    want = std::min(want * 2, longest);
    return true;
}
