#include "input_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool_errors.h"

namespace {

/* What a file that is no regular file is, for messages. */
const char *KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "no regular file";
}

}  // namespace

int OpenRegularInputFd(const std::string &path, const std::string &label, std::string *err)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FailErrno(err, "cannot open", label, errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        FailErrno(err, "cannot open", label, errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        Fail(err, "cannot open " + label + ": " + KindOf(st.st_mode) + ", not a regular file");
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        FailErrno(err, "cannot open", label, errno);
        close(fd);
        return -1;
    }
    return fd;
}

FILE *OpenRegularInput(const std::string &path, const std::string &label, const char *mode, std::string *err)
{
    int fd = OpenRegularInputFd(path, label, err);
    if (fd < 0)
        return nullptr;
    FILE *fp = fdopen(fd, mode);
    if (fp == nullptr) {
        FailErrno(err, "cannot open", label, errno);
        close(fd);
    }
    return fp;
}
