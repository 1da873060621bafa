// Loading one dictionary's files for the viewer: the converter of its
// charset, its collation table and its binary index. The model showing a
// dictionary and the probes marking the others load them alike, so a
// dictionary the model would refuse marks no button.
#ifndef QUILLO_DICTIONARY_FILES_H
#define QUILLO_DICTIONARY_FILES_H

#include "DictionaryDescriptor.h"
#include "SampledIndex.h"
#include "ihash.h"
#include "ihmem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class wxCSConv;

// A converter for a dictionary's charset: null for ISO-8859-1 (and ASCII),
// which keep bytes as they are. False for a name the charset library does
// not know (CanonicalCharset), as the folding and the lookup refuse it.
bool MakeCharsetConv(const std::string &charset, std::unique_ptr<wxCSConv> &conv);

// The longest text a dictionary can have: the index keeps a line's offset
// in 32 bits, so no line can start further in.
constexpr uint64_t kMaxTextBytes = uint64_t(1) << 32;

// What a dictionary's files hold once loaded; frees what was not taken.
struct DictionaryFiles {
    DictionaryFiles();
    ~DictionaryFiles();
    DictionaryFiles(const DictionaryFiles &) = delete;
    DictionaryFiles &operator=(const DictionaryFiles &) = delete;

    // The whole index in memory, for the model: every row is found in it.
    ihmem_index index;
    // The index searched in its file, for a probe: one search a keystroke.
    SampledIndex sampled;
    ihash_table collation;
    std::unique_ptr<wxCSConv> conv;  // the charset's; null means ISO-8859-1
    std::string textPath;            // basePath + ".txt"
    bool recodeApplies = true;       // no charset named on the dictionary's line
};

enum class IndexForm { kWhole, kSampled };

// Loads the files d names, the index in the form asked for. False, with
// *files holding no index or table, when the charset is unknown, the index
// missing or damaged, the collation table missing, or the text longer than
// kMaxTextBytes. A missing text still loads.
bool LoadDictionaryFiles(const DictionaryDescriptor &d, IndexForm form, DictionaryFiles *files);

#endif
