/*
 * Runs the quillo-lookup command: it turns arguments into Options, reads the configuration, opens
 * the chosen dictionaries and prints what WordLookup finds for each word. LookupMain leads through
 * these steps in order, and the helpers report failure through a bool and a message in *why, which
 * LookupMain prints. The dictionaries are opened once and then asked for every word, so output is
 * grouped by word and, within a word, follows the order of the configuration. Results go to out
 * and complaints to err, which keeps the output fit for piping.
 */
#include "LookupCommand.h"

#include "ConfigParser.h"
#include "OutsideText.h"
#include "QuilloFolders.h"
#include "WordLookup.h"

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

// Goes to err after the reason when the arguments are wrong, and to out ahead of kHelp when help
// is asked for.
const char kUsage[] =
    "usage: quillo-lookup [--folder DIR] [--dictionary NAME | --all] [--json] [--limit N] WORD...\n";

// The default of 10 repeats Options::limit and the exit statuses repeat LookupMain's returns, so
// they have to change together.
const char kHelp[] =
    "Prints the entries the viewer shows for each WORD: those whose headword is\n"
    "the word, else those of the words it is a form of (\"went\" gives \"go\"),\n"
    "else near misses, best first, each with how it was found (exact, lemma,\n"
    "prefix, folded, fuzzy).\n"
    "\n"
    "  --folder DIR        the dictionary folder (default: the viewer's: the\n"
    "                      program's own folder when it holds Quillo.ini, else\n"
    "                      $QUILLO_HOME, else $XDG_DATA_HOME/quillo)\n"
    "  --dictionary NAME   the dictionary of that name (default: the first)\n"
    "  --all               every dictionary of the folder\n"
    "  --json              one JSON object a line: dictionary, query, match,\n"
    "                      headword, translation (and source of a lemma, edits\n"
    "                      of a near miss)\n"
    "  --limit N           at most N entries a word and dictionary (default 10)\n"
    "\n"
    "Exit status: 0 when something was printed, 1 when nothing was found, 2 on\n"
    "an error.\n";

// An empty folder means the one DictionaryFolder finds, and an empty dictionary the first in the
// configuration. The words are kept as typed; LookupMain trims them.
struct Options {
    std::string folder, dictionary;
    bool all = false, json = false;
    size_t limit = 10;
    std::vector<std::string> words;
};

// False with *why for arguments that make no command.
bool ParseArguments(const std::vector<std::string> &args, Options *o, std::string *why, bool *help)
{
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &a = args[i];
        // Takes both "--limit=5" and "--limit 5". True means that the argument was this option,
        // even if its value is missing: *why is set then, and the check at the end of the loop
        // body stops the parsing. The separate form takes the next argument whatever it looks
        // like, so "--folder --json" names a folder "--json".
        const auto value = [&](const char *name, std::string *to) {
            const std::string prefix = std::string(name) + "=";
            if (a.compare(0, prefix.size(), prefix) == 0) {
                *to = a.substr(prefix.size());
                return true;
            }
            if (a != name)
                return false;
            if (i + 1 >= args.size()) {
                *why = std::string(name) + " needs a value";
                return true;
            }
            *to = args[++i];
            return true;
        };
        std::string limit;
        if (a == "--") {
            // Everything after "--" is a word, even if it begins with dashes.
            o->words.insert(o->words.end(), args.begin() + long(i) + 1, args.end());
            break;
        } else if (a == "-h" || a == "--help") {
            *help = true;
            // Returns before the check for words, so help needs none; a wrong argument ahead of it
            // still fails first.
            return true;
        } else if (a == "--all") {
            o->all = true;
        } else if (a == "--json") {
            o->json = true;
        } else if (value("--folder", &o->folder) || value("--dictionary", &o->dictionary)) {
        } else if (value("--limit", &limit)) {
            // When the value is missing, *why is already set and strtol is skipped, which keeps
            // the first message. Otherwise *end catches trailing text as in "5x", and a number too
            // large for long comes back as LONG_MAX, which the upper bound refuses.
            char *end = nullptr;
            const long n = why->empty() ? std::strtol(limit.c_str(), &end, 10) : 0;
            if (why->empty() && (limit.empty() || *end || n < 1 || n > 100000))
                *why = "--limit wants a number from 1 on, not '" + limit + "'";
            o->limit = size_t(n);
        } else if (a.size() > 1 && a[0] == '-' && a.compare(0, 2, "--") == 0) {
            *why = "unknown option " + a;
        } else {
            // A word with a single dash, such as "-ness", lands here; one that begins with two
            // dashes has to follow "--".
            o->words.push_back(a);
        }
        if (!why->empty())
            return false;
    }
    // Checked after the loop, since the two options may come in either order.
    if (o->all && !o->dictionary.empty())
        *why = "--dictionary and --all exclude each other";
    else if (o->words.empty())
        *why = "no word to look up";
    return why->empty();
}

