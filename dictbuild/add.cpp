/*
** dictbuild --add, --list and --remove: a dictionary built into a folder the
** viewer reads and registered in its Quillo.ini, listed, or taken out.
**
** --add builds into a temporary folder inside data/, renames the files into
** place only when everything is built, and then rewrites Quillo.ini; when
** that fails the renamed files are removed again, so a failed run leaves the
** folder as it was. Both commands hold a lock on the folder meanwhile, so
** two runs on one folder cannot lose each other's line.
*/
#include "registry.h"

#include <cerrno>
#include <cstdio>
#include <ostream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DictionaryDescriptor.h"
#include "QuilloFolders.h"
#include "charset.h"
#include "input_file.h"
#include "output_file.h"
#include "output_lock.h"
#include "signal_cleanup.h"
#include "tool_errors.h"

namespace {

const size_t kMaxConfigFileBytes = size_t(1) << 20;

/* What an --add run has put into the folder so far; taken out again unless
** Keep is called. The files go on a fatal signal too: call AddFile and
** Keep with the signals held. */
class AddedFiles {
public:
    AddedFiles() = default;
    AddedFiles(const AddedFiles &) = delete;
    AddedFiles &operator=(const AddedFiles &) = delete;
    ~AddedFiles()
    {
        if (kept_)
            return;
        SignalsHeld held;
        for (auto f = files_.rbegin(); f != files_.rend(); ++f) {
            unlink(f->c_str());
            UnregisterTemporary(*f);
        }
        for (auto d = folders_.rbegin(); d != folders_.rend(); ++d)
            rmdir(d->c_str());
    }
    void AddFile(const std::string &path)
    {
        files_.push_back(path);
        RegisterTemporary(path);
    }
    void AddFolder(const std::string &path) { folders_.push_back(path); }
    void Keep()
    {
        kept_ = true;
        for (const std::string &f : files_)
            UnregisterTemporary(f);
    }

private:
    std::vector<std::string> files_, folders_;
    bool kept_ = false;
};

/* A temporary folder, removed with what it holds when this goes. A fatal
** signal removes it too, with the files named by Holds, which are to come
** into it. */
class TempFolder {
public:
    TempFolder() = default;
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    ~TempFolder()
    {
        if (path_.empty())
            return;
        SignalsHeld held;
        if (DIR *dir = opendir(path_.c_str())) {
            while (struct dirent *e = readdir(dir))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    unlink((path_ + "/" + e->d_name).c_str());
            closedir(dir);
        }
        rmdir(path_.c_str());
        for (const std::string &f : held_)
            UnregisterTemporary(f);
        UnregisterTemporaryFolder(path_);
    }
    bool Make(const std::string &pattern, std::string *err)
    {
        std::string name = pattern + "XXXXXX";
        SignalsHeld held;
        if (mkdtemp(&name[0]) == nullptr)
            return FailErrno(err, "cannot create a folder in", pattern.substr(0, pattern.rfind('/')), errno);
        path_ = name;
        RegisterTemporaryFolder(path_);
        return true;
    }
    const std::string &path() const { return path_; }
    /* Registers path_/name before a file of that name is made or moved in. */
    void Holds(const std::string &name)
    {
        held_.push_back(path_ + "/" + name);
        RegisterTemporary(held_.back());
    }

private:
    std::string path_;
    std::vector<std::string> held_;
};

bool Exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

/* Creates folder (and its parents) if missing, each created one noted. */
bool MakeFolder(const std::string &folder, AddedFiles *added, std::string *err)
{
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return FailErrno(err, "cannot use", folder, ENOTDIR);
        return true;
    }
    size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolder(folder.substr(0, slash), added, err))
        return false;
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return FailErrno(err, "cannot create", folder, errno);
    added->AddFolder(folder);
    return true;
}

/* Reads path, a regular file of at most 1 MiB, into *text; a missing file
** reads as empty. */
bool ReadSmallFile(const std::string &path, std::string *text, std::string *err)
{
    text->clear();
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    std::string why;
    FILE *fp = OpenRegularInput(path, path, "rb", &why);
    if (fp == nullptr)
        return Fail(err, why);
    char buf[65536];
    size_t got;
    while (text->size() <= kMaxConfigFileBytes && (got = std::fread(buf, 1, sizeof buf, fp)) > 0)
        text->append(buf, got);
    const bool failed = std::ferror(fp) != 0;
    const int saved = errno;
    std::fclose(fp);
    if (failed)
        return FailErrno(err, "cannot read", path, saved);
    if (text->size() > kMaxConfigFileBytes)
        return Fail(err, "cannot read " + path + ": larger than 1 MiB");
    return true;
}

