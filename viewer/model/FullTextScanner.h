// Full-text search of a dictionary's text file: the rows (line numbers) whose
// headword or translation holds a term, ignoring case and diacritics unless
// the term is quoted; and the headwords that begin with a word so folded.
//
// ScanText does one search from the calling thread, which shares the file's
// pieces out among threads of the search's own and hands their rows on in
// file order; FullTextScanner runs one search at a time in the background,
// cancelled by the next Start, and keeps the rows as they come. Neither
// needs the toolkit.
//
// The file is read, never written, in pieces through one descriptor, so a
// file that shrinks or grows meanwhile ends the search with the state
// Changed instead of a fault. A line is searched in its first MiB only.
#ifndef QUILLO_FULL_TEXT_SCANNER_H
#define QUILLO_FULL_TEXT_SCANNER_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What the user typed, in the dictionary's bytes: a term in double quotes
// matches exactly (the quotes removed); anything else matches folded, with
// "?" for any one character and "*" for any run of them within a field. A
// term of wildcards alone finds nothing.
struct FullTextQuery {
    std::string term;
    bool exact = false;

    static FullTextQuery Parse(const std::string &typed);
};

struct ScanRequest {
    enum class Mode {
        Contains,        // headword or translation holds the term
        HeadwordPrefix,  // headword begins with the term
    };
    std::string path;     // the dictionary text file
    std::string charset;  // of the file, as the configuration names it; empty is ISO-8859-1
    FullTextQuery query;  // in the file's bytes (recode pairs already applied)
    // The byte shown for each byte of the file (256 bytes, the recode pairs
    // of one byte each) or empty: a folded search folds the text so mapped,
    // as the grid shows it, and the term (in the file's bytes) alike.
    std::string recode;
    Mode mode = Mode::Contains;
    uint32_t maxHits = UINT32_MAX;  // stop after this many
    uint32_t rowLimit = UINT32_MAX; // lines from here on are no rows (the model's row count)
    bool distinctHeadwords = false; // skip a hit whose headword equals the hit's before
    unsigned threads = 0;           // threads that search pieces; 0: the cores the load leaves idle
};

enum class ScanState {
    Running,
    Done,       // the whole file, or maxHits, was searched
    Cancelled,  // stopped on request; the rows found so far are kept
    Failed,     // the file could not be opened (no rows) or a read failed (rows before it kept)
    Changed,    // the file was changed or replaced during the search; rows may be stale
};

// One hit: its row, its headword in the file's bytes when asked for, and
// whether the term stands there as a whole word (a search of the text only).
struct ScanHit {
    uint32_t row;
    std::string headword;
    bool wholeWord = false;
};

// Runs a search, calling onHits on this thread with the rows of each piece of
// the file in ascending order (headwords filled when wantHeadwords). Every
// thread of the search reads cancel before each piece it takes, a quarter
// of a MiB.
// An empty term, or one holding a line feed or tab, finds nothing.
ScanState ScanText(const ScanRequest &req, const std::atomic<bool> &cancel, bool wantHeadwords,
                   const std::function<void(std::vector<ScanHit> &)> &onHits);

// The first n distinct headwords, in dictionary order, whose folded form
// begins with the folded word (the suggestions for a word no headword
// begins with). Runs on this thread; a full read of the file at worst.
std::vector<ScanHit> FindFoldedHeadwords(const std::string &path, const std::string &charset,
                                         const std::string &word, uint32_t n, uint32_t rowLimit,
                                         const std::atomic<bool> *cancel = nullptr);

// Where the typed query (UTF-8, as Parse gives it) matches in the UTF-8
// text of a cell, folded as a search folds it, "?" and "*" as wildcards
// unless the query is exact: [begin, end) ranges of the cell's characters,
// ascending and apart, for the window to mark.
std::vector<std::pair<size_t, size_t>> MatchedCharacters(const std::string &cell, const FullTextQuery &query);

class FullTextScanner {
public:
    // The first screen of rows is handed on as soon as it is found; after it,
    // onProgress is called at most once in this many milliseconds.
    static constexpr uint32_t kFirstScreen = 40;
    static constexpr int kProgressMs = 50;

    FullTextScanner() = default;
    ~FullTextScanner();
    FullTextScanner(const FullTextScanner &) = delete;
    FullTextScanner &operator=(const FullTextScanner &) = delete;

    // Cancels the search under way, drops its rows and starts req. A search
    // that ends Changed drops its rows too: they may name lines the file no
    // longer has, or others than the term was found in. onProgress
    // runs on the search's thread (the window posts itself an event from it)
    // after new rows are kept, and once more when the search ends; it must
    // not call Start, Cancel or Wait, which wait for that thread. The
    // destructor cancels, so whatever onProgress uses must outlive the
    // scanner.
    void Start(const ScanRequest &req, std::function<void()> onProgress = nullptr);
    // Stops the search under way and waits for it; its rows are kept.
    void Cancel();
    // Waits for the search to end by itself.
    void Wait();

    ScanState State() const;
    uint32_t Generation() const;  // one more on every Start
    // Hits come in two runs, each in file order: first the rows where the
    // term stands as a whole word, then the rest. A whole-word hit found
    // later moves the rest down by one.
    size_t HitCount() const;
    // The row of hit i; kNoRow when i is past the hits (a search that ended
    // Changed drops those it had, after the window took some up).
    uint32_t Hit(size_t i) const;
    static constexpr uint32_t kNoRow = UINT32_MAX;
    // Rows of hits [from, from + n), fewer at the end.
    std::vector<uint32_t> Hits(size_t from, size_t n) const;
    // Bytes kept for the rows found (for the memory goal).
    size_t HitBytes() const;

private:
    void Run(ScanRequest req, std::function<void()> onProgress);

    uint32_t RowOf(size_t i) const;  // under lock

    mutable std::mutex lock;
    std::vector<uint32_t> wholeRows;  // ascending: the term as a whole word; shrunk to fit at the end
    std::vector<uint32_t> rows;       // ascending: the other hits; shrunk to fit at the end
    ScanState state = ScanState::Done;
    std::atomic<bool> cancel{false};
    uint32_t generation = 0;
    std::thread worker;
};

#endif
