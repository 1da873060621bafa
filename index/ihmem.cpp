/*
 * Keeps an index in memory as an array of entries, each a hash, an fpos and a line, and saves and
 * loads it in a fixed byte order. Entries are appended at the end, and ihmem_find searches one
 * column by halving steps, which needs that column to ascend. last is the index of the final
 * entry, not a count, and a null entries pointer marks the empty index.
 */
#include "ihmem.h"

#include <cstdlib>

void ihmem_init(ihmem_index *ix)
{
    ix->capacity = 0;
    ix->last = 0;
    ix->entries = nullptr;
}

bool ihmem_append(ihmem_index *ix, uint32_t hash, uint32_t fpos, uint32_t line)
{
    if (ix->entries == nullptr) {
        auto *e = static_cast<ihmem_entry *>(std::malloc(sizeof(ihmem_entry) * IHMEM_GROW));
        if (e == nullptr)
            return false;
        ix->entries = e;
        ix->capacity = IHMEM_GROW;
        ix->last = 0;
        ix->entries[0] = {hash, fpos, line};
        return true;
    }
    // A run of equal hashes keeps only its first entry, with that one's fpos and line: 5, 5, 7
    // stores two entries. Only the last entry is compared, and a skipped one counts as success.
    if (ix->entries[ix->last].hash == hash)
        return true;
    if (ix->last == ix->capacity - 1) {
        // Keeps the new capacity within uint32_t.
        if (ix->capacity > UINT32_MAX - IHMEM_GROW)
            return false;
        size_t bytes = sizeof(ihmem_entry) * (size_t(ix->capacity) + IHMEM_GROW);
        auto *e = static_cast<ihmem_entry *>(std::realloc(ix->entries, bytes));
        if (e == nullptr)
            return false;
        ix->entries = e;
        ix->capacity += IHMEM_GROW;
    }
    ix->entries[++ix->last] = {hash, fpos, line};
    return true;
}

void ihmem_insert(ihmem_index *ix, uint32_t hash, uint32_t fpos, uint32_t line)
{
    // The result is dropped; a caller that must know whether memory ran out uses ihmem_append.
    ihmem_append(ix, hash, fpos, line);
}

static uint32_t column_of(const ihmem_entry *e, int column)
{
    return column == 0 ? e->hash : column == 1 ? e->fpos : e->line;
}

uint32_t ihmem_find(const ihmem_index *ix, uint32_t v, int column)
{
    if (ix->entries == nullptr || column < 0 || column > 2)
        return 0;
    uint64_t n = uint64_t(ix->last) + 1;
    uint64_t p = 1;
    // p becomes the smallest power of two not below n; the search starts at p / 2 and moves by p /
    // 4, p / 8 and so on down to 1.
    while (p < n)
        p <<= 1;
    uint64_t i = p / 2, s = p / 4;
    // For 10, 20, 30, 40, 50 and v = 35: i is 4 (50, too big), then 2 (30, too small), then 3. As
    // 40 is above 35, the last step goes back to 2, the entry with 30.
    while (s != 0) {
        uint32_t x = column_of(&ix->entries[i], column);
        if (x > v) {
            i -= s;
        } else if (x == v) {
            s = 0;
        } else {
            i += s;
            // p may exceed the number of entries, so a step up can pass the end.
            if (i > ix->last)
                i = ix->last;
        }
        s /= 2;
    }
    /* With one entry, p is 1 and i is 0; with two, p is 2 and i is 1. */
    if (column_of(&ix->entries[i], column) > v)
        i -= 1;
    return uint32_t(i);
}

uint32_t ihmem_find_hash(const ihmem_index *ix, uint32_t v) { return ihmem_find(ix, v, 0); }
uint32_t ihmem_find_fpos(const ihmem_index *ix, uint32_t v) { return ihmem_find(ix, v, 1); }
uint32_t ihmem_find_line(const ihmem_index *ix, uint32_t v) { return ihmem_find(ix, v, 2); }

static const ihmem_entry *entry_at(const ihmem_index *ix, uint32_t i)
{
    if (ix->entries == nullptr)
        return nullptr;
    // An index past the end gives the last entry, so the getters return 0 for want of an entry
    // only when the index is empty.
    return &ix->entries[i > ix->last ? ix->last : i];
}

uint32_t ihmem_gethash(const ihmem_index *ix, uint32_t i)
{
    const ihmem_entry *e = entry_at(ix, i);
    return e ? e->hash : 0;
}

