#include "MarkPass.h"

#include "RegularFile.h"

#include "TextReader.h"

#include <algorithm>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

// Bytes of a line kept for its key, as the model keeps them.
constexpr size_t kKeyLineMax = 999;
// Each read of the pass at most: large enough to read the text at the speed
// of a copy.
constexpr size_t kPassRead = size_t(1) << 17;
// Lines read between two looks at the cancel flag.
constexpr uint64_t kLinesBetweenChecks = 4096;
// Threads reading the text at most, and the parts each takes on average.
constexpr unsigned kMostThreads = 6;
constexpr unsigned kPartsPerThread = 8;

} // namespace

MarkPass::MarkPass(const std::string &textPath, const ihmem_index *idx, const ihash_table *table,
                   int32_t rows)
    : path(textPath), index(idx), collation(table), rowCount(rows)
{
    ihash_fast_init(collation, &fastUnits);
    try {
        worker = std::thread(&MarkPass::Run, this);
    } catch (const std::system_error &) {
        finished.store(true, std::memory_order_release);  // no thread to be had: no marks
    }
}

void MarkPass::Stop()
{
    cancel.store(true, std::memory_order_relaxed);
    Wait();
}

void MarkPass::Wait()
{
    if (worker.joinable())
        worker.join();
}

std::unique_ptr<LineMarks> MarkPass::Take()
{
    if (!Finished())
        return nullptr;
    std::lock_guard<std::mutex> hold(resultLock);
    return std::move(result);
}

uint64_t MarkPass::GroupLines(uint32_t e) const
{
    const uint32_t first = index->entries[e].line;
    if (first == UINT32_MAX)
        return 0;
    const uint64_t next = e < index->last ? uint64_t(index->entries[e + 1].line)
                                          : uint64_t(uint32_t(std::max<int32_t>(rowCount, 0)));
    return next > first && next != UINT32_MAX ? next - first : 0;
}

uint64_t MarkPass::GroupBytes(uint32_t e, uint64_t bytes) const
{
    if (GroupLines(e) <= LineMarks::kSpacing)
        return 0;
    const uint64_t start = index->entries[e].fpos;
    const uint64_t end = e < index->last ? uint64_t(index->entries[e + 1].fpos) : bytes;
    return end > start ? end - start : 1;
}

void MarkPass::Run()
{
    std::unique_ptr<LineMarks> out;
    mode_t type;
    const int fd = OpenRegularFd(path, &type);
    if (fd >= 0) {
        try {
            const FileId before = FileId::Of(fd);
            out = std::make_unique<LineMarks>();
            out->SetFile(before);
            if (!MarkParts(fd, before.size, *out) || FileId::Of(fd) != before)
                out.reset();
        } catch (const std::exception &) {
            out.reset();  // out of memory or threads: the reads gather marks as before
        }
        close(fd);
    }
    {
        std::lock_guard<std::mutex> hold(resultLock);
        result = std::move(out);
    }
    finished.store(true, std::memory_order_release);
}

bool MarkPass::MarkParts(int fd, uint64_t bytes, LineMarks &out)
{
    if (index->entries == nullptr)
        return true;
    // Parts of about equal bytes of large groups, taken in turn by threads
    // that read through the one descriptor (pread keeps no shared
    // position): the pass takes about the time of one copy of the text, on
    // cores the window leaves idle, and a thread the machine holds back
    // leaves its next parts to the others.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = std::clamp(cores - std::min(cores, 2u), 1u, kMostThreads);
    // The large groups, and where parts of about equal bytes of them start.
    std::vector<uint32_t> large;
    uint64_t total = 0;
    for (uint64_t e = 0; e <= index->last; e++)
        if (uint64_t b = GroupBytes(uint32_t(e), bytes)) {
            large.push_back(uint32_t(e));
            total += b;
        }
    const unsigned parts = threads * kPartsPerThread;
    std::vector<size_t> starts{0};
    uint64_t sum = 0;
    for (size_t i = 0; i < large.size() && starts.size() < parts; i++) {
        if (sum * parts >= total * starts.size() && i > starts.back())
            starts.push_back(i);
        sum += GroupBytes(large[i], bytes);
    }
    starts.push_back(large.size());
    const size_t n = starts.size() - 1;
    std::vector<LineMarks> partMarks(n);
    std::vector<char> whole(n, 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k; (k = next.fetch_add(1)) < n;) {
            try {
                whole[k] = MarkGroups(fd, large.data() + starts[k], large.data() + starts[k + 1], partMarks[k]);
            } catch (const std::exception &) {
                whole[k] = 0;
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads; t++)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer threads: those there take every part.
    }
    work();
    for (std::thread &t : helpers)
        t.join();
    for (size_t k = 0; k < n; k++) {
        if (!whole[k])
            return false;
        out.Absorb(std::move(partMarks[k]));
    }
    out.ShrinkToFit();
    return true;
}

