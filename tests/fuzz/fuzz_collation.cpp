// Collation table file, then sort keys of fuzzed text over that table.
// Input: the table file, a "%%" line, then lines of text to key.
#include "fuzz_support.h"
#include "ihash.h"

#include <cstring>

namespace {

// Aborts unless the table keeps its invariants, for the fuzzer to report. A table without an array
// must have both counters at zero.
void CheckTable(const ihash_table &t)
{
    if (t.units == nullptr) {
        if (t.capacity != 0 || t.last != 0)
            std::abort();
        return;
    }
    // last is the index of the final unit, not a count, so it stays below capacity and the loop
    // includes it.
    if (t.last < 0 || t.last >= t.capacity)
        std::abort();
    for (int32_t i = 0; i <= t.last; i++) {
        const ihash_unit &u = t.units[i];
        size_t n = strnlen(u.text, sizeof u.text);
        if (n == sizeof u.text)  // text must stay terminated
            std::abort();
        // A len of 0 goes with an empty text, leaving the unit its first character alone.
        // Otherwise len is the length of text, at least 2, and first repeats its first byte: "ch"
        // needs len 2 and first 'c'.
        if (u.len == 0 ? n != 0 : (u.len < 2 || u.len > IHASH_UNIT_MAX || n != size_t(u.len) || u.text[0] != u.first))
            std::abort();
        if (u.first == '\0')
            std::abort();
    }
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> parts = fuzz::SplitParts(data, size, 2);

    ihash_table t;
    ihash_init(&t);
    // Loading twice also covers replacing a filled table.
    for (int round = 0; round < 2; round++) {
        FILE *fp = fuzz::OpenBytes(parts[0]);
        ihash_load(&t, fp);
        std::fclose(fp);
        CheckTable(t);
    }

    ihash_key prev;
    std::memset(&prev, 0, sizeof prev);
    for (const std::string &line : fuzz::Lines(parts[1])) {
        const char *s = line.c_str();
        size_t len = std::strlen(s);
        // The last round stands on the terminator, where no bytes remain and used must come back
        // as 0.
        for (size_t at = 0; at <= len; at++) {
            uint32_t used = 99;
            ihash_charhash(&t, s + at, &used);
            if (used > len - at || used > IHASH_UNIT_MAX)
                std::abort();
        }
        size_t tabs = 0;
        for (size_t i = 0; i < len; i++)
            tabs += s[i] == '\t';
        for (int32_t field = 0; field <= 3; field++) {
            ihash_key k, again;
            // The filler pattern shows whether a call wrote to the key at all, and gives the
            // repeat below a different starting content.
            std::memset(&k, 0xa5, sizeof k);
            ihash_key before = k;
            ihash_gethash(&t, &k, s, field);
            // A line with n tabs has fields 0 to n. For "a\tb", fields 2 and 3 do not exist and
            // must leave the key untouched.
            if (size_t(field) > tabs) {
                if (std::memcmp(&k, &before, sizeof k) != 0)
                    std::abort();
                continue;
            }
            std::memset(&again, 0, sizeof again);
            ihash_gethash(&t, &again, s, field);
            // One key began as filler and the other as zeros, so equality shows that the old
            // content does not leak into the comparison.
            if (hashcmp(&k, &again) != 0)
                std::abort();
            // Swapping the operands must flip the order. Signs are compared because the size of
            // the result carries no promise.
            if (Sign(hashcmp(&k, &prev)) != -Sign(hashcmp(&prev, &k)))
                std::abort();
            uint32_t h = ihash_hash2ulong(&k);
            // The codes are added, not packed, so one above 255 carries into the next byte: a
            // second code of 256 adds 0x01000000. The sum is then cut to 32 bits.
            uint64_t want = (uint64_t(uint32_t(k.code[0])) << 24) + (uint64_t(uint32_t(k.code[1])) << 16) +
                            (uint64_t(uint32_t(k.code[2])) << 8) + uint32_t(k.code[3]);
            if (h != uint32_t(want))
                std::abort();
            prev = k;
        }
    }
    // A null key, a null table and a second close must all be harmless.
    ihash_gethash(&t, nullptr, "x", 0);
    ihash_gethash(nullptr, &prev, "x", 0);
    ihash_close(&t);
    ihash_close(&t);
    return 0;
}
