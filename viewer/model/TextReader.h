// A dictionary's text file read line by line from any position: the model's
// rows and lookups, and the pass that gathers line marks, read through it.
// Reads start small, as one row needs little, and grow while a long run of
// lines is read.
#ifndef QUILLO_TEXT_READER_H
#define QUILLO_TEXT_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What tells one state of a file from another: the same device, inode, size
// and modification time are taken as the same text.
struct FileId {
    uint64_t dev = 0, ino = 0, size = 0;
    int64_t mtimeSec = -1, mtimeNsec = 0;

    // The identity of the open file fd; the empty one when it cannot be told.
    static FileId Of(int fd);
    bool operator==(const FileId &o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtimeSec == o.mtimeSec &&
               mtimeNsec == o.mtimeNsec;
    }
    bool operator!=(const FileId &o) const { return !(*this == o); }
};

// The text file of the loaded dictionary, kept open while the file at its
// path stays the same. Replaced, rewritten or truncated, it is opened
// again; gone, it is closed. Whether it changed is told by the kernel's
// notices on the file and the folders its path passes through last (an
// empty read when nothing happened), so a lookup costs no stat of the
// path; where notices cannot be had, by a stat on every use.
// Reads go through pread, so a file cut short under an open descriptor
// only reads less.
class KeptText {
public:
    KeptText() = default;
    ~KeptText() { Close(); }
    KeptText(const KeptText &) = delete;
    KeptText &operator=(const KeptText &) = delete;

    // Closes the file open now; the next Current() opens path.
    void Reset(const std::string &path);

    // The descriptor of the file at the path, opened again when that is no
    // longer the file open; -1 when it cannot be opened.
    int Current();
    // The identity of the file Current() returned last.
    const FileId &Id() const { return id; }

private:
    void Close();
    // Asks for notices of changes to the file open now; on failure the
    // path is looked at on every use.
    void Watch();
    // Whether a notice came since the last look (or none can come).
    bool MayHaveChanged();

    std::string path;
    int fd = -1;
    int notices = -1;  // inotify descriptor while the open file is watched
    FileId id;
};

class TextReader {
public:
    static constexpr size_t kFirstRead = 4096;
    static constexpr size_t kLongestRead = 65536;

    // Reads through fd, which stays the caller's; reads start at firstRead
    // bytes after each seek and grow up to longestRead bytes.
    explicit TextReader(int fd, size_t firstRead = kFirstRead, size_t longestRead = kLongestRead);
    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;

    bool Ok() const { return fd >= 0; }
    // Whether a read failed (as opposed to reaching the end).
    bool Error() const { return failed; }

    // The next line read starts at pos. Bytes already read past pos are
    // kept, so moving forward inside the last read costs no read.
    void Seek(uint64_t pos);

    // Reads one line of any length up to its line feed and keeps its first
    // keep bytes (line feed not kept, a carriage return before it dropped as
    // text mode elsewhere would). False at the end of the file, where it
    // reads nothing and leaves out as it was. *consumed gets the bytes read,
    // line feed included.
    bool ReadLine(std::string &out, size_t keep, uint64_t *consumed = nullptr);

    // Reads end at stop while they start before it (a line that goes on
    // past stop is still read whole): for reading a known stretch alone.
    void ReadUpTo(uint64_t stop) { limit = stop; }

    // The next line when it lies whole in the bytes already read and has no
    // carriage return before its line feed: where it starts, ended by its
    // line feed, valid until the next read; *consumed gets its bytes, line
    // feed included. Null otherwise, reading nothing: ReadLine reads it then.
    const char *BufferedLine(uint64_t *consumed);

    const int fd;  // -1 when the file could not be opened

private:
    // Reads on after the bytes consumed; false at the end or on an error.
    bool Fill();

    std::vector<char> buf;
    const size_t first, longest;
    size_t want, begin = 0, end = 0;
    uint64_t bufPos = 0;  // file position of buf[0]
    uint64_t limit = UINT64_MAX;
    bool failed = false;
};

#endif