/* Writes text to path through a temporary file renamed into place. */
bool WriteWhole(const std::string &path, const std::string &text, std::string *err)
{
    OutputFile out;
    if (!out.Open(path, false, err))
        return false;
    if (std::fwrite(text.data(), 1, text.size(), out.file()) != text.size())
        return FailErrno(err, "cannot write", path, errno);
    return out.Finish(err) && out.Rename(err);
}

/* The folder asked for, or the one the viewer reads. */
bool ChooseFolder(const RegistryRequest &req, std::string *folder, std::string *err)
{
    *folder = req.folder.empty() ? DictionaryFolder("") : req.folder;
    while (folder->size() > 1 && folder->back() == '/')
        folder->pop_back();
    if (folder->empty())
        return Fail(err, "no dictionary folder: set QUILLO_HOME or HOME, or give --folder DIR");
    return true;
}

/* The table suffix of a charset: "UTF-8" gives "utf8", "ISO-8859-2" "iso8859-2". */
std::string CharsetSuffix(const std::string &charset)
{
    if (IsUtf8Charset(charset))
        return "utf8";
    std::string s;
    for (char c : charset)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            s += c;
        else if (c >= 'A' && c <= 'Z')
            s += char(c - 'A' + 'a');
    if (s.compare(0, 4, "iso-") == 0)
        s.erase(3, 1);
    return s.empty() ? "table" : s;
}

/* The wished-for table suffix: LANG-CHARSET, or the name of a table file. */
std::string WantedTableSuffix(const BuildOptions &opt)
{
    if (!opt.language.empty())
        return opt.language + "-" + CharsetSuffix(opt.outputCharset);
    std::string file = opt.table.substr(opt.table.rfind('/') + 1);
    if (file.compare(0, 5, "lang.") == 0)
        file.erase(0, 5);
    std::string safe = SafeFileName(file);
    return safe.empty() ? "table" : safe;
}

/* A suffix for text in folder/lang: wanted when free or holding the same
** table, else wanted-2, -3, ...; *reuse tells that the file is there. */
bool ChooseTableSuffix(const std::string &folder, const std::string &wanted, const std::string &text,
                       std::string *suffix, bool *reuse, std::string *err)
{
    for (int n = 1; n < 1000; n++) {
        *suffix = n == 1 ? wanted : wanted + "-" + std::to_string(n);
        const std::string path = folder + "/lang/lang." + *suffix;
        if (!Exists(path)) {
            *reuse = false;
            return true;
        }
        std::string old;
        if (ReadSmallFile(path, &old, nullptr) && old == text) {
            *reuse = true;
            return true;
        }
    }
    return Fail(err, "no free table name lang." + wanted + "-N in " + folder + "/lang");
}

/* A file name in folder/data that neither the files there nor the lines of
** entries use: SafeFileName(name), else the input's, then -2, -3, ... */
bool ChooseBase(const std::string &folder, const std::string &name, const std::string &input,
                const std::vector<RegistryEntry> &entries, std::string *base, std::string *err)
{
    std::string wanted = SafeFileName(name);
    if (wanted.empty()) {
        std::string file = input.substr(input.rfind('/') + 1);
        wanted = SafeFileName(file.substr(0, file.find('.')));
    }
    if (wanted.empty())
        wanted = "dictionary";
    for (int n = 1; n < 1000; n++) {
        *base = n == 1 ? wanted : wanted + "-" + std::to_string(n);
        const std::string stem = folder + "/data/" + *base;
        bool used = Exists(stem + ".txt") || Exists(stem + ".ind") || Exists(stem + ".png");
        for (const RegistryEntry &e : entries)
            used = used || e.file == *base;
        if (!used)
            return true;
    }
    return Fail(err, "no free file name " + wanted + "-N in " + folder + "/data");
}

