/*
 * Turns a command line into one builder run and an exit status. DictBuildMain has ParseCommandLine
 * read all arguments into a CommandLine, with kOptions as the table of what exists, and acts on
 * nothing until that parse has succeeded. Help and version are answered next, then the output
 * character set is checked, and the work goes either to RegistryMain or, once the operands are
 * sorted into the options, to DictBuildRun. Help, version and the closing summary are written to
 * out, while errors, warnings and the waiting notice go to errs.
 */
#include "dictbuild.h"
#include "registry.h"

#include <new>
#include <ostream>

#include "input_output_apart.h"
#include "output_lock.h"
#include "Charset.h"

namespace {

// Written by hand, not derived from kOptions: an option added to the table has to be described
// here as well.
const char kUsage[] =
    "Usage: dictbuild [OPTION]... INPUT TABLE BASE\n"
    "  or:  dictbuild [OPTION]... --language=LANG INPUT BASE\n"
    "  or:  dictbuild --add=NAME [OPTION]... --language=LANG INPUT\n"
    "  or:  dictbuild --list | --remove=NAME [--folder=DIR]\n"
    "Sort the dictionary INPUT by a collation table and write BASE.txt and\n"
    "BASE.ind for the viewer. TABLE is a table file in the output character set;\n"
    "--language takes the table of LANG that comes with Quillo, converted.\n"
    "--add builds INPUT into the viewer's dictionary folder and lists it in its\n"
    "Quillo.ini under NAME, with the table; --list shows what is listed there,\n"
    "--remove takes a dictionary out with its files.\n"
    "\n"
    "Input formats:\n"
    "  tab       headword<TAB>translation[<TAB>more], one entry a line\n"
    "  dictd     INPUT.index with INPUT.dict or INPUT.dict.dz\n"
    "              (INPUT may name any of them or their base)\n"
    "  ding      \"German :: English\" lines with \" | \" between related\n"
    "              entries; each related entry becomes an entry of its own\n"
    "  stardict  INPUT.ifo with INPUT.idx, INPUT.dict or INPUT.dict.dz and an\n"
    "              optional INPUT.syn (INPUT may name any of them or their\n"
    "              base); markup becomes plain text, pictures and sounds are\n"
    "              left out, and each synonym becomes an entry of its own\n"
    "\n"
    "Options:\n"
    "  -f, --format=FORMAT        input format: tab, dictd, ding or stardict\n"
    "                               (default: guessed from INPUT)\n"
    "  -i, --input-charset=SET    character set of INPUT (default: UTF-8)\n"
    "  -o, --output-charset=SET   character set of BASE.txt (default: UTF-8):\n"
    "                               UTF-8, US-ASCII, ISO-8859-N, windows-125N,\n"
    "                               KOI8-R or KOI8-U, the sets the viewer reads;\n"
    "                               an 8-bit set loses the characters it lacks\n"
    "  -l, --language=LANG        sort by the table of LANG (cs, de, en, es, fr,\n"
    "                               hu, it, nl, pl, pt, sk, sv, ...)\n"
    "      --write-table=FILE     also write the table sorted by, in the output\n"
    "                               set, to FILE (the viewer's lang/lang.NAME)\n"
    "  -r, --reverse              swap headword and translation\n"
    "  -s, --sind                 also write BASE.sind, the source index that\n"
    "                               stripper reads\n"
    "  -k, --keep-going           leave malformed lines out instead of failing;\n"
    "                               they are still counted and reported\n"
    "  -q, --quiet                print nothing but warnings and errors\n"
    "\n"
    "Adding to the viewer's folder:\n"
    "      --add=NAME             build INPUT into DIR/data, its table into\n"
    "                               DIR/lang and list it as NAME in DIR/Quillo.ini\n"
    "      --list                 show the dictionaries DIR/Quillo.ini lists\n"
    "      --remove=NAME          take NAME out of DIR/Quillo.ini and delete its\n"
    "                               files (its table when no other uses it)\n"
    "      --folder=DIR           the folder (default: the one the viewer reads:\n"
    "                               $QUILLO_HOME, else ~/.local/share/quillo)\n"
    "      --row-height=N         row height in pixels (default: 20)\n"
    "      --auto-size, --no-auto-size\n"
    "                             size rows to their text (default: on for dictd\n"
    "                               articles, off for one-line formats)\n"
    "\n"
    "  -h, --help                 display this help and exit\n"
    "      --version              output version information and exit\n"
    "\n"
    "Characters the output set cannot hold are transliterated (an accented letter\n"
    "as its base letter) or replaced by '?', and counted; an entry whose headword\n"
    "would begin with such a '?' is left out. Lines are kept under 1000 bytes: a\n"
    "longer translation goes on continuation lines (same headword, third field\n"
    "'+') that the viewer joins.\n"
    "\n"
    "Inputs must be regular files. The outputs are written to hidden temporary\n"
    "files beside them and renamed into place only when complete; a run onto\n"
    "outputs in a folder where another run is writing waits for it. SIGINT,\n"
    "SIGTERM and SIGHUP remove the temporary files; SIGKILL cannot be caught\n"
    "and leaves them (.NAME.XXXXXX).\n"
    "\n"
    "Exit status: 0 on success, 1 on unreadable or malformed input, a failed\n"
    "write or no memory, 2 on wrong usage.\n"
    "\n"
    "Examples: dictbuild --add \"English-French\" -l en \\\n"
    "            /usr/share/dictd/freedict-eng-fra.index\n"
    "          dictbuild -l cs slovnik.tab slovnik-cs\n"
    "          dictbuild -o ISO-8859-2 -l cs --write-table=lang/lang.cs-iso8859-2 \\\n"
    "            slovnik.tab data/slovnik-cs\n";

const char kTry[] = "Try 'dictbuild --help' for more information.\n";

// One row of the option table. shortName is '\0' for an option with a long form only. takesValue
// works both ways: true makes a value mandatory, false makes an attached one a usage error.
struct OptionInfo {
    char shortName;
    const char *longName;
    bool takesValue;
};

// TakeOption finds options only here, and ApplyOption then acts on the row found. A new row
// therefore also needs a case there or handling in ApplyRegistryOption; with neither it would be
// accepted and do nothing.
const OptionInfo kOptions[] = {
    {'f', "format", true},          {'i', "input-charset", true}, {'o', "output-charset", true},
    {'r', "reverse", false},        {'s', "sind", false},         {'k', "keep-going", false},
    {'q', "quiet", false},          {'h', "help", false},         {'\0', "version", false},
    {'l', "language", true},        {'\0', "write-table", true},
    {'\0', "add", true},            {'\0', "list", false},        {'\0', "remove", true},
    {'\0', "folder", true},         {'\0', "row-height", true},   {'\0', "auto-size", false},
    {'\0', "no-auto-size", false},
};

// Returns false in every case, so that a parsing step can store its message and fail in a single
// return statement.
bool Why(std::string *why, const std::string &message)
{
    *why = message;
    return false;
}

// For mistakes in the command line itself: adds the hint about --help and gives the usage exit
// status for the caller to return. Failures of the work are printed without the hint and end in
// DICTBUILD_FAILED.
int UsageError(std::ostream &errs, const std::string &message)
{
    errs << "dictbuild: " << message << "\n" << kTry;
    return DICTBUILD_USAGE;
}

/* What the command line asks for. */
struct CommandLine {
    BuildOptions opt;
    // In the order given, with options and their values already taken out; what each one means
    // depends on whether a language was named.
    std::vector<std::string> operands;
    std::string tableOut;  // --write-table: where the table sorted by goes
    RegistryRequest registry;  // --add, --list, --remove and their options
    // Only noted while parsing, so a usage error anywhere on the line wins over --help.
    bool help = false, version = false;
};

/* Sets what option o with value asks for; false, with *why, for a bad value. */
bool ApplyOption(const OptionInfo &o, const std::string &value, CommandLine *cl, std::string *why)
{
    BuildOptions &opt = cl->opt;
    // Options with a case of their own are told apart by letter. Long-only ones share '\0' and,
    // like -h, reach the default branch, where the long name decides. A repeated option overwrites
    // the earlier value: "-f tab -f ding" leaves Ding.
    switch (o.shortName) {
    case 'f':
        if (value == "tab")
            opt.format = InputFormat::Tab;
        else if (value == "dictd")
            opt.format = InputFormat::Dictd;
        else if (value == "ding")
            opt.format = InputFormat::Ding;
        else if (value == "stardict")
            opt.format = InputFormat::Stardict;
        else {
            *why = "unknown format '" + value + "' (tab, dictd, ding or stardict)";
            return false;
        }
        break;
    case 'i': opt.inputCharset = value; break;
    case 'o': opt.outputCharset = value; break;
    case 'r': opt.reverse = true; break;
    case 's': opt.writeSind = true; break;
    case 'k': opt.keepGoing = true; break;
    case 'q': opt.quiet = true; break;
    case 'l': opt.language = value; break;
    default:
        // A true result means the option was dealt with there, and *why then tells whether its
        // value was good. This relies on *why being empty on entry, which holds because parsing
        // stops at the first error.
        if (ApplyRegistryOption(o.longName, value, &cl->registry, why))
            return why->empty();
        if (std::string(o.longName) == "write-table")
            cl->tableOut = value;
        else if (std::string(o.longName) == "help")
            cl->help = true;
        else if (std::string(o.longName) == "version")
            cl->version = true;
        break;
    }
    return true;
}

/* Takes the option args[*i] (and its value, which may be the next
** argument: *i then moves on to it). false, with *why, for a usage error. */
bool TakeOption(const std::vector<std::string> &args, size_t *i, CommandLine *cl, std::string *why)
{
    const std::string &a = args[*i];
    const OptionInfo *known = nullptr;
    std::string value;
    bool hasValue = false;
    // Reading a[1] relies on ParseCommandLine, which passes on only arguments of at least two
    // characters that start with '-', and handles a bare "--" itself.
    if (a[1] == '-') {
        std::string name = a.substr(2);
        // The first '=' splits name from value, so "--add=a=b" gives the name "add" and the value
        // "a=b".
        size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasValue = true;
        }
        // Names must match in full; abbreviated long options are not recognized.
        for (const OptionInfo &o : kOptions)
            if (name == o.longName)
                known = &o;
        if (known == nullptr)
            return Why(why, "unrecognized option '" + a + "'");
        if (hasValue && !known->takesValue)
            return Why(why, "option '--" + name + "' doesn't allow an argument");
    } else {
        // Rows without a letter are skipped, so '\0' never counts as a match.
        for (const OptionInfo &o : kOptions)
            if (o.shortName != '\0' && a[1] == o.shortName)
                known = &o;
        if (known == nullptr)
            return Why(why, std::string("invalid option -- '") + a[1] + "'");
        // The rest of the argument is the value: "-fding" gives "ding". For an option without a
        // value the rest is an error, so flags cannot be joined as in "-rs".
        if (a.size() > 2) {
            if (!known->takesValue)
                return Why(why, std::string("invalid option -- '") + a.substr(1) + "'");
            value = a.substr(2);
            hasValue = true;
        }
    }
    // hasValue is kept apart from an empty value: "--language=" counts as given, and the next
    // argument is left alone.
    if (known->takesValue && !hasValue) {
        if (*i + 1 >= args.size())
            return Why(why, std::string("option '") + a + "' requires an argument");
        // Moving *i on keeps the caller's loop from reading the value again as an operand. The
        // argument is taken whatever it looks like: "-l -r" makes "-r" the language.
        value = args[++*i];
    }
    return ApplyOption(*known, value, cl, why);
}

