#include "dictbuild.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "big_buffer.h"
#include "charset.h"
#include "ihmem.h"
#include "striper.h"

namespace {

/* The viewer and stripper read at most 999 bytes of a line, its newline
** included. */
const size_t kLineMax = 998;
/* A headword keeps at least this much room for its translation when cut. */
const size_t kHeadwordMax = 500;
/* Malformed lines told one by one; the rest are counted. */
const size_t kMessagesShown = 10;

struct Stored {
    uint64_t at;   /* start in the arena */
    uint32_t len;  /* bytes, without newline */
};

bool IsUtf8(const std::string &charset)
{
    return strcasecmp(charset.c_str(), "UTF-8") == 0 || strcasecmp(charset.c_str(), "UTF8") == 0;
}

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

}  // namespace

std::string SourceIndexLine(const ihash_key &key, uint64_t offset)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%03d%03d%03d%03d\t%llu\n", int(key.code[0]), int(key.code[1]),
                  int(key.code[2]), int(key.code[3]), static_cast<unsigned long long>(offset));
    return buf;
}

bool DictBuildRun(const BuildOptions &opt, BuildReport *report, std::string *err)
{
    BuildReport local;
    BuildReport &rep = report != nullptr ? *report : local;
    rep = BuildReport();

    ihash_table table;
    ihash_init(&table);
    struct TableCloser {
        ihash_table *t;
        ~TableCloser() { ihash_close(t); }
    } tableCloser{&table};
    if (!LoadCollation(opt.table, &table, &rep.messages, err))
        return false;

    ihash_fast fast;
    ihash_fast_init(&table, &fast);

    CharsetConverter conv;
    if (!conv.Open(opt.inputCharset, opt.outputCharset, err))
        return false;
    const bool utf8 = IsUtf8(opt.outputCharset);

    /* All lines in one arena, keys beside them: a list of a few hundred
    ** thousand entries costs about 100 bytes an entry beyond its text. */
    BigBuffer arena, keyBytes;
    std::vector<Stored> stored;
    std::vector<std::string> malformed;
    std::string headword, translation, line;

    auto bad = [&](const std::string &where, const std::string &why) {
        rep.malformed++;
        if (malformed.size() < kMessagesShown)
            malformed.push_back(where + ": " + why);
    };
    auto sink = [&](RawEntry &e) {
        rep.entriesRead++;
        if (opt.reverse) {
            std::swap(e.headword, e.translation);
            if (e.headword.empty()) {
                bad(e.where, "empty headword");
                return true;
            }
        }
        uint64_t lost = 0;
        if (!conv.Convert(e.headword, &headword, &lost) || !conv.Convert(e.translation, &translation, &lost)) {
            bad(e.where, "not valid " + opt.inputCharset + " text");
            return true;
        }
        if (lost > 0) {
            rep.unrepresentable += lost;
            rep.entriesChanged++;
        }
        if (headword.size() + 1 + translation.size() > kLineMax) {
            rep.truncated++;
            Cut(&headword, kHeadwordMax, utf8);
            Cut(&translation, kLineMax - 1 - headword.size(), utf8);
        }
        line = headword;
        line += '\t';
        line += translation;
        ihash_key key{};
        ihash_fast_gethash(&table, &fast, &key, line.c_str());
        stored.push_back(Stored{arena.size(), uint32_t(line.size())});
        keyBytes.append(&key, sizeof key);
        arena.append(line.data(), line.size());
        return true;
    };

    InputFormat format = opt.format == InputFormat::Guess ? GuessFormat(opt.input) : opt.format;
    bool read = false;
    switch (format) {
    case InputFormat::Dictd:
        read = ReadDictd(opt.input, sink, bad, &rep.skipped, err);
        break;
    case InputFormat::Ding:
        read = ReadDingFile(opt.input, sink, bad, err);
        break;
    default:
        read = ReadTabFile(opt.input, sink, bad, err);
        break;
    }
    if (!read)
        return false;
    rep.messages.insert(rep.messages.end(), malformed.begin(), malformed.end());
    if (rep.malformed > malformed.size())
        rep.messages.push_back("... and " + std::to_string(rep.malformed - malformed.size()) + " more");
    if (rep.malformed > 0 && !opt.keepGoing) {
        *err = std::to_string(rep.malformed) + " malformed line" + (rep.malformed == 1 ? "" : "s") + " in " +
               opt.input + " (--keep-going leaves them out)";
        return false;
    }
    if (stored.empty()) {
        *err = "no entries in " + opt.input;
        return false;
    }

    /* Sorting positions with the position as the last key keeps entries with
    ** equal keys in input order. */
    /* The buffer starts on a page boundary and keys are whole words. */
    const ihash_key *keys = reinterpret_cast<const ihash_key *>(keyBytes.data());
    std::vector<uint32_t> order(stored.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = uint32_t(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        int c = hashcmp(&keys[a], &keys[b]);
        return c != 0 ? c < 0 : a < b;
    });

    /* Every line must start at an offset the index can hold. */
    uint64_t offset = 0;
    for (uint32_t i : order) {
        if (offset > opt.maxOffset) {
            *err = opt.base + ".txt would need byte offsets past " + std::to_string(opt.maxOffset) +
                   ", more than the index can hold: split the dictionary";
            return false;
        }
        offset += stored[i].len + 1;
    }

    StripperOutput txt, ind, sind;
    if (!txt.Open(opt.base + ".txt", false, err) || !ind.Open(opt.base + ".ind", true, err) ||
        (opt.writeSind && !sind.Open(opt.base + ".sind", false, err)))
        return false;

    /* The index comes from stripper's own loop, fed the source index line by
    ** line as it would read it from a file: the two tools cannot disagree. */
    ihmem_index ix;
    ihmem_init(&ix);
    struct IndexCloser {
        ihmem_index *ix;
        ~IndexCloser() { ihmem_close(ix); }
    } indexCloser{&ix};
    StripperLoop loop(&ix, opt.base + ".sind");

    offset = 0;
    for (uint32_t i : order) {
        const Stored &s = stored[i];
        std::string src = SourceIndexLine(keys[i], offset);
        if (std::fwrite(arena.data() + s.at, 1, s.len, txt.file()) != s.len ||
            std::fputc('\n', txt.file()) == EOF) {
            *err = "cannot write " + opt.base + ".txt: " + std::strerror(errno);
            return false;
        }
        if (opt.writeSind && std::fputs(src.c_str(), sind.file()) == EOF) {
            *err = "cannot write " + opt.base + ".sind: " + std::strerror(errno);
            return false;
        }
        if (!loop.AddLine(src.data(), src.size(), err))
            return false;
        offset += s.len + 1;
    }
    rep.entriesWritten = order.size();
    rep.textBytes = offset;
    rep.indexEntries = uint64_t(ix.last) + 1;

    if (!StripperSaveIndex(&ix, ind.file(), opt.base + ".ind", err) || !txt.Finish(err) || !ind.Finish(err) ||
        (opt.writeSind && !sind.Finish(err)))
        return false;
    /* The text first, so that an index never points into an older text. */
    if (!txt.Rename(err) || !ind.Rename(err) || (opt.writeSind && !sind.Rename(err)))
        return false;

    if (rep.unrepresentable > 0)
        rep.messages.push_back("warning: " + std::to_string(rep.unrepresentable) + " character" +
                               (rep.unrepresentable == 1 ? "" : "s") + " in " + std::to_string(rep.entriesChanged) +
                               (rep.entriesChanged == 1 ? " entry" : " entries") + " cannot be written in " +
                               opt.outputCharset + ": transliterated or replaced by '?'");
    if (rep.truncated > 0)
        rep.messages.push_back("warning: " + std::to_string(rep.truncated) + (rep.truncated == 1 ? " entry" : " entries") +
                               " cut to fit a line of " + std::to_string(kLineMax + 1) + " bytes");
    if (rep.malformed > 0)
        rep.messages.push_back("warning: " + std::to_string(rep.malformed) + " malformed line" +
                               (rep.malformed == 1 ? "" : "s") + " left out");
    return true;
}
