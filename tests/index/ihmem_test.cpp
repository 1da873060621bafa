/*
 * Checks the in-memory index of hash, file position and line entries: insertion, search by column,
 * clamped reads and the saved form. Index builds one from a list of hashes, while SaveToString and
 * LoadFromString pass it through temporary files so the exact bytes can be compared or damaged.
 * The last field is the index of the last entry, so it is 0 for one entry and for none; a null
 * entries pointer marks the empty index.
 */
#include "ihmem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The search result when a lone entry lies above the value; also used as an index far past the end
// and as an all-ones field.
const uint32_t kNone = 0xFFFFFFFFu;

struct Index {
    ihmem_index ix;
    Index() { ihmem_init(&ix); }
    explicit Index(const std::vector<uint32_t> &hashes) : Index()
    {
        // Neighbouring hashes must differ, since ihmem_insert skips a repeat and later entries
        // would no longer sit at index i.
        for (size_t i = 0; i < hashes.size(); i++)
            ihmem_insert(&ix, hashes[i], uint32_t(100 * i), uint32_t(i));
    }
    ~Index() { ihmem_close(&ix); }
};

std::string SaveToString(const ihmem_index *ix)
{
    FILE *fp = std::tmpfile();
    ihmem_save(ix, fp);
    // The position after saving is the number of bytes written; the rewind is also what lets the
    // stream change from writing to reading.
    std::string out(size_t(std::ftell(fp)), '\0');
    std::rewind(fp);
    size_t n = std::fread(&out[0], 1, out.size(), fp);
    out.resize(n);
    std::fclose(fp);
    return out;
}

void LoadFromString(ihmem_index *ix, const std::string &bytes)
{
    FILE *fp = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::rewind(fp);
    ihmem_load(ix, fp);
    std::fclose(fp);
}

std::string Le32(uint32_t v)
{
    // Low byte first, whatever the machine's own order: 0x01020304 becomes 4, 3, 2, 1.
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

}  // namespace

TEST(BinaryIndex, InsertSkipsOnlyTheLastEqualHash)
{
    Index x;
    ihmem_insert(&x.ix, 7, 1, 10);
    ihmem_insert(&x.ix, 7, 2, 20);
    ihmem_insert(&x.ix, 9, 3, 30);
    // Only the newest entry is compared, and that is 9 now, so this 7 is stored again as entry 2.
    ihmem_insert(&x.ix, 7, 4, 40);
    ASSERT_EQ(x.ix.last, 2u);
    EXPECT_EQ(x.ix.capacity, IHMEM_GROW);
    EXPECT_EQ(ihmem_gethash(&x.ix, 0), 7u);
    EXPECT_EQ(ihmem_getfpos(&x.ix, 0), 1u);   // the skipped insertion changed nothing
    EXPECT_EQ(ihmem_getline(&x.ix, 0), 10u);
    EXPECT_EQ(ihmem_gethash(&x.ix, 1), 9u);
    EXPECT_EQ(ihmem_gethash(&x.ix, 2), 7u);
}

