/*
 * Builds collation tables and makes and compares sort keys from them. ihash_load splits lines into
 * units and appends them in file order; ihash_charhash searches them in that order, and
 * ihash_gethash calls it once for each place in a key. The ihash_fast functions give the same
 * codes through a 256-entry summary, which holds indexes into the table and so must be made anew
 * after a change.
 */
#include "ihash.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

void ihash_init(ihash_table *t)
{
    t->capacity = 0;
    t->last = 0;
    t->units = nullptr;
}

void ihash_insert(ihash_table *t, ihash_unit u)
{
    // last is an index, so it is 0 for an empty table and for one unit alike; only units tells
    // them apart, and the first unit must go to slot 0 without moving last.
    if (t->units == nullptr) {
        auto *units = static_cast<ihash_unit *>(std::malloc(sizeof(ihash_unit) * IHASH_GROW));
        if (units == nullptr)
            return;
        t->units = units;
        t->capacity = IHASH_GROW;
        t->last = 0;
        t->units[0] = u;
        return;
    }
    // The array is full when last is 254 of 255; the next insert makes room for 510. The check
    // before it keeps capacity within int32_t.
    if (t->last == t->capacity - 1) {
        if (t->capacity > INT32_MAX - IHASH_GROW)
            return;
        size_t bytes = sizeof(ihash_unit) * (size_t(t->capacity) + IHASH_GROW);
        auto *units = static_cast<ihash_unit *>(std::realloc(t->units, bytes));
        if (units == nullptr)
            return;
        t->units = units;
        t->capacity += IHASH_GROW;
    }
    t->units[++t->last] = u;
}

int32_t get_radek_value(char *line)
{
    char *tab = std::strchr(line, '\t');
    if (tab == nullptr)
        return -1;
    *tab = '\0';
    // strtol may set errno on a number out of range; the caller's value is put back.
    int saved = errno;
    long v = std::strtol(tab + 1, nullptr, 10);
    errno = saved;
    return int32_t(uint32_t(v));
}

/* Reads one line of any length, newline removed, into s. False at the end. */
static bool read_line(FILE *fp, std::string &s)
{
    s.clear();
    int c;
    while ((c = std::getc(fp)) != EOF) {
        if (c == '\n')
            return true;
        s.push_back(char(c));
    }
    return !s.empty();
}

void ihash_load(ihash_table *t, FILE *fp)
{
    // The old units are freed before the first line is read, so an empty stream leaves an empty
    // table.
    ihash_close(t);
    std::string line;
    while (read_line(fp, line)) {
        // This must come before strlen: it puts a NUL over the tab, so that the length is that of
        // the unit alone. "ch\t12" gives code 12 and length 2.
        int32_t code = get_radek_value(&line[0]);
        size_t n = std::strlen(line.c_str());
        if (n == 0)
            continue;
        ihash_unit u;
        // Zeroing leaves len 0 for a single character and a NUL behind the nine characters at most
        // copied into text.
        std::memset(&u, 0, sizeof u);
        u.first = line[0];
        u.code = code;
        if (n > 1) {
            if (n > IHASH_UNIT_MAX)
                n = IHASH_UNIT_MAX;
            std::memcpy(u.text, line.data(), n);
            u.len = int8_t(n);
        }
        ihash_insert(t, u);
    }
}

void ihash_close(ihash_table *t)
{
    std::free(t->units);
    ihash_init(t);
}

int32_t ihash_charhash(const ihash_table *t, const char *text, uint32_t *used)
{
    uint32_t dummy;
    if (used == nullptr)
        used = &dummy;
    *used = 0;
    // Tested before the table, so the end of a field gives IHASH_CODE_END even when there are no
    // units.
    if (text == nullptr || text[0] == '\0' || text[0] == '\t' || text[0] == '\n')
        return IHASH_CODE_END;
    if (t->units == nullptr)
        return IHASH_CODE_NONE;
    // The first match wins, not the longest: with "c" listed before "ch", the text "ch" matches
    // "c" and uses one character.
    for (int32_t i = 0; i <= t->last; i++) {
        const ihash_unit *u = &t->units[i];
        if (u->first != text[0])
            continue;
        if (u->len == 0) {
            *used = 1;
            return u->code;
        }
        /* strncmp stops at the end of text, so a shorter text never matches. */
        if (std::strncmp(text, u->text, size_t(u->len)) == 0) {
            *used = uint32_t(u->len);
            return u->code;
        }
    }
    return IHASH_CODE_NONE;
}

void ihash_gethash(const ihash_table *t, ihash_key *key, const char *line, int32_t field)
{
    if (t == nullptr || key == nullptr || line == nullptr)
        return;
    const char *p = line;
    // Steps past field tabs; p ends just behind the last of them. A line that ends sooner returns
    // before key is touched.
    for (int32_t n = 0; n < field; p++) {
        if (*p == '\0')
            return;
        if (*p == '\t')
            n++;
    }
    // Once used is 0, p stays where it is, so the remaining places get that same code: a field of
    // one unit with code 5 gives 5, 0, 0 and so on.
    for (int i = 0; i < IHASH_KEY_CODES; i++) {
        uint32_t used;
        key->code[i] = ihash_charhash(t, p, &used);
        p += used;
    }
}

