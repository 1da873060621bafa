#include "line_copier.h"

#include <cerrno>
#include <cstddef>
#include <csetjmp>
#include <cstring>
#include <algorithm>

#include <fcntl.h>
#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace {

/* A mapped file that shrinks while it is read raises SIGBUS on the pages
** past its new end: the read then fails as a short read would. volatile, so
** that the stores around a guarded memory function are neither dropped nor
** moved past it. */
thread_local sigjmp_buf *volatile busJump = nullptr;

void OnBus(int sig)
{
    if (busJump != nullptr)
        siglongjmp(*busJump, 1);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

/* Whether a dictionary line is copied: it has a tab, and no second one
** right after it. */
inline bool Copied(const char *line, size_t len)
{
    const char *tab = static_cast<const char *>(std::memchr(line, '\t', len));
    return tab != nullptr && !(tab + 1 < line + len && tab[1] == '\t');
}

/* Lines from p on, a job for ScanLines. */
struct ScanJob {
    const char *p;
    size_t avail;   /* bytes from p on */
    size_t budget;  /* no line is started this many bytes after p */
    LineCopier::ScannedLine *out;
    size_t max;     /* lines out holds */
    size_t count;   /* lines scanned */
};

#ifdef __SSE2__
/* A bit for each of the 16 bytes of v that equals c's, shifted to the place
** of v's bytes among 64. */
inline uint64_t Matches16(__m128i v, __m128i c, int shift)
{
    return uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))) << shift;
}

/* The line feeds and tabs among the 64 bytes at p, a bit for each byte. */
inline void Matches64(const char *p, uint64_t *lfs, uint64_t *tabs)
{
    const __m128i lf = _mm_set1_epi8('\n'), ht = _mm_set1_epi8('\t');
    const __m128i *v = reinterpret_cast<const __m128i *>(p);
    __m128i a = _mm_loadu_si128(v), b = _mm_loadu_si128(v + 1), c = _mm_loadu_si128(v + 2),
            d = _mm_loadu_si128(v + 3);
    *lfs = Matches16(a, lf, 0) | Matches16(b, lf, 16) | Matches16(c, lf, 32) | Matches16(d, lf, 48);
    *tabs = Matches16(a, ht, 0) | Matches16(b, ht, 16) | Matches16(c, ht, 32) | Matches16(d, ht, 48);
}
#endif

/* Not inlined into the guard, so that none of its variables live across the
** jump. */
__attribute__((noinline)) void ScanLines(ScanJob *job)
{
    const char *p = job->p;
    size_t avail = job->avail, pos = 0, n = 0;
#ifdef __SSE2__
    /* Many lines: their line feeds and tabs are found 64 bytes at a time,
    ** which costs less than two searches a line. The lines (or the part of
    ** one) left after the last whole block are searched below. */
    if (job->max > 1) {
        size_t tab = SIZE_MAX;  /* the first tab of the line at pos, once seen */
        for (size_t base = 0; base + 64 <= avail && n < job->max && pos < job->budget; base += 64) {
            uint64_t lfs, tabs;
            Matches64(p + base, &lfs, &tabs);
            /* The tabs from pos on. */
            if (pos > base)
                tabs &= ~uint64_t(0) << (pos - base);
            while (lfs != 0 && n < job->max && pos < job->budget) {
                unsigned at = unsigned(__builtin_ctzll(lfs));
                lfs &= lfs - 1;
                uint64_t before = tabs & ((uint64_t(1) << at) - 1);
                if (tab == SIZE_MAX && before != 0)
                    tab = base + unsigned(__builtin_ctzll(before));
                size_t end = base + at;
                /* As Copied says: a tab, and no second one right after it. */
                bool keep = tab != SIZE_MAX && p[tab + 1] != '\t';
                job->out[n++] = {end + 1 - pos, keep, true};
                pos = end + 1;
                tab = SIZE_MAX;
                tabs = at == 63 ? 0 : tabs & (~uint64_t(0) << (at + 1));
            }
            if (tab == SIZE_MAX && tabs != 0)
                tab = base + unsigned(__builtin_ctzll(tabs));
        }
    }
#endif
    while (n < job->max && pos < avail && pos < job->budget) {
        const char *q = p + pos;
        const void *nl = std::memchr(q, '\n', avail - pos);
        size_t len = nl != nullptr ? size_t(static_cast<const char *>(nl) - q) + 1 : avail - pos;
        job->out[n++] = {len, Copied(q, len), nl != nullptr};
        pos += len;
    }
    job->count = n;
}

