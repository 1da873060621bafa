/*
** The StarDict reader: a header (.ifo), a list of headwords with the place
** of each entry (.idx), the entries (.dict or .dict.dz) and, at times, a
** list of synonyms naming entries of the .idx (.syn). Every file is read
** whole; sizes and places are checked against the bytes actually read.
*/
#include "dictbuild.h"
#include "big_buffer.h"
#include "lines.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

const char kIfoMagic[] = "StarDict's dict ifo file";
/* An .ifo is a few short lines; anything far larger is not one. */
const size_t kIfoMax = size_t(1) << 20;
/* Entries hold a field or three; every entry is read through the whole
** sequence, so a long one would cost entries times its letters. */
const size_t kMaxTypes = 16;

/* What the .ifo says. */
struct StardictIfo {
    std::string version, bookname, sametypesequence;
    uint64_t wordcount = 0, synwordcount = 0, idxfilesize = 0;
    bool hasWordcount = false, hasSynwordcount = false, hasIdxfilesize = false;
    unsigned offsetBits = 32;
};

bool ParseCount(const std::string &value, uint64_t *n)
{
    if (value.empty() || value.size() > 19)
        return false;
    uint64_t v = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint64_t(c - '0');
    }
    *n = v;
    return true;
}

/* One "key=value" line of the .ifo into ifo; false, with *err, for a value
** that cannot be used. Unknown keys (author, description, ...) are ignored. */
bool TakeIfoLine(const std::string &where, const std::string &key, const std::string &value, StardictIfo *ifo,
                 std::string *err)
{
    struct Count {
        const char *key;
        uint64_t *to;
        bool *has;
    };
    const Count counts[] = {{"wordcount", &ifo->wordcount, &ifo->hasWordcount},
                            {"synwordcount", &ifo->synwordcount, &ifo->hasSynwordcount},
                            {"idxfilesize", &ifo->idxfilesize, &ifo->hasIdxfilesize}};
    for (const Count &c : counts)
        if (key == c.key) {
            if (!ParseCount(value, c.to)) {
                *err = where + ": " + key + " \"" + value + "\" is not a number";
                return false;
            }
            *c.has = true;
        }
    if (key == "idxoffsetbits") {
        if (value != "32" && value != "64") {
            *err = where + ": idxoffsetbits \"" + value + "\" is neither 32 nor 64";
            return false;
        }
        ifo->offsetBits = value == "32" ? 32 : 64;
    } else if (key == "sametypesequence") {
        for (char c : value)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
                *err = where + ": sametypesequence \"" + value + "\" is not a list of type letters";
                return false;
            }
        if (value.size() > kMaxTypes) {
            *err = where + ": sametypesequence of " + std::to_string(value.size()) +
                   " letters: an entry holds at most " + std::to_string(kMaxTypes) + " fields";
            return false;
        }
        ifo->sametypesequence = value;
    } else if (key == "version") {
        ifo->version = value;
    } else if (key == "bookname") {
        ifo->bookname = value;
    }
    return true;
}

bool ParseIfo(const std::string &path, const std::string &text, StardictIfo *ifo, std::string *err)
{
    uint64_t lineNo = 0;
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            nl = text.size();
        const char *start = text.data() + at;
        size_t len = nl - at;
        at = nl + 1;
        LineContent(&start, &len, ++lineNo);
        std::string line(start, len);
        if (lineNo == 1) {
            if (line != kIfoMagic) {
                *err = path + " is no StarDict .ifo file: its first line is not \"" + kIfoMagic + "\"";
                return false;
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key, value;
        AssignTrimmed(&key, line.data(), line.data() + eq);
        AssignTrimmed(&value, line.data() + eq + 1, line.data() + line.size());
        if (!TakeIfoLine(Where(path, lineNo), key, value, ifo, err))
            return false;
    }
    if (lineNo == 0) {
        *err = path + " is no StarDict .ifo file: it is empty";
        return false;
    }
    return true;
}

bool ReadIfo(const std::string &path, StardictIfo *ifo, std::string *err)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) > kIfoMax) {
        *err = path + " is no StarDict .ifo file: " + std::to_string(st.st_size) + " bytes";
        return false;
    }
    BigBuffer bytes;
    if (!ReadWholeFile(path, "StarDict header", &bytes, err))
        return false;
    return ParseIfo(path, std::string(bytes.data(), bytes.size()), ifo, err);
}

