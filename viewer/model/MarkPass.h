// The pass that, after a load, reads a dictionary's text once in the
// background and gathers the line marks of every group of more than
// LineMarks::kSpacing lines, so that first visits of rows and lookups inside
// large groups read no more than kSpacing lines.
//
// It reads through a descriptor of its own and builds marks of its own; the
// model's thread takes them once Finished() tells so. Marks are taken as the
// reads of the model take them, reading forward from each group's index
// entry, so they mean the same whatever the text holds. A text that changes
// while the pass reads it, or a read that fails, gives no marks.
//
// The index and the collation table are read, never changed, by the pass:
// the model stops the pass (Stop, or destroying it) before it replaces or
// frees them.
#ifndef QUILLO_MARK_PASS_H
#define QUILLO_MARK_PASS_H

#include "LineMarks.h"
#include "ihash.h"
#include "ihmem.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TextReader;

class MarkPass {
public:
    // Starts reading path for the groups of index over rowCount rows.
    MarkPass(const std::string &path, const ihmem_index *index, const ihash_table *collation,
             int32_t rowCount);
    ~MarkPass() { Stop(); }
    MarkPass(const MarkPass &) = delete;
    MarkPass &operator=(const MarkPass &) = delete;

    // Asks the pass to end and waits for it.
    void Stop();
    // Waits for the pass to end of itself.
    void Wait();
    // Whether the pass has ended (its marks, if any, are ready to take).
    bool Finished() const { return finished.load(std::memory_order_acquire); }
    // The marks gathered, once; null before the pass has ended, when it was
    // stopped, or when the text could not be read whole and unchanged.
    std::unique_ptr<LineMarks> Take();

private:
    void Run();
    // Gathers the marks of every large group into out, through fd, whose
    // file is bytes long; false when stopped or on an error.
    bool MarkParts(int fd, uint64_t bytes, LineMarks &out);
    // The same for the groups of the entries from first up to end.
    bool MarkGroups(int fd, const uint32_t *first, const uint32_t *end, LineMarks &out);
    // Gathers group e's marks and run; false when stopped or on an error.
    bool MarkGroup(TextReader &f, uint32_t e, uint64_t lines, LineMarks &out);
    // Lines of group e, from its entry's line to the next entry's.
    uint64_t GroupLines(uint32_t e) const;
    // Bytes of group e when it is a large one (of a text bytes long), else 0.
    uint64_t GroupBytes(uint32_t e, uint64_t bytes) const;

    const std::string path;
    const ihmem_index *const index;
    const ihash_table *const collation;
    const int32_t rowCount;
    ihash_fast fastUnits;

    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::mutex resultLock;
    std::unique_ptr<LineMarks> result;  // under resultLock
    std::thread worker;                 // started last, once every field is set
};

#endif
