#include "FullTextScanner.h"

#include "TextFold.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The most of a line searched, and so the bytes a block holds.
constexpr size_t kBlock = size_t(1) << 20;
// Bytes read (and then searched) at a time: large enough that the reads
// cost little, small enough that a cancel is seen within a fraction of a
// millisecond. Start waits for that on the window's thread at every key
// typed while suggestions are searched.
constexpr size_t kRead = size_t(1) << 18;

// How many times c occurs in [p, end).
size_t CountByte(const char *p, const char *end, char c)
{
    size_t n = 0;
#ifdef __SSE2__
    const __m128i cc = _mm_set1_epi8(c);
    while (end - p >= 16) {
        // Up to 255 rounds of byte counters, then one sum of them.
        __m128i acc = _mm_setzero_si128();
        for (int k = 0; k < 255 && end - p >= 16; k++, p += 16)
            acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), cc));
        __m128i sum = _mm_sad_epu8(acc, _mm_setzero_si128());
        n += size_t(_mm_cvtsi128_si32(sum)) + size_t(_mm_extract_epi16(sum, 4));
    }
#endif
    for (; p < end; p++)
        n += *p == c;
    return n;
}

// The first place of needle (two bytes or more) in [p, end), or null. Looks
// for its first and last byte sixteen places at a time and compares the
// rest only where both are found.
const char *Find(const char *p, const char *end, const std::string &needle)
{
    const size_t m = needle.size();
    if (size_t(end - p) < m)
        return nullptr;
    if (m == 1)
        return static_cast<const char *>(std::memchr(p, needle[0], size_t(end - p)));
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[0]), last = _mm_set1_epi8(needle[m - 1]);
    while (size_t(end - p) >= m - 1 + 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        for (; mask != 0; mask &= mask - 1) {
            const char *at = p + __builtin_ctz(mask);
            if (std::memcmp(at + 1, needle.data() + 1, m - 2) == 0)
                return at;
        }
        p += 16;
    }
#endif
    return static_cast<const char *>(memmem(p, size_t(end - p), needle.data(), m));
}

// Identity of the file searched, to tell whether it changed meanwhile.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {};
    bool Same(const struct stat &st) const
    {
        return st.st_dev == dev && st.st_ino == ino && st.st_size == size && st.st_mtim.tv_sec == mtime.tv_sec &&
               st.st_mtim.tv_nsec == mtime.tv_nsec;
    }
};

// One search of one file: reads it in blocks of whole lines, folds each
// block behind a line feed (so that every line, the first included, starts
// after one) and looks for the term in it.
class Scan {
public:
    Scan(const ScanRequest &r, const std::atomic<bool> &c, bool headwords,
         const std::function<void(std::vector<ScanHit> &)> &sink)
        : req(r), cancel(c), wantHeadwords(headwords || r.distinctHeadwords), onHits(sink),
          fold(TextFold::ForCharset(r.charset))
    {
    }
    ScanState Run();

private:
    ScanState ReadAll(int fd, off_t size);
    void SearchLines(const char *p, size_t n);
    void Hit(const char *raw, size_t n, uint32_t row);
    bool Full() const { return hits >= req.maxHits || line >= req.rowLimit; }

    const ScanRequest &req;
    const std::atomic<bool> &cancel;
    const bool wantHeadwords;
    const std::function<void(std::vector<ScanHit> &)> &onHits;
    const TextFold &fold;
    std::string needle;           // the folded term, behind a line feed for headword prefixes
    std::unique_ptr<char[]> raw;  // the block read
    std::unique_ptr<char[]> work; // a line feed and the block folded
    uint32_t line = 0;            // the line number of the next line to search
    uint32_t hits = 0;
    std::vector<ScanHit> batch;
    // The headword of the hit before, for distinctHeadwords.
    std::string lastHeadword;
    bool haveLast = false;
    // Where the next line starts in the raw block, to copy headwords.
    const char *rawAt = nullptr;
    uint32_t rawLine = 0;
};

