#include "dictbuild.h"
#include "big_buffer.h"
#include "lines.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <zlib.h>

namespace {

bool EndsWith(const std::string &s, const char *suffix)
{
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

/* The bounds of [b, e) without blanks at either end. */
void TrimRange(const char *&b, const char *&e)
{
    while (b < e && IsBlank(*b))
        b++;
    while (e > b && IsBlank(e[-1]))
        e--;
}

std::string Trim(const std::string &s)
{
    const char *b = s.data(), *e = b + s.size();
    TrimRange(b, e);
    return std::string(b, e);
}

void AssignTrimmed(std::string *to, const char *b, const char *e)
{
    TrimRange(b, e);
    to->assign(b, e);
}

std::vector<std::string> Split(const std::string &s, const std::string &sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size())
        parts.push_back(s.substr(start, at - start));
    parts.push_back(s.substr(start));
    return parts;
}


bool IsRegularFile(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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

/* FlattenDictdBody into *out, reading the body where it lies. */
void FlattenBody(std::string *headword, const char *body, size_t len, std::string *out)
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
    size_t length = HeadwordLength(first, *headword);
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

/* The whole file at path, read into *out. */
bool ReadWhole(const std::string &path, const char *what, BigBuffer *out, std::string *err)
{
    FilePtr fp(std::fopen(path.c_str(), "r"));
    if (!fp) {
        *err = std::string("cannot open ") + what + " " + path + ": " + std::strerror(errno);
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

}  // namespace

/* A .dz file's deflate data comes in chunks that each inflate alone (the
** compressor flushed fully between them), sized in its header: they are
** inflated side by side. Everything is checked, the whole text's CRC and
** size among it. */
bool InflateDictzip(const std::string &path, BigBuffer *out)
{
    out->clear();
    FilePtr fp(std::fopen(path.c_str(), "rb"));
    struct stat st;
    if (!fp || fstat(fileno(fp.get()), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 18)
        return false;
    BigBuffer packed;
    const size_t fileSize = size_t(st.st_size);
    char *raw = packed.extend(fileSize);
    if (std::fread(raw, 1, fileSize, fp.get()) != fileSize)
        return false;
    const auto *f = reinterpret_cast<const unsigned char *>(raw);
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
    const uint32_t wantCrc = Le32(f + fileSize - 8), wantSize = Le32(f + fileSize - 4);
    const uint64_t before = uint64_t(chunks - 1) * chunkLen;
    const uint64_t lastLen = uint32_t(wantSize - uint32_t(before));
    // Deflate makes at most about 1032 bytes of one.
    if (lastLen == 0 || lastLen > chunkLen || (before + lastLen) / 1032 > fileSize)
        return false;
    char *text = out->extend(size_t(before + lastLen));

    std::vector<uint32_t> crc(chunks);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        z_stream z;
        std::memset(&z, 0, sizeof z);
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            failed = true;
            return;
        }
        for (size_t i; !failed && (i = next++) < chunks;) {
            const bool last = i + 1 == chunks;
            const size_t want = last ? size_t(lastLen) : chunkLen;
            unsigned char *dst = reinterpret_cast<unsigned char *>(text) + i * chunkLen;
            inflateReset(&z);
            z.next_in = const_cast<unsigned char *>(f + start[i]);
            z.avail_in = unsigned(start[i + 1] - start[i]);
            z.next_out = dst;
            z.avail_out = unsigned(want);
            int r = inflate(&z, Z_SYNC_FLUSH);
            if (r == Z_OK && z.avail_out == 0 && z.avail_in > 0) {
                // The flush marker or the end may still wait: nothing more
                // may come out of it.
                unsigned char spare[64];
                z.next_out = spare;
                z.avail_out = sizeof spare;
                r = inflate(&z, Z_SYNC_FLUSH);
                if (z.avail_out != sizeof spare)
                    r = Z_DATA_ERROR;
            }
            bool ok = z.avail_in == 0 && z.total_out == want && (last ? r == Z_STREAM_END : r == Z_OK);
            if (!ok) {
                failed = true;
                break;
            }
            crc[i] = uint32_t(crc32(0L, dst, unsigned(want)));
        }
        inflateEnd(&z);
    };
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    threads = unsigned(std::min<size_t>(threads, chunks));
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; t++)
            pool.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer threads, the same work.
    }
    work();
    for (std::thread &t : pool)
        t.join();
    uLong whole = 0;
    for (size_t i = 0; i < chunks && !failed; i++)
        whole = crc32_combine(whole, crc[i], z_off_t(i + 1 == chunks ? lastLen : chunkLen));
    if (failed || uint32_t(whole) != wantCrc) {
        out->clear();
        return false;
    }
    return true;
}

