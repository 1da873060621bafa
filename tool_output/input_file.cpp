/*
 * Opens a path through OpenRegularFd and turns a failure into a message. The stream version builds
 * on the descriptor version, so both refuse the same files.
 */
#include "input_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RegularFile.h"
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
    mode_t type;
    const int fd = OpenRegularFd(path, &type);
    if (fd >= 0)
        return fd;
    // A nonzero type selects a message naming the kind, such as "a pipe" for a FIFO; with zero,
    // errno gives the reason.
    if (type != 0)
        Fail(err, "cannot open " + label + ": " + KindOf(type) + ", not a regular file");
    else
        FailErrno(err, "cannot open", label, errno);
    return -1;
}

FILE *OpenRegularInput(const std::string &path, const std::string &label, const char *mode, std::string *err)
{
    int fd = OpenRegularInputFd(path, label, err);
    if (fd < 0)
        return nullptr;
    FILE *fp = fdopen(fd, mode);
    if (fp == nullptr) {
        FailErrno(err, "cannot open", label, errno);
        // A failed fdopen leaves the descriptor ours to close; errno is read first because close
        // may change it.
        close(fd);
    }
    return fp;
}
