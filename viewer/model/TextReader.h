// A dictionary's text file read line by line from any position, opened for
// one use: the model's rows and lookups read through it. Reads start small,
// as one row needs little, and grow while a long run of lines is read.
#ifndef QUILLO_TEXT_READER_H
#define QUILLO_TEXT_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TextReader {
public:
    explicit TextReader(const std::string &path);
    ~TextReader();
    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;

    bool Ok() const { return fd >= 0; }
    // Whether a read failed (as opposed to reaching the end).
    bool Error() const { return failed; }

    void Seek(uint64_t pos);

    // Reads one line of any length up to its line feed and keeps its first
    // keep bytes (line feed not kept, a carriage return before it dropped as
    // text mode elsewhere would). False at the end of the file, where it
    // reads nothing and leaves out as it was. *consumed gets the bytes read,
    // line feed included.
    bool ReadLine(std::string &out, size_t keep, uint64_t *consumed = nullptr);

    const int fd;  // -1 when the file could not be opened

private:
    // Reads on after the bytes consumed; false at the end or on an error.
    bool Fill();

    static constexpr size_t kFirstRead = 4096;
    static constexpr size_t kLongestRead = 65536;

    std::vector<char> buf;
    size_t want = kFirstRead, begin = 0, end = 0;
    uint64_t bufPos = 0;  // file position of buf[0]
    bool failed = false;
};

#endif
