// One dictionary as rows: the binary index, the collation table, the text
// file and a cache of the lines read last. Needs no window, so the grid
// table is a thin adapter over it and most of it is tested headless.
//
// The text file stays open while it stays the same file (KeptText). Each
// load starts a pass in the background that gathers the line marks of the
// large groups (MarkPass); until it ends, rows and lookups read as they
// would without it, and the next one after it ends takes its marks over.
// Every other operation runs on the caller's one thread.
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
#include "DictionaryFiles.h"
#include "FullTextScanner.h"
#include "LineMarks.h"
#include "TextReader.h"
#include "ihash.h"
#include "ihmem.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MarkPass;
class wxCSConv;

class DictionaryModel {
public:
    static constexpr int kCacheSlots = 100;        // lines kept; slot 99 is the newest
    static constexpr int kRecodePairs = 256;       // room for recode pairs
    static constexpr size_t kShownLineMax = 9999;  // bytes of a line kept for display
    static constexpr size_t kEntryMax = 65536;     // bytes of a line kept for its whole entry
    static constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;

    DictionaryModel();
    virtual ~DictionaryModel();
    DictionaryModel(const DictionaryModel &) = delete;
    DictionaryModel &operator=(const DictionaryModel &) = delete;

    // Takes over the dictionary d names. False, with only autoSizeRows
    // changed, when its index is missing or damaged, its collation table
    // missing, its charset unknown or its text too long (DictionaryFiles.h).
    // A missing text file still loads (rows
    // up to the index's final entry).
    // *oldRows gets the row count before the load.
    bool LoadDictionary(const DictionaryDescriptor &d, int32_t *oldRows = nullptr);

    // Bytes of row r after trimming and recoding, from the cache or the file.
    // Empty when the text cannot be read; the cache is then left alone.
    const std::string &RowText(int32_t row);

    // Column 0: the headword; any other: the translation; decoded with the
    // dictionary's charset.
    wxString CellValue(int32_t row, int32_t col);

    // The first row whose headword sorts at or after word. A word with "?"
    // (any one character) or "*" (any run of them) is a pattern: the first
    // row whose headword begins with a match of it, ignoring case and
    // diacritics as the full-text search does; with none, the row the
    // letters before its first wildcard lead to. A word in double quotes is
    // looked up as it stands between them, wildcards and all.
    int32_t FindRow(wxString word);

    // A row's whole entry, decoded as its cells are but neither cut at the
    // display limit nor split at a second tab: the row's line with the
    // continuation lines of a long entry joined back (DictionaryEntry.cpp).
    struct Entry {
        wxString headword;     // before the first tab
        wxString translation;  // between the first and the second tab
        wxString notes;        // after the second tab, further tabs kept
        bool cut = false;      // the line was longer than the bytes kept, or the joined entry too long
        bool read = false;     // false when the row could not be read
    };
    // The first most bytes of the line are kept.
    Entry WholeEntry(int32_t row, size_t most = kEntryMax);

    // Whether row's headword begins with word under the collation: the
    // codes of the word's units (the 20 a sort key holds) open the row's
    // key, so "c" does not begin "chata" where "ch" is a unit of its own.
    // One key comparison for the row FindRow found last; any other row is
    // read. A pattern or a quoted word is taken as FindRow takes it: a
    // pattern begins a headword whose folded start matches it. False for a
    // row that cannot be read (DictionaryEntry.cpp).
    bool BeginsWith(int32_t row, const wxString &word);
    // Whether lineKey begins with wordKey's codes up to wordKey's end.
    static bool KeyBeginsWith(const ihash_key &lineKey, const ihash_key &wordKey);

    // A search of the loaded dictionary for typed text (quoted: exact),
    // which is put in the file's bytes as a typed word is for a lookup. A
    // character the charset lacks is taken folded; one that has no bytes
    // even so leaves the term empty, which finds nothing. A folded search
    // folds the text with the recode pairs applied, as the grid shows it.
    ScanRequest TextSearch(const wxString &typed, ScanRequest::Mode mode) const;

    // Whether the pass started by the last load still gathers line marks.
    bool MarksPassRunning() const;
    // Waits for that pass and takes its marks; the next reads use them.
    void WaitForMarksPass();