void ihash_fast_init(const ihash_table *t, ihash_fast *f)
{
    for (int32_t &u : f->unit)
        u = -1;
    if (t->units == nullptr)
        return;
    /* The first unit in table order that begins with a character wins. */
    for (int32_t i = t->last; i >= 0; i--)
        f->unit[static_cast<unsigned char>(t->units[i].first)] = t->units[i].len == 0 ? i : -2;
}

namespace {

/* The code of the unit at p, as ihash_fast_gethash makes it; *used gets its
** length, 0 when the place no longer moves. */
int32_t FastCode(const ihash_table *t, const ihash_fast *f, const char *p, uint32_t *used)
{
    unsigned char c = static_cast<unsigned char>(*p);
    *used = 0;
    if (c == '\0' || c == '\t' || c == '\n')
        return IHASH_CODE_END;
    if (f->unit[c] >= 0 && t->units != nullptr) {
        *used = 1;
        return t->units[f->unit[c]].code;
    }
    // -1 means no unit begins with c, so a search could not match; only -2 needs one.
    if (f->unit[c] == -1)
        return IHASH_CODE_NONE;
    return ihash_charhash(t, p, used);
}

/* Two codes compared as hashcmp compares them: by their bytes, least
** significant first. */
int CodeCmp(int32_t a, int32_t b)
{
    // The order is by bytes, not by number: 256 (bytes 0, 1) comes before 1 (bytes 1, 0), and -1,
    // all bytes 255, comes last.
    for (int shift = 0; shift < 32; shift += 8) {
        unsigned x = (uint32_t(a) >> shift) & 0xFFu, y = (uint32_t(b) >> shift) & 0xFFu;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

void ihash_fast_gethash(const ihash_table *t, const ihash_fast *f, ihash_key *key, const char *line)
{
    if (t == nullptr || key == nullptr || line == nullptr)
        return;
    const char *p = line;
    for (int i = 0; i < IHASH_KEY_CODES; i++) {
        uint32_t used = 0;
        int32_t code = FastCode(t, f, p, &used);
        key->code[i] = code;
        if (used == 0) {
            /* The place no longer moves: every further code is the same. */
            for (int j = i + 1; j < IHASH_KEY_CODES; j++)
                key->code[j] = code;
            return;
        }
        p += used;
    }
}

int ihash_fast_keycmp(const ihash_table *t, const ihash_fast *f, const char *a, const char *b)
{
    if (t == nullptr || f == nullptr || a == nullptr || b == nullptr)
        return 0;
    int i = 0;
    /* Equal characters that are units by themselves give equal codes. */
    for (; i < IHASH_KEY_CODES && *a == *b; i++, a++, b++) {
        unsigned char c = static_cast<unsigned char>(*a);
        if (c == '\0' || c == '\t' || c == '\n')
            return 0; /* both fields end: every further code is the end */
        // A character that may begin a longer unit stops the skipping, so that a and b stay at the
        // start of a unit: "cha" and "cz" must be compared from the 'c', not from behind it.
        if (f->unit[c] < 0 || t->units == nullptr)
            break;
    }
    for (; i < IHASH_KEY_CODES; i++) {
        uint32_t usedA = 0, usedB = 0;
        int32_t codeA = FastCode(t, f, a, &usedA), codeB = FastCode(t, f, b, &usedB);
        if (int d = CodeCmp(codeA, codeB))
            return d;
        // Both must have stopped. A unit may itself have code 0 or 255, so equal codes can come
        // from one place that moves and one that does not, and later codes may still differ.
        if (usedA == 0 && usedB == 0)
            return 0; /* neither place moves: every further code is the same */
        a += usedA;
        b += usedB;
    }
    return 0;
}

uint32_t ihash_hash2ulong(const ihash_key *key)
{
    // Codes 1, 2, 3, 4 give 0x01020304. A code above 255 runs into the byte above it: 256 in the
    // second place adds 1 to the first.
    return (uint32_t(key->code[0]) << 24) + (uint32_t(key->code[1]) << 16) +
           (uint32_t(key->code[2]) << 8) + uint32_t(key->code[3]);
}

int hashcmp(const ihash_key *a, const ihash_key *b)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Here memory already holds each code least significant byte first, so memcmp gives the same
    // order as the loop below.
    return std::memcmp(a->code, b->code, sizeof a->code);
#else
    for (int i = 0; i < IHASH_KEY_CODES; i++) {
        uint32_t x = uint32_t(a->code[i]), y = uint32_t(b->code[i]);
        for (int shift = 0; shift < 32; shift += 8) {
            int d = int((x >> shift) & 0xff) - int((y >> shift) & 0xff);
            if (d != 0)
                return d;
        }
    }
    return 0;
#endif
}
