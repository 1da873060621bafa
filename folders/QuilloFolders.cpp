/*
 * Works out the folders the programs use. DictionaryFolder gathers argv0, one look at the disk and
 * three variables into a FolderEnvironment, then hands it to ChooseDictionaryFolder, which decides
 * from that record alone and never touches the disk.
 */
#include "QuilloFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

const char kConfigFileName[] = "Quillo.ini";

namespace {

std::string Variable(const char *name)
{
    const char *value = std::getenv(name);
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    return value ? value : "";
}

} // namespace

std::string ChooseDictionaryFolder(const FolderEnvironment &env)
{
    if (env.programFolderHasConfig)
        return env.programFolder;
    // Taken as it stands, even when relative, unlike $XDG_DATA_HOME.
    if (!env.quilloHome.empty())
        return env.quilloHome;
    if (!env.xdgDataHome.empty() && fs::path(env.xdgDataHome).is_absolute())
        return (fs::path(env.xdgDataHome) / "quillo").string();
    if (!env.home.empty())
        return (fs::path(env.home) / ".local/share/quillo").string();
    return "";
}

std::string ProgramFolder(const std::string &argv0)
{
    const size_t slash = argv0.rfind('/');
    // "/opt/q/bin/viewer" gives "/opt/q/bin"; "/viewer" has its slash at 0 and gives "/", not an
    // empty string.
    if (slash != std::string::npos)
        return slash == 0 ? "/" : argv0.substr(0, slash);
    // Started through PATH: only the system knows where the program lies.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "" : self.parent_path().string();
}

FolderEnvironment ReadFolderEnvironment(const std::string &argv0)
{
    FolderEnvironment env;
    env.programFolder = ProgramFolder(argv0);
    std::error_code ec;
    // With ec passed, a failed look counts as no file instead of throwing.
    env.programFolderHasConfig = !env.programFolder.empty() &&
                                 fs::is_regular_file(fs::path(env.programFolder) / kConfigFileName, ec);
    env.quilloHome = Variable("QUILLO_HOME");
    env.xdgDataHome = Variable("XDG_DATA_HOME");
    env.home = Variable("HOME");
    return env;
}

std::string DictionaryFolder(const std::string &argv0)
{
    return ChooseDictionaryFolder(ReadFolderEnvironment(argv0));
}

std::string SharedDataFolder(const std::string &programFolder)
{
    // Worked out on the text alone: "/opt/q/bin" gives "/opt/q/share/quillo".
    return (fs::path(programFolder) / ".." / "share" / "quillo").lexically_normal().string();
}