std::string JsonString(const std::string &s)
{
    std::string out = "\"";
    for (char ch : s) {
        // Where char is signed, a byte from 0x80 up would be negative, pass for a control
        // character and index hex out of range. As unsigned it reaches the last branch, so UTF-8
        // goes out as it is.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string("\\u00") + hex[c >> 4] + hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// One dictionary of the folder, open for lookups.
struct OpenDictionary {
    // A copy, so the name is at hand for output and messages without going back to the
    // configuration.
    DictionaryDescriptor descriptor;
    DictionaryText text;
    Morphology morphology;
    bool warned = false;  // about its Hunspell dictionary
};

// The language's table of forms: installed beside the program, else the
// source tree's for a program run from its build folder.
std::string FormsTable(const std::string &program, const std::string &language)
{
    // No language means no table, told by an empty path.
    if (language.empty())
        return std::string();
    const std::string installed = SharedDataFolder(ProgramFolder(program)) + "/forms/" + language + ".tsv";
    // Only the installed table is tested for being readable; a path returned further down may name
    // a file that does not exist.
    if (access(installed.c_str(), R_OK) == 0)
        return installed;
#ifdef QUILLO_FORMS_DIR
    return std::string(QUILLO_FORMS_DIR) + "/" + language + ".tsv";
#else
    return installed;
#endif
}

// Which of the dictionaries the options choose; false with *why.
bool ChooseDictionaries(const ConfigFile &config, const Options &o, std::vector<DictionaryDescriptor> *chosen,
                        std::string *why)
{
    // Leaving here is what makes dictionaries[0] valid below.
    if (config.dictionaries.empty()) {
        *why = "Quillo.ini lists no dictionary";
        return false;
    }
    // Names are compared exactly, case included, and the order of the configuration is kept.
    for (const DictionaryDescriptor &d : config.dictionaries)
        if (o.all || o.dictionary == d.name)
            chosen->push_back(d);
    if (o.dictionary.empty() && !o.all)
        chosen->push_back(config.dictionaries[0]);
    if (chosen->empty())
        *why = "no dictionary named '" + o.dictionary + "' in Quillo.ini";
    return !chosen->empty();
}

std::vector<std::pair<char, char>> RecodePairs(const ConfigFile &config)
{
    std::string text;
    // A recode file that is not selected or cannot be read gives no pairs, and the dictionaries
    // are opened without recoding.
    if (!config.recodeSelected || !ReadFileBytes(config.recodePath, &text))
        return {};
    return ParseRecode(text, 256);
}

// What the viewer shows for the word: its headword's entries, else its
// lemmas', else the offers; at most limit lines.
std::vector<std::pair<const Candidate *, const TextLine *>> Shown(const std::vector<Candidate> &found, size_t limit)
{
    // The pointers lead into found, which must stay alive and unchanged while the result is used.
    std::vector<std::pair<const Candidate *, const TextLine *>> shown;
    // Find puts the best kind first, so the first candidate tells which kind to show. Offers come
    // without exact or lemma candidates, and then nothing is filtered.
    const bool exact = !found.empty() && found[0].match == MatchKind::Exact;
    const bool lemma = !found.empty() && found[0].match == MatchKind::Lemma;
    for (const Candidate &c : found) {
        if ((exact && c.match != MatchKind::Exact) || (lemma && c.match != MatchKind::Lemma))
            continue;
        // The limit counts lines over all candidates, not lines of each one.
        for (const TextLine &line : c.entries)
            if (shown.size() < limit)
                shown.emplace_back(&c, &line);
    }
    return shown;
}

void Print(std::ostream &out, const Options &o, const std::string &dictionary, const std::string &query,
           const Candidate &c, const TextLine &line)
{
    // The source and edits fields appear only for the kinds of match that set them.
    if (o.json) {
        out << "{\"dictionary\":" << JsonString(dictionary) << ",\"query\":" << JsonString(query)
            << ",\"match\":\"" << MatchKindName(c.match) << "\",\"headword\":" << JsonString(line.headword)
            << ",\"translation\":" << JsonString(line.translation);
        if (c.match == MatchKind::Lemma)
            out << ",\"source\":" << JsonString(c.source);
        if (c.match == MatchKind::Fuzzy)
            out << ",\"edits\":" << c.edits;
        out << "}\n";
        return;
    }
    // The name column is there only with --all, so the number of columns depends on the option.
    if (o.all)
        out << dictionary << '\t';
    out << line.headword << '\t' << line.translation << '\t' << MatchKindName(c.match);
    // Shows what was asked when the headword differs from it: the entry "go" found for "went" ends
    // in "lemma (went)".
    if (c.match != MatchKind::Exact)
        out << " (" << query << ")";
    out << '\n';
}

} // namespace

int LookupMain(const std::string &program, const std::vector<std::string> &args, std::ostream &out,
               std::ostream &err)
{
    Options o;
    std::string why;
    bool help = false;
    // The help flag is tested too, so that a request for help is never reported as an error.
    if (!ParseArguments(args, &o, &why, &help) && !help) {
        err << "quillo-lookup: " << why << "\n" << kUsage;
        return 2;
    }
    if (help) {
        out << kUsage << kHelp;
        return 0;
    }
    const std::string folder = o.folder.empty() ? DictionaryFolder(program) : o.folder;
    std::string ini;
    // The order matters: the configuration is read by its bare name, so the folder has to be the
    // working directory first. A relative --folder is still taken from the directory the command
    // was started in.
    if (folder.empty() || chdir(folder.c_str()) != 0 || !ReadFileBytes(kConfigFileName, &ini)) {
        err << "quillo-lookup: no " << kConfigFileName << " in " << (folder.empty() ? "(no folder)" : folder)
            << "\n";
        return 2;
    }
    const ConfigFile config = ParseConfig(ini, false);
    std::vector<DictionaryDescriptor> chosen;
    if (!ChooseDictionaries(config, o, &chosen, &why)) {
        err << "quillo-lookup: " << why << "\n";
        return 2;
    }
    const std::vector<std::pair<char, char>> recode = RecodePairs(config);
    // Held by pointer, so that each dictionary keeps its address while the vector grows.
    std::vector<std::unique_ptr<OpenDictionary>> open;
    for (const DictionaryDescriptor &d : chosen) {
        auto dict = std::make_unique<OpenDictionary>();
        dict->descriptor = d;
        // A dictionary that does not open ends the command only when it is the sole one chosen;
        // with several, it is reported and the others are still searched.
        if (!dict->text.Open(d, recode, &why)) {
            err << "quillo-lookup: " << d.name << ": " << why << "\n";
            if (chosen.size() == 1)
                return 2;
            continue;
        }
        // An empty language makes FormsTable return no path.
        const std::string language = LanguageOfTable(d.collationPath);
        dict->morphology.ReadLater(d.basePath + ".forms", FormsTable(program, language),
                                   FindHunspellDictionary(d.basePath, language, {kHunspellFolder}));
        open.push_back(std::move(dict));
    }
    if (open.empty())
        return 2;

    LookupOptions options;
    // Both limits follow --limit, since the defaults of 5 offers and 64 lines would cut a larger
    // one short.
    options.offers = o.limit;
    // Shown would drop the lemmas of a word that is a headword, so they are not looked for.
    options.lemmasOfHeadwords = false;
    options.maxEntries = o.limit;
    bool printed = false;
    for (const std::string &typed : o.words) {
        // Trimmed here as well as in Find, so that the query printed is the word looked up and not
        // the raw argument.
        const std::string query = TrimOutsideText(typed);
        for (const auto &dict : open) {
            WordLookup lookup(dict->text, &dict->morphology);
            const std::vector<Candidate> found = lookup.Find(query, options);
            for (const auto &[candidate, line] : Shown(found, o.limit)) {
                Print(out, o, dict->descriptor.name, query, *candidate, *line);
                printed = true;
            }
            // Asked after Find and only without an exact match, because only then were lemmas
            // wanted and a Hunspell problem could have cost a result. The warned flag keeps it to
            // one message a dictionary, however many words follow.
            const std::string problem = found.empty() || found[0].match != MatchKind::Exact
                                            ? dict->morphology.HunspellProblem() : std::string();
            if (!problem.empty() && !dict->warned) {
                err << "quillo-lookup: " << dict->descriptor.name << ": " << problem << "\n";
                dict->warned = true;
            }
        }
    }
    // One line printed for any of the words is enough for 0.
    return printed ? 0 : 1;
}