/* Whether rows size to their text unless asked otherwise: on for article
** formats (dictd), whose entries run long, off for one-line formats. */
bool AutoSizeByDefault(const BuildOptions &opt)
{
    InputFormat format = opt.format == InputFormat::Guess ? GuessFormat(opt.input) : opt.format;
    return format != InputFormat::Tab && format != InputFormat::Ding;
}

/* Renames from onto to, noting to in added; fails rather than replace. */
bool MoveInto(const std::string &from, const std::string &to, AddedFiles *added, std::string *err)
{
    if (Exists(to))
        return Fail(err, "cannot add " + to + ": it appeared meanwhile");
    SignalsHeld held;
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return FailErrno(err, "cannot move a file to", to, errno);
    added->AddFile(to);
    return true;
}

struct AddPlan {
    std::string folder, config, base, tableSuffix, tableText;
    bool reuseTable = false;
    RegistryEntry entry;
    std::string newConfig;
};

/* Everything --add decides before it builds: refuses a bad name, an
** eleventh dictionary or a taken name here. */
bool PlanAdd(const RegistryRequest &req, const BuildOptions &opt, AddPlan *plan, std::string *err)
{
    std::string oldConfig, source;
    if (!ReadSmallFile(plan->config, &oldConfig, err) || !BuildCollationText(opt, &source, &plan->tableText, err))
        return false;
    if (!ChooseBase(plan->folder, req.name, opt.input, ReadRegistry(oldConfig), &plan->base, err) ||
        !ChooseTableSuffix(plan->folder, WantedTableSuffix(opt), plan->tableText, &plan->tableSuffix,
                           &plan->reuseTable, err))
        return false;
    RegistryEntry &e = plan->entry;
    e.name = req.name;
    e.file = plan->base;
    e.language = plan->tableSuffix;
    e.charset = CanonicalCharset(opt.outputCharset);
    e.rowHeight = req.rowHeight;
    e.autoSize = req.autoSize < 0 ? AutoSizeByDefault(opt) : req.autoSize != 0;
    return AddToRegistry(oldConfig, e, &plan->newConfig, err);
}

/* Builds into a temporary folder and moves the files into place; on
** failure what was moved is taken out again by added. */
bool BuildAndMove(BuildOptions opt, const AddPlan &plan, AddedFiles *added, BuildReport *report, std::string *err)
{
    TempFolder temp;
    if (!temp.Make(plan.folder + "/data/.dictbuild-", err))
        return false;
    for (const std::string &name : {plan.base + ".txt", plan.base + ".ind", plan.base + ".forms", std::string("table")})
        temp.Holds(name);
    opt.base = temp.path() + "/" + plan.base;
    opt.writeSind = false;
    if (!DictBuildRun(opt, report, err))
        return false;
    const std::string table = "/lang/lang." + plan.tableSuffix;
    if (!plan.reuseTable && !WriteWhole(temp.path() + "/table", plan.tableText, err))
        return false;
    const std::string stem = plan.folder + "/data/" + plan.base;
    return MoveInto(opt.base + ".txt", stem + ".txt", added, err) &&
           MoveInto(opt.base + ".ind", stem + ".ind", added, err) &&
           (!Exists(opt.base + ".forms") || MoveInto(opt.base + ".forms", stem + ".forms", added, err)) &&
           (plan.reuseTable || MoveInto(temp.path() + "/table", plan.folder + table, added, err));
}

/* BuildAndMove, then Quillo.ini rewritten to list the files, which are kept
** from then on. */
bool BuildAndRegister(const BuildOptions &opt, const AddPlan &plan, AddedFiles *added, BuildReport *report,
                      std::string *err)
{
    if (!BuildAndMove(opt, plan, added, report, err))
        return false;
    // A signal before the new Quillo.ini is in place takes the files out;
    // after it, they stay.
    SignalsHeld held;
    if (!WriteWhole(plan.config, plan.newConfig, err))
        return false;
    added->Keep();
    return true;
}

int Failed(std::ostream &errs, const std::string &err)
{
    errs << "dictbuild: " << err << "\n";
    return DICTBUILD_FAILED;
}

