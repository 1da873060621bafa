// Line marks: where lines start inside the large groups of a dictionary's
// text, so that a row or a lookup inside a group reads from the nearest mark
// instead of from the group's first line.
//
// A group is the run of lines one index entry leads to, from the entry's line
// to the next entry's. Mark k (k >= 1) of a group is the byte position of its
// line k * kSpacing, so with the marks known a read passes at most kSpacing
// lines before its target. A group also keeps how many of its lines, from
// the first, are known to ascend by key: lookups bisect the marks inside
// that run.
//
// Marks are gathered by the reads themselves, a Scan each, as they pass
// lines: only the mark after the last one known is taken, so a group's marks
// run from its start without a gap. A first visit costs no more than reading
// forward, and the marks take about an eighth of a byte per line read.
// After a load, a pass in the background (MarkPass) gathers those of every
// large group at once, the same way, into marks of its own that the model
// then takes over.
// They hold for one text file: the model clears them on every load, and each
// read checks the file it opened against the one they were taken from.
#ifndef QUILLO_LINE_MARKS_H
#define QUILLO_LINE_MARKS_H

#include "TextReader.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class LineMarks {
public:
    // The first eight codes of a key packed into one number, the first code
    // in the top byte, so that two packed keys compare as the keys' first
    // eight codes do; false when a code lies outside 0..255 and so does not
    // fit.
    static bool PackLead(const int32_t *codes, uint64_t *packed);

    static constexpr uint32_t kSpacing = 32;  // lines between two marks: a read of one row covers them

    // One group's marks and run, as a view into the LineMarks that hold
    // them: valid until those marks next change.
    class Group {
    public:
        // How many marks stand at or before the group's line offset.
        uint64_t MarksUpTo(uint64_t offset) const;
        // How many marks stand inside the run of lines known to ascend, and
        // at or before the group's line offset.
        uint64_t SortedMarksUpTo(uint64_t offset) const;
        // Where the group's line k * kSpacing starts; 1 <= k <= MarksUpTo().
        uint64_t Mark(uint64_t k) const { return at[k - 1]; }
        // The first eight codes of mark k's line, packed as PackLead does;
        // false when they are not known.
        bool Lead(uint64_t k, uint64_t *codes) const
        {
            if (k == 0 || k > leads)
                return false;
            *codes = lead[k - 1];
            return true;
        }

    private:
        friend class LineMarks;
        const uint32_t *at = nullptr;    // at[k - 1]: mark k, the start of a line that exists
        uint32_t marks = 0;              // marks in at
        const uint64_t *lead = nullptr;  // lead[k - 1]: mark k's first eight codes, for the first marks
        uint32_t leads = 0;              // codes in lead
        uint32_t sorted = 0;             // lines from the first known to ascend by key
    };

    class Scan;

    // Forgets every mark and the file they were taken from: another
    // dictionary is loaded.
    void Clear();

    // Keeps the marks when id is the text file they were taken from;
    // otherwise drops them and takes id's file as theirs. False when they
    // were dropped.
    bool SameFile(const FileId &id);

    // The marks of the group of index entry `entry` into *group; false when
    // it has none.
    bool Find(uint32_t entry, Group *group) const;
    // How many groups have marks or a run.
    size_t GroupCount() const { return packed.entry.size() + loose.size(); }

    // For a pass that gathers whole groups: the file read, and one group's
    // marks (at[k - 1] the start of its line k * kSpacing) and run.
    void SetFile(const FileId &id) { file = id; }
    // lead[k - 1], when there, has the first codes of mark k's line.
    void Put(uint32_t entry, const std::vector<uint32_t> &at, uint32_t sorted,
             const std::vector<uint64_t> &lead);
    // Takes over the groups of other, gathered from the same file; other's
    // group of an entry replaces this one's.
    void Absorb(LineMarks &&other);
    // Gives back the room the groups' arrays grew into: a pass calls it
    // once it has gathered every group.
    void ShrinkToFit();

private:
    // The groups a pass gathers (tens of thousands in a large dictionary)
    // lie packed in a few arrays, in ascending order of their entries: a
    // container of small vectors would take about three times their bytes.
    // Groups found by the model's own reads, few and growing, are loose.
    struct Packed {
        std::vector<uint32_t> entry;      // the groups' index entries, ascending
        std::vector<uint32_t> sorted;     // sorted[i]: group i's run
        std::vector<uint32_t> firstMark;  // group i's marks: at[firstMark[i] .. firstMark[i + 1])
        std::vector<uint32_t> firstLead;  // and its codes: lead[firstLead[i] .. firstLead[i + 1])
        std::vector<uint32_t> at;
        std::vector<uint64_t> lead;

        // Adds a group after every one held; false when e is not above them.
        bool Append(uint32_t e, const uint32_t *marks, size_t markCount, uint32_t run,
                    const uint64_t *codes, size_t codeCount);
        void Clear() { *this = Packed(); }
        void ShrinkToFit();
    };
    struct Loose {
        std::vector<uint32_t> at;
        std::vector<uint64_t> lead;
        uint32_t sorted = 0;
    };

    static Group ViewOf(const Loose &g);
    // Copies a packed group into the loose ones, so that it can grow.
    Loose &LooseCopy(uint32_t entry);

    Packed packed;
    std::unordered_map<uint32_t, Loose> loose;  // by index entry; one here hides a packed one
    FileId file;                                // the text file the marks were taken from
};

// What one read forward through a group passes: the marks after those known
// and how far the run of ascending lines reaches. Keep() adds them to the
// group; a scan made without marks keeps nothing.
class LineMarks::Scan {
public:
    // A scan through the group of index entry groupEntry; with owner null it
    // keeps nothing (the lines read belong to no group).
    Scan(LineMarks *owner, uint32_t groupEntry);

    // The group's marks known before the scan; null when there are none.
    const Group *Known() const { return haveKnown ? &known : nullptr; }

    // The group's line offset starts at pos. Lines are passed in order,
    // none left out after the first.
    void Line(uint64_t offset, uint64_t pos);

    // Whether the line at offset comes right after the run of lines known to
    // ascend, so that its key decides whether the run grows; the first line
    // (offset 0) starts the run.
    bool NextInRun(uint64_t offset) const { return marks && offset == sorted; }
    // The line NextInRun named ascends: its key is not below the key before.
    void GrowRun() { sorted++; }

    // Adds the marks and the run found to the group.
    void Keep();

private:
    LineMarks *marks;
    uint32_t entry;
    Group known;
    bool haveKnown = false;
    std::vector<uint32_t> fresh;  // marks past the known ones, in order
    uint64_t sorted;              // the run of ascending lines so far
};

#endif
