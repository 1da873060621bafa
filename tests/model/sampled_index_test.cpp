// The index searched in its file: the same entry as a search of the whole
// index in memory, and a file changed under it answers nothing.
#include "SampledIndex.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr uint32_t kStride = SampledIndex::kStride;

// Entries with ascending hashes three apart, from 10 on.
std::vector<IndexEntry> Entries(uint32_t count)
{
    std::vector<IndexEntry> entries;
    for (uint32_t i = 0; i < count; i++)
        entries.push_back({10 + 3 * i, 100 * i, 2 * i});
    return entries;
}

bool LoadFile(SampledIndex &index, const std::string &path)
{
    return index.Load(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

TEST(SampledIndex, FindsWhatTheWholeIndexFinds)
{
    // One entry, a stride, a stride and one, several strides and a part.
    for (uint32_t count : {1u, kStride, kStride + 1, 3 * kStride + 5}) {
        TempDir dir;
        const std::vector<IndexEntry> entries = Entries(count);
        WriteIndex(dir / "d.ind", entries);
        SampledIndex index;
        ASSERT_TRUE(LoadFile(index, dir / "d.ind")) << count;
        EXPECT_EQ(index.Last(), count - 1);
        std::vector<uint32_t> hashes = {0, 9, UINT32_MAX};
        for (const IndexEntry &e : entries)
            for (uint32_t h : {e.hash - 1, e.hash, e.hash + 1})
                hashes.push_back(h);
        for (uint32_t h : hashes) {
            // The last entry not above h, by looking at every one.
            int64_t at = -1;
            for (size_t i = 0; i < entries.size(); i++)
                if (entries[i].hash <= h)
                    at = int64_t(i);
            SampledIndex::Place p;
            ASSERT_TRUE(index.FindHash(h, &p)) << count << " " << h;
            ASSERT_EQ(p.found, at >= 0) << count << " " << h;
            if (p.found) {
                EXPECT_EQ((IndexEntry{p.at.hash, p.at.fpos, p.at.line}), entries[size_t(at)]) << h;
            }
            const size_t next = size_t(at + 1);
            ASSERT_EQ(p.hasNext, next < entries.size()) << count << " " << h;
            if (p.hasNext) {
                EXPECT_EQ((IndexEntry{p.next.hash, p.next.fpos, p.next.line}), entries[next]) << h;
            }
        }
        EXPECT_LT(index.MemoryBytes(), sizeof(SampledIndex) + 64);
    }
}

TEST(SampledIndex, RefusesWhatIsNoIndexAndFailsOnAFileChangedUnderIt)
{
    TempDir dir;
    const std::string whole = IndexBytes(Entries(2 * kStride + 7));
    for (const std::string &bytes : {std::string(), whole.substr(0, 3), whole.substr(0, whole.size() - 1),
                                     whole + "x", std::string("\xFF\xFF\xFF\xFF", 4) + whole.substr(4)}) {
        WriteFile(dir / "bad.ind", bytes);
        SampledIndex index;
        EXPECT_FALSE(LoadFile(index, dir / "bad.ind")) << bytes.size();
        SampledIndex::Place p;
        EXPECT_FALSE(index.FindHash(10, &p));
    }
    EXPECT_FALSE(SampledIndex().Load(-1));

    // Cut short under the open file: the stretches gone fail, those left
    // still answer; rewritten in place with other hashes, a stretch fails.
    WriteFile(dir / "d.ind", whole);
    SampledIndex index;
    ASSERT_TRUE(LoadFile(index, dir / "d.ind"));
    ASSERT_EQ(truncate((dir / "d.ind").c_str(), off_t(4 + 12 * (kStride + 3))), 0);
    SampledIndex::Place p;
    EXPECT_TRUE(index.FindHash(10 + 3 * 5, &p));
    EXPECT_FALSE(index.FindHash(10 + 3 * (kStride + 10), &p));
    EXPECT_FALSE(index.FindHash(UINT32_MAX, &p));
    std::vector<IndexEntry> shifted = Entries(2 * kStride + 7);
    for (IndexEntry &e : shifted)
        e.hash += 1;
    WriteFile(dir / "d2.ind", whole);
    SampledIndex rewritten;
    ASSERT_TRUE(LoadFile(rewritten, dir / "d2.ind"));
    {
        std::fstream f(dir / "d2.ind", std::ios::in | std::ios::out | std::ios::binary);
        const std::string bytes = IndexBytes(shifted);
        f.write(bytes.data(), std::streamsize(bytes.size()));
    }
    EXPECT_FALSE(rewritten.FindHash(10 + 3 * 5, &p));
}

} // namespace
