// Where the programs find their files.
//
// The dictionary folder holds Quillo.ini with data/, lang/ and pict/. A
// program folder that holds Quillo.ini is used as it is (the portable
// layout). Otherwise the folder is $QUILLO_HOME, else $XDG_DATA_HOME/quillo,
// else $HOME/.local/share/quillo. The read-only files of an install (the
// collation tables) lie in ../share/quillo from the program's folder, so an
// install unpacked under any root works as it is.
#ifndef QUILLO_FOLDERS_H
#define QUILLO_FOLDERS_H

#include <string>

// What the choice of the dictionary folder depends on; empty strings stand
// for unset environment variables.
struct FolderEnvironment {
    std::string programFolder;           // folder of the running program
    bool programFolderHasConfig = false;  // whether it holds Quillo.ini
    std::string quilloHome;              // $QUILLO_HOME
    std::string xdgDataHome;             // $XDG_DATA_HOME
    std::string home;                    // $HOME
};

extern const char kConfigFileName[];  // "Quillo.ini"

// The dictionary folder for env. Empty when there is none to use (no
// portable layout and neither variable set). A relative $XDG_DATA_HOME is
// ignored, as the XDG base directory rules say.
std::string ChooseDictionaryFolder(const FolderEnvironment &env);

// The folder of the running program: the directory part of argv0 when it has
// one, else the folder of the executable the system reports; empty when
// neither is known.
std::string ProgramFolder(const std::string &argv0);

// The environment of this process for the program started as argv0.
FolderEnvironment ReadFolderEnvironment(const std::string &argv0);

// ChooseDictionaryFolder(ReadFolderEnvironment(argv0)): the folder the viewer
// reads, and the one a tool adds dictionaries to by default.
std::string DictionaryFolder(const std::string &argv0);

// The shared read-only files of an install: programFolder/../share/quillo,
// written without the "..".
std::string SharedDataFolder(const std::string &programFolder);

#endif