bool MarkPass::MarkGroups(int fd, const uint32_t *first, const uint32_t *end, LineMarks &out)
{
    TextReader f(fd, kPassRead, kPassRead);
    for (const uint32_t *e = first; e != end; e++)
        if (!MarkGroup(f, *e, GroupLines(*e), out))
            return false;
    return !f.Error();
}

bool MarkPass::MarkGroup(TextReader &f, uint32_t e, uint64_t lines, LineMarks &out)
{
    // Line 0 starts the run of ascending lines, each next line not below the
    // one before grows it; lines are compared only while the run lasts.
    // They are compared where they were read when they lie whole there, as
    // ReadLine would have kept them otherwise.
    std::vector<uint32_t> at;
    std::vector<uint64_t> lead;  // while every mark's line has its codes packed
    bool leadWhole = true;
    std::string text, kept;
    const char *previous = nullptr;  // the line before: in the reader's bytes, or kept
    size_t previousLength = 0;       // its bytes before the line feed, when in the reader's
    uint64_t sorted = 0, pos = index->entries[e].fpos;
    bool inRun = true;
    f.Seek(pos);
    // The group's bytes alone, when the next entry tells where they end:
    // most of the text lies in small groups, which the pass need not read.
    const bool endKnown = e < index->last && index->entries[e + 1].fpos > pos;
    f.ReadUpTo(endKnown ? index->entries[e + 1].fpos : UINT64_MAX);
    for (uint64_t n = 0; n < lines; n++) {
        if (n % kLinesBetweenChecks == 0 && cancel.load(std::memory_order_relaxed))
            return false;
        uint64_t used = 0;
        const char *line = f.BufferedLine(&used);
        if (line == nullptr) {
            // The next read may overwrite the line before: keep it first.
            if (inRun && previous != nullptr && previous != kept.c_str()) {
                kept.assign(previous, std::min(previousLength, kKeyLineMax));
                previous = kept.c_str();
            }
            if (!f.ReadLine(text, inRun ? kKeyLineMax : 0, &used))
                break;
            line = text.c_str();
        }
        if (n > 0 && n % LineMarks::kSpacing == 0) {
            if (pos > UINT32_MAX)
                break;
            at.push_back(uint32_t(pos));
            if (leadWhole) {
                ihash_key key;
                uint64_t packed = 0;
                ihash_fast_gethash(collation, &fastUnits, &key, line);
                leadWhole = LineMarks::PackLead(key.code, &packed);
                if (leadWhole)
                    lead.push_back(packed);
            }
        }
        if (inRun) {
            if (n == 0 || ihash_fast_keycmp(collation, &fastUnits, previous, line) <= 0)
                sorted++;
            else
                inRun = false;
            if (line == text.c_str()) {
                kept.swap(text);
                line = kept.c_str();
            }
            previous = line;
            previousLength = size_t(used - 1);
        }
        pos += used;
    }
    if (f.Error())
        return false;
    if (!at.empty() || sorted > 0)
        out.Put(e, at, uint32_t(std::min<uint64_t>(sorted, UINT32_MAX)), lead);
    return true;
}
