/*
** Collation tables and sort keys.
**
** A collation table is the ordered list of a language's collation units (a
** character, or a string of up to nine characters such as "ch"), each with a
** code. The sort key of a text is the row of codes of its first 20 units.
** Text is compared byte by byte with the units: callers pass text in the
** table's own character set.
**
** The functions report no errors and print nothing. A record is set up with
** ihash_init and freed with ihash_close; ihash_close is safe on a record that
** was initialised and never filled.
*/
#ifndef QUILLO_IHASH_H
#define QUILLO_IHASH_H

#include <cstdint>
#include <cstdio>

#define IHASH_KEY_CODES 20   /* codes in a sort key */
#define IHASH_UNIT_MAX 9     /* characters kept of a multi-character unit */
#define IHASH_GROW 255       /* units added to the array at a time */
#define IHASH_CODE_END 0     /* code of the end of a field and every place after it */
#define IHASH_CODE_NONE 255  /* code of a place no unit matches and every place after it */

/* One collation unit. */
struct ihash_unit {
    int8_t len;                     /* characters of a unit of 2..9 characters; 0 for one character */
    char text[IHASH_UNIT_MAX + 1];  /* those characters, NUL-terminated; empty for one character */
    char first;                     /* the unit's first character */
    int32_t code;                   /* collation code */
};

/* A collation table: the units in file order, which is the order of matching. */
struct ihash_table {
    int32_t capacity;   /* units the array has room for */
    int32_t last;       /* index of the last unit in use; 0 also when empty */
    ihash_unit *units;  /* the units; NULL exactly when the table is empty */
};

/* A sort key: 20 codes. hashcmp compares the 80 bytes in memory order with
** each code stored least significant byte first. */
struct ihash_key {
    int32_t code[IHASH_KEY_CODES];
};

/* Sets the record to an empty table. Frees nothing. */
void ihash_init(ihash_table *t);

/* Appends a copy of u. On allocation failure the table is unchanged. */
void ihash_insert(ihash_table *t, ihash_unit u);

/* Splits line at its first tab: writes a NUL over the tab and returns the
** number behind it as strtol reads it (0 when it is no number; wrapped to 32
** bits). Returns -1 and leaves line unchanged when it has no tab. */
int32_t get_radek_value(char *line);

/* Replaces the table's units with those read from fp to its end, one unit per
** line of any length ("unit<TAB>code"; a line without a tab gives code -1, an
** empty unit adds nothing, a unit keeps its first nine characters). */
void ihash_load(ihash_table *t, FILE *fp);

/* Frees the units and leaves the table empty. */
void ihash_close(ihash_table *t);

/* Returns the code of the first unit, in table order, that matches the start
** of text and sets *used to its length. At the end of text, a tab or a
** newline (or when text is NULL) returns 0 with *used 0; when nothing
** matches, returns 255 with *used 0. used may be NULL. */
int32_t ihash_charhash(const ihash_table *t, const char *text, uint32_t *used);

/* Fills key with the codes of field number field (0 = before the first tab)
** of line. Leaves key unchanged when an argument is NULL or the line has
** fewer than field tabs. */
void ihash_gethash(const ihash_table *t, ihash_key *key, const char *line, int32_t field);

/* A per-byte summary of a table for computing many keys: for each first
** character, the unit that alone decides its code, or whether the units must
** be searched. Made again whenever the table changes. */
struct ihash_fast {
    int32_t unit[256];  /* >= 0: index of that unit; -1: no unit; -2: search the table */
};

/* Fills f from t. */
void ihash_fast_init(const ihash_table *t, ihash_fast *f);

/* ihash_gethash(t, key, line, 0), with f made from t. */
void ihash_fast_gethash(const ihash_table *t, const ihash_fast *f, ihash_key *key, const char *line);

/* The sign of hashcmp of the keys ihash_fast_gethash makes of a and b, with
** f made from t; the codes are made only up to the first place the keys
** differ, so that telling whether two lines ascend costs little. */
int ihash_fast_keycmp(const ihash_table *t, const ihash_fast *f, const char *a, const char *b);

/* code0<<24 + code1<<16 + code2<<8 + code3, modulo 2^32. */
uint32_t ihash_hash2ulong(const ihash_key *key);

/* Negative, zero or positive as a sorts before, equal to or after b: the 80
** bytes of the keys compared as unsigned bytes, codes least significant byte
** first. */
int hashcmp(const ihash_key *a, const ihash_key *b);

#endif