/* ScanLines over the mapping: false when the file shrank under it. Only
** plain memory reads run between setting the jump and leaving, so a fault
** leaves nothing half done. */
bool ScanMapped(ScanJob *job)
{
    /* Read back after a jump only through volatile copies. */
    ScanJob *volatile j = job;
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0) {
        busJump = nullptr;
        return false;
    }
    busJump = &jump;
    ScanLines(j);
    busJump = nullptr;
    return true;
}

/* memcpy out of the mapping, guarded as ScanMapped is. */
bool MappedCopy(char *to, const char *from, size_t n)
{
    char *volatile dst = to;
    const char *volatile src = from;
    volatile size_t size = n;
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0) {
        busJump = nullptr;
        return false;
    }
    busJump = &jump;
    std::memcpy(dst, src, size);
    busJump = nullptr;
    return true;
}

/* Mapped bytes copied out at a time to be written through the stream. */
const size_t kCopyBlock = size_t(1) << 20;
/* Lines scanned ahead while the input is read in order, and the bytes the
** first and the largest read for them take: a read doubles while its lines
** are all taken, so that a short stretch in order costs a short read. Lines
** are scanned in bytes read rather than in the mapping: the processor reads
** those from its cache, where the mapped pages come slowly, one at a time.
** The largest read stays in that cache, and holds about as many lines as
** are scanned at a time. */
const size_t kScanLines = 8192;
const size_t kScanMin = 4096;
const size_t kScanMax = size_t(256) << 10;
/* Runs of input shorter than this are written through the stream: a copy
** between files costs more than it saves then. */
const uint64_t kMinRangeCopy = 64 * 1024;
/* Bytes written between two requests to start writing the text out. */
const uint64_t kWritebackStep = uint64_t(8) << 20;

}  // namespace

LineCopier::~LineCopier()
{
    std::free(buf_);
    if (map_ != nullptr) {
        munmap(const_cast<char *>(map_), mapSize_);
        sigaction(SIGBUS, &oldBus_, nullptr);
    }
}

bool LineCopier::Start(FILE *in, std::string inName, FILE *out, std::string outName, std::string *err)
{
    in_ = in;
    out_ = out;
    inName_ = std::move(inName);
    outName_ = std::move(outName);
    if (fseeko(in_, 0, SEEK_END) != 0)
        return FailErrno(err, "cannot seek", inName_, errno);
    off_t size = ftello(in_);
    if (size < 0)
        return FailErrno(err, "cannot seek", inName_, errno);
    inSize_ = size;
    inPos_ = -1;

    /* Reading through a mapping saves a seek and a read per line; a file
    ** that cannot be mapped (empty, a device) is read through the stream.
    ** Its pages are mapped as lines out of order touch them: lines in order
    ** seldom do. */
    struct stat st;
    if (map_ == nullptr && size > 0 && uint64_t(size) <= SIZE_MAX && fstat(fileno(in_), &st) == 0 &&
        S_ISREG(st.st_mode)) {
        void *m = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fileno(in_), 0);
        if (m != MAP_FAILED) {
            struct sigaction sa {};
            sa.sa_handler = OnBus;
            sigemptyset(&sa.sa_mask);
            if (sigaction(SIGBUS, &sa, &oldBus_) == 0) {
                map_ = static_cast<const char *>(m);
                mapSize_ = size_t(size);
            } else {
                munmap(m, size_t(size));
            }
        }
    }
    return true;
}