int RunAdd(const RegistryRequest &req, const BuildOptions &opt, std::ostream &out, std::ostream &errs)
{
    std::string err;
    AddPlan plan;
    OutputLock lock;    // released last,
    AddedFiles added;   // after a failed run's files are taken out
    if (!CheckDictionaryName(req.name, &err) || !ChooseFolder(req, &plan.folder, &err))
        return Failed(errs, err);
    plan.config = plan.folder + "/" + kConfigFileName;
    if (!MakeFolder(plan.folder, &added, &err))
        return Failed(errs, err);
    // The folder of Quillo.ini: two runs must not both rewrite it.
    lock.Acquire({plan.config}, opt.onWait);
    if (!MakeFolder(plan.folder + "/data", &added, &err) || !MakeFolder(plan.folder + "/lang", &added, &err) ||
        !PlanAdd(req, opt, &plan, &err))
        return Failed(errs, err);
    BuildReport report;
    bool ok = BuildAndRegister(opt, plan, &added, &report, &err);
    for (const std::string &m : report.messages)
        errs << "dictbuild: " << m << "\n";
    if (!ok)
        return Failed(errs, err + " (nothing was added)");
    if (!opt.quiet) {
        const RegistryEntry &e = plan.entry;
        out << "dictbuild: added '" << e.name << "' to " << plan.config << ": " << report.entriesWritten - report.continuationLines
            << " entries in data/" << e.file << ".txt and .ind, sorted by lang/lang." << e.language << ", "
            << e.charset << ", rows " << e.rowHeight << (e.autoSize ? " px, auto-sized" : " px") << "\n";
        size_t characters = 0;
        for (char c : e.name)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (characters > DictionaryDescriptor::kMaxNameLength)
            out << "dictbuild: the button shows the first " << DictionaryDescriptor::kMaxNameLength
                << " characters of the name, its tooltip the whole name\n";
        if (report.unrepresentable > 0)
            out << "dictbuild: " << report.unrepresentable << (report.unrepresentable == 1 ? " character" : " characters")
                << " in " << report.entriesChanged << (report.entriesChanged == 1 ? " entry" : " entries")
                << (report.unrepresentable == 1 ? " was" : " were") << " not in " << e.charset << " ("
                << LossInWords(report) << ")\n";
        if (report.headwordsLost > 0)
            out << "dictbuild: " << report.headwordsLost
                << (report.headwordsLost == 1 ? " entry left out, its" : " entries left out, their")
                << " headword beginning with a character " << e.charset << " lacks (the first at "
                << report.firstHeadwordLost << ")\n";
    }
    return DICTBUILD_OK;
}

