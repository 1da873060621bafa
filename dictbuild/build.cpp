#include "dictbuild.h"
#include "ding_forms.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include <strings.h>
#include <sys/stat.h>

#include "big_buffer.h"
#include "charset.h"
#include "ihmem.h"
#include "index_file.h"
#include "input_output_apart.h"
#include "output_file.h"
#include "output_lock.h"

namespace {

/* The viewer and stripper read at most 999 bytes of a line, its newline
** included. */
const size_t kLineMax = 998;
/* A headword keeps at least this much room for its translation when cut. */
const size_t kHeadwordMax = 500;
/* The third field that marks a line as continuing the entry of the line
** above: a translation too long for one line is carried on such lines,
** each with the same headword, and the viewer joins them back. */
const char kContinuedMark[] = "\t+";
const size_t kContinuedMarkLen = sizeof kContinuedMark - 1;
/* Malformed lines told one by one; the rest are counted. */
const size_t kMessagesShown = 10;

/* What one part of the input became. */
struct Slice {
    CharsetConverter conv;
    BigBuffer arena, entries;        /* the lines; their Entry records */
    std::string headword, translation;
    uint64_t entriesRead = 0, malformed = 0, unrepresentable = 0, replaced = 0, entriesChanged = 0, truncated = 0,
             continued = 0, continuationLines = 0, headwordsLost = 0;
    std::string firstHeadwordLost;  /* where the first such entry was read */
    uint64_t textBytes = 0, longestLine = 0;  /* of its lines, newlines included */
    std::vector<std::string> messages;  /* its first malformed lines */
    std::vector<std::string> badFiles;  /* the files they were found in */
};

/* The file of a place "file:line", or the place when it names no line. */
std::string FileOf(const std::string &where)
{
    const size_t colon = where.rfind(':');
    if (colon == std::string::npos || colon + 1 == where.size() ||
        where.find_first_not_of("0123456789", colon + 1) != std::string::npos)
        return where;
    return where.substr(0, colon);
}

/* Adds name to names unless it is there. */
void AddOnce(std::vector<std::string> *names, const std::string &name)
{
    if (std::find(names->begin(), names->end(), name) == names->end())
        names->push_back(name);
}

/* Entry::at: the part in the top bits, the place in its arena below. */
const int kPartShift = 48;
const uint64_t kInPart = (uint64_t(1) << kPartShift) - 1;

/* An entry: its sort key packed into integers that compare as the key
** does (every code is a byte: the table's 1..254, 0 at the end, 255 where no
** unit matches), and its place. Parts and arenas grow in input order, so
** sorting by key and then place keeps equal keys in input order. */
struct Entry {
    uint64_t key0;  /* codes 0-7, code 0 in the top byte */
    uint64_t key1;  /* codes 8-15 */
    uint32_t key2;  /* codes 16-19 */
    uint32_t len;   /* bytes, without newline */
    uint64_t at;    /* start in the arena */
};

bool operator<(const Entry &a, const Entry &b)
{
    if (a.key0 != b.key0)
        return a.key0 < b.key0;
    if (a.key1 != b.key1)
        return a.key1 < b.key1;
    if (a.key2 != b.key2)
        return a.key2 < b.key2;
    return a.at < b.at;
}

Entry MakeEntry(const ihash_key &key, uint64_t at, size_t len)
{
    Entry e;
    e.key0 = e.key1 = 0;
    e.key2 = 0;
    for (int i = 0; i < 8; i++) {
        e.key0 = e.key0 << 8 | uint8_t(key.code[i]);
        e.key1 = e.key1 << 8 | uint8_t(key.code[8 + i]);
    }
    for (int i = 16; i < 20; i++)
        e.key2 = e.key2 << 8 | uint8_t(key.code[i]);
    e.len = uint32_t(len);
    e.at = at;
    return e;
}

/* The source index line stripper reads for e and offset (base.sind): e's first four
** codes as three digits each, a tab, the offset and a newline. Written into
** buf (room for 40 bytes); returns its length. */
size_t FormatSourceLine(const Entry &e, uint64_t offset, char *buf)
{
    char *p = buf;
    for (int shift = 56; shift >= 32; shift -= 8) {
        unsigned code = unsigned(e.key0 >> shift) & 0xFF;
        *p++ = char('0' + code / 100);
        *p++ = char('0' + code / 10 % 10);
        *p++ = char('0' + code % 10);
    }
    *p++ = '\t';
    char digits[24];
    size_t n = 0;
    do {
        digits[n++] = char('0' + offset % 10);
        offset /= 10;
    } while (offset > 0);
    while (n > 0)
        *p++ = digits[--n];
    *p++ = '\n';
    return size_t(p - buf);
}

/* Writes through a large buffer of its own: one fwrite per megabyte
** rather than a few calls per line. */
class Writer {
public:
    explicit Writer(FILE *fp) : fp_(fp) { buf_.reserve(kSize + 2048); }
    void Put(const char *bytes, size_t n)
    {
        buf_.append(bytes, n);
        if (buf_.size() >= kSize)
            Flush();
    }
    void Put(char c)
    {
        buf_.push_back(c);
    }
    bool Flush()
    {
        if (!buf_.empty() && ok_ && std::fwrite(buf_.data(), 1, buf_.size(), fp_) != buf_.size())
            ok_ = false;
        buf_.clear();
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    static const size_t kSize = size_t(1) << 20;
    FILE *fp_;
    std::string buf_;
    bool ok_ = true;
};

/* Cuts s to at most max bytes, on a character boundary in UTF-8. */
void Cut(std::string *s, size_t max, bool utf8)
{
    if (s->size() <= max)
        return;
    size_t n = max;
    if (utf8)
        while (n > 0 && (static_cast<unsigned char>((*s)[n]) & 0xC0) == 0x80)
            n--;
    s->resize(n);
}

/* The index hash of e: its first four codes, as the viewer packs a key. */
uint32_t EntryHash(const Entry &e)
{
    ihash_key key{};
    for (int i = 0; i < 4; i++)
        key.code[i] = int32_t(e.key0 >> (56 - 8 * i) & 0xFF);
    return ihash_hash2ulong(&key);
}

/* Frees a collation table when it goes out of scope. */
struct ScopedTable {
    ihash_table table;
    ScopedTable() { ihash_init(&table); }
    ~ScopedTable() { ihash_close(&table); }
    ScopedTable(const ScopedTable &) = delete;
    ScopedTable &operator=(const ScopedTable &) = delete;
};

/* What a run shares between its steps: the options, the collation table
** and the parts the input was read into. */
struct Build {
    const BuildOptions &opt;
    BuildReport &rep;
    ScopedTable collation;
    ihash_fast fast;
    bool utf8 = false;
    InputFormat format = InputFormat::Tab;
    std::vector<std::unique_ptr<Slice>> parts;

