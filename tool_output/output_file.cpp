/*
 * Builds an output in a temporary file in the target's own folder, then moves it into place. A
 * caller runs Open, writes through file(), then calls Finish and Rename; Discard cleans up from
 * whatever stage was reached. temp_ carries the state: filled while a temporary file is pending,
 * empty when a device or pipe is written directly or once the rename is done.
 */
#include "output_file.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "signal_cleanup.h"
#include "tool_errors.h"

namespace {

/* Output buffer of each file written. */
const size_t kOutputBuffer = size_t(1) << 20;

}  // namespace

OutputFile::~OutputFile()
{
    Discard();
}

bool OutputFile::Open(const std::string &target, bool binary, std::string *err)
{
    Discard();
    target_ = target;
    const char *mode = binary ? "wb" : "w";
    mode_t perms;
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return FailErrno(err, "cannot write", target, EISDIR);
        if (!S_ISREG(st.st_mode)) {
            /* A device or a pipe cannot be replaced by renaming. */
            fp_ = std::fopen(target.c_str(), mode);
            if (fp_ == nullptr)
                return FailErrno(err, "cannot write", target, errno);
            return true;
        }
        if (access(target.c_str(), W_OK) != 0)
            return FailErrno(err, "cannot write", target, errno);
        char *real = realpath(target.c_str(), nullptr);
        if (real == nullptr)
            return FailErrno(err, "cannot write", target, errno);
        final_ = real;
        std::free(real);
        perms = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        final_ = target;
        // umask can only be read by setting it, so it is put back at once; a mask of 022 gives a
        // new file 0644.
        mode_t mask = umask(0);
        umask(mask);
        perms = 0666 & ~mask;
    } else {
        return FailErrno(err, "cannot write", target, errno);
    }

    size_t slash = final_.rfind('/');
    std::string dir = slash == std::string::npos ? "" : final_.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? final_ : final_.substr(slash + 1);
    // For "out/x.ind" this gives "out/.x.ind.XXXXXX"; rename needs both names on one file system.
    std::string name = dir + "." + base + ".XXXXXX";
    int fd;
    {
        /* A signal now finds the file registered, or no file. */
        SignalsHeld held;
        fd = mkstemp(&name[0]);
        if (fd < 0)
            return FailErrno(err, "cannot write", target, errno);
        temp_ = name;
        RegisterTemporary(temp_);
    }
    // mkstemp creates the file with mode 0600, so the permissions worked out above are set here.
    if (fchmod(fd, perms) != 0 || (fp_ = fdopen(fd, mode)) == nullptr) {
        int e = errno;
        close(fd);
        Discard();
        return FailErrno(err, "cannot write", target, e);
    }
    /* Large writes: a dictionary is written a line at a time. */
    buffer_.reset(new char[kOutputBuffer]);
    std::setvbuf(fp_, buffer_.get(), _IOFBF, kOutputBuffer);
    return true;
}

bool OutputFile::Finish(std::string *err)
{
    if (fp_ == nullptr)
        return Fail(err, "cannot write " + target_ + ": not open");
    FILE *fp = fp_;
    // Cleared first, so a later Discard cannot close the stream again.
    fp_ = nullptr;
    errno = 0;
    bool ok = std::fflush(fp) == 0 && !std::ferror(fp);
    int e = errno;
    // The data should be on disk before the rename makes it the target; a directly written pipe or
    // device is not synced.
    if (ok && !temp_.empty() && fsync(fileno(fp)) != 0) {
        ok = false;
        e = errno;
    }
    // Closing can still report a failure, but an earlier error keeps its own errno.
    if (std::fclose(fp) != 0 && ok) {
        ok = false;
        e = errno;
    }
    return ok ? true : FailErrno(err, "cannot write", target_, e);
}

bool OutputFile::Rename(std::string *err)
{
    if (temp_.empty())
        return true;
    // Signals stay held so that the rename and the unregistering are one step to the cleanup.
    SignalsHeld held;
    if (std::rename(temp_.c_str(), final_.c_str()) != 0)
        return FailErrno(err, "cannot replace", target_, errno);
    UnregisterTemporary(temp_);
    temp_.clear();
    return true;
}

void OutputFile::Discard()
{
    if (fp_ != nullptr) {
        std::fclose(fp_);
        fp_ = nullptr;
    }
    if (!temp_.empty()) {
        SignalsHeld held;
        unlink(temp_.c_str());
        UnregisterTemporary(temp_);
        temp_.clear();
    }
}
