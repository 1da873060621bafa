/*
** The readers of tab-separated and Ding text, and the guess of an input's
** format. The dictd and StarDict readers have files of their own.
*/
#include "dictbuild.h"
#include "lines.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Trim(const std::string &s)
{
    const char *b = s.data(), *e = b + s.size();
    TrimRange(b, e);
    return std::string(b, e);
}

// Adjacent separators give empty parts and text without sep comes back as one part, so the result
// is never empty: "a | b" split at " | " gives "a" and "b".
std::vector<std::string> Split(const std::string &s, const std::string &sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size())
        parts.push_back(s.substr(start, at - start));
    parts.push_back(s.substr(start));
    return parts;
}

}  // namespace

std::string RawEntry::Where() const
{
    // The leading :: picks the free function, which this member of the same name would otherwise
    // hide.
    return ::Where(file != nullptr ? *file : std::string(), line);
}

// Blank lines are passed over, and lines without a tab or headword go to bad while the reading
// goes on. An empty translation is still handed to sink, and the answer of sink decides whether
// more lines are read.
bool ReadTabFile(const std::string &path, const EntrySink &sink, const MalformedSink &bad,
                 std::string *err)
{
    RawEntry e;  // reused: its strings keep their room from line to line
    // Only a pointer to the caller's string, so it is good no longer than path itself.
    e.file = &path;
    return ForEachLine(
        path, "dictionary",
        [&](const std::string &line, uint64_t lineNo) {
            const char *b = line.data(), *end = b + line.size();
            // Only these copies are trimmed. b stays at the true start of the line, so "\tHund" is
            // reported for its empty headword instead of Hund being taken for one.
            const char *tb = b, *te = end;
            TrimRange(tb, te);
            if (tb == te)
                return true;
            const char *tab = static_cast<const char *>(std::memchr(b, '\t', line.size()));
            if (tab == nullptr) {
                bad(Where(path, lineNo), "no tab between headword and translation");
                return true;
            }
            e.line = lineNo;
            AssignTrimmed(&e.headword, b, tab);
            // A second tab ends the translation: "dog\tHund\tnoun" gives "dog" and "Hund", and the
            // rest is ignored. With the first tab as the last byte the length searched is 0.
            const char *next = static_cast<const char *>(std::memchr(tab + 1, '\t', size_t(end - tab - 1)));
            AssignTrimmed(&e.translation, tab + 1, next != nullptr ? next : end);
            if (e.headword.empty()) {
                bad(Where(path, lineNo), "empty headword");
                return true;
            }
            return sink(e);
        },
        err);
}

bool ReadDingFile(const std::string &path, const EntrySink &sink, const MalformedSink &bad, uint64_t *emptyParts,
                  std::string *err)
{
    RawEntry e;
    e.file = &path;
    return ForEachLine(
        path, "dictionary",
        [&](const std::string &line, uint64_t lineNo) {
            // A '#' marks a comment only as the very first byte, not after an indent.
            if (Trim(line).empty() || line[0] == '#')
                return true;
            // The first " :: " divides the line; a later one stays in the text of the right side.
            size_t sep = line.find(" :: ");
            if (sep == std::string::npos) {
                bad(Where(path, lineNo), "no \" :: \" between the two languages");
                return true;
            }
            std::vector<std::string> left = Split(line.substr(0, sep), " | ");
            std::vector<std::string> right = Split(line.substr(sep + 4), " | ");
            // Parts are paired by position, so with unequal counts no pair can be relied on, and
            // the whole line is refused before any of it reaches sink.
            if (left.size() != right.size()) {
                bad(Where(path, lineNo), std::to_string(left.size()) + " parts before \" :: \" but " +
                                             std::to_string(right.size()) + " after it");
                return true;
            }
            // "Haus | Häuser :: house | houses" gives two entries, Haus with house and Häuser with
            // houses, both under the same line number. A part with no headword is only counted in
            // *emptyParts, and its neighbours still go through.
            for (size_t i = 0; i < left.size(); i++) {
                e.line = lineNo;
                AssignTrimmed(&e.headword, left[i].data(), left[i].data() + left[i].size());
                AssignTrimmed(&e.translation, right[i].data(), right[i].data() + right[i].size());
                if (e.headword.empty())
                    ++*emptyParts;
                else if (!sink(e))
                    return false;
            }
            return true;
        },
        err);
}

InputFormat GuessFormat(const std::string &path)
{
    // StarDict is tried before dictd because both use .dict and .dict.dz; an .ifo beside such a
    // file decides for StarDict. The last test takes a bare base name that is no file itself.
    if (EndsWith(path, ".ifo") || EndsWith(path, ".idx") || EndsWith(path, ".idx.gz") ||
        ((EndsWith(path, ".dict") || EndsWith(path, ".dict.dz")) && IsRegularFile(StardictIfoPath(path))) ||
        (!IsRegularFile(path) && IsRegularFile(path + ".ifo")))
        return InputFormat::Stardict;
    if (EndsWith(path, ".index") || EndsWith(path, ".dict") || EndsWith(path, ".dict.dz"))
        return InputFormat::Dictd;
    if (!IsRegularFile(path) && IsRegularFile(path + ".index"))
        return InputFormat::Dictd;
    FilePtr fp(OpenRegularInput(path, path, "r", nullptr));  // a pipe must not block here
    if (!fp)
        return InputFormat::Tab;  // the reader tells what is wrong
    char buf[4096];
    // The first line that is neither blank nor a comment decides. The limit counts reads rather
    // than lines: one longer than 4095 bytes takes several.
    for (int i = 0; i < 200 && std::fgets(buf, sizeof buf, fp.get()) != nullptr; i++) {
        if (buf[0] == '#' || Trim(buf).empty())
            continue;
        // A tab outweighs " :: ", since a translation in tab-separated text may hold those
        // characters too.
        return std::strstr(buf, " :: ") != nullptr && std::strchr(buf, '\t') == nullptr ? InputFormat::Ding
                                                                                          : InputFormat::Tab;
    }
    return InputFormat::Tab;
}
