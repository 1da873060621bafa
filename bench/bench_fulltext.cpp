// bench_fulltext FILE CHARSET RARE COMMON GREP_SECONDS: goal 8, the full-text
// search. Times a full scan of FILE for RARE against the time grep took for
// the same (GREP_SECONDS, measured by bench/run in the same run) and against
// cat of FILE from the page cache (taken here, in turns with the scans), the
// first screen of hits for COMMON, and the bytes kept a hit; checks both
// counts against a plain line-by-line search.
#include "FullTextScanner.h"
#include "TextFold.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Result(const char *name, double value, const char *unit, double goal)
{
    std::printf("RESULT|%s|%.3f|%s|%.3f|%s\n", name, value, unit, goal, value <= goal ? "met" : "missed");
}

// The plain search: each line read alone, folded whole, the term's first
// place kept when it lies before the line's second tab.
size_t ReferenceCount(const std::string &path, const std::string &charset, const std::string &term)
{
    const TextFold &fold = *TextFold::ForCharset(charset);
    const std::string t = fold.Fold(term);
    std::ifstream in(path, std::ios::binary);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line)) {
        std::string f = fold.Fold(line);
        size_t at = f.find(t);
        n += at != std::string::npos && std::count(f.begin(), f.begin() + long(at), '\t') <= 1;
    }
    return n;
}

ScanRequest Request(const std::string &path, const std::string &charset, const std::string &term)
{
    ScanRequest req;
    req.path = path;
    req.charset = charset;
    req.query.term = term;
    return req;
}

// Seconds of one full scan; count gets the hits.
double ScanOnce(const ScanRequest &req, size_t *count)
{
    std::atomic<bool> cancel{false};
    *count = 0;
    Clock::time_point a = Clock::now();
    ScanText(req, cancel, false, [&](std::vector<ScanHit> &b) { *count += b.size(); });
    return Seconds(a, Clock::now());
}

// Median seconds of three full scans.
double ScanSeconds(const ScanRequest &req, size_t *count)
{
    std::vector<double> t;
    for (int i = 0; i < 3; i++)
        t.push_back(ScanOnce(req, count));
    return Median(t);
}

// Median seconds of seven full scans and of seven runs of cat of the file
// to /dev/null, taken in turns so that both meet the same load of a shared
// machine; false when cat fails.
bool ScanAndCatSeconds(const ScanRequest &req, size_t *count, double *scan, double *cat)
{
    const std::string catCommand = "cat '" + req.path + "' >/dev/null";
    std::vector<double> scans, cats;
    for (int i = 0; i < 7; i++) {
        Clock::time_point a = Clock::now();
        if (std::system(catCommand.c_str()) != 0)
            return false;
        cats.push_back(Seconds(a, Clock::now()));
        scans.push_back(ScanOnce(req, count));
    }
    *scan = Median(scans);
    *cat = Median(cats);
    return true;
}

// Median milliseconds from Start to the first screen of hits, over five
// searches; the last search is left to run to its end in scanner.
double FirstScreenMs(FullTextScanner &scanner, const ScanRequest &req)
{
    std::vector<double> t;
    for (int i = 0; i < 5; i++) {
        std::mutex m;
        bool seen = false;
        Clock::time_point a = Clock::now(), b{};
        scanner.Start(req, [&] {
            std::lock_guard<std::mutex> hold(m);
            if (!seen && scanner.HitCount() >= FullTextScanner::kFirstScreen) {
                b = Clock::now();
                seen = true;
            }
        });
        scanner.Wait();
        if (!seen)
            return -1;
        t.push_back(Seconds(a, b) * 1000);
    }
    return Median(t);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_fulltext FILE CHARSET RARE COMMON GREP_SECONDS\n");
        return 2;
    }
    const std::string path = argv[1], charset = argv[2], rare = argv[3], common = argv[4];
    const double grepSeconds = std::atof(argv[5]);

    size_t rareHits = 0;
    double scan = 0, cat = 0;
    if (!ScanAndCatSeconds(Request(path, charset, rare), &rareHits, &scan, &cat))
        return 2;

    FullTextScanner scanner;
    ScanRequest req = Request(path, charset, common);
    double first = FirstScreenMs(scanner, req);
    size_t commonHits = scanner.HitCount();
    double perHit = commonHits ? double(scanner.HitBytes()) / double(commonHits) : 0;
    double commonScan = 0;
    {
        size_t n;
        commonScan = ScanSeconds(req, &n);
    }

    // Suggestions for a word no headword begins with: a full read when no
    // folded headword begins with it either.
    Clock::time_point a = Clock::now();
    size_t suggested = FindFoldedHeadwords(path, charset, rare, 5, UINT32_MAX).size();
    double suggest = Seconds(a, Clock::now());

    size_t rareRef = ReferenceCount(path, charset, rare), commonRef = ReferenceCount(path, charset, common);
    bool ok = rareRef == rareHits && commonRef == commonHits && scanner.State() == ScanState::Done;
    std::printf("INFO full text: \"%s\" %zu hits in %.3fs (grep -c -F -i %.3fs, cat %.3fs); \"%s\" %zu hits, "
                "full scan %.3fs, first %u in %.1f ms, %.2f bytes a hit\n",
                rare.c_str(), rareHits, scan, grepSeconds, cat, common.c_str(), commonHits, commonScan,
                FullTextScanner::kFirstScreen, first, perHit);
    std::printf("INFO full text: %zu headwords begin with \"%s\" folded, found in %.3fs\n", suggested, rare.c_str(),
                suggest);
    if (ok)
        std::printf("CHECK ok: full-text counts agree with a plain search\n");
    else
        std::printf("CHECK FAILED: full-text counts %zu and %zu, plain search %zu and %zu\n", rareHits, commonHits,
                    rareRef, commonRef);
    Result("8a full-text scan / grep -c -F -i", grepSeconds > 0 ? scan / grepSeconds : 0, "x", 2);
    Result("8b full-text first screen of hits", first < 0 ? 1e9 : first, "ms", 50);
    Result("8c full-text memory a hit", perHit, "bytes", 4);
    Result("8d full-text scan / cat of the text", scan / cat, "x", 1.5);
    return ok ? 0 : 1;
}
