/*
** The copy half of stripper: dictionary lines, named by their byte offsets
** in the input, appended to the output unless left out (a line is copied
** when it has a tab and no second one right after it). The output's lines
** and bytes are counted, so that the caller can point an index entry at
** where each line starts in it.
**
** How a line is read:
**   - plain stream (seek, getline): an input that cannot be mapped (empty,
**     a device);
**   - SIMD scan of large reads: a line that starts where the last one
**     ended; the lines after it are read with pread in blocks that grow
**     while lines stay in order, and their line feeds and tabs found 64
**     bytes at a time;
**   - guarded mapping: any other line (out of order, or longer than the
**     largest read), scanned where it lies in the mapped input; a SIGBUS
**     from a file that shrank fails the run instead of killing it.
** How it is written (FlushRun): mapped lines that follow each other in the
** input are gathered into a run. A run still in the blocks read goes from
** there: through the stream when short, with write(2) when long. Another
** long run is copied from file to file with copy_file_range; a short one,
** or any where the system cannot copy between the two files, is copied out
** of the mapping through the stream. Every few megabytes the system is
** asked to start writing the output out, so that the final sync waits for
** little.
*/
#ifndef QUILLO_LINE_COPIER_H
#define QUILLO_LINE_COPIER_H

#include <csignal>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tool_errors.h"

class LineCopier {
public:
    LineCopier() = default;
    LineCopier(const LineCopier &) = delete;
    LineCopier &operator=(const LineCopier &) = delete;
    ~LineCopier();

    /* Dictionary lines are read from in at the offsets given (in must be
    ** seekable) and written to out at its current position, taken as 0. The
    ** names are used in messages. Takes the size of in; false on a seek
    ** error. */
    bool Start(FILE *in, std::string inName, FILE *out, std::string outName, std::string *err);

    /* Copies the line at offset (below inputSize()) unless it is left out.
    ** false on a read, seek or write error, or an input that ended early. */
    bool CopyLine(int64_t offset, std::string *err);

    /* Hands the lines gathered so far to the output stream. */
    bool FlushRun(std::string *err);

    /* The mapped byte at offset, for prefetching; null when not mapped. */
    const char *Mapped(int64_t offset) const
    {
        return map_ != nullptr && offset >= 0 && uint64_t(offset) < mapSize_ ? map_ + offset : nullptr;
    }

    int64_t inputSize() const { return inSize_; }
    const std::string &outputName() const { return outName_; }
    /* Lines and bytes written so far. */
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

private:
    bool CopyMappedLine(uint64_t at, std::string *err);
    bool ScanAhead(uint64_t at);
    bool FindScanned(uint64_t at, ScannedLine *line);
    bool WriteLine(const char *buf, size_t len, std::string *err);
    bool StartWriteback(std::string *err);
    bool EndedEarly(std::string *err) const;

    FILE *in_ = nullptr;
    FILE *out_ = nullptr;
    std::string inName_, outName_;
    int64_t inSize_ = 0;
    int64_t inPos_ = -1;  /* where in stands, -1 when unknown */
    uint64_t linesWritten_ = 0;
    uint64_t bytesWritten_ = 0;
    uint64_t writebackAt_ = 0;  /* bytesWritten_ when writing out was last asked for */
    char *buf_ = nullptr;     /* getline buffer for dictionary lines */
    size_t bufSize_ = 0;
    /* in mapped, when it can be: a line costs no system call then. */
    const char *map_ = nullptr;
    size_t mapSize_ = 0;
    /* Lines of the input read in order, scanned ahead in one go: the next
    ** one, scan_[scanNext_], starts at scanAt_; the last ends at scanEnd_. */
    std::unique_ptr<ScannedLine[]> scan_;
    size_t scanCount_ = 0, scanNext_ = 0;
    uint64_t scanAt_ = 0, scanEnd_ = 0;
    size_t scanBytes_ = 0;    /* bytes the next scan takes; grows while lines stay in order */
    /* Mapped lines to be written, not yet handed to out: input bytes from
    ** runStart_ on. Long runs go from file to file in the kernel. */
    uint64_t runStart_ = 0;
    uint64_t runLen_ = 0;
    bool copyRange_ = true;   /* false once the system cannot copy between the two files */
    std::string copyBuf_;     /* mapped bytes copied out before they are written */
    std::string win_;         /* input bytes read for ScanAhead: winLen_ from winStart_ on */
    uint64_t winStart_ = 0;
    size_t winLen_ = 0;
    struct sigaction oldBus_ {};
};

/* Inlined into stripper's per-line path. */
inline __attribute__((always_inline)) bool LineCopier::CopyLine(int64_t offset, std::string *err)
{
    if (map_ != nullptr && offset >= 0 && uint64_t(offset) < mapSize_)
        return CopyMappedLine(uint64_t(offset), err);
    /* Sorted dictionaries are read mostly in order: skip the seek then. */
    if (offset != inPos_) {
        if (fseeko(in_, off_t(offset), SEEK_SET) != 0) {
            inPos_ = -1;
            return FailErrno(err, "cannot seek", inName_, errno);
        }
    }
    errno = 0;
    ssize_t n = getline(&buf_, &bufSize_, in_);
    if (n < 0) {
        inPos_ = -1;
        /* getline out of memory sets errno but not the stream's error. */
        if (std::ferror(in_) || errno != 0)
            return FailErrno(err, "cannot read", inName_, errno);
        return EndedEarly(err);
    }
    inPos_ = offset + n;
    return WriteLine(buf_, size_t(n), err);
}

#endif
