// Whether a dictionary that is not shown has an entry beginning with a
// typed word: its index and collation table kept in memory, the text read
// only within the one group of lines a word longer than four units falls
// in (a large group is bisected, not read whole).
// The window marks each dictionary's button with the answer after every
// search.
//
// "Begins with" is by sort key under the dictionary's own collation and
// charset: the word's codes up to its end equal the first codes of the
// first line at or after the word. So under a table with the unit "ch",
// "c" does not begin "chata".
#ifndef QUILLO_DICTIONARY_PROBE_H
#define QUILLO_DICTIONARY_PROBE_H

#include "DictionaryDescriptor.h"
#include "ihash.h"
#include "ihmem.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class DictionaryModel;
class wxCSConv;

class DictionaryProbe {
public:
    // The most bytes taken as one group of lines: a damaged index (an entry
    // pointing far back, or a last entry before a huge text) must not turn
    // a keystroke into a read of the whole text. No line is read past the
    // group's end, so a huge line costs no more than its group.
    static constexpr uint64_t kMaxGroupBytes = 16u << 20;
    // Bytes of a group read line by line; a larger one is bisected first.
    static constexpr uint64_t kScanBytes = 8192;

    DictionaryProbe();
    ~DictionaryProbe();
    DictionaryProbe(const DictionaryProbe &) = delete;
    DictionaryProbe &operator=(const DictionaryProbe &) = delete;

    // Loads the index and the collation table d names. False, answering no
    // to every word, when the index is missing or damaged, the table missing
    // or the charset unknown, as the model fails such a dictionary.
    bool Load(const DictionaryDescriptor &d);

    // The recode pairs in force are read from pairs at each lookup (they are
    // loaded after the dictionaries); they apply only when d's line names no
    // charset. Null: no pairs.
    void UseRecodePairs(const DictionaryModel *pairs) { recodePairs = pairs; }

    // Whether some headword's key begins with word's key. The empty word
    // begins every loaded dictionary.
    bool HasEntryBeginningWith(const wxString &word) const;

    bool Loaded() const { return loaded; }
    // Bytes held for the index, the table and the rest of the probe.
    size_t MemoryBytes() const;

private:
    ihash_key WordKey(const wxString &word) const;
    // Reads entry e's group for the first line at or after key; true when
    // its first n codes are key's.
    bool GroupHasPrefix(uint32_t e, const ihash_key &key, int n) const;

    ihmem_index index;
    ihash_table collation;
    ihash_fast fastUnits;
    std::unique_ptr<wxCSConv> conv;  // null means ISO-8859-1
    std::string textPath;
    bool recodeApplies = true;
    bool loaded = false;
    const DictionaryModel *recodePairs = nullptr;
};

#endif