std::string RawEntry::Where() const
{
    return ::Where(file != nullptr ? *file : std::string(), line);
}

bool ReadTabFile(const std::string &path, const EntrySink &sink, const MalformedSink &bad,
                 std::string *err)
{
    RawEntry e;  // reused: its strings keep their room from line to line
    e.file = &path;
    return ForEachLine(
        path, "dictionary",
        [&](const std::string &line, uint64_t lineNo) {
            const char *b = line.data(), *end = b + line.size();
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

bool ReadDingFile(const std::string &path, const EntrySink &sink, const MalformedSink &bad,
                  std::string *err)
{
    RawEntry e;
    e.file = &path;
    return ForEachLine(
        path, "dictionary",
        [&](const std::string &line, uint64_t lineNo) {
            if (Trim(line).empty() || line[0] == '#')
                return true;
            size_t sep = line.find(" :: ");
            if (sep == std::string::npos) {
                bad(Where(path, lineNo), "no \" :: \" between the two languages");
                return true;
            }
            std::vector<std::string> left = Split(line.substr(0, sep), " | ");
            std::vector<std::string> right = Split(line.substr(sep + 4), " | ");
            if (left.size() != right.size()) {
                bad(Where(path, lineNo), std::to_string(left.size()) + " parts before \" :: \" but " +
                                             std::to_string(right.size()) + " after it");
                return true;
            }
            bool emptyPart = false;
            for (size_t i = 0; i < left.size(); i++) {
                e.line = lineNo;
                AssignTrimmed(&e.headword, left[i].data(), left[i].data() + left[i].size());
                AssignTrimmed(&e.translation, right[i].data(), right[i].data() + right[i].size());
                if (e.headword.empty()) {
                    emptyPart = true;
                    continue;
                }
                if (!sink(e))
                    return false;
            }
            if (emptyPart)
                bad(Where(path, lineNo), "a part before \" :: \" is empty");
            return true;
        },
        err);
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

std::string FlattenDictdBody(std::string *headword, const std::string &body)
{
    std::string out;
    FlattenBody(headword, body.data(), body.size(), &out);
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
    std::vector<uint64_t> skippedInParts;
    bool ok = ReadDictdInParts(path, {sink}, {bad}, &skippedInParts, err);
    *skipped += skippedInParts.empty() ? 0 : skippedInParts[0];
    return ok;
}

bool ReadDictdInParts(const std::string &path, const std::vector<EntrySink> &sinks,
                      const std::vector<MalformedSink> &bads, std::vector<uint64_t> *skipped, std::string *err)
{
    const size_t parts = sinks.size();
    skipped->assign(parts, 0);
    const std::string indexPath = DictdIndexPath(path);
    const std::string base = indexPath.substr(0, indexPath.size() - 6);
    std::string dictPath = base + ".dict";
    if (!IsRegularFile(dictPath))
        dictPath = base + ".dict.dz";

    /* zlib reads plain files as they are, so one path serves both; the
    ** random-access chunks of .dz are ordinary gzip to it. */
    gzFile gz = gzopen(dictPath.c_str(), "rb");
    if (gz == nullptr) {
        *err = "cannot open " + base + ".dict or " + base + ".dict.dz: " +
               std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    BigBuffer data;
    char chunk[65536];
    int n = 0;
    /* The chunks of a sound .dz file inflate faster side by side. */
    if (!InflateDictzip(dictPath, &data))
        while ((n = gzread(gz, chunk, sizeof chunk)) > 0)
            data.append(chunk, size_t(n));
    /* A truncated stream ends like a whole one but leaves an error behind. */
    int zerr = Z_OK;
    const char *zmsg = gzerror(gz, &zerr);
    std::string zwhy = zerr == Z_ERRNO ? std::strerror(errno) : zmsg;
    gzclose(gz);
    if (n < 0 || zerr != Z_OK) {
        *err = "cannot read " + dictPath + ": " + zwhy;
        return false;
    }

    BigBuffer index;
    if (!ReadWhole(indexPath, "dictd index", &index, err))
        return false;

    /* One line of the index, as ForEachLine would give it. */
    auto entry = [&](RawEntry &e, const std::string &line, uint64_t lineNo, size_t part) {
        const MalformedSink &bad = bads[part];
        if (line.empty())
            return true;
        // The fields up to the fifth tab: headword, offset, length and
        // the headword's own spelling.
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
            bad(Where(indexPath, lineNo), "not \"headword<TAB>offset<TAB>length\"");
            return true;
        }
        /* A fourth field, where present, keeps the headword's own spelling. */
        int h = fields > 3 && fieldLen[3] > 0 ? 3 : 0;
        AssignTrimmed(&e.headword, field[h], field[h] + fieldLen[h]);
        const std::string &headword = e.headword;
        if (headword.compare(0, 10, "00database") == 0 || headword.compare(0, 11, "00-database") == 0) {
            (*skipped)[part]++;
            return true;
        }
        if (offset > data.size() || length > data.size() - offset) {
            bad(Where(indexPath, lineNo), "entry lies outside " + dictPath);
            return true;
        }
        if (headword.empty()) {
            bad(Where(indexPath, lineNo), "empty headword");
            return true;
        }
        e.line = lineNo;
        FlattenBody(&e.headword, data.data() + offset, size_t(length), &e.translation);
        return sinks[part](e);
    };

    /* The runs: about equal shares of the bytes, cut after a newline, and
    ** the number of the line each starts with. */
    const char *const text = index.data(), *const textEnd = text + index.size();
    std::vector<const char *> cut(parts + 1, textEnd);
    std::vector<uint64_t> firstLine(parts + 1, 1);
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
        firstLine[i] = firstLine[i - 1] + lines;
    }

    auto run = [&](size_t part) {
        RawEntry e;  // reused: its strings keep their room from line to line
        e.file = &indexPath;
        std::string line;
        uint64_t lineNo = firstLine[part];
        for (const char *p = cut[part], *end = cut[part + 1]; p < end; lineNo++) {
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            const char *start = p;
            size_t len = size_t((nl != nullptr ? nl : end) - p);
            p = nl != nullptr ? nl + 1 : end;
            LineContent(&start, &len, lineNo);
            line.assign(start, len);
            if (!entry(e, line, lineNo, part))
                break;
        }
    };
    std::vector<std::exception_ptr> thrown(parts);
    auto guarded = [&](size_t part) {
        try {
            run(part);
        } catch (...) {
            thrown[part] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    try {
        for (size_t i = 1; i < parts; i++)
            pool.emplace_back(guarded, i);
    } catch (const std::system_error &) {
        // No more threads: the rest are read here, in order.
    }
    guarded(0);
    for (size_t i = pool.size() + 1; i < parts; i++)
        guarded(i);
    for (std::thread &t : pool)
        t.join();
    for (std::exception_ptr &x : thrown)
        if (x)
            std::rethrow_exception(x);
    return true;
}

InputFormat GuessFormat(const std::string &path)
{
    if (EndsWith(path, ".index") || EndsWith(path, ".dict") || EndsWith(path, ".dict.dz"))
        return InputFormat::Dictd;
    if (!IsRegularFile(path) && IsRegularFile(path + ".index"))
        return InputFormat::Dictd;
    FilePtr fp(std::fopen(path.c_str(), "r"));
    if (!fp)
        return InputFormat::Tab;
    char buf[4096];
    for (int i = 0; i < 200 && std::fgets(buf, sizeof buf, fp.get()) != nullptr; i++) {
        if (buf[0] == '#' || Trim(buf).empty())
            continue;
        return std::strstr(buf, " :: ") != nullptr && std::strchr(buf, '\t') == nullptr ? InputFormat::Ding
                                                                                          : InputFormat::Tab;
    }
    return InputFormat::Tab;
}
