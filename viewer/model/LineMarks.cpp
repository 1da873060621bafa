/*
 * Keeps, for groups of lines keyed by entry, the position of each kSpacing-th line, a packed lead
 * for some of these marks and the length of the group's sorted run. Groups put in ascending entry
 * order are packed end to end in shared arrays; one that comes out of order or is extended later
 * lives in a loose map, which hides a packed group of the same entry. A Scan starts from what is
 * known of one group, gathers further marks line by line and stores them on Keep. SameFile drops
 * everything when the file's identity differs. Group views point into this storage, so take them
 * afresh after a change.
 */
#include "LineMarks.h"

#include <algorithm>
#include <utility>

// Mark i (from 0) stands for offset (i + 1) * kSpacing: offset 0 has none, and offset kSpacing is
// the first to give 1.
uint64_t LineMarks::Group::MarksUpTo(uint64_t offset) const
{
    return std::min<uint64_t>(offset / kSpacing, marks);
}

uint64_t LineMarks::Group::SortedMarksUpTo(uint64_t offset) const
{
    // An empty run has no last line; without this test, sorted - 1 would wrap around.
    if (sorted == 0)
        return 0;
    // The run's last line is at offset sorted - 1, so a run of kSpacing lines covers no mark and
    // one of kSpacing + 1 covers the first.
    return std::min<uint64_t>(MarksUpTo(offset), (sorted - 1) / kSpacing);
}

// Packs eight codes, the first in the highest byte, so comparing two results as numbers compares
// the codes in order: 65, 66 and six zeros give 0x4142000000000000. A code outside 0 to 255 fails
// and leaves *packed untouched.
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

bool LineMarks::Packed::Append(uint32_t e, const uint32_t *marks, size_t markCount, uint32_t run,
                               const uint64_t *codes, size_t codeCount)
{
    // Entries must strictly ascend, since Find searches them by halves; a duplicate or late entry
    // is refused with nothing changed.
    if (!entry.empty() && e <= entry.back())
        return false;
    // Both index arrays hold one element more than entry, so group i spans [i] to [i + 1]: groups
    // of 2 and 3 marks give 0, 2, 5.
    if (entry.empty()) {
        firstMark.push_back(0);
        firstLead.push_back(0);
    }
    entry.push_back(e);
    sorted.push_back(run);
    at.insert(at.end(), marks, marks + markCount);
    lead.insert(lead.end(), codes, codes + codeCount);
    firstMark.push_back(uint32_t(at.size()));
    firstLead.push_back(uint32_t(lead.size()));
    return true;
}

void LineMarks::Packed::ShrinkToFit()
{
    entry.shrink_to_fit();
    sorted.shrink_to_fit();
    firstMark.shrink_to_fit();
    firstLead.shrink_to_fit();
    at.shrink_to_fit();
    lead.shrink_to_fit();
}

void LineMarks::ShrinkToFit()
{
    packed.ShrinkToFit();
}

void LineMarks::Clear()
{
    packed.Clear();
    loose.clear();
    file = FileId();
}

// False means the marks held were dropped and id is now the file they belong to.
bool LineMarks::SameFile(const FileId &id)
{
    if (id == file)
        return true;
    packed.Clear();
    loose.clear();
    file = id;
    return false;
}

LineMarks::Group LineMarks::ViewOf(const Loose &g)
{
    Group v;
    v.at = g.at.data();
    v.marks = uint32_t(g.at.size());
    v.lead = g.lead.data();
    v.leads = uint32_t(g.lead.size());
    v.sorted = g.sorted;
    return v;
}

bool LineMarks::Find(uint32_t entry, Group *group) const
{
    // Loose first: a packed group of the same entry is out of date.
    auto it = loose.find(entry);
    if (it != loose.end()) {
        *group = ViewOf(it->second);
        return true;
    }
    const auto &ids = packed.entry;
    const auto p = std::lower_bound(ids.begin(), ids.end(), entry);
    if (p == ids.end() || *p != entry)
        return false;
    const size_t i = size_t(p - ids.begin());
    group->at = packed.at.data() + packed.firstMark[i];
    group->marks = packed.firstMark[i + 1] - packed.firstMark[i];
    group->lead = packed.lead.data() + packed.firstLead[i];
    group->leads = packed.firstLead[i + 1] - packed.firstLead[i];
    group->sorted = packed.sorted[i];
    return true;
}

LineMarks::Loose &LineMarks::LooseCopy(uint32_t entry)
{
    auto it = loose.find(entry);
    if (it != loose.end())
        return it->second;
    Group v;
    // Look up before loose[entry] creates an empty group, which Find would return instead of the
    // packed one.
    const bool packedOne = Find(entry, &v);
    Loose &g = loose[entry];
    if (packedOne) {
        g.at.assign(v.at, v.at + v.marks);
        g.lead.assign(v.lead, v.lead + v.leads);
        g.sorted = v.sorted;
    }
    return g;
}