std::string StardictBase(const std::string &path)
{
    for (const char *suffix : {".ifo", ".idx.gz", ".idx", ".dict.dz", ".dict", ".syn.dz", ".syn"})
        if (EndsWith(path, suffix))
            return path.substr(0, path.size() - std::strlen(suffix));
    return path;
}

inline uint64_t BigEndian(const char *p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; i++)
        v = v << 8 | uint8_t(p[i]);
    return v;
}

/* Where one entry of the .idx lies: its headword in the .idx, its data in
** the .dict; usable false when either is malformed. */
struct IdxRecord {
    size_t word, wordLen;
    uint64_t offset, size;
    bool usable;
};

/* One StarDict dictionary being read. */
struct StardictInput {
    std::string ifoPath, idxPath, dictPath, synPath;
    StardictIfo ifo;
    BigBuffer idx, dict, syn;
    std::vector<IdxRecord> records;
    const EntrySink &sink;
    const MalformedSink &bad;
    uint64_t *skipped;

    StardictInput(const EntrySink &s, const MalformedSink &b, uint64_t *k) : sink(s), bad(b), skipped(k) {}
};

/* Reads the .ifo and the .idx, .dict and .syn beside it. */
bool ReadStardictFiles(const std::string &path, StardictInput *in, std::string *err)
{
    const std::string base = StardictBase(path);
    in->ifoPath = base + ".ifo";
    if (!ReadIfo(in->ifoPath, &in->ifo, err))
        return false;
    struct stat st;
    in->idxPath = base + ".idx";
    if (stat(in->idxPath.c_str(), &st) != 0 && stat((base + ".idx.gz").c_str(), &st) == 0)
        in->idxPath = base + ".idx.gz";
    if (!ReadDictText(in->idxPath, "StarDict index", &in->idx, err))
        return false;
    if (!PickDictPath(base, &in->dictPath, err) || !ReadDictText(in->dictPath, "dictionary text", &in->dict, err))
        return false;
    in->synPath = base + ".syn";
    if (stat(in->synPath.c_str(), &st) != 0 && stat((base + ".syn.dz").c_str(), &st) == 0)
        in->synPath = base + ".syn.dz";
    if (stat(in->synPath.c_str(), &st) != 0) {
        in->synPath.clear();
        return true;
    }
    return ReadDictText(in->synPath, "StarDict synonyms", &in->syn, err);
}

/* Collects white space, line breaks and text into one line: runs of
** white space become one space, a break "; " (or a space after a ';'),
** and neither comes at the start or the end. */
class OneLine {
public:
    explicit OneLine(std::string *out) : out_(out) {}
    void Space()
    {
        if (pending_ == kNone)
            pending_ = kSpace;
    }
    void Break() { pending_ = kBreak; }
    void Put(char c)
    {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
            Space();
            return;
        }
        if (pending_ != kNone && !out_->empty())
            out_->append(pending_ == kBreak && out_->back() != ';' ? "; " : " ");
        pending_ = kNone;
        out_->push_back(c);
    }
    void Put(const char *s, size_t n)
    {
        for (size_t i = 0; i < n; i++)
            Put(s[i]);
    }

private:
    enum Pending { kNone, kSpace, kBreak };
    std::string *out_;
    Pending pending_ = kNone;
};