ScanState Scan::Run()
{
    const std::string &term = req.query.term;
    if (term.empty() || term.find_first_of("\n\t") != std::string::npos)
        return ScanState::Done;
    needle = req.query.exact ? term : fold.Fold(term);
    if (req.mode == ScanRequest::Mode::HeadwordPrefix)
        needle.insert(0, 1, '\n');

    // Only a plain file: a pipe or a device could block the open or a read
    // for ever (opening does not wait, for reads from a file never do).
    int fd = open(req.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ScanState::Failed;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ScanState::Failed;
    }
    FileId id{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    raw.reset(new char[kBlock]);
    work.reset(new char[1 + TextFold::kMaxGrowth * kBlock]);
    ScanState state = ReadAll(fd, st.st_size);
    if (state == ScanState::Done) {
        struct stat now, named;
        if (fstat(fd, &now) != 0 || !id.Same(now) || stat(req.path.c_str(), &named) != 0 || !id.Same(named))
            state = ScanState::Changed;
    }
    close(fd);
    return state;
}

// Lines go whole into SearchLines, the part of a line at a read's end is
// carried into the next read. A line longer than a block is searched in its
// first block only and then skipped to its end.
ScanState Scan::ReadAll(int fd, off_t size)
{
    uint64_t pos = 0;
    size_t have = 0;     // bytes of a line carried over, at the start of raw
    bool skipping = false;
    while (!Full()) {
        if (cancel.load(std::memory_order_relaxed))
            return ScanState::Cancelled;
        size_t want = size_t(std::min<uint64_t>(std::min(kRead, kBlock - have), uint64_t(size) - pos));
        ssize_t got = want ? pread(fd, raw.get() + have, want, off_t(pos)) : 0;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ScanState::Failed;
        pos += uint64_t(got);
        const bool atEnd = got == 0;
        size_t total = have + size_t(got), start = 0;
        if (skipping) {
            const void *nl = std::memchr(raw.get(), '\n', total);
            if (!nl) {
                have = 0;
                if (atEnd)
                    break;
                continue;
            }
            start = size_t(static_cast<const char *>(nl) - raw.get()) + 1;
            line++;
            skipping = false;
        }
        size_t end = total;
        if (!atEnd) {
            const void *nl = memrchr(raw.get() + start, '\n', total - start);
            if (nl)
                end = size_t(static_cast<const char *>(nl) - raw.get()) + 1;
            else if (start == 0 && total == kBlock)
                skipping = true;  // a line as long as the block: search this much of it
            else
                end = start;
        }
        if (end > start)
            SearchLines(raw.get() + start, end - start);
        if (!batch.empty()) {
            onHits(batch);
            batch.clear();
        }
        have = total - end;
        std::memmove(raw.get(), raw.get() + end, have);
        if (atEnd)
            break;
    }
    return ScanState::Done;
}

void Scan::SearchLines(const char *p, size_t n)
{
    char *s = work.get();
    s[0] = '\n';
    size_t m = n;
    if (req.query.exact)
        std::memcpy(s + 1, p, n);
    else
        m = fold.FoldInto(p, n, s + 1);
    const char *const end = s + 1 + m;
    const bool prefix = req.mode == ScanRequest::Mode::HeadwordPrefix;
    rawAt = p;
    rawLine = line;
    const char *counted = s + 1, *from = prefix ? s : s + 1;
    while (!Full()) {
        const char *hit = Find(from, end, needle);
        if (!hit)
            break;
        const char *at = prefix ? hit + 1 : hit;
        line += uint32_t(CountByte(counted, at, '\n'));
        counted = at;
        if (line >= req.rowLimit)
            break;
        const char *lineStart = prefix ? at : static_cast<const char *>(memrchr(s, '\n', size_t(at - s))) + 1;
        const void *nl = std::memchr(at, '\n', size_t(end - at));
        const char *lineEnd = nl ? static_cast<const char *>(nl) : end;
        // A hit in a third field or later is in no column the grid shows.
        if (CountByte(lineStart, at, '\t') <= 1)
            Hit(p, n, line);
        from = lineEnd;
        if (lineEnd == end)
            break;
    }
    line += uint32_t(CountByte(counted, end, '\n'));
}

// Keeps row, with its headword taken from the raw block [p, p + n) when
// wanted.
void Scan::Hit(const char *p, size_t n, uint32_t row)
{
    if (!wantHeadwords) {
        batch.push_back({row, std::string()});
        hits++;
        return;
    }
    const char *end = p + n;
    for (; rawLine < row; rawLine++) {
        const void *nl = std::memchr(rawAt, '\n', size_t(end - rawAt));
        rawAt = nl ? static_cast<const char *>(nl) + 1 : end;
    }
    size_t len = 0;
    while (rawAt + len < end && rawAt[len] != '\t' && rawAt[len] != '\n')
        len++;
    std::string headword(rawAt, len);
    if (req.distinctHeadwords && haveLast && headword == lastHeadword)
        return;
    lastHeadword = headword;
    haveLast = true;
    batch.push_back({row, std::move(headword)});
    hits++;
}

} // namespace

