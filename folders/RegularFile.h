// Opening the files the programs read. They are outside input: a FIFO must
// not stop a program waiting for a writer, a device such as /dev/zero must
// not be read without end, and a folder is no file. Only regular files are
// opened. Needs no toolkit: the viewer treats anything else as missing, the
// tools name it in a message (tool_output's input_file).
#ifndef QUILLO_REGULAR_FILE_H
#define QUILLO_REGULAR_FILE_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include <sys/types.h>

// Opens path read-only (close-on-exec) when it names a regular file
// (symbolic links followed), looking before and after the open so that no
// device is opened and the open never waits on a FIFO put in its place.
// The descriptor, or -1: with *type set to the file-type bits of what path
// is when it is no regular file, else with errno telling why it could not
// be opened (*type then 0).
int OpenRegularFd(const std::string &path, mode_t *type);

// Opens path for reading, in stdio mode mode, when it names a regular file
// (symbolic links followed); null for anything else and for a file that
// cannot be opened. Never waits: the open cannot block on a FIFO put in the
// file's place meanwhile. The caller closes the stream.
FILE *OpenRegularFile(const std::string &path, const char *mode = "rb");

// Reads at most maxBytes of the regular file path into *text. False, with
// *text empty, when path is no regular file or cannot be opened or read.
// *complete, when given, tells whether the file ended within maxBytes.
bool ReadRegularFile(const std::string &path, std::string *text, size_t maxBytes,
                     bool *complete = nullptr);

// Closes a stream on every path out.
struct FileCloser {
    void operator()(FILE *fp) const { std::fclose(fp); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

#endif
