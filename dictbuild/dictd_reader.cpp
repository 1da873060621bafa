/*
** The dictd reader: an index of "headword<TAB>offset<TAB>length" lines (the
** numbers in base 64) into a text, plain (.dict) or compressed (.dict.dz).
** The index is read in runs side by side, a dictzip text in chunks side by
** side.
*/
#include "dictbuild.h"
#include "big_buffer.h"
#include "charset.h"
#include "lines.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include <wctype.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

/* Runs job(0) to job(count - 1) side by side: job 0 on this thread, every
** other on a thread of its own. When the system starts no more threads, the
** jobs left run here after job 0, in order. Returns once all have ended;
** job must not throw. */
template <class Job>
void RunSideBySide(size_t count, const Job &job)
{
    std::vector<std::thread> pool;
    // Reserved first: a vector that failed to grow with threads running
    // would end the program as it unwound.
    pool.reserve(count);
    try {
        for (size_t i = 1; i < count; i++)
            pool.emplace_back(job, i);
    } catch (const std::system_error &) {
        // No more threads: the rest run here.
    } catch (const std::bad_alloc &) {
        // No memory for another thread: the same.
    }
    job(0);
    for (size_t i = pool.size() + 1; i < count; i++)
        job(i);
    for (std::thread &t : pool)
        t.join();
}

/* Letters and digits of ASCII; in every locale a build may run in, the
** same as isalnum below 0x80. */
bool IsAsciiAlnum(unsigned char u)
{
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

/* One character of the normal form below, appended to out. */
inline void NormalAppend(std::string *out, char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || IsAsciiAlnum(u))
        out->push_back(u >= 'A' && u <= 'Z' ? char(u - 'A' + 'a') : c);
    else if (c == ' ' && !out->empty() && out->back() != ' ')
        out->push_back(' ');
}

/* A headword as dictd's index keeps it: ASCII letters in lower case, other
** ASCII characters but letters, digits and spaces left out, spaces single. */
void DictdNormal(const std::string &text, std::string *out)
{
    out->clear();
    for (char c : text)
        NormalAppend(out, c);
    while (!out->empty() && out->back() == ' ')
        out->pop_back();
}

/* The longest start of line, ending before a space or at the end, that is
** the headword as the index spells it; 0 when there is none. The normal
** form of each start grows by one character at a time. */
size_t HeadwordLength(const std::string &line, const std::string &headword)
{
    thread_local std::string want, normal;
    DictdNormal(headword, &want);
    normal.clear();
    size_t best = 0;
    for (size_t end = 1; end <= line.size(); end++) {
        NormalAppend(&normal, line[end - 1]);
        if (end < line.size() && line[end] != ' ')
            continue;
        // At most one space ends the form; the whole form leaves it out.
        size_t n = !normal.empty() && normal.back() == ' ' ? normal.size() - 1 : normal.size();
        if (n == want.size() && normal.compare(0, n, want) == 0)
            best = end;
        else if (n > want.size())
            break;
    }
    return best;
}

/* Whether [b, e) holds no ASCII letter or digit, as a headword that dictd's
** index folds to nothing does ("$", ":-)", "\u00a7"). */
bool HoldsNoAsciiAlnum(const char *b, const char *e)
{
    return std::none_of(b, e, [](char c) { return IsAsciiAlnum(static_cast<unsigned char>(c)); });
}

/* Whether [b, e) holds no letter or digit of any script ("\u3003" and
** "\u30fb" do not, "\u4e2d" does). Bytes that are not UTF-8 count as none, as
** an 8-bit text's symbols may be. */
bool HoldsNoLetterOrDigit(const char *b, const char *e)
{
    const locale_t classes = Utf8Locale();
    for (const char *p = b; p < e;) {
        const unsigned char u = static_cast<unsigned char>(*p);
        if (u < 0x80) {
            if (IsAsciiAlnum(u))
                return false;
            p++;
            continue;
        }
        uint32_t c = 0;
        const size_t n = DecodeUtf8Char(reinterpret_cast<const unsigned char *>(p), size_t(e - p), &c);
        if (n == 0) {
            p++;  // not UTF-8: counts as no letter
            continue;
        }
        if (classes != locale_t(0) && iswalnum_l(wint_t(c), classes))
            return false;
        p += n;
    }
    return true;
}

