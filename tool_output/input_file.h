/*
** Inputs the tools read: only regular files. A pipe, a device or a folder
** given as an input would block the open, never end or fail late; each is
** refused with a message naming the file.
*/
#ifndef QUILLO_INPUT_FILE_H
#define QUILLO_INPUT_FILE_H

#include <cstdio>
#include <string>

/* Opens path for reading as a descriptor (close-on-exec, blocking once
** open). A FIFO is opened without waiting for a writer and then refused.
** label names the file in messages ("dictionary x.tab", or just the path);
** -1 with *err on failure. */
int OpenRegularInputFd(const std::string &path, const std::string &label, std::string *err);

/* The same as a stream opened with mode ("r" or "rb"); null on failure. */
FILE *OpenRegularInput(const std::string &path, const std::string &label, const char *mode, std::string *err);

#endif
