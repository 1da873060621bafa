/*
** The binary index: a sparse table that maps the packed first four collation
** codes of a dictionary line (hash) to the byte offset (fpos) and number
** (line) of the first line that has them.
**
** On disk (".ind"): the 32-bit count last, then last + 1 entries of three
** 32-bit fields, all little-endian; 16 + 12 * last bytes in all.
**
** The functions report no errors and print nothing. A record is set up with
** ihmem_init and freed with ihmem_close; ihmem_close is safe on a record that
** was initialised and never filled. An index is empty exactly when entries
** is NULL; searches and getters on an empty index return 0.
*/
#ifndef QUILLO_IHMEM_H
#define QUILLO_IHMEM_H

#include <cstdint>
#include <cstdio>

#define IHMEM_GROW 100000u  /* entries added to the array at a time */

/* One index entry. */
struct ihmem_entry {
    uint32_t hash;  /* packed first four codes of the line's key; column 0 */
    uint32_t fpos;  /* byte offset of the line in the text; column 1 */
    uint32_t line;  /* line number from 0, all ones before the first keyed line; column 2 */
};

/* The index in memory. */
struct ihmem_index {
    uint32_t capacity;     /* entries the array has room for */
    uint32_t last;         /* index of the last entry; 0 also when empty */
    ihmem_entry *entries;  /* the entries; NULL exactly when the index is empty */
};

/* Sets the record to an empty index. Frees nothing. */
void ihmem_init(ihmem_index *ix);

/* Appends (hash, fpos, line) unless the index is non-empty and its last entry
** has the same hash. The array grows by IHMEM_GROW entries when full. On
** allocation failure the index is unchanged. */
void ihmem_insert(ihmem_index *ix, uint32_t hash, uint32_t fpos, uint32_t line);

/* ihmem_insert that tells whether it kept its promise: false only when the
** entry was due and no memory could be had for it (the index unchanged). */
bool ihmem_append(ihmem_index *ix, uint32_t hash, uint32_t fpos, uint32_t line);

/* Bisection over column 0, 1 or 2. For an ascending column: the last entry
** whose value is not above v, 0 when even entry 0 is above v (all ones in an
** index of one entry). 0 for an empty index or another column. */
uint32_t ihmem_find(const ihmem_index *ix, uint32_t v, int column);
uint32_t ihmem_find_hash(const ihmem_index *ix, uint32_t v);
uint32_t ihmem_find_fpos(const ihmem_index *ix, uint32_t v);
uint32_t ihmem_find_line(const ihmem_index *ix, uint32_t v);

/* A field of entry i; an i above last (all ones included) reads entry last. */
uint32_t ihmem_gethash(const ihmem_index *ix, uint32_t i);
uint32_t ihmem_getfpos(const ihmem_index *ix, uint32_t i);
uint32_t ihmem_getline(const ihmem_index *ix, uint32_t i);

/* Replaces the index with the one read from fp, which must hold exactly the
** count and count + 1 entries up to its end. Anything else (too short, too
** long, an all-ones count, no memory) leaves the index empty; memory is
** allocated only for entries actually read. Afterwards capacity is last + 1. */
void ihmem_load(ihmem_index *ix, FILE *fp);

/* Writes the index in the file layout. Writes nothing for an empty index.
** Does not flush or close fp: the caller checks it for write errors. */
void ihmem_save(const ihmem_index *ix, FILE *fp);

/* Frees the entries and leaves the index empty. */
void ihmem_close(ihmem_index *ix);

#endif
