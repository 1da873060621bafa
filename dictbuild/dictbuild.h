/*
** dictbuild: turns a dictionary (tab-separated text, dictd, Ding, StarDict) and a
** collation table into the text and binary index the viewer opens.
**
** Everything but printing lives here; only DictBuildMain writes to the
** streams it is given. Functions that can fail return false and fill *err
** with a one-line message naming the file.
*/
#ifndef QUILLO_DICTBUILD_H
#define QUILLO_DICTBUILD_H

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "ihash.h"

/* Exit statuses. */
enum {
    DICTBUILD_OK = 0,
    DICTBUILD_FAILED = 1,  /* unreadable or malformed input, a bad table, output that cannot be written */
    DICTBUILD_USAGE = 2,   /* wrong options or arguments */
};

enum class InputFormat { Guess, Tab, Dictd, Ding, Stardict };

struct BuildOptions {
    std::string input;        /* dictionary: a text file, a dictd .index/.dict/.dict.dz or its base,
                                 or a StarDict .ifo (or its base) */
    std::string table;        /* collation table, in outputCharset (unless language is given) */
    std::string language;     /* instead of table: this language's UTF-8 table, converted */
    std::string base;         /* outputs: base.txt, base.ind and, on request, base.sind */
    InputFormat format = InputFormat::Guess;
    std::string inputCharset = "UTF-8";
    std::string outputCharset = "UTF-8";  /* one CanonicalCharset knows */
    bool writeSind = false;   /* also write base.sind, the source index stripper reads */
    bool keepGoing = false;   /* leave malformed entries out (still reported) instead of failing */
    bool reverse = false;     /* swap headword and translation */
    bool quiet = false;       /* no summary, warnings only */
    uint64_t maxOffset = UINT32_MAX;  /* the largest byte offset a line may start at */
    /* Told the folder before the run waits for another one writing there. */
    std::function<void(const std::string &)> onWait;
    unsigned threads = 0;     /* parts of a dictd index read side by side; 0: one a megabyte of the
                                 index, as many as there are cores, up to 8 */
};

/* What a run met, for the summary and the tests. */
struct BuildReport {
    uint64_t entriesRead = 0;      /* entries found in the input (malformed ones included) */
    uint64_t entriesWritten = 0;   /* lines of base.txt, continuation lines included */
    uint64_t malformed = 0;        /* input lines or entries that could not be used */
    uint64_t skipped = 0;          /* dictd header entries ("00-database-...") and StarDict entries
                                      without text (pictures, sounds) left out */
    uint64_t emptyParts = 0;       /* Ding parts with nothing before " :: ", left out */
    uint64_t unnamed = 0;          /* dictd articles that name no headword, left out */
    uint64_t unrepresentable = 0;  /* characters the output set cannot hold, transliterated or '?' */
    uint64_t replaced = 0;         /* of those, the ones written as '?' */
    uint64_t entriesChanged = 0;   /* entries holding such characters */
    uint64_t headwordsLost = 0;    /* entries left out: their headword began with a character written as '?' */
    std::string firstHeadwordLost; /* where the first of them was read, "file:line" */
    uint64_t truncated = 0;        /* headwords cut to keep room for their translation */
    uint64_t continued = 0;        /* entries too long for one line, carried on continuation lines */
    uint64_t continuationLines = 0;  /* lines of base.txt that carry on the entry above */
    uint64_t indexEntries = 0;     /* entries of base.ind */
    uint64_t textBytes = 0;        /* size of base.txt */
    std::vector<std::string> messages;  /* one line each: the first malformed lines, warnings */
};

/* One dictionary entry as read, in the input character set. */
struct RawEntry {
    std::string headword;
    std::string translation;
    const std::string *file = nullptr;  /* where it was read, for messages */
    uint64_t line = 0;
    std::string Where() const;          /* "file:line" */
};

