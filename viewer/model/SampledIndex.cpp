#include "SampledIndex.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint64_t kHeadBytes = 4;
constexpr uint64_t kEntryBytes = 12;

uint32_t GetLe32(const unsigned char *b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

ihmem_entry EntryAt(const unsigned char *b)
{
    return {GetLe32(b), GetLe32(b + 4), GetLe32(b + 8)};
}

// Reads exactly n bytes at pos; false when the file ends before them.
bool ReadExactly(int fd, unsigned char *buf, size_t n, uint64_t pos)
{
    while (n > 0) {
        const ssize_t got = pread(fd, buf, n, off_t(pos));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buf += got;
        n -= size_t(got);
        pos += uint64_t(got);
    }
    return true;
}

} // namespace

void SampledIndex::Close()
{
    if (fd >= 0)
        close(fd);
    fd = -1;
    last = 0;
    samples.clear();
    samples.shrink_to_fit();
}

bool SampledIndex::Load(int file)
{
    Close();
    if (file < 0)
        return false;
    fd = file;
    struct stat st;
    unsigned char head[kHeadBytes];
    if (fstat(fd, &st) != 0 || !ReadExactly(fd, head, sizeof head, 0) || GetLe32(head) == UINT32_MAX ||
        uint64_t(st.st_size) != kHeadBytes + kEntryBytes * (uint64_t(GetLe32(head)) + 1)) {
        Close();
        return false;
    }
    last = GetLe32(head);

    // Read in long runs of whole strides, each run's first entries kept:
    // the whole file passes through one small buffer.
    constexpr uint32_t kStridesARead = 16;
    std::vector<unsigned char> buf(size_t(kStride) * kStridesARead * kEntryBytes);
    samples.reserve(last / kStride + 1);
    for (uint64_t first = 0; first <= last; first += uint64_t(kStride) * kStridesARead) {
        const uint64_t count = std::min<uint64_t>(uint64_t(kStride) * kStridesARead, uint64_t(last) + 1 - first);
        if (!ReadExactly(fd, buf.data(), size_t(count * kEntryBytes), kHeadBytes + first * kEntryBytes)) {
            Close();
            return false;
        }
        for (uint64_t i = 0; i < count; i += kStride)
            samples.push_back(GetLe32(&buf[size_t(i * kEntryBytes)]));
    }
    return true;
}

bool SampledIndex::ReadEntries(uint32_t first, uint32_t count, ihmem_entry *out) const
{
    unsigned char buf[(kStride + 1) * kEntryBytes];
    if (count > kStride + 1 || !ReadExactly(fd, buf, count * kEntryBytes, kHeadBytes + first * kEntryBytes))
        return false;
    for (uint32_t i = 0; i < count; i++)
        out[i] = EntryAt(buf + i * kEntryBytes);
    return true;
}

bool SampledIndex::FindHash(uint32_t hash, Place *place) const
{
    *place = Place();
    if (fd < 0)
        return false;
    // The stretch from the last sample not above the hash to the next
    // sample, which is read too: it is the entry after the stretch's last.
    const size_t k = size_t(std::upper_bound(samples.begin(), samples.end(), hash) - samples.begin());
    const uint32_t first = k == 0 ? 0 : uint32_t(k - 1) * kStride;
    const uint32_t count = uint32_t(std::min<uint64_t>(kStride + 1, uint64_t(last) + 1 - first));
    ihmem_entry entries[kStride + 1];
    if (!ReadEntries(first, count, entries) || entries[0].hash != samples[first / kStride])
        return false;
    if (k == 0) {
        place->hasNext = true;
        place->next = entries[0];
        return true;
    }
    const uint32_t j = uint32_t(std::upper_bound(entries, entries + count, hash,
                                                 [](uint32_t h, const ihmem_entry &e) { return h < e.hash; }) -
                                entries);
    // The next sample is above the hash, so j stops before it.
    if (j == 0 || (j == count && first + count - 1 < last))
        return false;
    place->found = true;
    place->at = entries[j - 1];
    place->hasNext = j < count;
    if (place->hasNext)
        place->next = entries[j];
    return true;
}
