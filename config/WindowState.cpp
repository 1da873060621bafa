/*
 * Finds, reads and writes a one-line file of five integers. WindowStatePath builds the path from
 * the environment and gives an empty string without an absolute folder; ReadWindowState and
 * WriteWindowState both answer that with false. The reader takes no spaces, plus signs or missing
 * numbers, and checks only the form and the 32-bit range, so the values still need correcting
 * against a screen.
 */
#include "WindowState.h"

#include "RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxStateBytes = 4096;

std::string Variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// Makes folder and its missing parents, each with mode 0700.
bool MakeFolders(const std::string &folder)
{
    // Starting at 1 skips the leading slash, whose prefix would be an empty name. "/a/b/c" makes
    // "/a", "/a/b", then the whole path below.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        if (mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // EEXIST also comes back for a plain file of that name, so check that a folder is there.
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One integer, optionally negative, at text[*at]; moves *at past it.
bool ParseInteger(const std::string &text, size_t *at, int32_t *value)
{
    size_t i = *at;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        i++;
    const size_t digits = i;
    int64_t v = 0;
    // Ten digits hold any 32-bit value and cannot overflow v; an eleventh, even after leading
    // zeros, fails below.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits < 10)
        v = v * 10 + (text[i++] - '0');
    if (i == digits || (i < text.size() && text[i] >= '0' && text[i] <= '9'))
        return false;
    // Negated before the range check, so that -2147483648 passes while 2147483648 fails.
    v = negative ? -v : v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(v);
    *at = i;
    return true;
}

} // namespace

std::string WindowStateFolder(const std::string &xdgStateHome, const std::string &home)
{
    if (!xdgStateHome.empty() && xdgStateHome[0] == '/')
        return xdgStateHome + "/quillo";
    if (!home.empty() && home[0] == '/')
        return home + "/.local/state/quillo";
    return "";
}

std::string WindowStatePath()
{
    const std::string folder = WindowStateFolder(Variable("XDG_STATE_HOME"), Variable("HOME"));
    return folder.empty() ? "" : folder + "/geometry";
}

bool ReadWindowState(const std::string &path, std::array<int32_t, 5> *numbers)
{
    std::string text;
    bool complete = false;
    if (path.empty() || !ReadRegularFile(path, &text, kMaxStateBytes, &complete) || !complete)
        return false;
    // Filled apart from *numbers, which stays untouched on failure.
    std::array<int32_t, 5> read{};
    size_t at = 0;
    for (size_t i = 0; i < read.size(); i++) {
        if (i > 0 && (at >= text.size() || text[at++] != ','))
            return false;
        if (!ParseInteger(text, &at, &read[i]))
            return false;
    }
    // A whole line: a line end and nothing after it.
    if (at + 1 != text.size() || text[at] != '\n')
        return false;
    *numbers = read;
    return true;
}

bool WriteWindowState(const std::string &path, const Geometry &g)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || !MakeFolders(path.substr(0, slash)))
        return false;
    // In the same folder, so the rename stays within one file system and replaces the old file in
    // one step.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return false;
    // Five numbers of up to 11 characters, four commas and the line end make 60 at most.
    char line[96];
    const int length = std::snprintf(line, sizeof line, "%d,%d,%d,%d,%d\n", int(g.x), int(g.y), int(g.width),
                                     int(g.height), int(g.column));
    const bool written = length > 0 && write(fd, line, size_t(length)) == length;
    // Closed even after a failed write, so the descriptor never leaks.
    const bool closed = close(fd) == 0;
    if (written && closed && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}