/* Where the article's first line names a headword that folds to nothing:
** its first word when that is one ("-" in "- <n>"), else a group in
** parentheses that is one ("$" in "Dollar-Zeichen /.../ ($) <n>"). Sets
** [*b, *e) and tells which; None leaves them. */
enum class FoldedHeadword { None, FirstWord, InParentheses };
FoldedHeadword FindFoldedHeadword(const std::string &first, const char **b, const char **e)
{
    const char *const begin = first.data(), *const end = begin + first.size();
    const char *space = std::find(begin, end, ' ');
    if (space > begin && HoldsNoAsciiAlnum(begin, space)) {
        *b = begin;
        *e = space;
        return FoldedHeadword::FirstWord;
    }
    for (const char *word = begin; word < end;) {
        const char *wordEnd = std::find(word, end, ' ');
        if (wordEnd - word > 2 && *word == '(' && wordEnd[-1] == ')' && HoldsNoAsciiAlnum(word + 1, wordEnd - 1)) {
            *b = word + 1;
            *e = wordEnd - 1;
            return FoldedHeadword::InParentheses;
        }
        word = wordEnd < end ? wordEnd + 1 : end;
    }
    return FoldedHeadword::None;
}

/* The headwords an article's first line names that fold to nothing: the
** line read as names separated by commas ("\u3003, onaji /.../, onajiku"),
** each without its notes in /.../, [...] and <...>. */
std::vector<std::string> UnspelledNames(const std::string &first)
{
    std::vector<std::string> names;
    std::string name;
    auto finish = [&]() {
        const char *b = name.data(), *e = b + name.size();
        TrimRange(b, e);
        if (b != e && HoldsNoLetterOrDigit(b, e))
            names.emplace_back(b, e);
        name.clear();
    };
    for (size_t i = 0; i < first.size(); i++) {
        const char c = first[i];
        const char close = c == '/' ? '/' : c == '[' ? ']' : c == '<' ? '>' : '\0';
        const size_t end = close != '\0' ? first.find(close, i + 1) : std::string::npos;
        if (end != std::string::npos && (i == 0 || first[i - 1] == ' ' || c != '/'))
            i = end;  // a note: left out
        else if (c == ',')
            finish();
        else
            name.push_back(c);
    }
    finish();
    return names;
}

/* Names in *headword the headword that an empty one of the index stands
** for, from the article's first line; repeat counts the identical index
** lines before this one, each of which named one of the line's names.
** Returns how many bytes at the start of first the headword takes (0: the
** line stays whole in the translation); *headword stays empty when the
** line names none left. */
size_t NameFoldedHeadword(const std::string &first, size_t repeat, std::string *headword)
{
    const char *b = nullptr, *e = nullptr;
    const FoldedHeadword found = FindFoldedHeadword(first, &b, &e);
    const std::vector<std::string> names = UnspelledNames(first);
    // The first word ("-" of "- <n>", "\u1e9e" of "\u1e9e /.../"), unless the
    // line names others and that word is not the first of them ("\u3003,").
    const bool firstNamed = names.empty() || names[0] == std::string(b != nullptr ? b : "", size_t(e - b));
    if (found == FoldedHeadword::FirstWord && repeat == 0 && firstNamed) {
        headword->assign(b, e);
        return size_t(e - b);
    }
    if (!names.empty()) {
        if (repeat < names.size())
            *headword = names[repeat];
    } else if (found == FoldedHeadword::InParentheses && repeat == 0) {
        // A word in parentheses stands beside the article's own headword,
        // which stays with the translation.
        headword->assign(b, e);
    }
    return 0;
}

