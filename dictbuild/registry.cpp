/*
 * Turns the text of Quillo.ini into dictionary entries and makes the changed text for an added or
 * removed one, working on strings without touching a file. ReadRegistry records the byte range of
 * each dictionary line, and adding and removing cut the text at those offsets, so the ranges hold
 * only for the very text that was scanned. Changes go to a separate output string, and a refusal
 * returns false with a message. Checking a name and making a file name of it are separate steps
 * that adding does not take by itself.
 */
#include "registry.h"

#include "ConfigParser.h"
#include "charset.h"

namespace {

// ReadRegistry cuts these two prefixes off by length alone, without comparing, so they must match
// the paths ParseDictionaryLine builds. sizeof counts the final NUL, hence the - 1 there: 8 - 1 =
// 7 bytes for "./data/".
const char kDataPrefix[] = "./data/";
const char kLangPrefix[] = "./lang/lang.";

bool Fail(std::string *err, const std::string &message)
{
    *err = message;
    return false;
}

/* The line end of the line that ends at end ("\r\n" or "\n"). */
std::string LineEndBefore(const std::string &text, size_t end)
{
    // end is the offset just past the '\n', which puts a '\r' two bytes before it.
    return end >= 2 && text[end - 2] == '\r' ? "\r\n" : "\n";
}

/* The line end the file uses: that of its first line, "\n" for none. */
std::string FileLineEnd(const std::string &text)
{
    size_t nl = text.find('\n');
    return nl == std::string::npos ? "\n" : LineEndBefore(text, nl + 1);
}

}  // namespace

// Lines that do not parse as a dictionary are passed over; they take up none of the places that
// count for shown.
std::vector<RegistryEntry> ReadRegistry(const std::string &text)
{
    std::vector<RegistryEntry> entries;
    for (const ConfigLine &l : ScanConfigLines(text, false)) {
        DictionaryDescriptor d;
        if (l.header || l.section != ConfigSection::Dictionaries || !ParseDictionaryLine(l.key, l.value, &d))
            continue;
        RegistryEntry e;
        e.name = d.name;
        e.file = d.basePath.substr(sizeof kDataPrefix - 1);
        e.language = d.collationPath.substr(sizeof kLangPrefix - 1);
        e.charset = d.charset;
        e.rowHeight = d.rowHeight;
        e.autoSize = d.autoSizeRows;
        e.begin = l.begin;
        e.end = l.end;
        // Tested before the entry is added, so size() is the number of dictionaries ahead of this
        // one.
        e.shown = entries.size() < size_t(kMaxDictionaries);
        entries.push_back(e);
    }
    return entries;
}

bool CheckDictionaryName(const std::string &name, std::string *err)
{
    const std::string quoted = "the name '" + name + "'";
    if (name.empty())
        return Fail(err, "a dictionary needs a name");
    bool beyondAscii = false;
    // This comes before the name is quoted in any message, so that broken bytes are not repeated
    // in one.
    if (!IsWellFormedUtf8(name, &beyondAscii))
        return Fail(err, "the name is no UTF-8 text");
    for (char c : name) {
        // Where char is signed, the bytes of a UTF-8 letter beyond ASCII are negative and would
        // pass for control characters without the cast.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return Fail(err, "the name holds a control character (a line end or a tab)");
        if (c == '=')
            return Fail(err, quoted + " holds '=', which ends a name in Quillo.ini");
    }
    if (name[0] == '#' || name[0] == '[')
        return Fail(err, quoted + " starts with '" + name.substr(0, 1) +
                             "', which makes a comment or a section header of the line");
    // Only the space needs a test here, as tabs and line ends were refused above.
    if (name.front() == ' ' || name.back() == ' ')
        return Fail(err, quoted + " starts or ends with a space");
    // Bytes, not letters: an "ä" takes two, so 100 of them are the most that fit.
    if (name.size() > 200)
        return Fail(err, "the name is longer than 200 bytes");
    return true;
}