/* Reads args into *cl; false, with *why, for a usage error. */
bool ParseCommandLine(const std::vector<std::string> &args, CommandLine *cl, std::string *why)
{
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &a = args[i];
        // Options and operands may be mixed. A lone "-" or an empty argument is an operand, and so
        // is everything after the first "--".
        if (optionsEnd || a.size() < 2 || a[0] != '-')
            cl->operands.push_back(a);
        else if (a == "--")
            optionsEnd = true;
        else if (!TakeOption(args, &i, cl, why))
            return false;
    }
    return true;
}

}  // namespace

int DictBuildMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &errs)
{
    CommandLine cl;
    std::string why;
    if (!ParseCommandLine(args, &cl, &why))
        return UsageError(errs, why);
    if (cl.help) {
        out << kUsage;
        return DICTBUILD_OK;
    }
    if (cl.version) {
        out << "dictbuild (Quillo) 0.2\n";
        return DICTBUILD_OK;
    }
    std::string err;
    // Done ahead of the registry branch, so a bad output set also ends --list or --remove, with
    // status 1 and not the usage status.
    if (!CheckOutputCharset(cl.opt.outputCharset, &err)) {
        errs << "dictbuild: " << err << "\n";
        return DICTBUILD_FAILED;
    }
    cl.opt.outputCharset = CanonicalCharset(cl.opt.outputCharset);
    // Set before the two paths part, so both carry it. It holds errs by reference and must not
    // outlive this call; std::endl flushes, so the notice shows before the wait.
    cl.opt.onWait = [&errs](const std::string &folder) {
        errs << "dictbuild: waiting for another run writing into " << folder << std::endl;
    };
    // Operands are handed over uncounted, since the checks below apply to a plain build only.
    if (cl.registry.command != RegistryRequest::Command::None)
        return RegistryMain(cl.registry, cl.opt, cl.operands, out, errs);
    BuildOptions &opt = cl.opt;
    const std::vector<std::string> &operands = cl.operands;
    // INPUT TABLE BASE without a language, INPUT BASE with one. "-l cs slovnik.tab slovnik-cs"
    // wants 2, so the base is operands[1]; an empty language counts as none.
    const size_t wanted = opt.language.empty() ? 3 : 2;
    if (operands.size() < wanted)
        return UsageError(errs, operands.empty() ? "missing operands" : "missing operand after '" + operands.back() + "'");
    if (operands.size() > wanted)
        return UsageError(errs, "extra operand '" + operands[wanted] + "'" +
                                    (opt.language.empty() ? "" : " (--language takes the place of TABLE)"));
    opt.input = operands[0];
    if (opt.language.empty())
        opt.table = operands[1];
    opt.base = operands[wanted - 1];

    // Compares resolved targets, not the spellings typed. The .sind name is refused even when
    // --sind was not given.
    if (!cl.tableOut.empty())
        for (const char *ext : {".txt", ".ind", ".sind"})
            if (ResolvedTarget(cl.tableOut) == ResolvedTarget(opt.base + ext))
                return UsageError(errs, "--write-table=" + cl.tableOut + " would overwrite " + opt.base + ext);
    // Needs the input, table and base filled in above, and comes before the build so that a clash
    // stops the run before it starts.
    if (!cl.tableOut.empty() && !CheckOutputsAreNoInputs(DictBuildInputFiles(opt), {cl.tableOut}, &err)) {
        errs << "dictbuild: " << err << "\n";
        return DICTBUILD_FAILED;
    }

    // Declared outside the try block so that messages collected before a failure can still be
    // printed.
    BuildReport report;
    bool ok;
    try {
        ok = DictBuildRun(opt, &report, &err);
        // The table is written only after a successful build; if this step fails, the run reports
        // failure although DictBuildRun succeeded.
        if (ok && !cl.tableOut.empty())
            ok = WriteBuildCollation(opt, cl.tableOut, &err);
    } catch (const std::bad_alloc &) {
        ok = false;
        err = "out of memory";
    }
    // Printed on success and failure alike, and despite --quiet, which silences only the summary
    // below.
    for (const std::string &m : report.messages)
        errs << "dictbuild: " << m << "\n";
    if (!ok) {
        errs << "dictbuild: " << err << "\n";
        return DICTBUILD_FAILED;
    }
    if (!opt.quiet)
        out << "dictbuild: " << report.entriesRead << " entries read, " << report.entriesWritten << " written to "
            << opt.base << ".txt (" << report.textBytes << " bytes), " << report.indexEntries << " index entries in "
            << opt.base << ".ind\n";
    return DICTBUILD_OK;
}
