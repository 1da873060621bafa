// One dictionary as rows: the binary index, the collation table, the text
// file and a cache of the lines read last. Needs no window, so the grid
// table is a thin adapter over it and most of it is tested headless.
//
// Bytes meet characters here: cells are decoded with the dictionary's
// charset after the recode pairs, typed words encoded with it before them.
//
// Out of memory: an index that cannot be held loads empty, which fails the
// load as a damaged index does; a collation table keeps the units it could
// hold. Strings (lines, the cache) throw std::bad_alloc as usual; lines kept
// are bounded (kShownLineMax for display, less for keys), so a huge line
// costs no memory.
#ifndef QUILLO_DICTIONARY_MODEL_H
#define QUILLO_DICTIONARY_MODEL_H

#include "DictionaryDescriptor.h"
#include "ihash.h"
#include "ihmem.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class wxCSConv;

class DictionaryModel {
public:
    static constexpr int kCacheSlots = 100;        // lines kept; slot 99 is the newest
    static constexpr int kRecodePairs = 256;       // room for recode pairs
    static constexpr size_t kShownLineMax = 9999;  // bytes of a line kept for display
    static constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;

    DictionaryModel();
    virtual ~DictionaryModel();
    DictionaryModel(const DictionaryModel &) = delete;
    DictionaryModel &operator=(const DictionaryModel &) = delete;

    // Takes over the dictionary d names. False, with only autoSizeRows
    // changed, when its index is missing or damaged or its charset unknown.
    // False when the collation table is missing; the new index has then
    // already replaced the old one while everything else stays. A missing
    // text file still loads (rows up to the index's final entry).
    // *oldRows gets the row count before the load.
    bool LoadDictionary(const DictionaryDescriptor &d, int32_t *oldRows = nullptr);

    // Bytes of row r after trimming and recoding, from the cache or the file.
    // Empty when the text cannot be read; the cache is then left alone.
    const std::string &RowText(int32_t row);

    // Column 0: the headword; any other: the translation; decoded with the
    // dictionary's charset.
    wxString CellValue(int32_t row, int32_t col);

    // The first row whose headword sorts at or after word.
    int32_t FindRow(wxString word);

    // Applies the recode pairs in order: file to display when toFile is false,
    // display to file when true. Pairs chain, so the directions are not
    // inverses.
    void RecodeText(std::string &text, bool toFile) const;

    bool recodeActive = false;                           // recode pairs in force
    std::array<std::string, kRecodePairs> recodeFrom;    // pair i: character in the files
    std::array<std::string, kRecodePairs> recodeTo;      // pair i: character shown and typed
    int32_t recodeCount = 0;                             // pairs 0..recodeCount-1 in use
    bool autoSizeRows = false;                           // of the loaded dictionary
    ihmem_index index;                                   // the dictionary's binary index
    ihash_table collation;                               // the dictionary's collation table
    std::string textPath;                                // basePath + ".txt"
    std::array<std::string, kCacheSlots> cacheText;      // trimmed, recoded lines
    std::array<uint32_t, kCacheSlots> cacheRow;          // row of each slot; kEmptySlot when free
    int32_t rowCount = 0;                                // rows of the loaded dictionary

private:
    int32_t CountRows() const;
    std::string EncodeWord(const wxString &word, bool *cut) const;
    wxString Decode(const char *bytes, size_t len) const;

    std::unique_ptr<wxCSConv> conv;  // the dictionary's charset; null means ISO-8859-1
    std::string noText;              // what RowText returns when the file cannot be read
};

#endif
