#include "RegularFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFd(const std::string &path, mode_t *type)
{
    *type = 0;
    // A NUL would end the path early and name another file.
    if (path.find('\0') != std::string::npos) {
        errno = ENOENT;
        return -1;
    }
    // Looked at before opening, so that no device is opened at all (opening
    // some has effects of its own) ...
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        *type = st.st_mode & S_IFMT;
        return -1;
    }
    // ... and after, as another file may have taken its place meanwhile;
    // O_NONBLOCK keeps that open from waiting on a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int saved = errno;
        *type = st.st_mode & S_IFMT;
        ::close(fd);
        errno = saved;
        return -1;
    }
    // Reads of a regular file never wait: an ordinary descriptor from here.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

FILE *OpenRegularFile(const std::string &path, const char *mode)
{
    mode_t type;
    const int fd = OpenRegularFd(path, &type);
    if (fd < 0)
        return nullptr;
    FILE *fp = ::fdopen(fd, mode);
    if (!fp)
        ::close(fd);
    return fp;
}

bool ReadRegularFile(const std::string &path, std::string *text, size_t maxBytes, bool *complete)
{
    text->clear();
    FILE *fp = OpenRegularFile(path, "rb");
    if (!fp)
        return false;
    char buf[65536];
    bool ended = false;
    while (!ended && text->size() < maxBytes) {
        const size_t want = std::min(sizeof buf, maxBytes - text->size());
        const size_t got = std::fread(buf, 1, want, fp);
        text->append(buf, got);
        ended = got < want;
    }
    // A file of exactly maxBytes is whole: nothing more to read.
    if (!ended)
        ended = std::fgetc(fp) == EOF;
    const bool failed = std::ferror(fp) != 0;
    std::fclose(fp);
    if (failed) {
        text->clear();
        return false;
    }
    if (complete)
        *complete = ended;
    return true;
}
