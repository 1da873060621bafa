/*
** stripper: turns a source index (".sind") into the binary index (".ind")
** and, in copy mode, also writes the stripped dictionary the index points
** into.
**
** Everything but printing lives here so that tests can run it without a
** process. Functions that can fail return false (or a non-zero status) and
** fill *err with a one-line message naming the file; only StripperMain
** prints. The copying of dictionary lines is LineCopier's.
*/
#ifndef QUILLO_STRIPER_H
#define QUILLO_STRIPER_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "ihmem.h"
#include "line_copier.h"

/* Exit statuses. */
enum {
    STRIPPER_OK = 0,
    STRIPPER_USAGE = 1,        /* wrong number of arguments */
    STRIPPER_CANNOT_OPEN = 2,  /* an input missing or no regular file, an output that cannot be
                                  created, index and text onto one file, an output onto an input */
    STRIPPER_FAILED = 3,       /* read, seek or write error, offset out of range, empty source,
                                  out of memory */
};

/* The five usage lines, each ending in a newline. */
extern const char kStripperUsage[];
/* What --help adds after them. */
extern const char kStripperNotes[];

/* File names of one run; dictInput and dictOutput empty: index only. */
struct StripperArgs {
    std::string indexInput, indexOutput, dictInput, dictOutput;
};

/* Reads a source index into an index the caller owns (initialised with
** ihmem_init; never closed here), one line at a time.
**
** Index only: the line counter starts at -1 and advances per keyed line, the
** offset is stored as the source gives it. Copy mode: each line's dictionary
** line is copied to the output unless left out, and every entry's fpos and
** line are the byte and line counts written so far, so that fpos is always
** the start of line number line of the output (or its end). */
class SourceIndexReader {
public:
    /* sourceName names the source index in messages. */
    SourceIndexReader(ihmem_index *ix, std::string sourceName);

    /* Switches to copy mode: dictionary lines are read from dictIn at the
    ** source offsets (dictIn must be seekable) and written to dictOut at its
    ** current position, taken as 0. The names are used in messages. Takes the
    ** size of dictIn; false on a seek error. */
    bool StartCopy(FILE *dictIn, std::string dictInName, FILE *dictOut, std::string dictOutName,
                   std::string *err);

    /* Takes one source-index line of len bytes, its newline included when it
    ** has one. false on a read, seek or write error, an offset that does not
    ** fit a 32-bit position, or no memory for the index. */
    bool AddLine(const char *line, size_t len, std::string *err);

    /* AddLine for every line of sind to its end; false also on a read error. */
    bool AddAll(FILE *sind, std::string *err);

    /* Source lines taken so far. */
    uint64_t sourceLines() const { return sourceLines_; }
    /* Dictionary lines and bytes written so far (copy mode). */
    uint64_t linesWritten() const { return copier_.linesWritten(); }
    uint64_t bytesWritten() const { return copier_.bytesWritten(); }

    SourceIndexReader(const SourceIndexReader &) = delete;
    SourceIndexReader &operator=(const SourceIndexReader &) = delete;

private:
    /* A source line as AddLine reads it: keyed when longer than its codes. */
    struct SourceLine {
        uint32_t hash = 0;
        int64_t offset = 0;
        bool keyed = false;
    };
    static SourceLine ParseSource(const char *line, size_t len);
    /* Takes s, parsed from the len bytes at text (read again for messages). */
    bool TakeLine(const SourceLine &s, const char *text, size_t len, std::string *err);

    ihmem_index *ix_;
    std::string sourceName_;
    uint32_t lineCounter_ = UINT32_MAX;  /* index only: -1 before the first keyed line */
    uint64_t sourceLines_ = 0;
    bool copy_ = false;
    LineCopier copier_;
};

/* One whole run: opens the inputs (regular files only), writes the outputs
** through temporary files and renames them into place only when everything
** succeeded, one run at a time onto the same folder. Returns an exit status;
** on failure *err holds the message. onWait is told the folder before the
** run waits for another one writing there. */
int StripperRun(const StripperArgs &args, std::string *err,
                const std::function<void(const std::string &)> &onWait = nullptr);

/* The command line: arguments, usage text and messages on standard error
** ("--help" alone: the usage text and notes on standard output). Removes
** the temporary files on SIGINT, SIGTERM and SIGHUP. Returns the exit status. */
int StripperMain(int argc, char **argv);

#endif