TEST(BinaryIndex, Find)
{
    // The answer is the last entry not above the value: 45 gives entry 3, which holds 40. Below
    // the first hash, two or more entries give 0 but a single one gives kNone.
    Index five({10, 20, 30, 40, 50}), one({10}), two({10, 20});
    struct {
        const Index *x;
        uint32_t value, want;
    } cases[] = {
        {&five, 5, 0},  {&five, 10, 0}, {&five, 15, 0},     {&five, 40, 3},  {&five, 45, 3},
        {&five, 50, 4}, {&five, 1000, 4}, {&one, 10, 0},    {&one, 11, 0},   {&one, 9, kNone},
        {&two, 5, 0},   {&two, 15, 0},  {&two, 20, 1},      {&two, 99, 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(ihmem_find_hash(&c.x->ix, c.value), c.want)
            << "last " << c.x->ix.last << ", value " << c.value;

    // The other columns: fpos is 100 * i, line is i.
    EXPECT_EQ(ihmem_find_fpos(&five.ix, 250), 2u);
    EXPECT_EQ(ihmem_find_line(&five.ix, 3), 3u);
    // Column numbers 3 and -1 give 0, where 45 among the hashes gives 3.
    EXPECT_EQ(ihmem_find(&five.ix, 45, 3), 0u);
    EXPECT_EQ(ihmem_find(&five.ix, 45, -1), 0u);
    Index empty;
    EXPECT_EQ(ihmem_find_hash(&empty.ix, 5), 0u);
}

TEST(BinaryIndex, FindAgreesWithLinearSearchOnAscendingColumns)
{
    // Starts at 2 because a single entry answers kNone for values below it, which the linear
    // search here doesn't model.
    for (uint32_t n = 2; n <= 70; n++) {
        std::vector<uint32_t> hashes;
        for (uint32_t i = 0; i < n; i++)
            hashes.push_back(10 + 3 * i);
        Index x(hashes);
        // The last hash is 7 + 3 * n, so the values run from below the first hash to 12 past the
        // last.
        for (uint32_t v = 0; v < 20 + 3 * n; v++) {
            uint32_t want = 0;
            for (uint32_t i = 0; i < n; i++)
                if (hashes[i] <= v)
                    want = i;
            ASSERT_EQ(ihmem_find_hash(&x.ix, v), want) << "n " << n << " v " << v;
        }
    }
}

TEST(BinaryIndex, GettersClampToLast)
{
    Index x({10, 20, 30});
    EXPECT_EQ(ihmem_getline(&x.ix, 3), 2u);
    EXPECT_EQ(ihmem_getline(&x.ix, kNone), 2u);
    EXPECT_EQ(ihmem_getfpos(&x.ix, kNone), 200u);
    Index one({10});
    // The search gives kNone here, and the clamp turns it into entry 0, so a caller can use the
    // result unchecked.
    EXPECT_EQ(ihmem_getfpos(&one.ix, ihmem_find_hash(&one.ix, 9)), 0u);
    Index empty;
    EXPECT_EQ(ihmem_gethash(&empty.ix, 0), 0u);
    EXPECT_EQ(ihmem_getfpos(&empty.ix, 5), 0u);
    EXPECT_EQ(ihmem_getline(&empty.ix, kNone), 0u);
}

TEST(BinaryIndex, FileLayout)
{
    Index one;
    ihmem_insert(&one.ix, 0x01020304, 0x0A0B0C0D, kNone);
    // The file starts with last, not the count, so one entry is written as 0; then come hash,
    // position and line, four bytes each.
    EXPECT_EQ(SaveToString(&one.ix), Le32(0) + Le32(0x01020304) + Le32(0x0A0B0C0D) + Le32(kNone));

    Index five({10, 20, 30, 40, 50});
    std::string bytes = SaveToString(&five.ix);
    EXPECT_EQ(bytes.size(), 16u + 12u * 4);

    Index back;
    LoadFromString(&back.ix, bytes);
    ASSERT_NE(back.ix.entries, nullptr);
    EXPECT_EQ(back.ix.last, 4u);
    EXPECT_EQ(back.ix.capacity, 5u);
    for (uint32_t i = 0; i < 5; i++) {
        EXPECT_EQ(ihmem_gethash(&back.ix, i), 10 * (i + 1));
        EXPECT_EQ(ihmem_getfpos(&back.ix, i), 100 * i);
        EXPECT_EQ(ihmem_getline(&back.ix, i), i);
    }
    ihmem_insert(&back.ix, 60, 0, 0);  // full after a load: grows at once
    EXPECT_EQ(back.ix.capacity, 5u + IHMEM_GROW);
    EXPECT_EQ(back.ix.last, 5u);

    Index empty;
    // Nothing at all is written, because a leading 0 would announce one entry.
    EXPECT_EQ(SaveToString(&empty.ix), "");
}

TEST(BinaryIndex, GrowsByFixedSteps)
{
    Index x;
    // One insertion more than a single step holds, each with a new hash so that none is skipped.
    for (uint32_t i = 0; i <= IHMEM_GROW; i++)
        ihmem_insert(&x.ix, i, i, i);
    EXPECT_EQ(x.ix.capacity, 2 * IHMEM_GROW);
    EXPECT_EQ(x.ix.last, IHMEM_GROW);
    EXPECT_EQ(ihmem_getline(&x.ix, IHMEM_GROW), IHMEM_GROW);
}

TEST(BinaryIndex, DamagedFilesLoadAsEmpty)
{
    // A file loads only if its length is exactly 4 + 12 * (last + 1) bytes. For the two largest
    // counts that product is a multiple of 2^32, so 32-bit arithmetic would take the entries for
    // zero bytes.
    std::string entry = Le32(1) + Le32(2) + Le32(3);
    struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"count only", Le32(0)},
        {"half a count", "\x01\x00"},
        {"one entry short", Le32(1) + entry},
        {"a byte short", Le32(0) + entry.substr(0, 11)},
        {"a byte too many", Le32(0) + entry + "x"},
        {"an entry too many", Le32(0) + entry + entry},
        {"all-ones count", Le32(kNone) + entry},
        {"huge count", Le32(0x7FFFFFFF) + entry},
    };
    for (auto &c : cases) {
        Index x({5, 6});  // a previous content is discarded either way
        LoadFromString(&x.ix, c.bytes);
        EXPECT_EQ(x.ix.entries, nullptr) << c.what;
        EXPECT_EQ(x.ix.last, 0u) << c.what;
        EXPECT_EQ(x.ix.capacity, 0u) << c.what;
        // After a failed load the index still answers searches and reads, with 0 as for a new one.
        EXPECT_EQ(ihmem_find_hash(&x.ix, 5), 0u) << c.what;
        EXPECT_EQ(ihmem_getfpos(&x.ix, 0), 0u) << c.what;
    }
}