/* Reads the collation table at path into t (which must have been
** initialised) and checks it: every line "unit<TAB>code" with a code in
** 1..254. Warnings (a multi-character unit the table never reaches) are
** appended to warnings. */
bool LoadCollation(const std::string &path, ihash_table *t, std::vector<std::string> *warnings,
                   std::string *err);
/* The same for the text of a table; name is told in messages. */
bool LoadCollationText(const std::string &name, std::string text, ihash_table *t,
                       std::vector<std::string> *warnings, std::string *err);

/* The shipped UTF-8 table of a language ("cs": lang.cs-utf8), looked for
** beside an installed program (../share/quillo/lang) and in the source tree. */
bool LanguageTablePath(const std::string &language, std::string *path, std::string *err);

/* A UTF-8 table's text in charset; units charset cannot hold are left out. */
bool ConvertCollation(const std::string &utf8Text, const std::string &charset, std::string *out,
                      std::string *err);

/* The table a run sorts by: opt.language's, converted into the output set,
** or the file opt.table, refused when it is plainly in another set than the
** output (UTF-8 with an 8-bit output, or not UTF-8 with a UTF-8 output). */
bool LoadBuildCollation(const BuildOptions &opt, ihash_table *t, std::vector<std::string> *warnings,
                        std::string *err);
/* The text of that table, in the output set; *name: the file it came from. */
bool BuildCollationText(const BuildOptions &opt, std::string *name, std::string *text, std::string *err);
/* Writes that table to path, through a temporary file. */
bool WriteBuildCollation(const BuildOptions &opt, const std::string &path, std::string *err);

/* Receives the entries of a reader; a false return stops the reader. */
using EntrySink = std::function<bool(RawEntry &entry)>;

/* Reports a malformed line or entry: where (file:line) and why. */
using MalformedSink = std::function<void(const std::string &where, const std::string &why)>;

/* The readers: each calls sink for every entry and bad for every malformed
** line; false (with *err) only when the input cannot be read at all. */
bool ReadTabFile(const std::string &path, const EntrySink &sink, const MalformedSink &bad,
                 std::string *err);
/* A part with nothing before its " :: " is left out and counted in
** *emptyParts. */
bool ReadDingFile(const std::string &path, const EntrySink &sink, const MalformedSink &bad, uint64_t *emptyParts,
                  std::string *err);
/* path: the .index file, the .dict or .dict.dz file, or their common base.
** Header entries ("00-database-..." and "00database...") and articles
** that name no headword go to skipped. */
bool ReadDictd(const std::string &path, const EntrySink &sink, const MalformedSink &bad,
               uint64_t *skipped, std::string *err);

/* path: the .ifo file of a StarDict dictionary (.idx or .idx.gz, .dict or
** .dict.dz and an optional .syn beside it), any of the others, or their
** common base. Entries come in the order of the .idx, then one for each
** synonym of the .syn, with the translation of the entry it names. The text
** and simple markup types become one line of text; entries with no such
** field (pictures, sounds) go to skipped. A malformed entry, or counts and
** sizes that disagree with the .ifo, go to bad, with the entry's number in
** its file as the line. */
bool ReadStardict(const std::string &path, const EntrySink &sink, const MalformedSink &bad, uint64_t *skipped,
                  std::string *err);

/* The .ifo file of a StarDict dictionary named as ReadStardict takes it. */
std::string StardictIfoPath(const std::string &path);

/* One StarDict field of the given type as one line of text: markup (types
** 'g', 'h', 'x', 'k') stripped, the common entities decoded, line breaks
** and the ends of blocks made "; ", other white space single spaces. */
std::string StardictFieldText(char type, const std::string &field);

/* The .index file of a dictd dictionary named as ReadDictd takes it. */
std::string DictdIndexPath(const std::string &path);

