/*
 * Takes an exclusive flock on the folder of each target that is a regular file or does not exist
 * yet, so runs using this lock on the same folder go one after another. The descriptors in fds_
 * hold the locks until the destructor closes them. A folder that cannot be opened or locked is
 * skipped without an error.
 */
#include "output_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string RealPath(const std::string &path)
{
    char *real = realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return std::string();
    std::string s = real;
    std::free(real);
    return s;
}

std::string FolderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string ResolvedTarget(const std::string &target)
{
    std::string real = RealPath(target);
    if (!real.empty())
        return real;
    // With no real path for the target itself, its folder is resolved: a new "out/x.ind" with
    // "out" at "/data/out" gives "/data/out/x.ind".
    size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string folder = RealPath(FolderOf(target));
    if (folder.empty())
        return target;
    return (folder == "/" ? "" : folder) + "/" + base;
}

OutputLock::~OutputLock()
{
    for (int fd : fds_)
        close(fd);  // releases its lock
}

void OutputLock::Acquire(const std::vector<std::string> &targets,
                         const std::function<void(const std::string &)> &onWait)
{
    std::vector<std::string> folders;
    for (const std::string &t : targets) {
        struct stat st;
        if (stat(t.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            continue;  // a device or a pipe is written directly, not renamed onto
        folders.push_back(FolderOf(ResolvedTarget(t)));
    }
    // One shared order keeps two runs from each holding a folder the other waits for. Duplicates
    // must go, since a second descriptor on the same folder would wait for our own lock.
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string &folder : folders) {
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Tried without blocking first, so onWait is called only when another holder makes us
        // wait.
        int r = flock(fd, LOCK_EX | LOCK_NB);
        if (r != 0 && errno == EWOULDBLOCK) {
            if (onWait)
                onWait(folder);
            while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
        }
        if (r != 0) {
            close(fd);
            continue;
        }
        fds_.push_back(fd);
    }
}

void PauseBetweenRenamesForTests()
{
    const char *folder = std::getenv("QUILLO_TEST_PAUSE_BETWEEN_RENAMES");
    if (folder == nullptr || *folder == '\0')
        return;
    std::string paused = std::string(folder) + "/paused", resume = std::string(folder) + "/resume";
    int fd = open(paused.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
    // 6000 rounds of 10 ms: the wait ends after about a minute if the resume file never appears.
    for (int i = 0; i < 6000 && access(resume.c_str(), F_OK) != 0; i++)
        usleep(10000);
}
