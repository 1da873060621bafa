#include "MarkPass.h"

#include "TextReader.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

// Bytes of a line kept for its key, as the model keeps them.
constexpr size_t kKeyLineMax = 999;
// One read of the pass: large enough to read the text at the speed of a copy.
constexpr size_t kPassRead = size_t(1) << 20;
// Lines read between two looks at the cancel flag.
constexpr uint64_t kLinesBetweenChecks = 4096;

} // namespace

MarkPass::MarkPass(const std::string &textPath, const ihmem_index *idx, const ihash_table *table,
                   int32_t rows)
    : path(textPath), index(idx), collation(table), rowCount(rows)
{
    ihash_fast_init(collation, &fastUnits);
    worker = std::thread(&MarkPass::Run, this);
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

void MarkPass::Run()
{
    std::unique_ptr<LineMarks> out;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        const FileId before = FileId::Of(fd);
        out = std::make_unique<LineMarks>();
        out->SetFile(before);
        TextReader f(fd, kPassRead);
        bool whole = index->entries != nullptr;
        for (uint32_t e = 0; whole && e <= index->last; e++) {
            const uint64_t lines = GroupLines(e);
            if (lines > LineMarks::kSpacing)
                whole = MarkGroup(f, e, lines, *out);
            if (e == UINT32_MAX)
                break;
        }
        if (!whole || f.Error() || FileId::Of(fd) != before)
            out.reset();
        close(fd);
    }
    {
        std::lock_guard<std::mutex> hold(resultLock);
        result = std::move(out);
    }
    finished.store(true, std::memory_order_release);
}

bool MarkPass::MarkGroup(TextReader &f, uint32_t e, uint64_t lines, LineMarks &out)
{
    // Line 0 starts the run of ascending lines, each next line not below the
    // one before grows it; keys are made only while the run lasts.
    std::vector<uint32_t> at;
    std::string text;
    ihash_key previous, key;
    uint64_t sorted = 0, pos = index->entries[e].fpos;
    bool inRun = true;
    f.Seek(pos);
    for (uint64_t n = 0; n < lines; n++) {
        if (n % kLinesBetweenChecks == 0 && cancel.load(std::memory_order_relaxed))
            return false;
        uint64_t used = 0;
        if (!f.ReadLine(text, inRun ? kKeyLineMax : 0, &used))
            break;
        if (n > 0 && n % LineMarks::kSpacing == 0) {
            if (pos > UINT32_MAX)
                break;
            at.push_back(uint32_t(pos));
        }
        if (inRun) {
            ihash_fast_gethash(collation, &fastUnits, &key, text.c_str());
            if (n == 0 || hashcmp(&previous, &key) <= 0) {
                sorted++;
                previous = key;
            } else {
                inRun = false;
            }
        }
        pos += used;
    }
    if (f.Error())
        return false;
    if (!at.empty() || sorted > 0)
        out.Put(e, std::move(at), uint32_t(std::min<uint64_t>(sorted, UINT32_MAX)));
    return true;
}
