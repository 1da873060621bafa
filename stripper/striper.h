/*
** stripper: turns a source index (".sind") into the binary index (".ind")
** and, in copy mode, also writes the stripped dictionary the index points
** into.
**
** Everything but printing lives here so that tests and other tools (dictbuild)
** can run the loop directly. Functions that can fail return false (or a
** non-zero status) and fill *err with a one-line message naming the file;
** only StripperMain prints.
*/
#ifndef QUILLO_STRIPER_H
#define QUILLO_STRIPER_H

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ihmem.h"

/* Exit statuses. */
enum {
    STRIPPER_OK = 0,
    STRIPPER_USAGE = 1,        /* wrong number of arguments */
    STRIPPER_CANNOT_OPEN = 2,  /* an input missing, an output that cannot be created */
    STRIPPER_FAILED = 3,       /* read, seek or write error, offset out of range, empty source */
};

/* The five usage lines, each ending in a newline. */
extern const char kStripperUsage[];

/* File names of one run; dictInput and dictOutput empty: index only. */
struct StripperArgs {
    std::string indexInput, indexOutput, dictInput, dictOutput;
};

/* The main loop: one source-index line at a time, appended to an index the
** caller owns (initialised with ihmem_init; the loop never closes it).
**
** Index only: the line counter starts at -1 and advances per keyed line, the
** offset is stored as the source gives it. Copy mode: each line's dictionary
** line is copied to the output unless left out, and every entry's fpos and
** line are the byte and line counts written so far, so that fpos is always
** the start of line number line of the output (or its end). */
class StripperLoop {
public:
    /* sourceName names the source index in messages. */
    StripperLoop(ihmem_index *ix, std::string sourceName);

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
    uint64_t linesWritten() const { return linesWritten_; }
    uint64_t bytesWritten() const { return bytesWritten_; }

    /* An input line as the copy sees it (for the scanner inside): its
    ** length, newline included, whether it is copied, and whether it ends in
    ** a newline (only the last one may not). */
    struct ScannedLine {
        size_t len;
        bool keep;
        bool newline;
    };

    StripperLoop(const StripperLoop &) = delete;
    StripperLoop &operator=(const StripperLoop &) = delete;
    ~StripperLoop();

private:
    bool Insert(uint32_t hash, uint32_t fpos, uint32_t line, std::string *err);
    bool CopyLine(int64_t offset, std::string *err);
    bool CopyMappedLine(uint64_t at, std::string *err);
    bool ScanAhead(uint64_t at);
    bool FindScanned(uint64_t at, ScannedLine *line);
    bool FlushRun(std::string *err);
    bool WriteLine(const char *buf, size_t len, std::string *err);
    /* A source line as AddLine reads it: keyed when longer than its codes. */
    struct SourceLine {
        uint32_t hash = 0;
        int64_t offset = 0;
        bool keyed = false;
    };
    static SourceLine ParseSource(const char *line, size_t len);
    bool TakeLine(const SourceLine &s, std::string *err);
    bool StartWriteback(std::string *err);
    bool EndedEarly(std::string *err) const;

    ihmem_index *ix_;
    std::string sourceName_;
    uint32_t lineCounter_ = UINT32_MAX;  /* index only: -1 before the first keyed line */
    uint64_t sourceLines_ = 0;
    bool copy_ = false;
    FILE *dictIn_ = nullptr;
    FILE *dictOut_ = nullptr;
    std::string dictInName_, dictOutName_;
    int64_t dictInSize_ = 0;
    int64_t dictInPos_ = -1;  /* where dictIn stands, -1 when unknown */
    uint64_t linesWritten_ = 0;
    uint64_t bytesWritten_ = 0;
    uint64_t writebackAt_ = 0;  /* bytesWritten_ when writing out was last asked for */
    char *buf_ = nullptr;     /* getline buffer for dictionary lines */
    size_t bufSize_ = 0;
    /* dictIn mapped, when it can be: a line costs no system call then. */
    const char *map_ = nullptr;
    size_t mapSize_ = 0;
    /* Lines of the input read in order, scanned ahead in one go: the next
    ** one, scan_[scanNext_], starts at scanAt_; the last ends at scanEnd_. */
    std::unique_ptr<ScannedLine[]> scan_;
    size_t scanCount_ = 0, scanNext_ = 0;
    uint64_t scanAt_ = 0, scanEnd_ = 0;
    size_t scanBytes_ = 0;    /* bytes the next scan takes; grows while lines stay in order */
    /* Mapped lines to be written, not yet handed to dictOut: input bytes
    ** from runStart_ on. Long runs go from file to file in the kernel. */
    uint64_t runStart_ = 0;
    uint64_t runLen_ = 0;
    bool copyRange_ = true;   /* false once the system cannot copy between the two files */
    std::string copyBuf_;     /* mapped bytes copied out before they are written */
    std::string win_;         /* input bytes read for ScanAhead: winLen_ from winStart_ on */
    uint64_t winStart_ = 0;
    size_t winLen_ = 0;
    struct sigaction oldBus_ {};
};

/* An output file written to a temporary file beside its target and renamed
** into place by Commit, so a failed run leaves the target as it was. A target
** that exists and is no regular file (a device, a pipe) is written directly.
** The destructor removes a temporary file that was not committed. */
class StripperOutput {
public:
    StripperOutput() = default;
    StripperOutput(const StripperOutput &) = delete;
    StripperOutput &operator=(const StripperOutput &) = delete;
    ~StripperOutput();

    /* Creates the temporary file. false when the target cannot be written
    ** (missing or read-only folder, a folder as target). */
    bool Open(const std::string &target, bool binary, std::string *err);
    FILE *file() const { return fp_; }
    const std::string &target() const { return target_; }

    /* Flushes, syncs and closes the file (false on any write error), leaving
    ** the temporary file in place for Rename. */
    bool Finish(std::string *err);
    /* Renames the finished temporary file onto the target. */
    bool Rename(std::string *err);
    /* Closes and removes the temporary file, if any. */
    void Discard();

private:
    std::string target_;  /* the name the user gave */
    std::string final_;   /* the path renamed onto (symbolic links resolved) */
    std::string temp_;    /* empty when writing the target directly */
    FILE *fp_ = nullptr;
    std::unique_ptr<char[]> buffer_;  /* fp_'s buffer; outlives it */
};

/* Writes the index in the ".ind" layout to fp (not closed). false on a write
** error or an empty index. */
bool StripperSaveIndex(const ihmem_index *ix, FILE *fp, const std::string &name, std::string *err);

/* One whole run: opens the inputs, writes the outputs through temporary files
** and renames them into place only when everything succeeded. Returns an exit
** status; on failure *err holds the message. */
int StripperRun(const StripperArgs &args, std::string *err);

/* The command line: arguments, usage text and messages on standard error.
** Returns the exit status. */
int StripperMain(int argc, char **argv);

#endif
