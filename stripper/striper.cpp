// The index builder's work. The file's name, spelt as it always was, is
// kept on purpose.
#include "striper.h"

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstring>
#include <memory>
#include <new>

#include "ihash.h"
#include "index_file.h"
#include "input_file.h"
#include "input_output_apart.h"
#include "output_file.h"
#include "RegularFile.h"
#include "output_lock.h"
#include "signal_cleanup.h"
#include "tool_errors.h"

const char kStripperUsage[] =
    "Dictionary stripper/rebuilder\n"
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
    "Usage:   stripper index_input  index_output  [dict_input  dict_output]\n"
    "Example: stripper slovnik.sind slovnik-cs.ind slovnik.txt slovnik-cs.txt\n"
    "         stripper slovnik.sind slovnik.ind\n";

const char kStripperNotes[] =
    "\n"
    "The inputs must be regular files. The outputs are written to hidden\n"
    "temporary files beside them and renamed into place only when complete; a\n"
    "run onto outputs in a folder where another run is writing waits for it.\n"
    "SIGINT, SIGTERM and SIGHUP remove the temporary files; SIGKILL cannot be\n"
    "caught and leaves them (.NAME.XXXXXX).\n"
    "\n"
    "Exit status: 0 on success, 1 for wrong arguments, 2 when a file cannot be\n"
    "opened or written, 3 on a read or write error, bad input or no memory.\n";

