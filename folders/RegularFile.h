// Opening the files the viewer reads. They are outside input: a FIFO must
// not stop start-up waiting for a writer, a device such as /dev/zero must
// not be read without end, and a folder is no file. Only regular files are
// opened; anything else reads as missing. Needs no toolkit, so the
// configuration reader and the dictionary model share it.
#ifndef QUILLO_REGULAR_FILE_H
#define QUILLO_REGULAR_FILE_H

#include <cstddef>
#include <cstdio>
#include <string>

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

#endif