void LineMarks::Put(uint32_t entry, const std::vector<uint32_t> &at, uint32_t sorted,
                    const std::vector<uint64_t> &lead)
{
    // A lead belongs to the mark of the same index, so surplus leads are cut; fewer leads than
    // marks are allowed.
    const size_t leads = std::min(lead.size(), at.size());
    // An entry already loose must stay so, or the old loose group would hide the appended one.
    if (loose.count(entry) == 0 &&
        packed.Append(entry, at.data(), at.size(), sorted, lead.data(), leads))
        return;
    Loose &g = LooseCopy(entry);
    g.at = at;
    g.lead.assign(lead.begin(), lead.begin() + ptrdiff_t(leads));
    g.sorted = sorted;
}

void LineMarks::Absorb(LineMarks &&other)
{
    // A pass's parts come in ascending order of their entries: their packed
    // groups join this one's end to end.
    Packed &from = other.packed;
    // A loose group of this one's would hide the packed group that replaces it.
    if (!loose.empty())
        for (uint32_t e : from.entry)
            loose.erase(e);
    if (packed.entry.empty()) {
        packed = std::move(from);
    } else if (!from.entry.empty() && from.entry.front() > packed.entry.back()) {
        // The other's indexes count from its own arrays, so they are shifted by the sizes here
        // before the append. With 5 marks here, its 0, 2, 3 adds 7 and 8; its leading 0 is skipped
        // because the closing 5 already stands for it.
        const uint32_t marksBefore = uint32_t(packed.at.size());
        const uint32_t leadsBefore = uint32_t(packed.lead.size());
        packed.entry.insert(packed.entry.end(), from.entry.begin(), from.entry.end());
        packed.sorted.insert(packed.sorted.end(), from.sorted.begin(), from.sorted.end());
        for (size_t i = 1; i < from.firstMark.size(); i++) {
            packed.firstMark.push_back(marksBefore + from.firstMark[i]);
            packed.firstLead.push_back(leadsBefore + from.firstLead[i]);
        }
        packed.at.insert(packed.at.end(), from.at.begin(), from.at.end());
        packed.lead.insert(packed.lead.end(), from.lead.begin(), from.lead.end());
    } else {
        // Entries that overlap or precede those here can't be appended in order, so they go loose
        // and override their packed namesakes.
        for (size_t i = 0; i < from.entry.size(); i++) {
            Loose &g = loose[from.entry[i]];
            g.at.assign(from.at.begin() + from.firstMark[i], from.at.begin() + from.firstMark[i + 1]);
            g.lead.assign(from.lead.begin() + from.firstLead[i], from.lead.begin() + from.firstLead[i + 1]);
            g.sorted = from.sorted[i];
        }
    }
    // Last, because the other's loose groups are newer than its packed ones and must win here too.
    for (auto &g : other.loose)
        loose[g.first] = std::move(g.second);
    other.Clear();
}

LineMarks::Scan::Scan(LineMarks *owner, uint32_t groupEntry)
    : marks(owner), entry(groupEntry)
{
    if (marks)
        haveKnown = marks->Find(entry, &known);
    sorted = haveKnown ? known.sorted : 0;
}

void LineMarks::Scan::Line(uint64_t offset, uint64_t pos)
{
    if (!marks || offset % kSpacing != 0 || pos > UINT32_MAX)
        return;
    // Marks are taken without gaps: with 2 known and none fresh, only offset 3 * kSpacing is
    // accepted. Known lines walked again add nothing, and after a missed mark no later one is
    // taken.
    const size_t next = (haveKnown ? known.marks : 0) + fresh.size() + 1;
    if (offset / kSpacing == next)
        fresh.push_back(uint32_t(pos));
}

void LineMarks::Scan::Keep()
{
    // A group with neither marks nor a longer run is not worth an entry:
    // most groups are shorter than kSpacing lines.
    if (!marks || (fresh.empty() && !(haveKnown && sorted > known.sorted)))
        return;
    Loose &g = marks->LooseCopy(entry);
    g.at.insert(g.at.end(), fresh.begin(), fresh.end());
    g.sorted = uint32_t(std::min<uint64_t>(sorted, UINT32_MAX));
    // The insert may have moved the array the old view pointed to. With the view renewed and fresh
    // emptied, Line goes on counting from the stored marks, so Keep can be called repeatedly
    // during a scan.
    known = ViewOf(g);
    haveKnown = true;
    fresh.clear();
}