    // Applies the recode pairs in order: file to display when toFile is false,
    // display to file when true. Pairs chain, so the directions are not
    // inverses. Nothing changes for a dictionary whose line names its
    // charset: it is shown through that charset alone.
    void RecodeText(std::string &text, bool toFile) const;
    // The recode pairs in force, file to display, as a map of bytes: 256
    // bytes, the one shown for each byte of the file; empty when no pair
    // applies. A byte whose pairs make more or less than one byte keeps
    // itself.
    std::string RecodeMap() const;
    // The recode pairs in force as pairs of bytes, file to display, in
    // order; none while no pair is in force. A pair of more or less than a
    // byte a side is left out.
    std::vector<std::pair<char, char>> RecodeBytePairs() const;
    // The dictionary the last successful load took over; empty before one.
    const DictionaryDescriptor &Loaded() const { return loaded; }

    bool recodeActive = false;                           // recode pairs in force
    std::array<std::string, kRecodePairs> recodeFrom;    // pair i: character in the files
    std::array<std::string, kRecodePairs> recodeTo;      // pair i: character shown and typed
    int32_t recodeCount = 0;                             // pairs 0..recodeCount-1 in use
    bool recodeApplies = true;                           // the loaded dictionary takes the pairs
    bool autoSizeRows = false;                           // of the loaded dictionary
    ihmem_index index;                                   // the dictionary's binary index
    ihash_table collation;                               // the dictionary's collation table
    std::string textPath;                                // basePath + ".txt"
    std::array<std::string, kCacheSlots> cacheText;      // trimmed, recoded lines
    std::array<uint32_t, kCacheSlots> cacheRow;          // row of each slot; kEmptySlot when free
    int32_t rowCount = 0;                                // rows of the loaded dictionary
    std::string charset;  // of the dictionary loaded, as its descriptor names it
    bool marksPassOnLoad = true;  // whether a load starts the pass that gathers line marks

private:
    // The text file, open, with the marks taken over from a finished pass
    // and checked against it; -1 when it cannot be opened.
    int OpenText();
    // Takes the marks of a finished pass.
    void TakePassMarks();
    void StopPass();

    // Reads row r, untrimmed and cut after keep bytes, through f; false
    // when it cannot be read.
    bool ReadRow(TextReader &f, uint32_t r, std::string &text, size_t keep = kShownLineMax);
    bool FirstLineOfEntry(TextReader &f, int32_t &row, std::string &line, size_t most);
    void JoinContinuations(TextReader &f, int32_t row, const std::string &headword, std::string &text, bool &cut);
    // FindRow and BeginsWith for a word taken as it stands.
    int32_t FindLiteralRow(const wxString &word);
    bool LiteralBeginsWith(int32_t row, const wxString &word);
    // FindRow and BeginsWith for a pattern (PatternLookup.cpp).
    int32_t FindPatternRow(const wxString &pattern);
    bool HeadwordMatches(int32_t row, const wxString &pattern);
    // The sort key of a typed word.
    ihash_key WordKey(const wxString &word) const;
    // How many of group's marks, up to its line lastOffset, start a line
    // that sorts before the word: the marks bisected lie in the group's run
    // of ascending lines.
    uint64_t MarksBefore(TextReader &f, const LineMarks::Group &group, const ihash_key &wordKey,
                         uint64_t lastOffset) const;
    int32_t CountRows() const;

    std::string EncodeWord(const wxString &word, bool *cut) const;
    wxString Decode(const char *bytes, size_t len) const;

    std::unique_ptr<wxCSConv> conv;  // the dictionary's charset; null means ISO-8859-1
    std::string noText;              // what RowText returns when the file cannot be read
    DictionaryDescriptor loaded;     // as the last successful load was given it

    KeptText textFile;              // the text file, open while it stays the same
    std::unique_ptr<MarkPass> pass;  // gathers the marks of the large groups after a load
    LineMarks marks;  // where lines start inside the large groups read so far
    // After a row is read: the entry it was read from and where the next
    // line starts, so that reading down a screen reads one line a row.
    uint32_t nextEntry = 0, nextRow = 0;
    uint64_t nextPos = 0, nextBack = 0;  // nextBack: start of the row read
    bool nextValid = false;
    ihash_fast fastUnits;  // for the keys of many lines under collation

    // The row FindRow returned last and its line's sort key, when that line
    // was the last one it read; cleared by every load.
    struct Found {
        bool known = false;
        int32_t row = 0;
        ihash_key key{};
    } found;
};

#endif