/* FlattenDictdBody into *out, reading the body where it lies. */
void FlattenBody(std::string *headword, const char *body, size_t len, std::string *out, size_t repeat = 0)
{
    thread_local std::string first;
    out->clear();
    if (len == 0)
        return;
    const char *end = body + len;
    bool haveFirst = false;
    for (const char *p = body, *nl = body; nl != nullptr;) {
        nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *b = p, *e = nl != nullptr ? nl : end;
        if (nl != nullptr)
            p = nl + 1;
        TrimRange(b, e);
        if (b == e)
            continue;
        std::string *to = out;
        if (!haveFirst) {
            // The first line waits: it may only name the headword.
            haveFirst = true;
            first.clear();
            to = &first;
        } else if (!out->empty()) {
            out->append("; ");
        }
        size_t at = to->size();
        to->append(b, e);
        char *c = &(*to)[at], *ce = c + (e - b);
        // Eight bytes at a time past those with nothing below 14.
        for (uint64_t word; ce - c >= 8; c += 8) {
            std::memcpy(&word, c, 8);
            if (((word - 0x0E0E0E0E0E0E0E0EULL) & ~word & 0x8080808080808080ULL) == 0)
                continue;
            for (int i = 0; i < 8; i++)
                if (c[i] == '\t' || c[i] == '\r' || c[i] == '\v' || c[i] == '\f')
                    c[i] = ' ';
        }
        for (; c < ce; c++)
            if (*c == '\t' || *c == '\r' || *c == '\v' || *c == '\f')
                *c = ' ';
    }
    if (!haveFirst)
        return;
    size_t length = 0;
    if (!headword->empty()) {
        length = HeadwordLength(first, *headword);
    } else {
        length = NameFoldedHeadword(first, repeat, headword);
    }
    if (length == 0) {
        // The first line is part of the translation after all.
        if (!out->empty())
            first.append("; ").append(*out);
        out->swap(first);
        return;
    }
    headword->assign(first, 0, length);
    const char *nb = first.data() + length, *ne = first.data() + first.size();
    TrimRange(nb, ne);
    if (nb != ne) {
        if (!out->empty())
            out->push_back(' ');
        out->append(nb, ne);
    }
}

inline unsigned Le16(const unsigned char *p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

inline uint32_t Le32(const unsigned char *p)
{
    return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16;
}

/* A descriptor for reading path, or -1 with *err: only a regular file,
** opened without waiting on a pipe. */
int OpenRegularFile(const std::string &path, const char *what, std::string *err)
{
    return OpenRegularInputFd(path, std::string(what) + " " + path, err);
}

}  // namespace