/* The scanned line starting at at, if at is where one of them starts. */
inline __attribute__((always_inline)) bool LineCopier::FindScanned(uint64_t at, ScannedLine *line)
{
    if (at < scanAt_ || at >= scanEnd_)
        return false;
    /* Input lines the source skips are passed over. */
    while (scanNext_ < scanCount_ && scanAt_ < at)
        scanAt_ += scan_[scanNext_++].len;
    if (scanNext_ == scanCount_ || scanAt_ != at)
        return false;
    *line = scan_[scanNext_++];
    scanAt_ += line->len;
    return true;
}

/* Reads on from at, the start of a line, and scans the lines read; false
** when no whole line fits the largest read. */
bool LineCopier::ScanAhead(uint64_t at)
{
    if (!scan_)
        scan_.reset(new ScannedLine[kScanLines]);
    bool allTaken = at == scanEnd_ && scanNext_ == scanCount_;
    scanBytes_ = allTaken ? std::min(std::max(scanBytes_, kScanMin) * 2, kScanMax) : kScanMin;
    scanCount_ = scanNext_ = 0;
    scanAt_ = scanEnd_ = at;
    for (;;) {
        size_t want = size_t(std::min<uint64_t>(scanBytes_, mapSize_ - at));
        if (win_.size() < want)
            win_.resize(want);
        ssize_t got;
        do
            got = pread(fileno(in_), &win_[0], want, off_t(at));
        while (got < 0 && errno == EINTR);
        winStart_ = at;
        winLen_ = got > 0 ? size_t(got) : 0;
        /* A short read: the file shrank, which the mapping will tell. */
        if (got != ssize_t(want))
            return false;
        ScanJob job{win_.data(), want, want, scan_.get(), kScanLines, 0};
        ScanLines(&job);
        size_t n = job.count;
        /* A line the read cut off is read again with the lines after it. */
        bool cut = at + want < mapSize_ && !scan_[n - 1].newline;
        if (cut)
            n--;
        if (n > 0 || !cut || scanBytes_ >= kScanMax) {
            scanCount_ = n;
            for (size_t i = 0; i < n; i++)
                scanEnd_ += scan_[i].len;
            /* Short lines fill the table before the read ends: the next
            ** read, doubled, is about as long as the lines it holds. */
            if (n == kScanLines)
                scanBytes_ = std::max(kScanMin, size_t(scanEnd_ - at) / 2);
            return n > 0;
        }
        scanBytes_ = std::min(scanBytes_ * 2, kScanMax);
    }
}

bool LineCopier::CopyMappedLine(uint64_t at, std::string *err)
{
    /* A line right after the last one starts (or goes on with) a stretch
    ** read in order: the lines after it are read and scanned in one go. Any
    ** other line, or one longer than a read, is scanned in the mapping. */
    ScannedLine line;
    bool found = FindScanned(at, &line);
    if (!found && int64_t(at) == inPos_) {
        /* The run may lie in the bytes the read replaces. */
        if (!FlushRun(err))
            return false;
        found = ScanAhead(at) && FindScanned(at, &line);
    }
    if (!found) {
        ScanJob job{map_ + at, mapSize_ - size_t(at), 1, &line, 1, 0};
        if (!ScanMapped(&job))
            return EndedEarly(err);
    }
    inPos_ = int64_t(at + line.len);
    if (!line.keep)
        return true;

    if (runLen_ > 0 && runStart_ + runLen_ != at && !FlushRun(err))
        return false;
    if (runLen_ == 0)
        runStart_ = at;
    runLen_ += line.len;
    bytesWritten_ += line.len;
    linesWritten_ += 1;
    /* A last line without its newline gets one, as in WriteLine. */
    if (!line.newline) {
        if (!FlushRun(err))
            return false;
        if (fputc_unlocked('\n', out_) == EOF)
            return FailErrno(err, "cannot write", outName_, errno);
        bytesWritten_ += 1;
    }
    if (bytesWritten_ - writebackAt_ >= kWritebackStep && !StartWriteback(err))
        return false;
    return true;
}