void PutUtf8(OneLine *line, uint32_t cp)
{
    char b[4];
    size_t n;
    if (cp < 0x80) {
        b[0] = char(cp);
        n = 1;
    } else if (cp < 0x800) {
        b[0] = char(0xC0 | cp >> 6);
        b[1] = char(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        b[0] = char(0xE0 | cp >> 12);
        b[1] = char(0x80 | (cp >> 6 & 0x3F));
        b[2] = char(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = char(0xF0 | cp >> 18);
        b[1] = char(0x80 | (cp >> 12 & 0x3F));
        b[2] = char(0x80 | (cp >> 6 & 0x3F));
        b[3] = char(0x80 | (cp & 0x3F));
        n = 4;
    }
    line->Put(b, n);
}

/* The entity at s[at] ('&') decoded into line; returns the length used, 0
** when it is no entity this reader knows (the '&' is then text). */
size_t TakeEntity(const std::string &s, size_t at, OneLine *line)
{
    size_t semi = s.find(';', at);
    if (semi == std::string::npos || semi - at > 10 || semi - at < 3)
        return 0;
    const std::string name = s.substr(at + 1, semi - at - 1);
    static const struct {
        const char *name;
        uint32_t cp;
    } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
    for (const auto &n : kNamed)
        if (name == n.name) {
            PutUtf8(line, n.cp);
            return semi - at + 1;
        }
    if (name[0] != '#')
        return 0;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    uint32_t cp = 0;
    for (size_t i = hex ? 2 : 1; i < name.size(); i++) {
        char c = name[i];
        int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0 || cp > 0x10FFFF)
            return 0;
        cp = cp * (hex ? 16 : 10) + uint32_t(d);
    }
    if (name.size() == (hex ? 2u : 1u) || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    if (cp < 0x20)
        line->Space();
    else
        PutUtf8(line, cp);
    return semi - at + 1;
}

bool IsOneOf(const std::string &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name == n)
            return true;
    return false;
}

/* What a tag of markup type means for the line: the ends of blocks and
** line breaks are breaks, table cells spaces; a transcription is set in
** brackets. */
void TakeTag(char type, const std::string &name, bool closing, OneLine *line)
{
    if (type == 'x' && name == "tr") {
        line->Put(closing ? ']' : '[');
        return;
    }
    if (IsOneOf(name, {"br", "p", "div", "li", "tr", "dd", "dt", "dl", "ul", "ol", "table", "blockquote", "h1",
                       "h2", "h3", "h4", "h5", "h6", "hr", "def", "ex", "co"}))
        line->Break();
    else if (IsOneOf(name, {"td", "th"}))
        line->Space();
}

/* Where the element name, whose content starts at s[at], ends: past its
** closing tag (of any case), or at the end of s. */
size_t PastElement(const std::string &s, size_t at, const std::string &name)
{
    for (size_t end = s.find("</", at); end != std::string::npos; end = s.find("</", end + 2)) {
        if (end + 2 + name.size() > s.size())
            break;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; i++)
            same = std::tolower(static_cast<unsigned char>(s[end + 2 + i])) == name[i];
        const size_t after = end + 2 + name.size();
        if (same && (after == s.size() || std::isalnum(static_cast<unsigned char>(s[after])) == 0)) {
            size_t close = s.find('>', end);
            return close == std::string::npos ? s.size() : close + 1;
        }
    }
    return s.size();
}

/* Markup (Pango, HTML, XDXF and the like) as text into line. */
void StripMarkup(char type, const std::string &s, OneLine *line)
{
    const bool newlineBreaks = type != 'h';  // in HTML a newline is white space
    for (size_t at = 0; at < s.size();) {
        char c = s[at];
        if (c == '&') {
            size_t used = TakeEntity(s, at, line);
            if (used == 0)
                line->Put(c);
            at += used == 0 ? 1 : used;
            continue;
        }
        if (c == '\n') {
            newlineBreaks ? line->Break() : line->Space();
            at++;
            continue;
        }
        if (c != '<') {
            line->Put(c);
            at++;
            continue;
        }
        if (s.compare(at, 4, "<!--") == 0) {
            size_t end = s.find("-->", at + 4);
            at = end == std::string::npos ? s.size() : end + 3;
            continue;
        }
        size_t gt = s.find('>', at);
        size_t n = at + 1;
        const bool closing = n < s.size() && s[n] == '/';
        n += closing ? 1 : 0;
        std::string name;
        for (; n < s.size() && std::isalnum(static_cast<unsigned char>(s[n])) != 0 && name.size() < 16; n++)
            name.push_back(char(std::tolower(static_cast<unsigned char>(s[n]))));
        if (gt == std::string::npos || name.empty() || std::isalpha(static_cast<unsigned char>(name[0])) == 0) {
            line->Put(c);  // no tag: a '<' of the text
            at++;
            continue;
        }
        at = gt + 1;
        // Elements whose content is no text: scripts, styles, the headword
        // an XDXF entry repeats, the file a resource reference names.
        if (!closing && s[gt - 1] != '/' &&
            (type == 'h' ? IsOneOf(name, {"script", "style"}) : IsOneOf(name, {"k", "rref"}))) {
            at = PastElement(s, at, name);
            continue;
        }
        TakeTag(type, name, closing, line);
    }
}

