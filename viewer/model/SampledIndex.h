// A dictionary's binary index searched in its file: only every kStride-th
// entry's hash is held in memory, and a search reads the one stretch of
// entries between two of them. The probes behind the button marks search
// once a keystroke, so ten large dictionaries cost a few KiB each instead
// of a copy of each index; the page cache holds the file once for all.
//
// The file stays open from the load on and is read with pread: replaced at
// its path, it is still the file loaded; cut short or rewritten in place, a
// search reads less or other entries than it sampled and fails rather than
// answer from them.
#ifndef QUILLO_SAMPLED_INDEX_H
#define QUILLO_SAMPLED_INDEX_H

#include "ihmem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SampledIndex {
public:
    static constexpr uint32_t kStride = 256;

    SampledIndex() = default;
    ~SampledIndex() { Close(); }
    SampledIndex(const SampledIndex &) = delete;
    SampledIndex &operator=(const SampledIndex &) = delete;

    // Takes over fd, an open index file, and samples it. False, holding
    // nothing, for what ihmem_load refuses: a file that is not exactly the
    // count and count + 1 entries.
    bool Load(int fd);
    void Close();
    bool Loaded() const { return fd >= 0; }
    // The index of the last entry.
    uint32_t Last() const { return last; }

    // Where a hash falls: the last entry whose hash is not above it, and
    // the entry after that (entry 0 when every hash is above it).
    struct Place {
        bool found = false;    // some entry's hash is not above the value
        ihmem_entry at{};      // that entry, when found
        bool hasNext = false;  // an entry follows at (or, not found, entry 0)
        ihmem_entry next{};
    };
    // False when the file no longer reads as it did when loaded.
    bool FindHash(uint32_t hash, Place *place) const;

    size_t MemoryBytes() const { return sizeof *this + samples.capacity() * sizeof(uint32_t); }

private:
    // Reads count entries from entry first on; false when the file ends
    // before them.
    bool ReadEntries(uint32_t first, uint32_t count, ihmem_entry *out) const;

    int fd = -1;
    uint32_t last = 0;
    std::vector<uint32_t> samples;  // hash of entry k * kStride
};

#endif