    Build(const BuildOptions &o, BuildReport &r) : opt(o), rep(r) {}
};

/* The parts a dictd index is read in side by side: opt.threads, or one a
** megabyte of the index up to as many as there are cores and 8. Any other
** input is read in one. */
size_t PartCount(const BuildOptions &opt, InputFormat format)
{
    if (format != InputFormat::Dictd)
        return 1;
    unsigned threads = opt.threads;
    if (threads == 0) {
        struct stat st;
        uint64_t megabytes = stat(DictdIndexPath(opt.input).c_str(), &st) == 0 ? uint64_t(st.st_size) >> 20 : 0;
        threads = std::min(8u, std::thread::hardware_concurrency());
        threads = unsigned(std::max<uint64_t>(1, std::min<uint64_t>(threads, megabytes + 1)));
    }
    return std::max(1u, threads);
}

/* How many bytes of text, from at, go on one line of room bytes: up to the
** start of the last run of spaces in the line's second half, so that no
** piece ends in white space (which a reader trims) and the next one goes
** on with it; else up to a whole character. */
size_t PieceLength(const std::string &text, size_t at, size_t room, bool utf8)
{
    if (text.size() - at <= room)
        return text.size() - at;
    size_t n = room;
    while (n > room / 2 && text[at + n] != ' ')
        n--;
    while (n > room / 2 && text[at + n - 1] == ' ')
        n--;
    if (n > room / 2 && text[at + n] == ' ')
        return n;
    n = room;
    if (utf8)
        while (n > 1 && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80)
            n--;
    return n;
}

/* Appends one line and its Entry record to part number i. */
void AppendLine(Slice &part, size_t i, const ihash_key &key, const std::string &headword,
                const std::string &translation, bool continued)
{
    const size_t length = headword.size() + 1 + translation.size() + (continued ? kContinuedMarkLen : 0);
    Entry entry = MakeEntry(key, uint64_t(i) << kPartShift | part.arena.size(), length);
    part.entries.append(&entry, sizeof entry);
    part.arena.append(headword.data(), headword.size());
    part.arena.append("\t", 1);
    part.arena.append(translation.data(), translation.size());
    if (continued)
        part.arena.append(kContinuedMark, kContinuedMarkLen);
    part.textBytes += length + 1;
    part.longestLine = std::max<uint64_t>(part.longestLine, length + 1);
}

/* Converts entry e, read into part number i, and appends its line and its
** Entry record to the part; a malformed one goes to bad. */
void AddToPart(const Build &b, size_t i, RawEntry &e, const MalformedSink &bad)
{
    Slice &part = *b.parts[i];
    part.entriesRead++;
    if (b.opt.reverse) {
        std::swap(e.headword, e.translation);
        if (e.headword.empty()) {
            bad(e.Where(), "empty headword");
            return;
        }
    }
    std::string &headword = part.headword, &translation = part.translation;
    ConversionLoss lost;
    const bool headwordRead = part.conv.Convert(e.headword, &headword, &lost);
    const bool headwordLost = part.conv.FirstCharacterReplaced();
    if (!headwordRead || !part.conv.Convert(e.translation, &translation, &lost)) {
        bad(e.Where(), "not valid " + b.opt.inputCharset + " text");
        return;
    }
    /* A headword that begins with a '?' the output set wrote for a letter it
    ** lacks sorts among punctuation, and no word typed finds it: the entry
    ** is left out and counted. */
    if (headwordLost) {
        if (part.headwordsLost++ == 0)
            part.firstHeadwordLost = e.Where();
        return;
    }
    if (lost.changed > 0) {
        part.unrepresentable += lost.changed;
        part.replaced += lost.replaced;
        part.entriesChanged++;
    }
    if (headword.size() > kHeadwordMax) {
        part.truncated++;
        Cut(&headword, kHeadwordMax, b.utf8);
    }
    /* The key ends at the tab that follows the headword, or earlier at a
    ** NUL, tab or newline byte: the headword alone gives the same. */
    ihash_key key{};
    ihash_fast_gethash(&b.collation.table, &b.fast, &key, headword.c_str());
    if (headword.size() + 1 + translation.size() <= kLineMax) {
        AppendLine(part, i, key, headword, translation, false);
        return;
    }
    part.continued++;
    const size_t room = kLineMax - 1 - headword.size() - kContinuedMarkLen;
    bool first = true;
    for (size_t at = 0; at < translation.size(); first = false) {
        const size_t n = PieceLength(translation, at, room, b.utf8);
        AppendLine(part, i, key, headword, translation.substr(at, n), !first);
        part.continuationLines += !first;
        at += n;
    }
}

/* Whether lines of bytes in all, the longest of them longest, are sure to
** put one past maxOffset however they sort: the last line starts at the
** total less its own length. The more lines come, the surer. */
bool PastOffsetLimit(uint64_t bytes, uint64_t longest, uint64_t maxOffset)
{
    return bytes - longest > maxOffset;
}

/* Reads the input into b.parts, each part from its own sink. */
bool ReadParts(Build &b, std::string *err)
{
    const size_t partCount = PartCount(b.opt, b.format);
    std::vector<EntrySink> sinks;
    std::vector<MalformedSink> bads;
    for (size_t i = 0; i < partCount; i++) {
        b.parts.push_back(std::unique_ptr<Slice>(new Slice));
        Slice &part = *b.parts.back();
        if (!part.conv.Open(b.opt.inputCharset, b.opt.outputCharset, err))
            return false;
        bads.push_back([&part](const std::string &where, const std::string &why) {
            part.malformed++;
            if (part.messages.size() < kMessagesShown)
                part.messages.push_back(where + ": " + why);
            AddOnce(&part.badFiles, FileOf(where));
        });
    }
    for (size_t i = 0; i < partCount; i++)
        sinks.push_back([&b, &bads, i](RawEntry &e) {
            AddToPart(b, i, e, bads[i]);
            // Reading on would not make the text fit.
            const Slice &part = *b.parts[i];
            return !PastOffsetLimit(part.textBytes, part.longestLine, b.opt.maxOffset);
        });

    switch (b.format) {
    case InputFormat::Dictd: {
        std::vector<uint64_t> skipped, unnamed;
        bool read = ReadDictdInParts(b.opt.input, sinks, bads, &skipped, &unnamed, err, &b.rep.messages);
        for (uint64_t n : skipped)
            b.rep.skipped += n;
        for (uint64_t n : unnamed)
            b.rep.unnamed += n;
        return read;
    }
    case InputFormat::Ding:
        return ReadDingFile(b.opt.input, sinks[0], bads[0], &b.rep.emptyParts, err);
    case InputFormat::Stardict:
        return ReadStardict(b.opt.input, sinks[0], bads[0], &b.rep.skipped, err);
    default:
        return ReadTabFile(b.opt.input, sinks[0], bads[0], err);
    }
}

/* Sums the parts' counts into the report, keeps their first malformed lines
** and joins their Entry records, in input order, into *entryBytes. false
** when malformed lines are not to be left out. */
bool MergeParts(Build &b, BigBuffer *entryBytes, std::string *err)
{
    BuildReport &rep = b.rep;
    std::vector<std::string> malformed, badFiles;
    for (const std::unique_ptr<Slice> &part : b.parts) {
        for (const std::string &file : part->badFiles)
            AddOnce(&badFiles, file);
        rep.entriesRead += part->entriesRead;
        rep.malformed += part->malformed;
        rep.unrepresentable += part->unrepresentable;
        rep.replaced += part->replaced;
        rep.entriesChanged += part->entriesChanged;
        if (rep.headwordsLost == 0)
            rep.firstHeadwordLost = part->firstHeadwordLost;
        rep.headwordsLost += part->headwordsLost;
        rep.truncated += part->truncated;
        rep.continued += part->continued;
        rep.continuationLines += part->continuationLines;
        for (const std::string &m : part->messages)
            if (malformed.size() < kMessagesShown)
                malformed.push_back(m);
        if (b.parts.size() == 1)
            entryBytes->swap(part->entries);
        else
            entryBytes->append(part->entries.data(), part->entries.size());
    }
    rep.messages.insert(rep.messages.end(), malformed.begin(), malformed.end());
    if (rep.malformed > malformed.size())
        rep.messages.push_back("... and " + std::to_string(rep.malformed - malformed.size()) + " more");
    if (rep.malformed == 0 || b.opt.keepGoing)
        return true;
    if (rep.malformed == 1)
        return Fail(err, malformed[0] + " (--keep-going leaves it out)");
    const bool lines = b.format == InputFormat::Tab || b.format == InputFormat::Ding;
    std::string files;
    for (const std::string &file : badFiles)
        files += (files.empty() ? "" : ", ") + file;
    return Fail(err, std::to_string(rep.malformed) + " malformed " + (lines ? "lines" : "entries") + " in " + files +
                         " (--keep-going leaves them out)");
}

bool FailPastOffsetLimit(const BuildOptions &opt, std::string *err)
{
    return Fail(err, opt.base + ".txt would need byte offsets past " + std::to_string(opt.maxOffset) +
                         ", more than the index can hold: split the dictionary");
}

/* Refuses, before any sorting, a text whose sizes already show that a line
** would start past the offset limit. */
bool CheckTextFits(const Build &b, std::string *err)
{
    uint64_t bytes = 0, longest = 0;
    for (const std::unique_ptr<Slice> &part : b.parts) {
        bytes += part->textBytes;
        longest = std::max(longest, part->longestLine);
    }
    return !PastOffsetLimit(bytes, longest, b.opt.maxOffset) || FailPastOffsetLimit(b.opt, err);
}

/* Sorts the entries by key, equal keys in input order, and checks that
** every line will start at an offset the index can hold (which the sizes
** alone may not tell). */
bool SortEntries(const Build &b, Entry *entries, size_t count, std::string *err)
{
    std::sort(entries, entries + count);
    uint64_t offset = 0;
    for (size_t i = 0; i < count; i++) {
        if (offset > b.opt.maxOffset)
            return FailPastOffsetLimit(b.opt, err);
        offset += entries[i].len + 1;
    }
    return true;
}

/* The names of the outputs of a run. */
std::vector<std::string> OutputFiles(const BuildOptions &opt)
{
    std::vector<std::string> outputs{opt.base + ".txt", opt.base + ".ind"};
    if (opt.writeSind)
        outputs.push_back(opt.base + ".sind");
    return outputs;
}

/* Writes base.txt, base.ind (and base.sind) from the sorted entries through
** temporary files, renamed into place once all are whole. The index is built
** from the same (hash, offset, line) entries the source index lists. */
bool WriteOutputs(Build &b, const Entry *entries, size_t count, std::string *err)
{
    const BuildOptions &opt = b.opt;
    const std::string sindName = opt.base + ".sind";
    /* Held until the last rename: a run onto the same outputs waits. */
    OutputLock lock;
    lock.Acquire(OutputFiles(opt), opt.onWait);
    OutputFile txt, ind, sind;
    if (!txt.Open(opt.base + ".txt", false, err) || !ind.Open(opt.base + ".ind", true, err) ||
        (opt.writeSind && !sind.Open(sindName, false, err)))
        return false;

    ScopedIndex index;
    Writer txtOut(txt.file()), sindOut(opt.writeSind ? sind.file() : nullptr);
    auto writeFailed = [&](const char *ext) {
        *err = "cannot write " + opt.base + ext + ": " + std::strerror(errno);
        return false;
    };
    uint64_t offset = 0;
    for (size_t i = 0; i < count; i++) {
        const Entry &e = entries[i];
        txtOut.Put(b.parts[e.at >> kPartShift]->arena.data() + (e.at & kInPart), e.len);
        txtOut.Put('\n');
        if (!txtOut.ok())
            return writeFailed(".txt");
        if (opt.writeSind) {
            char src[48];
            sindOut.Put(src, FormatSourceLine(e, offset, src));
            if (!sindOut.ok())
                return writeFailed(".sind");
        }
        if (offset > UINT32_MAX)
            return Fail(err, sindName + " line " + std::to_string(i + 1) + ": offset " + std::to_string(offset) +
                                 " does not fit a 32-bit file position");
        if (!AddIndexEntry(&index.ix, EntryHash(e), uint32_t(offset), uint32_t(i), sindName, err))
            return false;
        offset += e.len + 1;
    }
    if (!txtOut.Flush())
        return writeFailed(".txt");
    if (opt.writeSind && !sindOut.Flush())
        return writeFailed(".sind");
    b.rep.entriesWritten = count;
    b.rep.textBytes = offset;
    b.rep.indexEntries = uint64_t(index.ix.last) + 1;

    if (!SaveIndex(&index.ix, ind.file(), opt.base + ".ind", err) || !txt.Finish(err) || !ind.Finish(err) ||
        (opt.writeSind && !sind.Finish(err)))
        return false;
    /* The text first, so that an index never points into an older text. */
    if (!txt.Rename(err))
        return false;
    PauseBetweenRenamesForTests();
    return ind.Rename(err) && (!opt.writeSind || sind.Rename(err));
}

/* The summary's warnings about what the run changed or left out. */
void AddWarnings(const BuildOptions &opt, InputFormat format, BuildReport *rep)
{
    /* StarDict and dictd inputs are read as entries of an index, not lines. */
    const bool lines = format == InputFormat::Tab || format == InputFormat::Ding;
    if (rep->unrepresentable > 0)
        rep->messages.push_back("warning: " + std::to_string(rep->unrepresentable) + " character" +
                                (rep->unrepresentable == 1 ? "" : "s") + " in " + std::to_string(rep->entriesChanged) +
                                (rep->entriesChanged == 1 ? " entry" : " entries") + " cannot be written in " +
                                opt.outputCharset + ": " + LossInWords(*rep));
    if (rep->headwordsLost > 0)
        rep->messages.push_back("warning: " + std::to_string(rep->headwordsLost) +
                                (rep->headwordsLost == 1 ? " entry" : " entries") + " left out, " +
                                (rep->headwordsLost == 1 ? "its" : "their") + " headword beginning with a character " +
                                opt.outputCharset + " cannot hold (the first at " + rep->firstHeadwordLost + ")");
    if (rep->truncated > 0)
        rep->messages.push_back("warning: " + std::to_string(rep->truncated) +
                                (rep->truncated == 1 ? " headword" : " headwords") + " cut to " +
                                std::to_string(kHeadwordMax) + " bytes");
    if (rep->continued > 0)
        rep->messages.push_back(std::to_string(rep->continued) + (rep->continued == 1 ? " entry" : " entries") +
                                " longer than a line of " + std::to_string(kLineMax + 1) + " bytes kept whole on " +
                                std::to_string(rep->continuationLines) + " continuation line" +
                                (rep->continuationLines == 1 ? "" : "s"));
    if (rep->malformed > 0)
        rep->messages.push_back("warning: " + std::to_string(rep->malformed) + " malformed " +
                                (lines ? (rep->malformed == 1 ? "line" : "lines")
                                       : (rep->malformed == 1 ? "entry" : "entries")) +
                                " left out");
    if (rep->emptyParts > 0)
        rep->messages.push_back("warning: " + std::to_string(rep->emptyParts) + " part" +
                                (rep->emptyParts == 1 ? "" : "s") + " with nothing before \" :: \" left out");
    if (rep->unnamed > 0)
        rep->messages.push_back("warning: " + std::to_string(rep->unnamed) + " article" +
                                (rep->unnamed == 1 ? "" : "s") + " naming no headword left out");
}

}  // namespace

/* How the characters an output set lacks were written: "2 transliterated,
** 1 replaced by '?'". */
std::string LossInWords(const BuildReport &rep)
{
    const uint64_t transliterated = rep.unrepresentable - std::min(rep.unrepresentable, rep.replaced);
    std::string words;
    if (transliterated > 0)
        words = std::to_string(transliterated) + " transliterated";
    if (rep.replaced > 0)
        words += (words.empty() ? "" : ", ") + std::to_string(rep.replaced) + " replaced by '?'";
    return words;
}

bool CheckOutputCharset(const std::string &charset, std::string *err)
{
    if (!CanonicalCharset(charset).empty())
        return true;
    return Fail(err, "the viewer cannot read the character set " + charset + ": give one of " + SupportedCharsets());
}

std::vector<std::string> DictBuildInputFiles(const BuildOptions &opt)
{
    std::vector<std::string> inputs{opt.input};
    const InputFormat format = opt.format == InputFormat::Guess ? GuessFormat(opt.input) : opt.format;
    if (format == InputFormat::Dictd) {
        const std::string index = DictdIndexPath(opt.input);
        const std::string base = index.substr(0, index.size() - 6);
        inputs.insert(inputs.end(), {index, base + ".dict", base + ".dict.dz"});
    } else if (format == InputFormat::Stardict) {
        const std::string ifo = StardictIfoPath(opt.input);
        const std::string base = ifo.substr(0, ifo.size() - 4);
        for (const char *ext : {".ifo", ".idx", ".idx.gz", ".dict", ".dict.dz", ".syn"})
            inputs.push_back(base + ext);
    }
    if (!opt.table.empty())
        inputs.push_back(opt.table);
    return inputs;
}

bool DictBuildRun(const BuildOptions &opt, BuildReport *report, std::string *err)
{
    BuildReport local;
    Build b(opt, report != nullptr ? *report : local);
    b.rep = BuildReport();
    if (!CheckOutputCharset(opt.outputCharset, err) ||
        !CheckOutputsAreNoInputs(DictBuildInputFiles(opt), OutputFiles(opt), err))
        return false;
    if (!LoadBuildCollation(opt, &b.collation.table, &b.rep.messages, err))
        return false;
    ihash_fast_init(&b.collation.table, &b.fast);
    b.utf8 = IsUtf8Charset(opt.outputCharset);
    b.format = opt.format == InputFormat::Guess ? GuessFormat(opt.input) : opt.format;

    BigBuffer entryBytes;
    try {
        if (!ReadParts(b, err) || !MergeParts(b, &entryBytes, err) || !CheckTextFits(b, err))
            return false;
    } catch (const std::bad_alloc &) {
        return Fail(err, "out of memory reading " + opt.input);
    }
    Entry *entries = reinterpret_cast<Entry *>(entryBytes.data());  // page-aligned
    const size_t count = entryBytes.size() / sizeof(Entry);
    if (count == 0) {
        *err = "no entries in " + opt.input;
        return false;
    }
    try {
        if (!SortEntries(b, entries, count, err) || !WriteOutputs(b, entries, count, err))
            return false;
        /* A Ding list names the forms of its words: kept for the lookup. */
        size_t forms = 0;
        if (b.format == InputFormat::Ding && !opt.reverse && IsUtf8Charset(opt.inputCharset) &&
            !WriteDingForms(opt.input, opt.base + ".forms", &forms, err))
            return false;
    } catch (const std::bad_alloc &) {
        return Fail(err, "out of memory writing " + opt.base + ".txt");
    }
    AddWarnings(opt, b.format, &b.rep);
    return true;
}
