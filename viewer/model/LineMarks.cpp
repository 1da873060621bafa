#include "LineMarks.h"

#include <algorithm>
#include <utility>

uint64_t LineMarks::Group::MarksUpTo(uint64_t offset) const
{
    return std::min<uint64_t>(offset / kSpacing, at.size());
}

uint64_t LineMarks::Group::SortedMarksUpTo(uint64_t offset) const
{
    if (sorted == 0)
        return 0;
    return std::min<uint64_t>(MarksUpTo(offset), (sorted - 1) / kSpacing);
}

void LineMarks::Clear()
{
    groups.clear();
    file = FileId();
}

bool LineMarks::SameFile(const FileId &id)
{
    if (id == file)
        return true;
    groups.clear();
    file = id;
    return false;
}

bool LineMarks::PackLead(const int32_t *codes, uint64_t *packed)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; i++) {
        if (codes[i] < 0 || codes[i] > 255)
            return false;
        v = (v << 8) | uint64_t(codes[i]);
    }
    *packed = v;
    return true;
}

void LineMarks::Put(uint32_t entry, std::vector<uint32_t> at, uint32_t sorted, std::vector<uint64_t> lead)
{
    Group &g = groups[entry];
    g.at = std::move(at);
    lead.resize(std::min(lead.size(), g.at.size()));
    g.lead = std::move(lead);
    g.sorted = sorted;
}

void LineMarks::Absorb(LineMarks &&other)
{
    if (groups.empty()) {
        groups.swap(other.groups);
        return;
    }
    for (auto &g : other.groups)
        groups[g.first] = std::move(g.second);
    other.groups.clear();
}

const LineMarks::Group *LineMarks::Find(uint32_t entry) const
{
    auto it = groups.find(entry);
    return it == groups.end() ? nullptr : &it->second;
}

LineMarks::Scan::Scan(LineMarks *owner, uint32_t groupEntry)
    : marks(owner), entry(groupEntry), known(nullptr)
{
    if (marks) {
        auto it = marks->groups.find(entry);
        if (it != marks->groups.end())
            known = &it->second;
    }
    sorted = known ? known->sorted : 0;
}

void LineMarks::Scan::Line(uint64_t offset, uint64_t pos)
{
    if (!marks || offset % kSpacing != 0 || pos > UINT32_MAX)
        return;
    const size_t next = (known ? known->at.size() : 0) + fresh.size() + 1;
    if (offset / kSpacing == next)
        fresh.push_back(uint32_t(pos));
}

void LineMarks::Scan::Keep()
{
    // A group with neither marks nor a longer run is not worth an entry:
    // most groups are shorter than kSpacing lines.
    if (!marks || (fresh.empty() && !(known && sorted > known->sorted)))
        return;
    Group &g = known ? *known : marks->groups[entry];
    g.at.insert(g.at.end(), fresh.begin(), fresh.end());
    g.sorted = uint32_t(std::min<uint64_t>(sorted, UINT32_MAX));
    known = &g;
    fresh.clear();
}
