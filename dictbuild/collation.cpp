/*
 * Finds, reads and checks the collation table a build sorts by, then loads it into an ihash_table
 * or writes it out as a file. The text has one of two origins: a table given by path, which has to
 * be in the output set already, or a language's UTF-8 table, which is converted into it. Loading
 * then checks the text line by line before the ihash loader gets the bytes. Loading and writing
 * fetch the text through the same function, so both start from the same table when the options and
 * files are the same.
 */
#include "dictbuild.h"
#include "charset.h"
#include "lines.h"
#include "output_file.h"
#include "collation_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/* A table line is a unit of at most nine characters, a tab and a code:
** a line longer than this is no table's. */
const size_t kTableLineMax = 98;

bool ReadTableFile(const std::string &path, std::string *text, std::string *err)
{
    // A pipe with no writer is refused, not waited for.
    FilePtr fp(OpenRegularInput(path, "collation table " + path, "r", err));
    if (!fp)
        return false;
    text->clear();
    char buf[8192];
    size_t n;
    // fread returns 0 at the end and on an error alike, so ferror tells them apart after the loop.
    // The size is tested after each block, so text overshoots the limit by one buffer at most
    // before the table is refused.
    while ((n = std::fread(buf, 1, sizeof buf, fp.get())) > 0) {
        text->append(buf, n);
        // The viewer would read only a part of a longer table.
        if (text->size() > kCollationBytesMax) {
            *err = "collation table " + path + " is larger than " + std::to_string(kCollationBytesMax) + " bytes";
            return false;
        }
    }
    if (std::ferror(fp.get())) {
        *err = "cannot read collation table " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

/* Checks every line of a table: "unit<TAB>code", a code in 1..254. */
bool CheckTableLines(const std::string &name, const std::string &text, std::vector<std::string> *warnings,
                     std::string *err)
{
    // Indexed by a unit's first byte and set only by units of one byte, so a letter of several
    // UTF-8 bytes marks nothing. It holds what the lines so far have shown, which makes the check
    // depend on line order.
    bool singleSeen[256] = {};
    return ForEachTableLine(text, [&](const std::string &line, uint64_t lineNo) {
        if (line.empty())
            return true;
        if (line.size() > kTableLineMax) {
            *err = Where(name, lineNo) + ": a line must be at most " + std::to_string(kTableLineMax) + " bytes";
            return false;
        }
        // The first tab divides the line. A later one falls into the code text, where it passes
        // only as white space around the number.
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            *err = Where(name, lineNo) + ": no tab between unit and code";
            return false;
        }
        std::string unit = line.substr(0, tab);
        std::string codeText = line.substr(tab + 1);
        if (unit.empty() || unit.size() > IHASH_UNIT_MAX) {
            *err = Where(name, lineNo) + ": a unit must have 1 to " + std::to_string(IHASH_UNIT_MAX) + " characters";
            return false;
        }
        char *end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
        // refuse a good code.
        errno = 0;
        long code = std::strtol(codeText.c_str(), &end, 10);
        // Blanks after the number are allowed: "12 " ends at the terminator and passes, while
        // "12x" stops at the x and is refused. A code of blanks alone also gets to the terminator
        // here, but its value is 0 and fails the range.
        while (end != nullptr && (*end == ' ' || *end == '\t'))
            end++;
        if (codeText.empty() || end == codeText.c_str() || *end != '\0' || errno == ERANGE || code < 1 ||
            code > 254) {
            *err = Where(name, lineNo) + ": code \"" + codeText + "\" is not a number from 1 to 254";
            return false;
        }
        // As a plain char, a byte from 0x80 up could be negative and index before singleSeen.
        unsigned char first = static_cast<unsigned char>(unit[0]);
        // "c" followed later by "ch" gives a warning for "ch"; with "ch" first there is none. The
        // table is still accepted either way.
        if (unit.size() == 1)
            singleSeen[first] = true;
        else if (singleSeen[first])
            warnings->push_back("warning: " + Where(name, lineNo) + ": unit \"" + unit +
                                "\" stands after the one-character unit \"" + unit.substr(0, 1) +
                                "\" and is never matched");
        return true;
    });
}

/* A table given by path must be in the output set; one plainly in another
** would sort every letter past ASCII wrongly. */
bool CheckTableCharset(const std::string &path, const std::string &text, const std::string &charset,
                       std::string *err)
{
    bool beyondAscii = false;
    // Pure ASCII is well-formed UTF-8 with nothing beyond ASCII, so it passes for every output
    // set. An e-acute stored as the single byte E9 before a tab is refused for UTF-8 output;
    // stored as C3 A9 it is refused for an 8-bit one.
    bool utf8 = IsWellFormedUtf8(text, &beyondAscii);
    if (IsUtf8Charset(charset) && !utf8) {
        *err = "collation table " + path + " is in an 8-bit character set, not in the output set " + charset +
               ": give a table in " + charset + " or --language";
        return false;
    }
    if (!IsUtf8Charset(charset) && utf8 && beyondAscii) {
        *err = "collation table " + path + " is in UTF-8, not in the output set " + charset + ": give a table in " +
               charset + " or --language, which converts the language's table";
        return false;
    }
    return true;
}

/* The folder of the running program. */
std::string ProgramFolder()
{
    char buf[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    std::string path(buf, size_t(n));
    // "/usr/bin/dictbuild" gives "/usr/bin", from which TableFolders makes
    // "/usr/bin/../share/quillo/lang".
    return path.substr(0, path.rfind('/'));
}

/* The folders that may hold the UTF-8 tables, the installed one first. */
std::vector<std::string> TableFolders()
{
    std::vector<std::string> folders;
    std::string program = ProgramFolder();
    if (!program.empty())
        folders.push_back(program + "/../share/quillo/lang");
#ifdef QUILLO_TABLES_DIR
    folders.push_back(QUILLO_TABLES_DIR);
#endif
    return folders;
}

/* The languages that have a table in one of folders, for a message. */
std::string KnownLanguages(const std::vector<std::string> &folders)
{
    std::vector<std::string> names;
    for (const std::string &folder : folders) {
        DIR *dir = opendir(folder.c_str());
        if (dir == nullptr)
            continue;
        while (struct dirent *e = readdir(dir)) {
            std::string name = e->d_name;
            const std::string prefix = "lang.", suffix = "-utf8";
            // The strict comparison demands at least one character between prefix and suffix:
            // "lang.cs-utf8" has 12 against 10 and yields "cs", while "lang.-utf8" is passed over.
            if (name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
                // A language may have a table in more than one folder but is listed once.
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string &n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none found" : out;
}

}  // namespace

bool LanguageTablePath(const std::string &language, std::string *path, std::string *err)
{
    // The name becomes part of a file name, so only ASCII letters and underscores, 1 to 8 of them,
    // are looked up. A slash or dot could otherwise lead out of the table folders.
    bool plain = !language.empty() && language.size() <= 8;
    for (char c : language)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_');
    std::vector<std::string> folders = TableFolders();
    if (plain)
        for (const std::string &folder : folders) {
            *path = folder + "/lang." + language + "-utf8";
            // The first folder with a readable table wins, so the order from TableFolders decides.
            // After a failure *path may hold the last name tried.
            if (access(path->c_str(), R_OK) == 0)
                return true;
        }
    *err = "no collation table for the language '" + language + "' (known: " + KnownLanguages(folders) + ")";
    return false;
}

bool ConvertCollation(const std::string &utf8Text, const std::string &charset, std::string *out,
                      std::string *err)
{
    out->clear();
    if (IsUtf8Charset(charset)) {
        *out = utf8Text;
        return true;
    }
    CharsetConverter conv;
    if (!conv.Open("UTF-8", charset, err))
        return false;
    ForEachTableLine(utf8Text, [&](const std::string &line, uint64_t) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            *out += line + "\n";  // left for the check to tell
            return true;
        }
        // A unit that came out changed would give its code to some other text, so its whole line
        // is dropped. Returning true just goes on to the next line.
        std::string unit;
        ConversionLoss lost;
        // A unit the set cannot hold has no text to match there.
        if (!conv.Convert(line.substr(0, tab), &unit, &lost) || lost.changed > 0 || unit.empty())
            return true;
        *out += unit + line.substr(tab) + "\n";
        return true;
    });
    return true;
}

bool LoadCollationText(const std::string &name, std::string text, ihash_table *t,
                       std::vector<std::string> *warnings, std::string *err)
{
    /* A byte order mark is no part of the first unit. */
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // CheckTableLines reads the code as a C string, which would end at a NUL and hide whatever
    // followed it on the line.
    if (text.find('\0') != std::string::npos) {
        *err = "collation table " + name + " holds a NUL byte";
        return false;
    }
    /* The library accepts any line and gives odd codes to odd ones; a table
    ** that would sort wrongly is refused here, before anything is built. */
    if (!CheckTableLines(name, text, warnings, err))
        return false;
    // Noted before the text is moved away, and after the byte order mark is gone, so a file
    // holding just the mark counts as empty.
    const bool empty = text.empty();
    if (!LoadCollationBytes(std::move(text), t).read) {
        *err = "cannot read collation table " + name + ": " + std::strerror(errno);
        return false;
    }
    // Blank lines pass the line check, so a table made of nothing else is caught here.
    if (t->units == nullptr) {
        *err = "collation table " + name + (empty ? " is empty" : " holds no unit");
        return false;
    }
    return true;
}

bool LoadCollation(const std::string &path, ihash_table *t, std::vector<std::string> *warnings,
                   std::string *err)
{
    std::string text;
    return ReadTableFile(path, &text, err) && LoadCollationText(path, std::move(text), t, warnings, err);
}

bool BuildCollationText(const BuildOptions &opt, std::string *name, std::string *text, std::string *err)
{
    // A language takes precedence over opt.table. Its text needs no CheckTableCharset, being
    // converted to the output set here.
    if (!opt.language.empty()) {
        std::string utf8;
        return LanguageTablePath(opt.language, name, err) && ReadTableFile(*name, &utf8, err) &&
               ConvertCollation(utf8, opt.outputCharset, text, err);
    }
    *name = opt.table;
    return ReadTableFile(opt.table, text, err) && CheckTableCharset(opt.table, *text, opt.outputCharset, err);
}

bool LoadBuildCollation(const BuildOptions &opt, ihash_table *t, std::vector<std::string> *warnings,
                        std::string *err)
{
    std::string name, text;
    return BuildCollationText(opt, &name, &text, err) && LoadCollationText(name, std::move(text), t, warnings, err);
}

bool WriteBuildCollation(const BuildOptions &opt, const std::string &path, std::string *err)
{
    std::string name, text;
    if (!BuildCollationText(opt, &name, &text, err))
        return false;
    OutputFile out;
    if (!out.Open(path, false, err))
        return false;
    // An empty text writes 0 of 0 bytes and passes.
    if (std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) {
        *err = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // Rename runs only after Finish has succeeded, and the failed write above returns before
    // either, so path is not replaced by a partial table.
    return out.Finish(err) && out.Rename(err);
}