/* ReadDictd with the index cut into sinks.size() runs of whole lines, each
** read on a thread of its own with its own sink and bad (which therefore
** need no locks); the runs follow the index in the order of the vectors.
** skipped receives each run's count of header entries, unnamed its count of
** articles left out because neither the index nor the article names their
** headword. An exception thrown
** by a sink is passed on once every thread has stopped. A ".dict.dz" that
** is not compressed is read as it is, with a warning in warnings. */
bool ReadDictdInParts(const std::string &path, const std::vector<EntrySink> &sinks,
                      const std::vector<MalformedSink> &bads, std::vector<uint64_t> *skipped,
                      std::vector<uint64_t> *unnamed, std::string *err, std::vector<std::string> *warnings = nullptr);

/* Inflates a dictzip file (gzip with a table of chunks that inflate alone)
** into *out, several chunks at a time. false, with out emptied, for plain
** gzip, other files and damaged ones: ReadDictd then reads them with zlib's
** own reader, which tells what is wrong. */
class BigBuffer;
bool InflateDictzip(const std::string &path, BigBuffer *out);

/* The whole of path, a regular file (what names it in messages), into *out. */
bool ReadWholeFile(const std::string &path, const char *what, BigBuffer *out, std::string *err);

/* The text of a dictionary: base.dict, else base.dict.dz, into *path. */
bool PickDictPath(const std::string &base, std::string *path, std::string *err);

/* The whole of path, a regular file, plain or compressed (gzip or dictzip),
** into *out. A ".dz" file that is not compressed is read as it is, with a
** warning in warnings when given. */
bool ReadDictText(const std::string &path, const char *what, BigBuffer *out, std::string *err,
                  std::vector<std::string> *warnings = nullptr);

/* The format a file name (and, for plain text, its first lines) suggests. */
InputFormat GuessFormat(const std::string &path);

/* Decodes a dictd index number (base 64, digits A-Z a-z 0-9 + /). false on
** an empty text, another character or a value past 2^63. */
bool DecodeDictdNumber(const std::string &text, uint64_t *value);
bool DecodeDictdNumber(const char *text, size_t len, uint64_t *value);

/* Turns a dictd entry body into one line: lines trimmed and joined with
** "; ", empty lines dropped. A first line that repeats the headword is
** dropped; as dictd's index keeps headwords in lower case and without
** punctuation, the spelling on that line ("free-and-easy" for
** "freeandeasy") replaces *headword, and what follows it there ("<adj>")
** is kept at the end of the translation. An empty *headword, one the
** index folded to nothing, is taken from the first line: its first word
** when that holds no letter or digit ("-" of "- <n>"), else such a word in
** parentheses ("$" of "Dollar-Zeichen ($) <n>", the line then kept), else
** a name among the line's comma-separated ones that holds no letter or
** digit ("." of "pero, . /pe.ro/ <conj>"): the repeat-th such name, as the
** index repeats the line for each. *headword stays empty when none is left. */
std::string FlattenDictdBody(std::string *headword, const std::string &body, size_t repeat = 0);

/* Whether charset is one the viewer reads text in; false, with *err naming
** those it reads, when not. */
bool CheckOutputCharset(const std::string &charset, std::string *err);

/* How the characters the output set lacked were written, for the summary:
** "2 transliterated, 1 replaced by '?'". */
std::string LossInWords(const BuildReport &rep);

/* The files a run with opt reads: the input and the files beside it that
** its format reads (those that exist or not), and the table file. */
std::vector<std::string> DictBuildInputFiles(const BuildOptions &opt);

/* One whole run: reads, converts, sorts, and writes base.txt, base.ind (and
** base.sind) through temporary files renamed into place only on success,
** one run at a time onto the same folder. An output that is one of the
** inputs is refused before anything is read. Running out of memory fails
** the run. report may be null. */
bool DictBuildRun(const BuildOptions &opt, BuildReport *report, std::string *err);

/* The command line: parses args (without the program name), runs, writes
** the summary to out and messages to errs. Returns the exit status. */
int DictBuildMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &errs);

#endif