namespace {

/* Where the chunks of a dictzip file lie: chunk i is f[start[i],
** start[i + 1]) and inflates to chunkLen bytes, the last to lastLen. */
struct DictzipChunks {
    std::vector<size_t> start;
    size_t chunkLen = 0, count = 0;
    uint64_t lastLen = 0;
    uint32_t crc = 0;  /* the whole text's */
};

/* Reads the gzip header of the fileSize bytes at f, with the table of
** chunks in its extra field, and checks it. */
bool ReadDictzipHeader(const unsigned char *f, size_t fileSize, DictzipChunks *z)
{
    enum { FHCRC = 2, FEXTRA = 4, FNAME = 8, FCOMMENT = 16 };
    if (f[0] != 0x1f || f[1] != 0x8b || f[2] != 8 || (f[3] & FEXTRA) == 0 || (f[3] & 0xE0) != 0)
        return false;
    size_t at = 10;
    const size_t xlen = Le16(f + at);
    at += 2;
    if (xlen > fileSize - at)
        return false;
    const unsigned char *ra = nullptr;
    size_t raLen = 0;
    for (size_t x = at; x + 4 <= at + xlen;) {
        size_t len = Le16(f + x + 2);
        if (len > at + xlen - x - 4)
            return false;
        if (f[x] == 'R' && f[x + 1] == 'A') {
            ra = f + x + 4;
            raLen = len;
        }
        x += 4 + len;
    }
    at += xlen;
    for (int flag : {int(FNAME), int(FCOMMENT)})
        if ((f[3] & flag) != 0) {
            const void *nul = std::memchr(f + at, 0, fileSize - at);
            if (nul == nullptr)
                return false;
            at = size_t(static_cast<const unsigned char *>(nul) - f) + 1;
        }
    if ((f[3] & FHCRC) != 0)
        at += 2;
    if (ra == nullptr || raLen < 6 || Le16(ra) != 1)
        return false;
    const size_t chunkLen = Le16(ra + 2), chunks = Le16(ra + 4);
    if (chunkLen == 0 || chunks == 0 || raLen < 6 + 2 * chunks)
        return false;
    std::vector<size_t> start(chunks + 1);
    start[0] = at;
    for (size_t i = 0; i < chunks; i++)
        start[i + 1] = start[i] + Le16(ra + 6 + 2 * i);
    // The stream's end may follow the last chunk; the CRC and size close it.
    if (start[chunks] > fileSize - 8)
        return false;
    start[chunks] = fileSize - 8;
    const uint32_t wantSize = Le32(f + fileSize - 4);
    const uint64_t before = uint64_t(chunks - 1) * chunkLen;
    const uint64_t lastLen = uint32_t(wantSize - uint32_t(before));
    // Deflate makes at most about 1032 bytes of one.
    if (lastLen == 0 || lastLen > chunkLen || (before + lastLen) / 1032 > fileSize)
        return false;
    z->start.swap(start);
    z->chunkLen = chunkLen;
    z->count = chunks;
    z->lastLen = lastLen;
    z->crc = Le32(f + fileSize - 8);
    return true;
}

/* Inflates the chunks of z at f into text, side by side. false when any
** fails or the whole text's CRC is not z's. */
bool InflateChunks(const unsigned char *f, const DictzipChunks &z, char *text)
{
    const std::vector<size_t> &start = z.start;
    const size_t chunks = z.count, chunkLen = z.chunkLen;
    const uint64_t lastLen = z.lastLen;
    std::vector<uint32_t> crc(chunks);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        z_stream stream;
        std::memset(&stream, 0, sizeof stream);
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            failed = true;
            return;
        }
        for (size_t i; !failed && (i = next++) < chunks;) {
            const bool last = i + 1 == chunks;
            const size_t want = last ? size_t(lastLen) : chunkLen;
            unsigned char *dst = reinterpret_cast<unsigned char *>(text) + i * chunkLen;
            inflateReset(&stream);
            stream.next_in = const_cast<unsigned char *>(f + start[i]);
            stream.avail_in = unsigned(start[i + 1] - start[i]);
            stream.next_out = dst;
            stream.avail_out = unsigned(want);
            int r = inflate(&stream, Z_SYNC_FLUSH);
            if (r == Z_OK && stream.avail_out == 0 && stream.avail_in > 0) {
                // The flush marker or the end may still wait: nothing more
                // may come out of it.
                unsigned char spare[64];
                stream.next_out = spare;
                stream.avail_out = sizeof spare;
                r = inflate(&stream, Z_SYNC_FLUSH);
                if (stream.avail_out != sizeof spare)
                    r = Z_DATA_ERROR;
            }
            bool ok = stream.avail_in == 0 && stream.total_out == want && (last ? r == Z_STREAM_END : r == Z_OK);
            if (!ok) {
                failed = true;
                break;
            }
            crc[i] = uint32_t(crc32(0L, dst, unsigned(want)));
        }
        inflateEnd(&stream);
    };
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    threads = unsigned(std::min<size_t>(threads, chunks));
    /* Each worker takes the next chunk until none is left: with fewer
    ** threads, the same work. */
    RunSideBySide(threads, [&](size_t) {
        if (next < chunks)
            work();
    });
    uLong whole = 0;
    for (size_t i = 0; i < chunks && !failed; i++)
        whole = crc32_combine(whole, crc[i], z_off_t(i + 1 == chunks ? lastLen : chunkLen));
    return !failed && uint32_t(whole) == z.crc;
}

}  // namespace

