/*
 * Turns the text of a collation table into units. LoadCollationFile reads a bounded part of the
 * file and passes it to LoadCollationBytes, which cleans the lines and feeds them to ihash_load
 * through a stream in memory.
 */
#include "collation_file.h"

#include "RegularFile.h"

CollationLoad LoadCollationBytes(std::string text, ihash_table *t)
{
    CollationLoad load;
    load.read = true;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::string lines;
    lines.reserve(text.size());
    ForEachTableLine(text, [&lines](const std::string &line, uint64_t) {
        lines.append(line).push_back('\n');
        return true;
    });
    // Some fmemopen versions refuse a size of 0, so an empty text is handled here: read, but
    // without units.
    if (lines.empty()) {
        ihash_close(t);
        return load;
    }
    // The stream reads from the buffer of lines, which must stay unchanged until fp closes.
    FilePtr fp(fmemopen(&lines[0], lines.size(), "r"));
    if (!fp)
        return CollationLoad{};
    ihash_load(t, fp.get());  // replaces the units it had
    load.units = t->units != nullptr;
    return load;
}

CollationLoad LoadCollationFile(const std::string &path, ihash_table *t)
{
    std::string text;
    bool complete = false;
    if (!ReadRegularFile(path, &text, kCollationBytesMax, &complete))
        return CollationLoad{};
    // A line cut at the limit would be a unit the file does not hold.
    if (!complete) {
        // "a\t1\nb\t2" cut inside its second line keeps "a\t1\n"; without a newline nothing is
        // kept.
        const size_t lastEnd = text.rfind('\n');
        text.erase(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    return LoadCollationBytes(std::move(text), t);
}