/* Hands the run of lines to out. Lines still in the bytes read for
** ScanAhead are written from there: a long run straight to the file, a
** short one through the stream. Any other long run is copied from file to
** file by the system, and a short one (or when the system cannot copy
** between the two files) copied out of the mapping through the stream. */
bool LineCopier::FlushRun(std::string *err)
{
    uint64_t from = runStart_, left = runLen_;
    runLen_ = 0;
    if (left == 0)
        return true;
    if (from >= winStart_ && from + left <= winStart_ + winLen_) {
        const char *p = win_.data() + (from - winStart_);
        if (left < kMinRangeCopy)
            return fwrite_unlocked(p, 1, size_t(left), out_) == left ||
                   FailErrno(err, "cannot write", outName_, errno);
        errno = 0;
        if (fflush(out_) != 0)
            return FailErrno(err, "cannot write", outName_, errno);
        while (left > 0) {
            ssize_t n = write(fileno(out_), p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return FailErrno(err, "cannot write", outName_, n < 0 ? errno : ENOSPC);
            p += n;
            left -= uint64_t(n);
        }
        return true;
    }
    if (copyRange_ && left >= kMinRangeCopy) {
        errno = 0;
        if (fflush(out_) != 0)
            return FailErrno(err, "cannot write", outName_, errno);
        loff_t pos = loff_t(from);
        while (left > 0) {
            ssize_t n = copy_file_range(fileno(in_), &pos, fileno(out_), nullptr, size_t(left), 0);
            if (n > 0) {
                left -= uint64_t(n);
                continue;
            }
            if (n == 0)
                return EndedEarly(err);
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) {
                copyRange_ = false;
                break;
            }
            return FailErrno(err, "cannot write", outName_, errno);
        }
        from = uint64_t(pos);
    }
    while (left > 0) {
        size_t n = size_t(std::min<uint64_t>(left, kCopyBlock));
        if (copyBuf_.size() < n)
            copyBuf_.resize(n);
        if (!MappedCopy(&copyBuf_[0], map_ + from, n))
            return EndedEarly(err);
        if (fwrite_unlocked(copyBuf_.data(), 1, n, out_) != n)
            return FailErrno(err, "cannot write", outName_, errno);
        from += n;
        left -= n;
    }
    return true;
}

bool LineCopier::WriteLine(const char *buf, size_t len, std::string *err)
{
    if (!Copied(buf, len))
        return true;

    /* A last line without its newline gets one, or the next copied line
    ** would run into it and the index would count one line too many. */
    bool needNewline = buf[len - 1] != '\n';
    if (fwrite_unlocked(buf, 1, len, out_) != len ||
        (needNewline && fputc_unlocked('\n', out_) == EOF))
        return FailErrno(err, "cannot write", outName_, errno);
    bytesWritten_ += len + (needNewline ? 1 : 0);
    linesWritten_ += 1;
    if (bytesWritten_ - writebackAt_ >= kWritebackStep && !StartWriteback(err))
        return false;
    return true;
}

/* The input shrank (or changed) while it was read. */
bool LineCopier::EndedEarly(std::string *err) const
{
    return Fail(err, "cannot read " + inName_ + ": it ended early (changed while read?)");
}

/* Hands the text so far to the system and asks it to start writing it out,
** so that the sync at the end waits for little more than the last step. The
** request is a hint: an output that is no regular file ignores it. */
bool LineCopier::StartWriteback(std::string *err)
{
    writebackAt_ = bytesWritten_;
    if (!FlushRun(err))
        return false;
    errno = 0;
    if (fflush(out_) != 0)
        return FailErrno(err, "cannot write", outName_, errno);
    sync_file_range(fileno(out_), 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}