// Without a charset its comma is left out too, as in "Ding=ding,german,20,0". Nothing is escaped,
// so the fields must already be free of commas and line ends.
std::string FormatRegistryLine(const RegistryEntry &e, const std::string &lineEnd)
{
    std::string line = e.name + "=" + e.file + "," + e.language + "," + std::to_string(e.rowHeight) + "," +
                       (e.autoSize ? "1" : "0");
    if (!e.charset.empty())
        line += "," + e.charset;
    return line + lineEnd;
}

bool AddToRegistry(const std::string &text, const RegistryEntry &e, std::string *out, std::string *err)
{
    std::vector<RegistryEntry> entries = ReadRegistry(text);
    // Names are compared byte for byte, so "Ding" and "ding" count as two dictionaries.
    for (const RegistryEntry &old : entries)
        if (old.name == e.name)
            return Fail(err, "Quillo.ini already lists a dictionary named '" + e.name +
                                 "' (dictbuild --remove takes it out)");
    if (entries.size() >= size_t(kMaxDictionaries))
        return Fail(err, "Quillo.ini already lists " + std::to_string(entries.size()) +
                             " dictionaries, the most the viewer shows; remove one first (dictbuild --remove NAME)");
    if (!entries.empty()) {
        size_t at = entries.back().end;
        *out = text.substr(0, at) + FormatRegistryLine(e, LineEndBefore(text, at)) + text.substr(at);
        return true;
    }
    const std::vector<ConfigLine> lines = ScanConfigLines(text, false);
    // A header without any dictionary that parses: the line goes directly below the first such
    // header, ahead of whatever else the section holds.
    for (const ConfigLine &l : lines)
        if (l.header && l.section == ConfigSection::Dictionaries) {
            *out = text.substr(0, l.end) + FormatRegistryLine(e, LineEndBefore(text, l.end)) + text.substr(l.end);
            return true;
        }
    const std::string lineEnd = FileLineEnd(text);
    const std::string section = "[Dictionaries]" + lineEnd + FormatRegistryLine(e, lineEnd);
    for (const ConfigLine &l : lines)
        if (l.header) {
            /* Before the first section: what stands above it stays outside any. */
            *out = text.substr(0, l.begin) + section + text.substr(l.begin);
            return true;
        }
    *out = text;
    // Without this the new header would be joined to an unfinished last line and not start a line
    // of its own.
    if (!out->empty() && out->back() != '\n')
        *out += lineEnd;
    *out += section;
    return true;
}

bool RemoveFromRegistry(const std::string &text, const std::string &name, std::vector<RegistryEntry> *removed,
                        std::string *out, std::string *err)
{
    // The outputs are emptied before text is read, so out must not point to the same string as
    // text.
    removed->clear();
    out->clear();
    // Everything before this offset has been copied or dropped. For a match at bytes 20 to 45,
    // bytes 0 to 19 are copied and the next copy starts at 45. This relies on the entries coming
    // in file order; several with the same name all go.
    size_t copied = 0;
    for (const RegistryEntry &e : ReadRegistry(text)) {
        if (e.name != name)
            continue;
        *out += text.substr(copied, e.begin - copied);
        copied = e.end;
        removed->push_back(e);
    }
    if (removed->empty())
        return Fail(err, "Quillo.ini lists no dictionary named '" + name + "' (dictbuild --list shows them)");
    *out += text.substr(copied);
    return true;
}

// Runs of separators shrink to one '-', and other characters vanish: "My Words (new)" becomes
// "My-Words-new". Different names can give the same result.
std::string SafeFileName(const std::string &name)
{
    std::string safe;
    for (char c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_';
        if (keep)
            safe += c;
        else if (!safe.empty() && safe.back() != '-' && (c == ' ' || c == '.' || c == '/' || c == ','))
            safe += '-';
    }
    while (!safe.empty() && safe.back() == '-')
        safe.pop_back();
    /* A leading '-' would read as an option in a shell. */
    while (!safe.empty() && safe.front() == '-')
        safe.erase(0, 1);
    // Only ASCII is left by now, so the cut cannot split a character.
    return safe.substr(0, 64);
}