FullTextQuery FullTextQuery::Parse(const std::string &typed)
{
    FullTextQuery q;
    if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"') {
        q.term = typed.substr(1, typed.size() - 2);
        q.exact = true;
    } else {
        q.term = typed;
    }
    return q;
}

ScanState ScanText(const ScanRequest &req, const std::atomic<bool> &cancel, bool wantHeadwords,
                   const std::function<void(std::vector<ScanHit> &)> &onHits)
{
    Scan scan(req, cancel, wantHeadwords, onHits);
    return scan.Run();
}

std::vector<ScanHit> FindFoldedHeadwords(const std::string &path, const std::string &charset,
                                         const std::string &word, uint32_t n, uint32_t rowLimit,
                                         const std::atomic<bool> *cancel)
{
    ScanRequest req;
    req.path = path;
    req.charset = charset;
    req.query.term = word;
    req.mode = ScanRequest::Mode::HeadwordPrefix;
    req.maxHits = n;
    req.rowLimit = rowLimit;
    req.distinctHeadwords = true;
    std::atomic<bool> never{false};
    std::vector<ScanHit> found;
    ScanText(req, cancel ? *cancel : never, true, [&](std::vector<ScanHit> &b) {
        for (ScanHit &h : b)
            found.push_back(std::move(h));
    });
    return found;
}

FullTextScanner::~FullTextScanner()
{
    Cancel();
}

void FullTextScanner::Start(const ScanRequest &req, std::function<void()> onProgress)
{
    Cancel();
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<uint32_t>().swap(rows);
        state = ScanState::Running;
        generation++;
    }
    cancel.store(false);
    worker = std::thread(&FullTextScanner::Run, this, req, std::move(onProgress));
}

void FullTextScanner::Cancel()
{
    cancel.store(true);
    Wait();
}

void FullTextScanner::Wait()
{
    if (worker.joinable())
        worker.join();
}

void FullTextScanner::Run(ScanRequest req, std::function<void()> onProgress)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point told{};
    bool firstScreen = false;
    ScanState s = ScanText(req, cancel, false, [&](std::vector<ScanHit> &b) {
        size_t count;
        {
            std::lock_guard<std::mutex> hold(lock);
            for (const ScanHit &h : b)
                rows.push_back(h.row);
            count = rows.size();
        }
        if (!onProgress)
            return;
        Clock::time_point now = Clock::now();
        if ((!firstScreen && count >= kFirstScreen) || now - told >= std::chrono::milliseconds(kProgressMs)) {
            firstScreen = firstScreen || count >= kFirstScreen;
            told = now;
            onProgress();
        }
    });
    {
        std::lock_guard<std::mutex> hold(lock);
        rows.shrink_to_fit();
        state = s;
    }
    if (onProgress)
        onProgress();
}

ScanState FullTextScanner::State() const
{
    std::lock_guard<std::mutex> hold(lock);
    return state;
}

uint32_t FullTextScanner::Generation() const
{
    std::lock_guard<std::mutex> hold(lock);
    return generation;
}

size_t FullTextScanner::HitCount() const
{
    std::lock_guard<std::mutex> hold(lock);
    return rows.size();
}

uint32_t FullTextScanner::Hit(size_t i) const
{
    std::lock_guard<std::mutex> hold(lock);
    return rows.at(i);
}

std::vector<uint32_t> FullTextScanner::Hits(size_t from, size_t n) const
{
    std::lock_guard<std::mutex> hold(lock);
    if (from >= rows.size())
        return {};
    size_t to = from + std::min(n, rows.size() - from);
    return std::vector<uint32_t>(rows.begin() + long(from), rows.begin() + long(to));
}

size_t FullTextScanner::HitBytes() const
{
    std::lock_guard<std::mutex> hold(lock);
    return rows.capacity() * sizeof(uint32_t);
}
