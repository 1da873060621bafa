/*
** Reading a collation table, done the same way by dictbuild, the viewer and
** the lookup, so that the keys an index was built with are the keys looked
** up in it.
*/
#ifndef QUILLO_COLLATION_FILE_H
#define QUILLO_COLLATION_FILE_H

#include "ihash.h"

#include <cstddef>
#include <cstdint>
#include <string>

/* The most of a table file that is read: whole lines up to it are taken,
** the rest is left. A language's table is one line a unit, a few hundred
** units and under 2 KB; 64 KiB holds thousands, and as a line is at least
** two bytes, no file gives more than 32,768 units: a file that is no table
** cannot fill memory or make the search for each character's unit long. */
constexpr size_t kCollationBytesMax = size_t(64) << 10;

/* What loading a table met; each caller decides what of it to refuse. */
struct CollationLoad {
    bool read = false;   /* the text was read: a regular file, memory for it */
    bool units = false;  /* at least one unit was loaded */
};

/* Calls each(line, number) for every line of a table's text, numbered from
** 1, carriage returns at its end removed; stops when each returns false
** and returns whether it went through. */
template <class Each>
bool ForEachTableLine(const std::string &text, Each each)
{
    uint64_t lineNo = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        size_t len = end - at;
        while (len > 0 && text[at + len - 1] == '\r')
            len--;
        if (!each(text.substr(at, len), ++lineNo))
            return false;
        at = end + 1;
    }
    return true;
}

/* Replaces t's units with the table text holds: a byte order mark at its
** start and carriage returns at line ends are left out, and each line is
** read as ihash_load reads it. When no memory is left to read it, t is
** left as it was and read is false. */
CollationLoad LoadCollationBytes(std::string text, ihash_table *t);

/* Reads the table in the regular file path (never waiting on a FIFO or
** reading a device) into t as LoadCollationBytes does. When the file cannot
** be read, t is left as it was and read is false. */
CollationLoad LoadCollationFile(const std::string &path, ihash_table *t);

#endif