/* The kinds of field: text kept as it is (lines joined by breaks), a
** pronunciation set in brackets, markup, and anything else left out. */
enum class FieldKind { Plain, Pronunciation, Markup, None };

FieldKind KindOf(char type)
{
    switch (type) {
    case 'm': case 'l': case 'w': return FieldKind::Plain;
    case 't': case 'y': return FieldKind::Pronunciation;
    case 'g': case 'h': case 'x': case 'k': return FieldKind::Markup;
    default: return FieldKind::None;  // resources, WordNet data, sounds, pictures, ...
    }
}

void PutField(char type, const char *data, size_t len, OneLine *line)
{
    switch (KindOf(type)) {
    case FieldKind::Plain:
        for (size_t i = 0; i < len; i++)
            data[i] == '\n' ? line->Break() : line->Put(data[i]);
        break;
    case FieldKind::Pronunciation:
        if (std::all_of(data, data + len, [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
            break;
        line->Put('[');
        line->Put(data, len);
        line->Put(']');
        break;
    case FieldKind::Markup:
        StripMarkup(type, std::string(data, len), line);
        break;
    case FieldKind::None:
        break;
    }
}

/* The fields of one entry's data as one line into *out. With a
** sametypesequence the types are known and the last field runs to the end;
** without one each field starts with its type. A lower-case type's field
** ends at a NUL, an upper-case type's starts with its size (4 bytes, big
** end first). false when a field runs past the data. */
bool EntryText(const std::string &types, const char *data, size_t len, std::string *out)
{
    out->clear();
    OneLine line(out);
    const char *p = data, *end = data + len;
    FieldKind previous = FieldKind::None;
    for (size_t i = 0; types.empty() ? p < end : i < types.size(); i++) {
        char type;
        if (types.empty())
            type = *p++;
        else
            type = types[i];
        const bool last = !types.empty() && i + 1 == types.size();
        const char *field = p;
        size_t fieldLen;
        if (last) {
            fieldLen = size_t(end - p);
            p = end;
        } else if (type >= 'a' && type <= 'z') {
            // One that runs to the end without its NUL is taken as it is.
            const char *nul = p < end ? static_cast<const char *>(std::memchr(p, 0, size_t(end - p))) : nullptr;
            fieldLen = size_t((nul != nullptr ? nul : end) - p);
            p = nul != nullptr ? nul + 1 : end;
        } else {
            if (end - p < 4)
                return false;
            uint64_t size = BigEndian(p, 4);
            if (size > uint64_t(end - p - 4))
                return false;
            field = p + 4;
            fieldLen = size_t(size);
            p = field + fieldLen;
        }
        const FieldKind kind = KindOf(type);
        if (kind != FieldKind::None) {
            previous == FieldKind::Pronunciation ? line.Space() : line.Break();
            PutField(type, field, fieldLen, &line);
            previous = kind;
        }
    }
    return true;
}

/* A headword as one line: white space single, none at either end. */
void HeadwordText(const char *word, size_t len, std::string *out)
{
    out->clear();
    OneLine line(out);
    line.Put(word, len);
}

/* Reads the .idx: every entry to the sink, and its record kept for the
** synonyms. */
bool ReadIdx(StardictInput &in)
{
    const StardictIfo &ifo = in.ifo;
    if (ifo.hasIdxfilesize && ifo.idxfilesize != in.idx.size())
        in.bad(in.ifoPath, "idxfilesize=" + std::to_string(ifo.idxfilesize) + ", but " + in.idxPath + " is " +
                               std::to_string(in.idx.size()) + " bytes");
    const int offsetBytes = ifo.offsetBits / 8;
    const char *const idx = in.idx.data(), *const end = idx + in.idx.size();
    RawEntry e;
    e.file = &in.idxPath;
    uint64_t number = 0;
    for (const char *p = idx; p < end;) {
        number++;
        const char *nul = static_cast<const char *>(std::memchr(p, 0, size_t(end - p)));
        if (nul == nullptr || end - nul - 1 < offsetBytes + 4) {
            in.bad(Where(in.idxPath, number), "entry cut short at the end of the file");
            break;
        }
        IdxRecord r{size_t(p - idx), size_t(nul - p), BigEndian(nul + 1, offsetBytes),
                    BigEndian(nul + 1 + offsetBytes, 4), false};
        p = nul + 1 + offsetBytes + 4;
        HeadwordText(idx + r.word, r.wordLen, &e.headword);
        e.line = number;
        if (r.offset > in.dict.size() || r.size > in.dict.size() - r.offset)
            in.bad(e.Where(), "entry lies outside " + in.dictPath);
        else if (e.headword.empty())
            in.bad(e.Where(), "empty headword");
        else if (!EntryText(ifo.sametypesequence, in.dict.data() + r.offset, size_t(r.size), &e.translation))
            in.bad(e.Where(), "a field runs past the end of the entry's data");
        else
            r.usable = true;
        in.records.push_back(r);
        if (r.usable && e.translation.empty())
            ++*in.skipped;
        else if (r.usable && !in.sink(e))
            return false;
    }
    if (ifo.hasWordcount && ifo.wordcount != number)
        in.bad(in.ifoPath, "wordcount=" + std::to_string(ifo.wordcount) + ", but " + in.idxPath + " holds " +
                               std::to_string(number) + " entries");
    return true;
}

/* Reads the .syn: an entry for every synonym, with the translation of the
** entry of the .idx it names (by number, from 0). */
void ReadSyn(StardictInput &in)
{
    const StardictIfo &ifo = in.ifo;
    if (in.synPath.empty()) {
        if (ifo.synwordcount > 0)
            in.bad(in.ifoPath, "synwordcount=" + std::to_string(ifo.synwordcount) + ", but there is no " +
                                   StardictBase(in.ifoPath) + ".syn");
        return;
    }
    const char *const syn = in.syn.data(), *const end = syn + in.syn.size();
    RawEntry e;
    e.file = &in.synPath;
    std::string target;
    uint64_t number = 0;
    for (const char *p = syn; p < end;) {
        number++;
        const char *nul = static_cast<const char *>(std::memchr(p, 0, size_t(end - p)));
        if (nul == nullptr || end - nul - 1 < 4) {
            in.bad(Where(in.synPath, number), "entry cut short at the end of the file");
            break;
        }
        const uint64_t index = BigEndian(nul + 1, 4);
        HeadwordText(p, size_t(nul - p), &e.headword);
        p = nul + 5;
        e.line = number;
        if (index >= in.records.size()) {
            in.bad(e.Where(), "names entry " + std::to_string(index) + ", past the " +
                                  std::to_string(in.records.size()) + " entries of " + in.idxPath);
            continue;
        }
        const IdxRecord &r = in.records[size_t(index)];
        if (e.headword.empty()) {
            in.bad(e.Where(), "empty headword");
            continue;
        }
        HeadwordText(in.idx.data() + r.word, r.wordLen, &target);
        // The entry itself is there already; a broken one was reported.
        if (!r.usable || e.headword == target)
            continue;
        EntryText(ifo.sametypesequence, in.dict.data() + r.offset, size_t(r.size), &e.translation);
        if (!e.translation.empty() && !in.sink(e))
            return;
    }
    if (ifo.hasSynwordcount && ifo.synwordcount != number)
        in.bad(in.ifoPath, "synwordcount=" + std::to_string(ifo.synwordcount) + ", but " + in.synPath + " holds " +
                               std::to_string(number) + " entries");
}

}  // namespace

std::string StardictIfoPath(const std::string &path)
{
    return StardictBase(path) + ".ifo";
}

std::string StardictFieldText(char type, const std::string &field)
{
    std::string out;
    OneLine line(&out);
    PutField(type, field.data(), field.size(), &line);
    return out;
}

bool ReadStardict(const std::string &path, const EntrySink &sink, const MalformedSink &bad, uint64_t *skipped,
                  std::string *err)
{
    StardictInput in(sink, bad, skipped);
    if (!ReadStardictFiles(path, &in, err))
        return false;
    if (ReadIdx(in))
        ReadSyn(in);
    return true;
}
