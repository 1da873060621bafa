// Whether a dictionary that is not shown has an entry beginning with a
// typed word: its collation table kept in memory, its index searched in
// its file (SampledIndex), the text read only within the one group of lines
// a word longer than four units falls in (a large group is bisected, not
// read whole).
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
#include "DictionaryFiles.h"
#include "ihash.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class DictionaryModel;

class DictionaryProbe {
public:
    // The most bytes of text one answer reads. Bisecting a group costs a
    // few KiB a step however large it is, but a step that lands inside a
    // line reads on to its end: lines of megabytes could turn a keystroke
    // into a read of the whole text. Past this the answer is "maybe".
    static constexpr uint64_t kMaxReadBytes = 4u << 20;
    // Bytes of a group read line by line; a larger one is bisected first.
    static constexpr uint64_t kScanBytes = 8192;

    enum class Answer { kNo, kYes, kMaybe };

    DictionaryProbe() = default;
    DictionaryProbe(const DictionaryProbe &) = delete;
    DictionaryProbe &operator=(const DictionaryProbe &) = delete;

    // Loads the files d names as the model would (DictionaryFiles.h). False,
    // answering no to every word, when the model would refuse them.
    bool Load(const DictionaryDescriptor &d);

    // The recode pairs in force are read from pairs at each lookup (they are
    // loaded after the dictionaries); they apply only when d's line names no
    // charset. Null: no pairs.
    void UseRecodePairs(const DictionaryModel *pairs) { recodePairs = pairs; }

    // Whether some headword's key begins with word's key. The empty word
    // begins every loaded dictionary. A word in double quotes is the word
    // between them; a pattern ("?" or "*" in it, DictionaryModel::FindRow)
    // is a maybe. Otherwise maybe only when the group the word falls in
    // could not be read within kMaxReadBytes. No when the files
    // can no longer be read as loaded (the index cut short, the text gone),
    // as a switch to the dictionary would then find nothing either.
    Answer Look(const wxString &word) const;
    // Look's answer for a mark: a maybe is marked, so that a mark never
    // says no to a word the dictionary has.
    bool HasEntryBeginningWith(const wxString &word) const { return Look(word) != Answer::kNo; }

    bool Loaded() const { return loaded; }
    // Bytes held for the index, the table and the rest of the probe.
    size_t MemoryBytes() const;

private:
    ihash_key WordKey(const wxString &word) const;
    // Reads the group of lines from start to end for the first line at or
    // after key; yes when its first n codes are key's.
    Answer GroupHasPrefix(uint64_t start, uint64_t end, const ihash_key &key, int n) const;

    DictionaryFiles files;
    ihash_fast fastUnits{};
    bool loaded = false;
    const DictionaryModel *recodePairs = nullptr;
};

#endif