namespace {

/* Characters 1 to 12 hold the four codes; the offset's tab is looked for after them. */
const size_t kKeyChars = 12;

/* Three characters taken as signed 8-bit values, digits or not. */
int32_t GroupCode(const char *p)
{
    return (int8_t(p[0]) - 48) * 100 + (int8_t(p[1]) - 48) * 10 + (int8_t(p[2]) - 48);
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* strtol's reading of p[0..len): white space, a sign, digits up to the
** first non-digit; no number gives 0. Values far out of range saturate,
** which is enough to tell they do not fit 32 bits. */
int64_t ParseOffset(const char *p, size_t len)
{
    size_t i = 0;
    while (i < len && IsCSpace(p[i]))
        i++;
    bool negative = false;
    if (i < len && (p[i] == '+' || p[i] == '-'))
        negative = p[i++] == '-';
    const int64_t cap = int64_t(1) << 40;
    int64_t v = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    /* Up to eight digits at once, far below the cap. */
    if (len - i >= 8) {
        uint64_t x;
        std::memcpy(&x, p + i, 8);
        const uint64_t high = 0xF0F0F0F0F0F0F0F0u, zeros = 0x3030303030303030u;
        /* Non-zero in each byte that is no digit, and perhaps in the bytes
        ** after the first such (the sum carries into them). */
        uint64_t other = ((x & high) ^ zeros) | (((x + 0x0606060606060606u) & high) ^ zeros);
        unsigned digits = other == 0 ? 8 : unsigned(__builtin_ctzll(other)) / 8;
        if (digits > 0) {
            /* The digits as eight, led by zeros: each pair, quad and all
            ** eight are summed in place. */
            uint64_t d = (x - zeros) << (8 * (8 - digits));
            d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFu;
            d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFu;
            d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFu;
            v = int64_t(d);
            i += digits;
        }
    }
#endif
    for (; i < len && p[i] >= '0' && p[i] <= '9'; i++)
        if (v < cap)
            v = v * 10 + (p[i] - '0');
    return negative ? -v : v;
}

/* The offset of a source line as written there: the sign and digits after
** the tab that follows the key, for messages. */
std::string OffsetAsWritten(const char *line, size_t len)
{
    if (len <= kKeyChars)
        return "0";
    const void *tab = std::memchr(line + kKeyChars, '\t', len - kKeyChars);
    if (tab == nullptr)
        return "0";
    const char *p = static_cast<const char *>(tab) + 1, *end = line + len;
    while (p < end && IsCSpace(*p))
        p++;
    const char *start = p;
    if (p < end && (*p == '+' || *p == '-'))
        p++;
    while (p < end && *p >= '0' && *p <= '9')
        p++;
    return std::string(start, p);
}

/* Source-index bytes read at a time. */
const size_t kSourceBlock = size_t(1) << 20;
/* Source lines looked at ahead of the one copied, so that the mapped lines
** they name are on their way into the cache when their turn comes. */
const size_t kLookAhead = 32;
/* Lines starting within this many bytes after the last one are taken as
** read in order. */
const ptrdiff_t kNearby = 4096;


}  // namespace

/* ---- SourceIndexReader ---- */

SourceIndexReader::SourceIndexReader(ihmem_index *ix, std::string sourceName)
    : ix_(ix), sourceName_(std::move(sourceName))
{
}

bool SourceIndexReader::StartCopy(FILE *dictIn, std::string dictInName, FILE *dictOut,
                                  std::string dictOutName, std::string *err)
{
    if (!copier_.Start(dictIn, std::move(dictInName), dictOut, std::move(dictOutName), err))
        return false;
    copy_ = true;
    return true;
}

/* Inlined into AddAll: returned through memory, the parsed line is stored
** in parts and read back whole, which stalls the processor. */
inline __attribute__((always_inline)) SourceIndexReader::SourceLine
SourceIndexReader::ParseSource(const char *line, size_t len)
{
    SourceLine s;
    s.keyed = len > kKeyChars;
    if (s.keyed) {
        ihash_key key{};
        for (int i = 0; i < 4; i++)
            key.code[i] = GroupCode(line + 3 * i);
        s.hash = ihash_hash2ulong(&key);
        const void *tab = std::memchr(line + kKeyChars, '\t', len - kKeyChars);
        if (tab != nullptr) {
            const char *p = static_cast<const char *>(tab) + 1;
            s.offset = ParseOffset(p, len - size_t(p - line));
        }
    }
    return s;
}

bool SourceIndexReader::AddLine(const char *line, size_t len, std::string *err)
{
    return TakeLine(ParseSource(line, len), line, len, err) && copier_.FlushRun(err);
}

bool SourceIndexReader::TakeLine(const SourceLine &s, const char *text, size_t len, std::string *err)
{
    sourceLines_++;
    if (s.keyed && !copy_)
        lineCounter_++;
    auto where = [this] { return sourceName_ + " line " + std::to_string(sourceLines_); };

    if (!copy_) {
        if (s.offset < 0 || s.offset > int64_t(UINT32_MAX))
            return Fail(err, where() + ": offset " + OffsetAsWritten(text, len) +
                                 " does not fit a 32-bit file position");
        return AddIndexEntry(ix_, s.hash, uint32_t(s.offset), lineCounter_, sourceName_, err);
    }

    /* The entry points where this line starts in the output, whether it is
    ** copied, left out or lies past the end of the input. */
    uint64_t fpos = copier_.bytesWritten();
    uint64_t lineNo = copier_.linesWritten();
    if (fpos > UINT32_MAX || lineNo >= UINT32_MAX)
        return Fail(err, copier_.outputName() + " grows past what a 32-bit index can address (at " + where() + ")");
    if (s.offset < 0)
        return Fail(err, where() + ": negative offset " + OffsetAsWritten(text, len));
    if (s.offset < copier_.inputSize() && !copier_.CopyLine(s.offset, err))
        return false;
    return AddIndexEntry(ix_, s.hash, uint32_t(fpos), uint32_t(lineNo), sourceName_, err);
}

bool SourceIndexReader::AddAll(FILE *sind, std::string *err)
{
    /* Lines are cut out of large blocks; a line longer than a block grows it.
    ** Up to kLookAhead lines are read ahead of the one taken, so that the
    ** mapped dictionary lines they name can be prefetched: copying lines out
    ** of order waits on memory otherwise. */
    std::string block(kSourceBlock, '\0');
    size_t begin = 0, ahead = 0, have = 0;
    struct Ahead {
        SourceLine line;
        size_t len;
    } ring[kLookAhead];
    size_t first = 0, count = 0;
    const char *lastTarget = nullptr;
    for (;;) {
        while (count < kLookAhead) {
            const char *q = block.data() + ahead;
            const void *nl = std::memchr(q, '\n', have - ahead);
            if (nl == nullptr)
                break;
            size_t len = size_t(static_cast<const char *>(nl) - q) + 1;
            Ahead &a = ring[(first + count) % kLookAhead];
            a.line = ParseSource(q, len);
            a.len = len;
            count++;
            ahead += len;
            /* Lines close behind each other come from large reads, which
            ** need no help. */
            if (const char *target = copier_.Mapped(a.line.offset)) {
                if (target < lastTarget || target - lastTarget > kNearby) {
                    __builtin_prefetch(target);
                    __builtin_prefetch(target + 64);
                }
                lastTarget = target;
            }
        }
        if (count > 0) {
            const Ahead &a = ring[first];
            if (!TakeLine(a.line, block.data() + begin, a.len, err))
                return false;
            begin += a.len;
            first = (first + 1) % kLookAhead;
            count--;
            continue;
        }
        size_t rest = have - begin;
        if (begin > 0)
            std::memmove(&block[0], block.data() + begin, rest);
        if (rest == block.size())
            block.resize(block.size() * 2);
        begin = ahead = 0;
        have = rest;
        errno = 0;
        size_t got = std::fread(&block[have], 1, block.size() - have, sind);
        if (got == 0) {
            if (std::ferror(sind))
                return FailErrno(err, "cannot read", sourceName_, errno);
            return (rest == 0 || TakeLine(ParseSource(block.data(), rest), block.data(), rest, err)) &&
                   copier_.FlushRun(err);
        }
        have += got;
    }
}

/* ---- Runs ---- */

namespace {

/* The inputs of a run, opened before any output is made. */
bool OpenInputs(const StripperArgs &args, bool copy, FilePtr *sind, FilePtr *dictIn, std::string *err)
{
    sind->reset(OpenRegularInput(args.indexInput, args.indexInput, "r", err));
    if (!*sind)
        return false;
    if (copy)
        dictIn->reset(OpenRegularInput(args.dictInput, args.dictInput, "r", err));
    return !copy || *dictIn;
}

/* Reads the source index into index (copying the dictionary lines to
** dictOut) and writes it to indexOut; both outputs are finished, not yet
** renamed. Returns an exit status. */
int Build(const StripperArgs &args, FILE *sind, FILE *dictIn, OutputFile &indexOut, OutputFile *dictOut,
          std::string *err)
{
    ScopedIndex index;
    SourceIndexReader reader(&index.ix, args.indexInput);
    try {
        if (dictOut != nullptr &&
            !reader.StartCopy(dictIn, args.dictInput, dictOut->file(), args.dictOutput, err))
            return STRIPPER_FAILED;
        if (!reader.AddAll(sind, err))
            return STRIPPER_FAILED;
    } catch (const std::bad_alloc &) {
        Fail(err, "out of memory reading " + args.indexInput);
        return STRIPPER_FAILED;
    }
    if (reader.sourceLines() == 0) {
        Fail(err, args.indexInput + " holds no line: no index written");
        return STRIPPER_FAILED;
    }
    if (!SaveIndex(&index.ix, indexOut.file(), args.indexOutput, err) || !indexOut.Finish(err) ||
        (dictOut != nullptr && !dictOut->Finish(err)))
        return STRIPPER_FAILED;
    return STRIPPER_OK;
}

}  // namespace

int StripperRun(const StripperArgs &args, std::string *err, const std::function<void(const std::string &)> &onWait)
{
    bool copy = !args.dictInput.empty() || !args.dictOutput.empty();
    if (args.indexInput.empty() || args.indexOutput.empty() ||
        (copy && (args.dictInput.empty() || args.dictOutput.empty()))) {
        Fail(err, "wrong arguments");
        return STRIPPER_USAGE;
    }

    /* Inputs first, so that a missing one leaves no output behind. */
    FilePtr sind, dictIn;
    if (!OpenInputs(args, copy, &sind, &dictIn, err))
        return STRIPPER_CANNOT_OPEN;
    if (copy && ResolvedTarget(args.indexOutput) == ResolvedTarget(args.dictOutput)) {
        Fail(err, "cannot write " + args.indexOutput + " and " + args.dictOutput +
                      ": the index and the text would be one file");
        return STRIPPER_CANNOT_OPEN;
    }
    const std::vector<std::string> outputs =
        copy ? std::vector<std::string>{args.indexOutput, args.dictOutput} : std::vector<std::string>{args.indexOutput};
    if (!CheckOutputsAreNoInputs({args.indexInput, args.dictInput}, outputs, err))
        return STRIPPER_CANNOT_OPEN;
    /* Held until the last rename: a run onto the same outputs waits. */
    OutputLock lock;
    lock.Acquire(outputs, onWait);
    OutputFile indexOut, dictOut;
    if (!indexOut.Open(args.indexOutput, true, err))
        return STRIPPER_CANNOT_OPEN;
    if (copy && !dictOut.Open(args.dictOutput, false, err))
        return STRIPPER_CANNOT_OPEN;

    int status = Build(args, sind.get(), dictIn.get(), indexOut, copy ? &dictOut : nullptr, err);
    if (status != STRIPPER_OK)
        return status;
    /* The text first: an index is never left pointing into an old text. */
    if (copy && !dictOut.Rename(err))
        return STRIPPER_FAILED;
    PauseBetweenRenamesForTests();
    return indexOut.Rename(err) ? STRIPPER_OK : STRIPPER_FAILED;
}

int StripperMain(int argc, char **argv)
{
    int args = argc - 1;
    if (args == 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kStripperUsage, stdout);
        std::fputs(kStripperNotes, stdout);
        return std::fflush(stdout) == 0 ? STRIPPER_OK : STRIPPER_FAILED;
    }
    if (args < 2 || args == 3) {
        std::fputs(kStripperUsage, stderr);
        return STRIPPER_USAGE;
    }
    /* Past the file size limit, a write should fail and be reported, and
    ** the temporary files removed, rather than the process be killed. */
    std::signal(SIGXFSZ, SIG_IGN);
    RemoveTemporariesOnSignals();

