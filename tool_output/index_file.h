/*
** The binary index as the tools build it: entries (hash, fpos, line) given
** in the order of the text's lines, and the ".ind" file written from them.
*/
#ifndef QUILLO_INDEX_FILE_H
#define QUILLO_INDEX_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "ihmem.h"
#include "tool_errors.h"

/* An index in memory, freed when it goes out of scope. */
struct ScopedIndex {
    ihmem_index ix;
    ScopedIndex() { ihmem_init(&ix); }
    ~ScopedIndex() { ihmem_close(&ix); }
    ScopedIndex(const ScopedIndex &) = delete;
    ScopedIndex &operator=(const ScopedIndex &) = delete;
};

/* Appends the entry of a line to ix. Most lines share the key of the one
** before: the index keeps only the first, and this costs no call then.
** false when out of memory; sourceName names what the entries come from. */
inline bool AddIndexEntry(ihmem_index *ix, uint32_t hash, uint32_t fpos, uint32_t line,
                          const std::string &sourceName, std::string *err)
{
    if (ix->entries != nullptr && ix->entries[ix->last].hash == hash)
        return true;
    return ihmem_append(ix, hash, fpos, line) || Fail(err, "out of memory for the index of " + sourceName);
}

/* Writes the index in the ".ind" layout to fp (not closed); name is fp's
** file in messages. false on a write error or an empty index. */
bool SaveIndex(const ihmem_index *ix, FILE *fp, const std::string &name, std::string *err);

#endif