uint32_t ihmem_getfpos(const ihmem_index *ix, uint32_t i)
{
    const ihmem_entry *e = entry_at(ix, i);
    return e ? e->fpos : 0;
}

uint32_t ihmem_getline(const ihmem_index *ix, uint32_t i)
{
    const ihmem_entry *e = entry_at(ix, i);
    return e ? e->line : 0;
}

static uint32_t get_le32(const unsigned char *b)
{
    // Put together from bytes, so the result does not depend on the machine's byte order: 1, 2, 0,
    // 0 gives 513.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

static void put_le32(unsigned char *b, uint32_t v)
{
    b[0] = (unsigned char)v;
    b[1] = (unsigned char)(v >> 8);
    b[2] = (unsigned char)(v >> 16);
    b[3] = (unsigned char)(v >> 24);
}

void ihmem_load(ihmem_index *ix, FILE *fp)
{
    // Emptied first and filled only at the very end, so every early return leaves an empty index,
    // not a part of one.
    ihmem_close(ix);
    unsigned char head[4];
    if (std::fread(head, 1, 4, fp) != 4)
        return;
    uint32_t last = get_le32(head);
    // This last would mean 2^32 entries, one more than capacity can hold.
    if (last == UINT32_MAX)
        return;
    uint64_t want = uint64_t(last) + 1;

    /* The array grows only as entries actually arrive, so a damaged count
    ** cannot make us allocate more than the file holds. */
    ihmem_entry *entries = nullptr;
    uint64_t have = 0, cap = 0;
    unsigned char buf[12 * 4096];
    while (have < want) {
        uint64_t chunk = want - have < 4096 ? want - have : 4096;
        size_t got = std::fread(buf, 1, size_t(chunk) * 12, fp);
        if (got != chunk * 12) {
            std::free(entries);
            return;
        }
        if (have + chunk > cap) {
            // Room doubles but stops at want: for 10,000 entries it goes 4096, 8192, 10,000. So it
            // is exactly want once all have arrived.
            uint64_t ncap = cap == 0 ? chunk : cap * 2;
            if (ncap > want)
                ncap = want;
            if (ncap < have + chunk)
                ncap = have + chunk;
            auto *e = static_cast<ihmem_entry *>(std::realloc(entries, size_t(ncap) * sizeof(ihmem_entry)));
            if (e == nullptr) {
                // A failed realloc leaves the old block allocated, so it must be freed here.
                std::free(entries);
                return;
            }
            entries = e;
            cap = ncap;
        }
        for (uint64_t k = 0; k < chunk; k++) {
            const unsigned char *b = buf + 12 * k;
            entries[have + k] = {get_le32(b), get_le32(b + 4), get_le32(b + 8)};
        }
        have += chunk;
    }
    // A byte after the last entry means the count does not fit the file, and the whole load is
    // dropped.
    if (std::fgetc(fp) != EOF) {
        std::free(entries);
        return;
    }
    ix->entries = entries;
    ix->last = last;
    ix->capacity = uint32_t(want);
}

void ihmem_save(const ihmem_index *ix, FILE *fp)
{
    // An empty index writes nothing, as a stored last of 0 would mean one entry; ihmem_load takes
    // the empty file back as an empty index.
    if (ix->entries == nullptr)
        return;
    unsigned char buf[12 * 4096];
    // The head holds last, not the count: three entries store 2 and make 4 + 3 * 12 = 40 bytes.
    // buf is free for entries once the head is written.
    put_le32(buf, ix->last);
    std::fwrite(buf, 1, 4, fp);
    uint64_t n = uint64_t(ix->last) + 1;
    for (uint64_t done = 0; done < n;) {
        uint64_t chunk = n - done < 4096 ? n - done : 4096;
        for (uint64_t k = 0; k < chunk; k++) {
            const ihmem_entry *e = &ix->entries[done + k];
            put_le32(buf + 12 * k, e->hash);
            put_le32(buf + 12 * k + 4, e->fpos);
            put_le32(buf + 12 * k + 8, e->line);
        }
        std::fwrite(buf, 1, size_t(chunk) * 12, fp);
        done += chunk;
    }
}

void ihmem_close(ihmem_index *ix)
{
    std::free(ix->entries);
    // Resetting the pointer makes a second close harmless and lets the index be filled again.
    ihmem_init(ix);
}