/* A .dz file's deflate data comes in chunks that each inflate alone (the
** compressor flushed fully between them), sized in its header: they are
** inflated side by side. Everything is checked, the whole text's CRC and
** size among it. */
bool InflateDictzip(const std::string &path, BigBuffer *out)
{
    out->clear();
    FilePtr fp(OpenRegularInput(path, path, "rb", nullptr));
    struct stat st;
    if (!fp || fstat(fileno(fp.get()), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 18)
        return false;
    BigBuffer packed;
    const size_t fileSize = size_t(st.st_size);
    char *raw = packed.extend(fileSize);
    if (std::fread(raw, 1, fileSize, fp.get()) != fileSize)
        return false;
    const auto *f = reinterpret_cast<const unsigned char *>(raw);
    DictzipChunks z;
    if (!ReadDictzipHeader(f, fileSize, &z))
        return false;
    char *text = out->extend(size_t(uint64_t(z.count - 1) * z.chunkLen + z.lastLen));
    if (!InflateChunks(f, z, text)) {
        out->clear();
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string &path, const char *what, BigBuffer *out, std::string *err)
{
    int fd = OpenRegularFile(path, what, err);
    if (fd < 0)
        return false;
    FilePtr fp(fdopen(fd, "rb"));
    if (!fp) {
        *err = std::string("cannot open ") + what + " " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    const size_t kStep = size_t(1) << 20;
    errno = 0;
    for (;;) {
        char *at = out->extend(kStep);
        size_t got = std::fread(at, 1, kStep, fp.get());
        out->shrink(out->size() - (kStep - got));
        if (got < kStep)
            break;
    }
    if (std::ferror(fp.get())) {
        *err = std::string("cannot read ") + what + " " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PickDictPath(const std::string &base, std::string *path, std::string *err)
{
    struct stat st;
    const std::string plain = base + ".dict", packed = base + ".dict.dz";
    if (IsRegularFile(plain) || stat(packed.c_str(), &st) == 0)
        *path = IsRegularFile(plain) ? plain : packed;
    else if (stat(plain.c_str(), &st) == 0)
        *path = plain;  // to be refused by name
    else {
        *err = "cannot open " + plain + " or " + packed + ": " + std::strerror(ENOENT);
        return false;
    }
    return true;
}

bool ReadDictText(const std::string &path, const char *what, BigBuffer *out, std::string *err,
                  std::vector<std::string> *warnings)
{
    out->clear();
    int fd = OpenRegularFile(path, what, err);
    if (fd < 0)
        return false;
    /* The chunks of a sound .dz file inflate faster side by side. */
    if (InflateDictzip(path, out)) {
        close(fd);
        return true;
    }
    /* zlib reads plain files as they are, so one path serves both; the
    ** random-access chunks of .dz are ordinary gzip to it. */
    gzFile gz = gzdopen(fd, "rb");
    if (gz == nullptr) {
        *err = std::string("cannot open ") + what + " " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    char chunk[65536];
    int n = 0;
    while ((n = gzread(gz, chunk, sizeof chunk)) > 0)
        out->append(chunk, size_t(n));
    if (n == 0 && EndsWith(path, ".dz") && gzdirect(gz) && warnings != nullptr)
        warnings->push_back("warning: " + path + " is not compressed: read as plain text");
    /* A truncated stream ends like a whole one but leaves an error behind. */
    int zerr = Z_OK;
    const char *zmsg = gzerror(gz, &zerr);
    std::string zwhy = zerr == Z_ERRNO ? std::strerror(errno) : zmsg;
    // zlib names the stream "<fd:N>" before its reason.
    if (zwhy.compare(0, 4, "<fd:") == 0 && zwhy.find(">: ") != std::string::npos)
        zwhy.erase(0, zwhy.find(">: ") + 3);
    if (zerr == Z_BUF_ERROR)
        zwhy = "the compressed text ends early (the file is cut short)";
    gzclose(gz);
    if (n < 0 || zerr != Z_OK) {
        *err = "cannot read " + path + ": " + zwhy;
        return false;
    }
    return true;
}

bool DecodeDictdNumber(const std::string &text, uint64_t *value)
{
    return DecodeDictdNumber(text.data(), text.size(), value);
}

bool DecodeDictdNumber(const char *text, size_t len, uint64_t *value)
{
    if (len == 0 || len > 10)  // 10 digits of 6 bits stay below 2^60
        return false;
    uint64_t v = 0;
    for (const char *p = text; p < text + len; p++) {
        char c = *p;
        int d;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '+')
            d = 62;
        else if (c == '/')
            d = 63;
        else
            return false;
        v = v * 64 + uint64_t(d);
    }
    *value = v;
    return true;
}

std::string FlattenDictdBody(std::string *headword, const std::string &body, size_t repeat)
{
    std::string out;
    FlattenBody(headword, body.data(), body.size(), &out, repeat);
    return out;
}

std::string DictdIndexPath(const std::string &path)
{
    std::string base = path;
    for (const char *suffix : {".index", ".dict.dz", ".dict"})
        if (EndsWith(base, suffix)) {
            base.resize(base.size() - std::strlen(suffix));
            break;
        }
    return base + ".index";
}

bool ReadDictd(const std::string &path, const EntrySink &sink, const MalformedSink &bad,
               uint64_t *skipped, std::string *err)
{
    std::vector<uint64_t> skippedInParts, unnamedInParts;
    bool ok = ReadDictdInParts(path, {sink}, {bad}, &skippedInParts, &unnamedInParts, err);
    for (const std::vector<uint64_t> *counts : {&skippedInParts, &unnamedInParts})
        *skipped += counts->empty() ? 0 : (*counts)[0];
    return ok;
}

namespace {

/* One dictd dictionary being read: its two files, read whole, and where the
** entries of each run go. */
struct DictdInput {
    std::string indexPath, dictPath;
    BigBuffer data, index;  /* the text, inflated; the index */
    const std::vector<EntrySink> &sinks;
    const std::vector<MalformedSink> &bads;
    std::vector<uint64_t> *skipped;
    std::vector<uint64_t> *unnamed;  /* each run's articles left out for naming no headword */
    std::vector<std::string> *warnings;

    DictdInput(const std::vector<EntrySink> &s, const std::vector<MalformedSink> &b, std::vector<uint64_t> *k,
               std::vector<uint64_t> *u, std::vector<std::string> *w)
        : sinks(s), bads(b), skipped(k), unnamed(u), warnings(w)
    {
    }
};

/* Reads the index of in and its text (base.dict, else base.dict.dz) whole.
** The index first: a missing one is named, not the text beside it. */
bool ReadDictdFiles(const std::string &path, DictdInput *in, std::string *err)
{
    in->indexPath = DictdIndexPath(path);
    const std::string base = in->indexPath.substr(0, in->indexPath.size() - 6);
    return ReadWholeFile(in->indexPath, "dictd index", &in->index, err) && PickDictPath(base, &in->dictPath, err) &&
           ReadDictText(in->dictPath, "dictionary text", &in->data, err, in->warnings);
}

/* One line of the index, as ForEachLine would give it, read in run part
** into e and handed to that run's sink; repeat counts the same lines just
** before it. false when the sink says stop. */
bool TakeIndexLine(const DictdInput &in, RawEntry &e, const std::string &line, uint64_t lineNo, size_t part,
                   size_t repeat)
{
    const MalformedSink &bad = in.bads[part];
    if (line.empty())
        return true;
    // The fields up to the fifth tab: headword, offset, length and the
    // headword's own spelling.
    const char *field[5];
    size_t fieldLen[5], fields = 0;
    for (const char *p = line.data(), *end = p + line.size();;) {
        const char *tab = static_cast<const char *>(std::memchr(p, '\t', size_t(end - p)));
        field[fields] = p;
        fieldLen[fields] = size_t((tab != nullptr ? tab : end) - p);
        fields++;
        if (tab == nullptr || fields == 5)
            break;
        p = tab + 1;
    }
    uint64_t offset = 0, length = 0;
    if (fields < 3 || !DecodeDictdNumber(field[1], fieldLen[1], &offset) ||
        !DecodeDictdNumber(field[2], fieldLen[2], &length)) {
        bad(Where(in.indexPath, lineNo), "not \"headword<TAB>offset<TAB>length\"");
        return true;
    }
    /* A fourth field, where present, keeps the headword's own spelling. */
    int h = fields > 3 && fieldLen[3] > 0 ? 3 : 0;
    AssignTrimmed(&e.headword, field[h], field[h] + fieldLen[h]);
    const std::string &headword = e.headword;
    if (headword.compare(0, 10, "00database") == 0 || headword.compare(0, 11, "00-database") == 0) {
        (*in.skipped)[part]++;
        return true;
    }
    if (offset > in.data.size() || length > in.data.size() - offset) {
        bad(Where(in.indexPath, lineNo), "entry lies outside " + in.dictPath);
        return true;
    }
    e.line = lineNo;
    /* An empty headword is one dictd's index folded to nothing: the
    ** article's first line names it. An article that names none is real
    ** data all the same (packaged lists hold a few): left out and counted. */
    FlattenBody(&e.headword, in.data.data() + offset, size_t(length), &e.translation, repeat);
    if (e.headword.empty()) {
        (*in.unnamed)[part]++;
        return true;
    }
    return in.sinks[part](e);
}

/* The index cut into runs of about equal shares of the bytes, each ending
** after a newline: run i is [cut[i], cut[i + 1]) and starts with line
** number firstLine[i]. */
struct IndexRuns {
    std::vector<const char *> cut;
    std::vector<uint64_t> firstLine;
};

IndexRuns CutIntoRuns(const BigBuffer &index, size_t parts)
{
    const char *const text = index.data(), *const textEnd = text + index.size();
    IndexRuns runs{std::vector<const char *>(parts + 1, textEnd), std::vector<uint64_t>(parts + 1, 1)};
    std::vector<const char *> &cut = runs.cut;
    cut[0] = text;
    for (size_t i = 1; i < parts; i++) {
        const char *at = text + index.size() / parts * i;
        if (at < cut[i - 1])
            at = cut[i - 1];
        const void *nl = at < textEnd ? std::memchr(at, '\n', size_t(textEnd - at)) : nullptr;
        cut[i] = nl != nullptr ? static_cast<const char *>(nl) + 1 : textEnd;
        uint64_t lines = 0;
        for (const char *p = cut[i - 1]; p < cut[i]; lines++) {
            const void *next = std::memchr(p, '\n', size_t(cut[i] - p));
            if (next == nullptr)
                break;
            p = static_cast<const char *>(next) + 1;
        }
        runs.firstLine[i] = runs.firstLine[i - 1] + lines;
    }
    return runs;
}

/* How many lines just before the line [start, start + len) of index are
** the same as it: dictd repeats an empty headword's line once for each name
** of the article that folds to nothing. Looked at across runs. */
size_t SameLinesBefore(const BigBuffer &index, const char *start, size_t len)
{
    size_t same = 0;
    for (const char *at = start; size_t(at - index.data()) >= len + 1 && at[-1] == '\n'; same++) {
        const char *before = at - 1 - len;
        if ((before != index.data() && before[-1] != '\n') || std::memcmp(before, start, len) != 0)
            break;
        at = before;
    }
    return same;
}

/* Reads the lines of run part of the index. */
void ReadRun(const DictdInput &in, const IndexRuns &runs, size_t part)
{
    RawEntry e;  // reused: its strings keep their room from line to line
    e.file = &in.indexPath;
    std::string line;
    uint64_t lineNo = runs.firstLine[part];
    for (const char *p = runs.cut[part], *end = runs.cut[part + 1]; p < end; lineNo++) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *start = p;
        size_t len = size_t((nl != nullptr ? nl : end) - p);
        p = nl != nullptr ? nl + 1 : end;
        // Told on the line as it stands in the file, its ending included.
        const size_t repeat = len > 0 && *start == '\t' ? SameLinesBefore(in.index, start, len) : 0;
        LineContent(&start, &len, lineNo);
        line.assign(start, len);
        if (!TakeIndexLine(in, e, line, lineNo, part, repeat))
            break;
    }
}

}  // namespace

bool ReadDictdInParts(const std::string &path, const std::vector<EntrySink> &sinks,
                      const std::vector<MalformedSink> &bads, std::vector<uint64_t> *skipped,
                      std::vector<uint64_t> *unnamed, std::string *err, std::vector<std::string> *warnings)
{
    const size_t parts = sinks.size();
    skipped->assign(parts, 0);
    unnamed->assign(parts, 0);
    DictdInput in(sinks, bads, skipped, unnamed, warnings);
    if (!ReadDictdFiles(path, &in, err))
        return false;

    const IndexRuns runs = CutIntoRuns(in.index, parts);
    std::vector<std::exception_ptr> thrown(parts);
    RunSideBySide(parts, [&](size_t part) {
        try {
            ReadRun(in, runs, part);
        } catch (...) {
            thrown[part] = std::current_exception();
        }
    });
    for (std::exception_ptr &x : thrown)
        if (x)
            std::rethrow_exception(x);
    return true;
}
