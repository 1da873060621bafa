/*
** The dictionaries a folder's Quillo.ini lists, and the commands that add
** one, list them and take one out (dictbuild --add, --list, --remove).
**
** The file is read line by line as the viewer reads it and rewritten with
** every line that is not added or removed kept byte for byte.
*/
#ifndef QUILLO_REGISTRY_H
#define QUILLO_REGISTRY_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "DictionaryDescriptor.h"
#include "dictbuild.h"

/* One [Dictionaries] line: name=file,language,rowHeight,autoSize[,charset]. */
struct RegistryEntry {
    std::string name;
    std::string file;      /* data/file.txt, .ind, .png */
    std::string language;  /* lang/lang.language */
    std::string charset;   /* as written; empty: none named */
    uint32_t rowHeight = 20;
    bool autoSize = false;
    size_t begin = 0, end = 0;  /* the line's bytes in the file, line end included */
    bool shown = true;          /* among the first ten, which the viewer shows */
};

/* The [Dictionaries] lines the viewer takes from text, in order. */
std::vector<RegistryEntry> ReadRegistry(const std::string &text);

/* Whether name can be a dictionary's name in the file: UTF-8 text without
** '=' or control characters, not starting with '#' or '[' or white space,
** not ending with white space. false with *err telling why. */
bool CheckDictionaryName(const std::string &name, std::string *err);

/* The line for e, ended by lineEnd. */
std::string FormatRegistryLine(const RegistryEntry &e, const std::string &lineEnd);

/* text with e's line added after the last dictionary (and a [Dictionaries]
** header when there is none). false, with *err, when ten are listed or the
** name is taken; nothing else of text changes, except that a final line
** without a line end gets one when the new lines go behind it. */
bool AddToRegistry(const std::string &text, const RegistryEntry &e, std::string *out, std::string *err);

/* text without the dictionary lines named name; *removed receives them.
** false, with *err, when no line has that name. */
bool RemoveFromRegistry(const std::string &text, const std::string &name, std::vector<RegistryEntry> *removed,
                        std::string *out, std::string *err);

/* A safe file name made of name: ASCII letters, digits, '-' and '_'. Empty
** when nothing of name is left. */
std::string SafeFileName(const std::string &name);

/* What --add, --list and --remove ask for. */
struct RegistryRequest {
    enum class Command { None, Add, List, Remove };
    Command command = Command::None;
    std::string name;      /* --add NAME, --remove NAME */
    std::string folder;    /* --folder; empty: the folder the viewer reads */
    uint32_t rowHeight = 20;
    int autoSize = -1;     /* 1 or 0 when asked for; -1: on for dictd and other article formats */
};

/* Sets what the long option name (add, list, remove, folder, row-height,
** auto-size, no-auto-size) with value asks for. false when name is none of
** them; else true, with *why empty or telling what is wrong. */
bool ApplyRegistryOption(const std::string &name, const std::string &value, RegistryRequest *req, std::string *why);

/* Runs req with the build options opt and the operands (INPUT [TABLE] for
** --add, none otherwise). Returns the exit status. */
int RegistryMain(const RegistryRequest &req, BuildOptions opt, const std::vector<std::string> &operands,
                 std::ostream &out, std::ostream &errs);

#endif