/* "present" or "missing" for a file of the folder. */
std::string Presence(const std::string &folder, const std::string &file)
{
    struct stat st;
    bool there = stat((folder + "/" + file).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return file + (there ? "" : " (missing)");
}

int RunList(const RegistryRequest &req, std::ostream &out, std::ostream &errs)
{
    std::string folder, err, text;
    if (!ChooseFolder(req, &folder, &err))
        return Failed(errs, err);
    const std::string config = folder + "/" + kConfigFileName;
    if (!Exists(config)) {
        out << "No " << kConfigFileName << " in " << folder << ": no dictionaries.\n";
        return DICTBUILD_OK;
    }
    if (!ReadSmallFile(config, &text, &err))
        return Failed(errs, err);
    std::vector<RegistryEntry> entries = ReadRegistry(text);
    out << config << ": " << entries.size() << (entries.size() == 1 ? " dictionary" : " dictionaries") << "\n";
    for (const RegistryEntry &e : entries) {
        const std::string stem = "data/" + e.file;
        out << e.name << (e.shown ? "" : " (not shown: past the tenth)") << "\n"
            << "  files:    " << Presence(folder, stem + ".txt") << ", " << Presence(folder, stem + ".ind") << ", "
            << stem << ".png" << (Exists(folder + "/" + stem + ".png") ? "" : " (none: a button drawn from the name)")
            << "\n"
            << "  table:    " << Presence(folder, "lang/lang." + e.language) << "\n"
            << "  charset:  " << (e.charset.empty() ? "none named (ISO-8859-1, through [Recode])" : e.charset) << "\n"
            << "  rows:     " << e.rowHeight << " px" << (e.autoSize ? ", auto-sized" : "") << "\n";
    }
    return DICTBUILD_OK;
}

/* Whether a file field names a file directly in its folder. */
bool PlainFileName(const std::string &file)
{
    return !file.empty() && file.find('/') == std::string::npos && file != "." && file != "..";
}

/* Removes the files of the removed lines that no remaining line uses. */
void RemoveUnusedFiles(const std::string &folder, const std::vector<RegistryEntry> &removed,
                       const std::vector<RegistryEntry> &left, std::ostream &errs)
{
    for (const RegistryEntry &r : removed) {
        bool fileUsed = !PlainFileName(r.file), tableUsed = !PlainFileName(r.language);
        for (const RegistryEntry &e : left) {
            fileUsed = fileUsed || e.file == r.file;
            tableUsed = tableUsed || e.language == r.language;
        }
        std::vector<std::string> paths;
        if (!fileUsed)
            for (const char *ext : {".txt", ".ind", ".png", ".forms"})
                paths.push_back(folder + "/data/" + r.file + ext);
        if (!tableUsed)
            paths.push_back(folder + "/lang/lang." + r.language);
        for (const std::string &p : paths)
            if (unlink(p.c_str()) != 0 && errno != ENOENT)
                errs << "dictbuild: cannot remove " << p << ": " << ErrnoText(errno) << "\n";
    }
}

int RunRemove(const RegistryRequest &req, bool quiet, std::ostream &out, std::ostream &errs)
{
    std::string folder, err, text, newText;
    if (!ChooseFolder(req, &folder, &err))
        return Failed(errs, err);
    const std::string config = folder + "/" + kConfigFileName;
    OutputLock lock;
    lock.Acquire({config}, nullptr);
    std::vector<RegistryEntry> removed;
    if (!ReadSmallFile(config, &text, &err) || !RemoveFromRegistry(text, req.name, &removed, &newText, &err) ||
        !WriteWhole(config, newText, &err))
        return Failed(errs, err);
    RemoveUnusedFiles(folder, removed, ReadRegistry(newText), errs);
    if (!quiet)
        out << "dictbuild: removed '" << req.name << "' from " << config << "\n";
    return DICTBUILD_OK;
}

}  // namespace

bool ApplyRegistryOption(const std::string &name, const std::string &value, RegistryRequest *req, std::string *why)
{
    using Command = RegistryRequest::Command;
    why->clear();
    Command command = name == "add" ? Command::Add : name == "list" ? Command::List
                                                   : name == "remove" ? Command::Remove : Command::None;
    if (command != Command::None) {
        if (req->command != Command::None && req->command != command)
            *why = "--add, --list and --remove go one at a time";
        req->command = command;
        req->name = value;
    } else if (name == "folder") {
        req->folder = value;
    } else if (name == "row-height") {
        bool digits = !value.empty() && value.size() <= 4 && value.find_first_not_of("0123456789") == std::string::npos;
        req->rowHeight = digits ? uint32_t(std::stoul(value)) : 0;
        if (req->rowHeight < 1 || req->rowHeight > 1000)
            *why = "invalid row height '" + value + "' (1 to 1000 pixels)";
    } else if (name == "auto-size" || name == "no-auto-size") {
        req->autoSize = name == "auto-size" ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

int RegistryMain(const RegistryRequest &req, BuildOptions opt, const std::vector<std::string> &operands,
                 std::ostream &out, std::ostream &errs)
{
    const char *const kTry = "Try 'dictbuild --help' for more information.\n";
    if (req.command != RegistryRequest::Command::Add) {
        if (!operands.empty()) {
            errs << "dictbuild: extra operand '" << operands[0] << "'\n" << kTry;
            return DICTBUILD_USAGE;
        }
        return req.command == RegistryRequest::Command::List ? RunList(req, out, errs)
                                                             : RunRemove(req, opt.quiet, out, errs);
    }
    const size_t wanted = opt.language.empty() ? 2 : 1;
    if (operands.size() != wanted) {
        errs << "dictbuild: --add takes " << (wanted == 1 ? "INPUT (with --language)" : "INPUT TABLE, or --language and INPUT")
             << "\n" << kTry;
        return DICTBUILD_USAGE;
    }
    opt.input = operands[0];
    if (opt.language.empty())
        opt.table = operands[1];
    return RunAdd(req, opt, out, errs);
}
