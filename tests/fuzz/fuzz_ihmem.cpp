// Binary index file: load, then every search and getter, then save and
// compare with the input. Input: the ".ind" bytes.
#include "fuzz_support.h"
#include "ihmem.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Column(const ihmem_entry &e, int c) { return c == 0 ? e.hash : c == 1 ? e.fpos : e.line; }

void CheckSearch(const ihmem_index &ix, uint32_t v, int column, bool ascending)
{
    uint32_t r = ihmem_find(&ix, v, column);
    if (ix.entries == nullptr || column < 0 || column > 2) {
        if (r != 0)
            std::abort();
        return;
    }
    if (r > ix.last && !(r == UINT32_MAX && ix.last == 0))
        std::abort();
    // Getters must stay inside the array whatever the search gave.
    const ihmem_entry &e = ix.entries[r > ix.last ? ix.last : r];
    if (ihmem_gethash(&ix, r) != e.hash || ihmem_getfpos(&ix, r) != e.fpos || ihmem_getline(&ix, r) != e.line)
        std::abort();
    if (!ascending)
        return;
    // On a strictly ascending column the result is the last entry not above v.
    const ihmem_entry *begin = ix.entries, *end = begin + ix.last + 1;
    const ihmem_entry *above = std::upper_bound(begin, end, v, [column](uint32_t x, const ihmem_entry &e) {
        return x < Column(e, column);
    });
    if (above != begin ? r != uint32_t(above - begin - 1) : (ix.last == 0 ? r != UINT32_MAX : r != 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string bytes(reinterpret_cast<const char *>(data), size);
    ihmem_index ix;
    ihmem_init(&ix);
    // Each of these allocates 100,000 entries, which slows a run a hundredfold, so
    // one input byte picks a filled index before the load (which the load
    // must discard), a growth after it, or neither.
    int extra = size > 0 ? data[size / 2] : 2;
    bool refill = extra == 0x5a, grow = extra == 0xa5;
    if (refill)
        ihmem_insert(&ix, 1, 2, 3);
    FILE *fp = fuzz::OpenBytes(bytes);
    ihmem_load(&ix, fp);
    std::fclose(fp);

    if (ix.entries == nullptr) {
        if (ix.last != 0 || ix.capacity != 0)
            std::abort();
        if (ihmem_gethash(&ix, 0) || ihmem_getfpos(&ix, UINT32_MAX) || ihmem_getline(&ix, 5))
            std::abort();
    } else {
        if (ix.capacity != ix.last + 1 || size != 16 + 12 * uint64_t(ix.last))
            std::abort();
    }

    std::vector<uint32_t> probes = {0, 1, UINT32_MAX, UINT32_MAX - 1, 0x80000000u};
    if (ix.entries != nullptr)
        for (uint32_t i = 0; i <= ix.last && i < 64; i++)
            for (int c = 0; c < 3; c++) {
                uint32_t v = Column(ix.entries[i], c);
                probes.insert(probes.end(), {v - 1, v, v + 1});
            }
    for (int column = -1; column <= 3; column++) {
        bool ascending = ix.entries != nullptr && column >= 0 && column <= 2;
        for (uint32_t i = 1; ascending && i <= ix.last; i++)
            ascending = Column(ix.entries[i - 1], column) < Column(ix.entries[i], column);
        for (uint32_t v : probes)
            CheckSearch(ix, v, column, ascending);
    }
    for (uint32_t v : probes) {
        if (ix.entries == nullptr)
            break;
        ihmem_find_hash(&ix, v);
        ihmem_find_fpos(&ix, v);
        ihmem_find_line(&ix, v);
        uint32_t i = v > ix.last ? ix.last : v;
        if (ihmem_getline(&ix, v) != ix.entries[i].line)
            std::abort();
    }

    if (ix.entries != nullptr) {
        char *out = nullptr;
        size_t outSize = 0;
        FILE *ws = open_memstream(&out, &outSize);
        ihmem_save(&ix, ws);
        std::fclose(ws);
        if (outSize != size || std::memcmp(out, data, size) != 0)
            std::abort();
        std::free(out);
    }
    if (ix.entries != nullptr && grow) {
        // Growing a loaded index must keep its entries.
        uint32_t last = ix.last;
        ihmem_entry first = ix.entries[0];
        ihmem_insert(&ix, ~ix.entries[last].hash, 7, 7);
        if (ix.last != last + 1 || ix.entries[0].hash != first.hash || ix.capacity != last + 1 + IHMEM_GROW)
            std::abort();
    }
    ihmem_close(&ix);
    return 0;
}
