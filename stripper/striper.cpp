#include "striper.h"

#include <cerrno>
#include <cstddef>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <csetjmp>
#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include "ihash.h"

const char kStripperUsage[] =
    "Dictionary stripper/rebuilder\n"
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
    "Usage:   stripper index_input  index_output  [dict_input  dict_output]\n"
    "Example: stripper slovnik.sind slovnik-cs.ind slovnik.txt slovnik-cs.txt\n"
    "         stripper slovnik.sind slovnik.ind\n";

namespace {

/* Characters 1 to 12 hold the four codes; the offset's tab is looked for after them. */
const size_t kKeyChars = 12;

std::string ErrnoText(int e)
{
    return e != 0 ? std::strerror(e) : "unknown error";
}

bool Fail(std::string *err, const std::string &message)
{
    if (err != nullptr)
        *err = message;
    return false;
}

bool FailErrno(std::string *err, const char *what, const std::string &name, int e)
{
    return Fail(err, std::string(what) + " " + name + ": " + ErrnoText(e));
}

/* Three characters taken as signed 8-bit values, digits or not. */
int32_t GroupCode(const char *p)
{
    return (int8_t(p[0]) - 48) * 100 + (int8_t(p[1]) - 48) * 10 + (int8_t(p[2]) - 48);
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* strtol's reading of p[0..len): white space, a sign, digits up to the
** first non-digit; no number gives 0. Values far out of range saturate,
** which is enough to tell they do not fit 32 bits. */
int64_t ParseOffset(const char *p, size_t len)
{
    size_t i = 0;
    while (i < len && IsCSpace(p[i]))
        i++;
    bool negative = false;
    if (i < len && (p[i] == '+' || p[i] == '-'))
        negative = p[i++] == '-';
    const int64_t cap = int64_t(1) << 40;
    int64_t v = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    /* Up to eight digits at once, far below the cap. */
    if (len - i >= 8) {
        uint64_t x;
        std::memcpy(&x, p + i, 8);
        const uint64_t high = 0xF0F0F0F0F0F0F0F0u, zeros = 0x3030303030303030u;
        /* Non-zero in each byte that is no digit, and perhaps in the bytes
        ** after the first such (the sum carries into them). */
        uint64_t other = ((x & high) ^ zeros) | (((x + 0x0606060606060606u) & high) ^ zeros);
        unsigned digits = other == 0 ? 8 : unsigned(__builtin_ctzll(other)) / 8;
        if (digits > 0) {
            /* The digits as eight, led by zeros: each pair, quad and all
            ** eight are summed in place. */
            uint64_t d = (x - zeros) << (8 * (8 - digits));
            d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFu;
            d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFu;
            d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFu;
            v = int64_t(d);
            i += digits;
        }
    }
#endif
    for (; i < len && p[i] >= '0' && p[i] <= '9'; i++)
        if (v < cap)
            v = v * 10 + (p[i] - '0');
    return negative ? -v : v;
}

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
    StripperLoop::ScannedLine *out;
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

/* Source-index bytes read at a time. */
const size_t kSourceBlock = size_t(1) << 20;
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
/* Output buffer of each file written. */
const size_t kOutputBuffer = size_t(1) << 20;
/* Source lines looked at ahead of the one copied, so that the mapped lines
** they name are on their way into the cache when their turn comes. */
const size_t kLookAhead = 32;
/* Lines starting within this many bytes after the last one are taken as
** read in order. */
const ptrdiff_t kNearby = 4096;
/* Bytes written between two requests to start writing the text out. */
const uint64_t kWritebackStep = uint64_t(8) << 20;

struct FileCloser {
    void operator()(FILE *fp) const { std::fclose(fp); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct IndexCloser {
    void operator()(ihmem_index *ix) const { ihmem_close(ix); }
};

}  // namespace

/* ---- StripperLoop ---- */

StripperLoop::StripperLoop(ihmem_index *ix, std::string sourceName)
    : ix_(ix), sourceName_(std::move(sourceName))
{
}

StripperLoop::~StripperLoop()
{
    std::free(buf_);
    if (map_ != nullptr) {
        munmap(const_cast<char *>(map_), mapSize_);
        sigaction(SIGBUS, &oldBus_, nullptr);
    }
}

bool StripperLoop::StartCopy(FILE *dictIn, std::string dictInName, FILE *dictOut,
                             std::string dictOutName, std::string *err)
{
    dictIn_ = dictIn;
    dictOut_ = dictOut;
    dictInName_ = std::move(dictInName);
    dictOutName_ = std::move(dictOutName);
    if (fseeko(dictIn_, 0, SEEK_END) != 0)
        return FailErrno(err, "cannot seek", dictInName_, errno);
    off_t size = ftello(dictIn_);
    if (size < 0)
        return FailErrno(err, "cannot seek", dictInName_, errno);
    dictInSize_ = size;
    dictInPos_ = -1;
    copy_ = true;

    /* Reading through a mapping saves a seek and a read per line; a file
    ** that cannot be mapped (empty, a device) is read through the stream.
    ** Its pages are mapped as lines out of order touch them: lines in order
    ** seldom do. */
    struct stat st;
    if (map_ == nullptr && size > 0 && uint64_t(size) <= SIZE_MAX && fstat(fileno(dictIn_), &st) == 0 &&
        S_ISREG(st.st_mode)) {
        void *m = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fileno(dictIn_), 0);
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

bool StripperLoop::Insert(uint32_t hash, uint32_t fpos, uint32_t line, std::string *err)
{
    /* Most lines share the key of the one before: the index keeps only the first. */
    bool grows = ix_->entries == nullptr || ix_->entries[ix_->last].hash != hash;
    if (!grows)
        return true;
    uint32_t before = ix_->entries == nullptr ? UINT32_MAX : ix_->last;
    ihmem_insert(ix_, hash, fpos, line);
    /* The library leaves the index unchanged when it gets no memory. */
    if (ix_->entries == nullptr || ix_->last == before)
        return Fail(err, "out of memory for the index of " + sourceName_);
    return true;
}

/* The scanned line starting at at, if at is where one of them starts. */
inline __attribute__((always_inline)) bool StripperLoop::FindScanned(uint64_t at, ScannedLine *line)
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
bool StripperLoop::ScanAhead(uint64_t at)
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
            got = pread(fileno(dictIn_), &win_[0], want, off_t(at));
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

bool StripperLoop::CopyMappedLine(uint64_t at, std::string *err)
{
    /* A line right after the last one starts (or goes on with) a stretch
    ** read in order: the lines after it are read and scanned in one go. Any
    ** other line, or one longer than a read, is scanned in the mapping. */
    ScannedLine line;
    bool found = FindScanned(at, &line);
    if (!found && int64_t(at) == dictInPos_) {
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
    dictInPos_ = int64_t(at + line.len);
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
        if (fputc_unlocked('\n', dictOut_) == EOF)
            return FailErrno(err, "cannot write", dictOutName_, errno);
        bytesWritten_ += 1;
    }
    if (bytesWritten_ - writebackAt_ >= kWritebackStep && !StartWriteback(err))
        return false;
    return true;
}

/* Hands the run of lines to dictOut. Lines still in the bytes read for
** ScanAhead are written from there: a long run straight to the file, a
** short one through the stream. Any other long run is copied from file to
** file by the system, and a short one (or when the system cannot copy
** between the two files) copied out of the mapping through the stream. */
bool StripperLoop::FlushRun(std::string *err)
{
    uint64_t from = runStart_, left = runLen_;
    runLen_ = 0;
    if (left == 0)
        return true;
    if (from >= winStart_ && from + left <= winStart_ + winLen_) {
        const char *p = win_.data() + (from - winStart_);
        if (left < kMinRangeCopy)
            return fwrite_unlocked(p, 1, size_t(left), dictOut_) == left ||
                   FailErrno(err, "cannot write", dictOutName_, errno);
        errno = 0;
        if (fflush(dictOut_) != 0)
            return FailErrno(err, "cannot write", dictOutName_, errno);
        while (left > 0) {
            ssize_t n = write(fileno(dictOut_), p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return FailErrno(err, "cannot write", dictOutName_, n < 0 ? errno : ENOSPC);
            p += n;
            left -= uint64_t(n);
        }
        return true;
    }
    if (copyRange_ && left >= kMinRangeCopy) {
        errno = 0;
        if (fflush(dictOut_) != 0)
            return FailErrno(err, "cannot write", dictOutName_, errno);
        loff_t pos = loff_t(from);
        while (left > 0) {
            ssize_t n = copy_file_range(fileno(dictIn_), &pos, fileno(dictOut_), nullptr, size_t(left), 0);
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
            return FailErrno(err, "cannot write", dictOutName_, errno);
        }
        from = uint64_t(pos);
    }
    while (left > 0) {
        size_t n = size_t(std::min<uint64_t>(left, kCopyBlock));
        if (copyBuf_.size() < n)
            copyBuf_.resize(n);
        if (!MappedCopy(&copyBuf_[0], map_ + from, n))
            return EndedEarly(err);
        if (fwrite_unlocked(copyBuf_.data(), 1, n, dictOut_) != n)
            return FailErrno(err, "cannot write", dictOutName_, errno);
        from += n;
        left -= n;
    }
    return true;
}

inline __attribute__((always_inline)) bool StripperLoop::CopyLine(int64_t offset, std::string *err)
{
    if (map_ != nullptr && offset >= 0 && uint64_t(offset) < mapSize_)
        return CopyMappedLine(uint64_t(offset), err);
    /* Sorted dictionaries are read mostly in order: skip the seek then. */
    if (offset != dictInPos_) {
        if (fseeko(dictIn_, off_t(offset), SEEK_SET) != 0) {
            dictInPos_ = -1;
            return FailErrno(err, "cannot seek", dictInName_, errno);
        }
    }
    errno = 0;
    ssize_t n = getline(&buf_, &bufSize_, dictIn_);
    if (n < 0) {
        dictInPos_ = -1;
        if (std::ferror(dictIn_))
            return FailErrno(err, "cannot read", dictInName_, errno);
        return EndedEarly(err);
    }
    dictInPos_ = offset + n;
    return WriteLine(buf_, size_t(n), err);
}

bool StripperLoop::WriteLine(const char *buf, size_t len, std::string *err)
{
    if (!Copied(buf, len))
        return true;

    /* A last line without its newline gets one, or the next copied line
    ** would run into it and the index would count one line too many. */
    bool needNewline = buf[len - 1] != '\n';
    if (fwrite_unlocked(buf, 1, len, dictOut_) != len ||
        (needNewline && fputc_unlocked('\n', dictOut_) == EOF))
        return FailErrno(err, "cannot write", dictOutName_, errno);
    bytesWritten_ += len + (needNewline ? 1 : 0);
    linesWritten_ += 1;
    if (bytesWritten_ - writebackAt_ >= kWritebackStep && !StartWriteback(err))
        return false;
    return true;
}

/* The input shrank (or changed) while it was read. */
bool StripperLoop::EndedEarly(std::string *err) const
{
    return Fail(err, "cannot read " + dictInName_ + ": it ended early (changed while read?)");
}

/* Hands the text so far to the system and asks it to start writing it out,
** so that the sync at the end waits for little more than the last step. The
** request is a hint: an output that is no regular file ignores it. */
bool StripperLoop::StartWriteback(std::string *err)
{
    writebackAt_ = bytesWritten_;
    if (!FlushRun(err))
        return false;
    errno = 0;
    if (fflush(dictOut_) != 0)
        return FailErrno(err, "cannot write", dictOutName_, errno);
    sync_file_range(fileno(dictOut_), 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

/* Inlined into AddAll: returned through memory, the parsed line is stored
** in parts and read back whole, which stalls the processor. */
inline __attribute__((always_inline)) StripperLoop::SourceLine StripperLoop::ParseSource(const char *line,
                                                                                         size_t len)
{
    SourceLine s;
    s.keyed = len > kKeyChars;
    if (s.keyed) {
        ihash_key key{};
        for (int i = 0; i < 4; i++)
            key.code[i] = GroupCode(line + 3 * i);
        s.hash = ihash_hash2ulong(&key);
        const void *tab = std::memchr(line + kKeyChars, '\t', len - kKeyChars);
        if (tab != nullptr) {
            const char *p = static_cast<const char *>(tab) + 1;
            s.offset = ParseOffset(p, len - size_t(p - line));
        }
    }
    return s;
}

bool StripperLoop::AddLine(const char *line, size_t len, std::string *err)
{
    return TakeLine(ParseSource(line, len), err) && FlushRun(err);
}

bool StripperLoop::TakeLine(const SourceLine &s, std::string *err)
{
    sourceLines_++;
    if (s.keyed && !copy_)
        lineCounter_++;
    auto where = [this] { return sourceName_ + " line " + std::to_string(sourceLines_); };

    if (!copy_) {
        if (s.offset < 0 || s.offset > int64_t(UINT32_MAX))
            return Fail(err, where() + ": offset " + std::to_string(s.offset) +
                                 " does not fit a 32-bit file position");
        return Insert(s.hash, uint32_t(s.offset), lineCounter_, err);
    }

    /* The entry points where this line starts in the output, whether it is
    ** copied, left out or lies past the end of the input. */
    uint64_t fpos = bytesWritten_;
    uint64_t lineNo = linesWritten_;
    if (fpos > UINT32_MAX || lineNo >= UINT32_MAX)
        return Fail(err, dictOutName_ + " grows past what a 32-bit index can address (at " + where() + ")");
    if (s.offset < 0)
        return Fail(err, where() + ": negative offset " + std::to_string(s.offset));
    if (s.offset < dictInSize_ && !CopyLine(s.offset, err))
        return false;
    return Insert(s.hash, uint32_t(fpos), uint32_t(lineNo), err);
}

bool StripperLoop::AddAll(FILE *sind, std::string *err)
{
    /* Lines are cut out of large blocks; a line longer than a block grows it.
    ** Up to kLookAhead lines are read ahead of the one taken, so that the
    ** mapped dictionary lines they name can be prefetched: copying lines out
    ** of order waits on memory otherwise. */
    std::string block(kSourceBlock, '\0');
    size_t begin = 0, ahead = 0, have = 0;
    struct Ahead {
        SourceLine line;
        size_t len;
    } ring[kLookAhead];
    size_t first = 0, count = 0;
    const char *lastTarget = nullptr;
    for (;;) {
        while (count < kLookAhead) {
            const char *q = block.data() + ahead;
            const void *nl = std::memchr(q, '\n', have - ahead);
            if (nl == nullptr)
                break;
            size_t len = size_t(static_cast<const char *>(nl) - q) + 1;
            Ahead &a = ring[(first + count) % kLookAhead];
            a.line = ParseSource(q, len);
            a.len = len;
            count++;
            ahead += len;
            /* Lines close behind each other come from large reads, which
            ** need no help. */
            if (map_ != nullptr && a.line.offset >= 0 && uint64_t(a.line.offset) < mapSize_) {
                const char *target = map_ + a.line.offset;
                if (target < lastTarget || target - lastTarget > kNearby) {
                    __builtin_prefetch(target);
                    __builtin_prefetch(target + 64);
                }
                lastTarget = target;
            }
        }
        if (count > 0) {
            const Ahead &a = ring[first];
            if (!TakeLine(a.line, err))
                return false;
            begin += a.len;
            first = (first + 1) % kLookAhead;
            count--;
            continue;
        }
        size_t rest = have - begin;
        if (begin > 0)
            std::memmove(&block[0], block.data() + begin, rest);
        if (rest == block.size())
            block.resize(block.size() * 2);
        begin = ahead = 0;
        have = rest;
        errno = 0;
        size_t got = std::fread(&block[have], 1, block.size() - have, sind);
        if (got == 0) {
            if (std::ferror(sind))
                return FailErrno(err, "cannot read", sourceName_, errno);
            return (rest == 0 || TakeLine(ParseSource(block.data(), rest), err)) && FlushRun(err);
        }
        have += got;
    }
}

/* ---- StripperOutput ---- */

StripperOutput::~StripperOutput()
{
    Discard();
}

bool StripperOutput::Open(const std::string &target, bool binary, std::string *err)
{
    Discard();
    target_ = target;
    const char *mode = binary ? "wb" : "w";
    mode_t perms;
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return FailErrno(err, "cannot write", target, EISDIR);
        if (!S_ISREG(st.st_mode)) {
            /* A device or a pipe cannot be replaced by renaming. */
            fp_ = std::fopen(target.c_str(), mode);
            if (fp_ == nullptr)
                return FailErrno(err, "cannot write", target, errno);
            return true;
        }
        if (access(target.c_str(), W_OK) != 0)
            return FailErrno(err, "cannot write", target, errno);
        char *real = realpath(target.c_str(), nullptr);
        if (real == nullptr)
            return FailErrno(err, "cannot write", target, errno);
        final_ = real;
        std::free(real);
        perms = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        final_ = target;
        mode_t mask = umask(0);
        umask(mask);
        perms = 0666 & ~mask;
    } else {
        return FailErrno(err, "cannot write", target, errno);
    }

    size_t slash = final_.rfind('/');
    std::string dir = slash == std::string::npos ? "" : final_.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? final_ : final_.substr(slash + 1);
    std::string name = dir + "." + base + ".XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0)
        return FailErrno(err, "cannot write", target, errno);
    temp_ = name;
    if (fchmod(fd, perms) != 0 || (fp_ = fdopen(fd, mode)) == nullptr) {
        int e = errno;
        close(fd);
        Discard();
        return FailErrno(err, "cannot write", target, e);
    }
    /* Large writes: a dictionary is written a line at a time. */
    buffer_.reset(new char[kOutputBuffer]);
    std::setvbuf(fp_, buffer_.get(), _IOFBF, kOutputBuffer);
    return true;
}

bool StripperOutput::Finish(std::string *err)
{
    if (fp_ == nullptr)
        return Fail(err, "cannot write " + target_ + ": not open");
    FILE *fp = fp_;
    fp_ = nullptr;
    errno = 0;
    bool ok = std::fflush(fp) == 0 && !std::ferror(fp);
    int e = errno;
    if (ok && !temp_.empty() && fsync(fileno(fp)) != 0) {
        ok = false;
        e = errno;
    }
    if (std::fclose(fp) != 0 && ok) {
        ok = false;
        e = errno;
    }
    return ok ? true : FailErrno(err, "cannot write", target_, e);
}

bool StripperOutput::Rename(std::string *err)
{
    if (temp_.empty())
        return true;
    if (std::rename(temp_.c_str(), final_.c_str()) != 0)
        return FailErrno(err, "cannot replace", target_, errno);
    temp_.clear();
    return true;
}

void StripperOutput::Discard()
{
    if (fp_ != nullptr) {
        std::fclose(fp_);
        fp_ = nullptr;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
}

/* ---- Runs ---- */

bool StripperSaveIndex(const ihmem_index *ix, FILE *fp, const std::string &name, std::string *err)
{
    if (ix->entries == nullptr)
        return Fail(err, "no index to write to " + name);
    errno = 0;
    ihmem_save(ix, fp);
    if (std::ferror(fp))
        return FailErrno(err, "cannot write", name, errno);
    return true;
}

int StripperRun(const StripperArgs &args, std::string *err)
{
    bool copy = !args.dictInput.empty() || !args.dictOutput.empty();
    if (args.indexInput.empty() || args.indexOutput.empty() ||
        (copy && (args.dictInput.empty() || args.dictOutput.empty()))) {
        Fail(err, "wrong arguments");
        return STRIPPER_USAGE;
    }

    /* Inputs first, so that a missing one leaves no output behind. */
    FilePtr sind(std::fopen(args.indexInput.c_str(), "r"));
    if (!sind) {
        FailErrno(err, "cannot open", args.indexInput, errno);
        return STRIPPER_CANNOT_OPEN;
    }
    FilePtr dictIn;
    if (copy) {
        dictIn.reset(std::fopen(args.dictInput.c_str(), "r"));
        if (!dictIn) {
            FailErrno(err, "cannot open", args.dictInput, errno);
            return STRIPPER_CANNOT_OPEN;
        }
    }
    StripperOutput indexOut, dictOut;
    if (!indexOut.Open(args.indexOutput, true, err))
        return STRIPPER_CANNOT_OPEN;
    if (copy && !dictOut.Open(args.dictOutput, false, err))
        return STRIPPER_CANNOT_OPEN;

    ihmem_index ix;
    ihmem_init(&ix);
    std::unique_ptr<ihmem_index, IndexCloser> ixGuard(&ix);

    StripperLoop loop(&ix, args.indexInput);
    if (copy && !loop.StartCopy(dictIn.get(), args.dictInput, dictOut.file(), args.dictOutput, err))
        return STRIPPER_FAILED;
    if (!loop.AddAll(sind.get(), err))
        return STRIPPER_FAILED;
    if (loop.sourceLines() == 0) {
        Fail(err, args.indexInput + " holds no line: no index written");
        return STRIPPER_FAILED;
    }
    if (!StripperSaveIndex(&ix, indexOut.file(), args.indexOutput, err) || !indexOut.Finish(err) ||
        (copy && !dictOut.Finish(err)))
        return STRIPPER_FAILED;

    /* The text first: an index is never left pointing into an old text. */
    if ((copy && !dictOut.Rename(err)) || !indexOut.Rename(err))
        return STRIPPER_FAILED;
    return STRIPPER_OK;
}

int StripperMain(int argc, char **argv)
{
    int args = argc - 1;
    if (args < 2 || args == 3) {
        std::fputs(kStripperUsage, stderr);
        return STRIPPER_USAGE;
    }
    /* Past the file size limit, a write should fail and be reported, and
    ** the temporary files removed, rather than the process be killed. */
    std::signal(SIGXFSZ, SIG_IGN);

    /* An empty name cannot be opened; without this check it would turn a
    ** copy run into an index-only one. */
    if (args >= 4 && (argv[3][0] == '\0' || argv[4][0] == '\0')) {
        std::fputs(kStripperUsage, stderr);
        return STRIPPER_CANNOT_OPEN;
    }

    StripperArgs a;
    a.indexInput = argv[1];
    a.indexOutput = argv[2];
    if (args >= 4) {
        a.dictInput = argv[3];
        a.dictOutput = argv[4];
    }
    std::string err;
    int status = StripperRun(a, &err);
    if (status == STRIPPER_USAGE)
        status = STRIPPER_CANNOT_OPEN;
    if (status == STRIPPER_CANNOT_OPEN)
        std::fputs(kStripperUsage, stderr);
    else if (status != STRIPPER_OK)
        std::fprintf(stderr, "stripper: %s\n", err.c_str());
    return status;
}