    /* An empty name cannot be opened; without this check it would turn a
    ** copy run into an index-only one. */
    if (args >= 4 && (argv[3][0] == '\0' || argv[4][0] == '\0')) {
        std::fprintf(stderr, "stripper: cannot open %s: No such file or directory\n",
                     argv[3][0] == '\0' ? "dict_input ''" : "dict_output ''");
        std::fputs(kStripperUsage, stderr);
        return STRIPPER_CANNOT_OPEN;
    }

    StripperArgs a;
    a.indexInput = argv[1];
    a.indexOutput = argv[2];
    if (args >= 4) {
        a.dictInput = argv[3];
        a.dictOutput = argv[4];
    }
    auto onWait = [](const std::string &folder) {
        std::fprintf(stderr, "stripper: waiting for another run writing into %s\n", folder.c_str());
    };
    std::string err;
    int status;
    try {
        status = StripperRun(a, &err, onWait);
    } catch (const std::bad_alloc &) {
        err = "out of memory";
        status = STRIPPER_FAILED;
    }
    if (status == STRIPPER_USAGE)
        status = STRIPPER_CANNOT_OPEN;
    if (status != STRIPPER_OK)
        std::fprintf(stderr, "stripper: %s\n", err.c_str());
    if (status == STRIPPER_CANNOT_OPEN)
        std::fputs(kStripperUsage, stderr);
    return status;
}
