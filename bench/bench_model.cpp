// Lookups and rows of the viewer's model against a plain forward scan and
// against one fopen+fseek+fgets+fclose, all measured in this run on the same
// files. Every sampled word and row is also checked against the forward scan.
//
//   bench_model DIR           goals 1 to 3 (DIR from make_skewed.py, with
//                             skew.ind/skew.txt made by stripper)
//   bench_model DIR callgrind worst|random
//                             the lookups alone, for valgrind --tool=callgrind
//                             --collect-atstart=no
#include "AllocatorSettings.h"
#include "DictionaryModel.h"
#include "forward_scan.h"
#include "ihash.h"
#include "ihmem.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <string>
#include <limits>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// The q-quantile of v; with nothing timed, infinity, so that no goal is met
// by timing nothing.
double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return std::numeric_limits<double>::infinity();
    std::sort(v.begin(), v.end());
    size_t i = size_t(q * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double Median(const std::vector<double> &v) { return Quantile(v, 0.5); }

std::vector<std::string> ReadLines(const std::string &path)
{
    std::vector<std::string> out;
    FILE *f = std::fopen(path.c_str(), "rb");
    char buf[1024];
    while (f && std::fgets(buf, sizeof buf, f)) {
        size_t n = std::strlen(buf);
        if (n > 0 && buf[n - 1] == '\n')
            buf[--n] = 0;
        out.emplace_back(buf, n);
    }
    if (f)
        std::fclose(f);
    return out;
}

struct Setup {
    std::string dir;
    DictionaryDescriptor d;
    std::vector<std::string> words;  // 2,000 headwords, then 2,000 absent words
    std::string worst;               // the last headword of the largest group
};

wxString Latin1(const std::string &s) { return wxString(s.data(), wxConvISO8859_1, s.size()); }

uint64_t TextBytes(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fclose(f);
    return n < 0 ? 0 : uint64_t(n);
}

bool Load(DictionaryModel &m, const Setup &s)
{
    return m.LoadDictionary(s.d);
}

// How often this thread is stopped while it runs: gaps of more than 10 us
// between two readings of the clock in a loop of 0.2 s.
void Interruptions()
{
    std::vector<double> gaps;
    const Clock::time_point start = Clock::now();
    Clock::time_point before = start;
    while (before - start < std::chrono::milliseconds(200)) {
        const Clock::time_point now = Clock::now();
        const double gap = Micros(before, now);
        if (gap > 10)
            gaps.push_back(gap);
        before = now;
    }
    std::printf("INFO this thread stopped %.0f times a second for more than 10 us (median %.1f us)\n",
                double(gaps.size()) * 5, Median(gaps));
}

int failures = 0;

void Check(bool ok, const char *what, const std::string &detail)
{
    if (!ok && failures++ < 10)
        std::printf("MISMATCH %s: %s\n", what, detail.c_str());
}

void Result(const char *name, double value, const char *unit, double goal, bool lowerIsBetter = true)
{
    bool met = lowerIsBetter ? value <= goal : value >= goal;
    std::printf("RESULT|%s|%.3f|%s|%.3f|%s\n", name, value, unit, goal, met ? "met" : "missed");
}

int Callgrind(const Setup &s, const std::string &which)
{
    DictionaryModel m;
    if (!Load(m, s))
        return 1;
    wxString worst = Latin1(s.worst);
    std::vector<wxString> words;
    for (const std::string &w : s.words)
        words.push_back(Latin1(w));
    // The marks of the large groups, and one visit of everything first: the
    // counts are of visited groups.
    m.WaitForMarksPass();
    m.FindRow(worst);
    for (const wxString &w : words)
        m.FindRow(w);
    int32_t sum = 0;
    if (which == "worst") {
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < 100; i++)
            sum += m.FindRow(worst);
        CALLGRIND_TOGGLE_COLLECT;
        std::printf("lookups 100\n");
    } else {
        CALLGRIND_TOGGLE_COLLECT;
        for (const wxString &w : words)
            sum += m.FindRow(w);
        CALLGRIND_TOGGLE_COLLECT;
        std::printf("lookups %zu\n", words.size());
    }
    return sum == -1 ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_model DIR [callgrind worst|random]\n");
        return 2;
    }
    ApplyAllocatorSettings();
    wxInitializer wx;
    Setup s;
    s.dir = argv[1];
    s.d.basePath = s.dir + "/skew";
    s.d.collationPath = s.dir + "/lang.bench";
    s.words = ReadLines(s.dir + "/words.txt");
    std::vector<std::string> worstFile = ReadLines(s.dir + "/worst.txt");
    if (s.words.empty() || worstFile.empty()) {
        std::fprintf(stderr, "bench_model: no words in %s\n", s.dir.c_str());
        return 2;
    }
    s.worst = worstFile[0];
    if (argc > 3 && std::string(argv[2]) == "callgrind")
        return Callgrind(s, argv[3]);

    DictionaryModel m;
    if (!Load(m, s))
        return 2;
    const ForwardScan ref(s.d, m.rowCount);
    std::mt19937 rng(42);

    // The largest group: its first and last rows.
    uint32_t bigEntry = 0, bigSize = 0;
    for (uint32_t e = 0; e < ref.index.last; e++) {
        uint32_t n = ref.index.entries[e + 1].line - ref.index.entries[e].line;
        if (n > bigSize) {
            bigSize = n;
            bigEntry = e;
        }
    }
    uint32_t bigFirst = ref.index.entries[bigEntry].line, bigLast = bigFirst + bigSize - 1;
    std::printf("INFO rows %d, index entries %u, largest group %u lines (rows %u-%u)\n", m.rowCount,
                ref.index.last + 1, bigSize, bigFirst, bigLast);

    // Baseline: one fopen+fseek+fgets+fclose at a random line start.
    std::vector<double> base;
    for (int i = 0; i < 4000; i++) {
        uint32_t e = uint32_t(rng() % (ref.index.last + 1));
        auto t0 = Clock::now();
        FILE *bf = std::fopen(ref.textPath.c_str(), "r");
        char buf[1000];
        std::fseek(bf, long(ref.index.entries[e].fpos), SEEK_SET);
        char *got = std::fgets(buf, sizeof buf, bf);
        std::fclose(bf);
        auto t1 = Clock::now();
        if (got)
            base.push_back(Micros(t0, t1));
    }
    double B = Median(base);
    std::printf("INFO baseline fopen+fseek+fgets+fclose: median %.2f us\n", B);

    // Goal 2b: the pass that gathers the marks of the large groups after a
    // load, against one sequential read of the text.
    std::vector<double> cats, passes;
    const std::string catCommand = "cat '" + ref.textPath + "' >/dev/null";
    // Taken in turns, so that both meet the same load of a shared machine.
    for (int i = 0; i < 7; i++) {
        auto t0 = Clock::now();
        if (std::system(catCommand.c_str()) != 0)
            return 2;
        cats.push_back(Micros(t0, Clock::now()));
        DictionaryModel fresh;
        Load(fresh, s);
        t0 = Clock::now();
        fresh.WaitForMarksPass();
        passes.push_back(Micros(t0, Clock::now()));
    }
    std::printf("INFO marks pass after a load: median %.1f ms; cat of the text %.1f ms (%.0f bytes)\n",
                Median(passes) / 1000, Median(cats) / 1000, double(TextBytes(ref.textPath)));
    Result("2b marks pass / cat of the text", Median(passes) / Median(cats), "x", 1.5);

    std::vector<int32_t> expect;
    std::vector<double> refTimes;
    for (const std::string &w : s.words) {
        auto t0 = Clock::now();
        expect.push_back(ref.Find(w));
        refTimes.push_back(Micros(t0, Clock::now()));
    }
    std::vector<wxString> wxWords;
    for (const std::string &w : s.words)
        wxWords.push_back(Latin1(w));
    const wxString worst = Latin1(s.worst);
    const int32_t worstRow = ref.Find(s.worst);

    // A screen of 40 rows, both columns, from top on an empty cache; some of
    // its rows checked against the forward scan.
    auto screen = [&](DictionaryModel &model, uint32_t top) {
        model.cacheRow.fill(DictionaryModel::kEmptySlot);
        auto t0 = Clock::now();
        for (uint32_t r = top; r < top + 40 && r < uint32_t(model.rowCount); r++) {
            model.CellValue(int32_t(r), 0);
            model.CellValue(int32_t(r), 1);
        }
        double us = Micros(t0, Clock::now());
        for (uint32_t r = top; r < top + 40 && r < uint32_t(model.rowCount); r += 13)
            Check(model.RowText(int32_t(r)) == ref.Row(r), "screen row", std::to_string(r));
        return us;
    };

    // Goal 2c: what a keystroke asks of the model (a lookup and the screen
    // below its row) while the pass runs, from the moment the load returns.
    std::vector<double> during;
    size_t duringKeys = 0;
    for (int load = 0; load < 3; load++) {
        DictionaryModel fresh;
        Load(fresh, s);
        for (size_t i = rng() % wxWords.size(); fresh.MarksPassRunning(); i = (i + 7919) % wxWords.size()) {
            auto t0 = Clock::now();
            int32_t r = fresh.FindRow(wxWords[i]);
            double us = Micros(t0, Clock::now());
            during.push_back(us + screen(fresh, uint32_t(r)));
            Check(r == expect[i], "lookup during the pass", s.words[i]);
            duringKeys++;
        }
    }
    std::printf("INFO keystrokes while the pass runs (lookup + 40-row screen): %zu, median %.1f us, p99 %.1f us, "
                "max %.1f us\n",
                duringKeys, Median(during), Quantile(during, 0.99),
                during.empty() ? 0.0 : *std::max_element(during.begin(), during.end()));
    Result("2c keystroke during the pass, p99", Quantile(during, 0.99) / 1000, "ms", 8);

    // Goal 1: the worst lookup on its first visit, on fresh models: right
    // after the load (as before the marks), and once the pass has finished.
    std::vector<double> refWorst, beforePass, firstVisit;
    for (int i = 0; i < 15; i++) {
        auto t0 = Clock::now();
        volatile int32_t r = ref.Find(s.worst);
        (void)r;
        refWorst.push_back(Micros(t0, Clock::now()));
    }
    for (int i = 0; i < 7; i++) {
        DictionaryModel fresh;
        Load(fresh, s);
        auto t0 = Clock::now();
        int32_t r = fresh.FindRow(worst);
        beforePass.push_back(Micros(t0, Clock::now()));
        Check(r == worstRow, "worst lookup before the pass", s.worst);
        fresh.WaitForMarksPass();
    }
    std::vector<double> firstLookups;
    for (int i = 0; i < 7; i++) {
        DictionaryModel fresh;
        Load(fresh, s);
        fresh.WaitForMarksPass();
        // The first lookup after a load is timed apart, as the first row is.
        const size_t w = size_t(i) * 97 % wxWords.size();
        auto t0 = Clock::now();
        int32_t r = fresh.FindRow(wxWords[w]);
        firstLookups.push_back(Micros(t0, Clock::now()));
        Check(r == expect[w], "lookup", s.words[w]);
        t0 = Clock::now();
        r = fresh.FindRow(worst);
        firstVisit.push_back(Micros(t0, Clock::now()));
        Check(r == worstRow, "worst lookup, first visit", s.worst);
    }

    // Goal 2: every sampled word once on fresh models whose pass has
    // finished (each lookup a first visit), then once more on the first.
    // A word's first visit counts by its median over the fresh models: this
    // machine stops a running thread for 10 to 25 us thousands of times a
    // second (Interruptions), which lands on a few percent of the lookups
    // of any one pass, other words each time, and would alone set the p99.
    constexpr int kFreshModels = 5;
    std::vector<std::vector<double>> firstVisits(wxWords.size());
    std::vector<double> onePass, again;
    for (int k = 0; k < kFreshModels; k++) {
        DictionaryModel fresh;
        Load(fresh, s);
        fresh.WaitForMarksPass();
        for (int pass = 0; pass < (k == 0 ? 2 : 1); pass++)
            for (size_t i = 0; i < wxWords.size(); i++) {
                auto t0 = Clock::now();
                int32_t r = fresh.FindRow(wxWords[i]);
                const double t = Micros(t0, Clock::now());
                if (pass == 1) {
                    again.push_back(t);
                } else {
                    firstVisits[i].push_back(t);
                    if (k == 0)
                        onePass.push_back(t);
                }
                Check(r == expect[i], "lookup", s.words[i]);
            }
    }
    std::vector<double> cold;
    for (const std::vector<double> &t : firstVisits)
        cold.push_back(Median(t));
    const double worstFirst = Median(firstVisit);
    std::printf("INFO worst lookup (row %d): forward scan %.1f us, first visit before the pass %.1f us, "
                "after it %.1f us (%.1f x the median first-pass lookup); the first lookup after a load %.1f us\n",
                worstRow, Median(refWorst), Median(beforePass), worstFirst, worstFirst / Median(cold),
                Median(firstLookups));
    std::printf("INFO forward scan: median %.1f us, p99 %.1f us (%.1f x)\n", Median(refTimes),
                Quantile(refTimes, 0.99), Quantile(refTimes, 0.99) / Median(refTimes));
    std::printf("INFO model, first pass (a word's median of %d fresh models): median %.1f us, p99 %.1f us (%.1f x), "
                "max %.1f us; one first pass alone: median %.1f us, p99 %.1f us (%.1f x)\n",
                kFreshModels, Median(cold), Quantile(cold, 0.99), Quantile(cold, 0.99) / Median(cold),
                *std::max_element(cold.begin(), cold.end()), Median(onePass), Quantile(onePass, 0.99),
                Quantile(onePass, 0.99) / Median(onePass));
    Interruptions();
    std::printf("INFO model, second pass: median %.1f us, p99 %.1f us\n", Median(again), Quantile(again, 0.99));
    Result("1a worst first-visit lookup / baseline", worstFirst / B, "x", 20);
    Result("1b worst lookup before the pass / forward scan", Median(beforePass) / Median(refWorst), "x", 1.0);
    Result("2a first-pass lookup p99 / median", Quantile(cold, 0.99) / Median(cold), "x", 4);

    // Goal 3: rows on their first visit, on fresh models whose pass has
    // finished. The worst rows lie the most lines past a mark: the row
    // before the last mark of each of the largest groups. They are read
    // among the random rows, in the same conditions; screens of 40 rows at
    // random places and at the middle and end of the largest group.
    std::vector<uint32_t> rows;
    for (int i = 0; i < 2000; i++)
        rows.push_back(uint32_t(rng() % uint32_t(m.rowCount)));
    std::vector<std::pair<uint32_t, uint32_t>> groups;  // (lines, first row)
    for (uint32_t e = 0; e < ref.index.last; e++) {
        uint32_t first = ref.index.entries[e].line, n = ref.index.entries[e + 1].line - first;
        if (first != UINT32_MAX && n > 2 * LineMarks::kSpacing)
            groups.emplace_back(n, first);
    }
    std::sort(groups.rbegin(), groups.rend());
    groups.resize(std::min<size_t>(groups.size(), 100));
    std::vector<uint32_t> worstPlaces;
    for (const auto &g : groups)
        worstPlaces.push_back(g.second + (g.first - 1) / LineMarks::kSpacing * LineMarks::kSpacing - 1);
    std::vector<std::pair<uint32_t, bool>> order;  // (row, whether a worst place)
    for (uint32_t r : rows)
        order.emplace_back(r, false);
    for (uint32_t r : worstPlaces)
        order.emplace_back(r, true);
    std::shuffle(order.begin(), order.end(), rng);

    std::vector<double> rowTimes, worstRows, refWorstRow, screens, groupScreens, firstReads;
    for (int i = 0; i < 7; i++) {
        DictionaryModel fresh;
        Load(fresh, s);
        fresh.WaitForMarksPass();
        // The first read after a load is timed apart: it costs the same
        // wherever the row lies.
        auto t0 = Clock::now();
        fresh.RowText(int32_t(rows[size_t(i)]));
        firstReads.push_back(Micros(t0, Clock::now()));
        if (i > 0) {
            groupScreens.push_back(screen(fresh, bigFirst + bigSize / 2 - 20));
            groupScreens.push_back(screen(fresh, bigLast - 39));
            continue;
        }
        for (const auto &o : order) {
            fresh.cacheRow.fill(DictionaryModel::kEmptySlot);
            t0 = Clock::now();
            const std::string &t = fresh.RowText(int32_t(o.first));
            (o.second ? worstRows : rowTimes).push_back(Micros(t0, Clock::now()));
            Check(t == ref.Row(o.first), "row", std::to_string(o.first));
        }
        for (int k = 0; k < 200; k++)
            screens.push_back(screen(fresh, uint32_t(rng() % uint32_t(m.rowCount))));
    }
    for (int i = 0; i < 11; i++) {
        auto t0 = Clock::now();
        ref.Row(bigLast);
        refWorstRow.push_back(Micros(t0, Clock::now()));
    }
    const double worstScreen = std::max(Quantile(screens, 1.0), Median(groupScreens));
    std::printf("INFO rows, first visit: random median %.2f us, p99 %.2f us; worst place (%zu groups of %u lines "
                "and fewer) median %.2f us, p99 %.2f us; last row of the largest group by forward scan %.1f us; "
                "the first read after a load %.1f us\n",
                Median(rowTimes), Quantile(rowTimes, 0.99), worstPlaces.size(), groups.empty() ? 0 : groups[0].first,
                Median(worstRows), Quantile(worstRows, 0.99), Median(refWorstRow), Median(firstReads));
    std::printf("INFO screens of 40 rows, first visit: random median %.1f us, worst %.1f us; largest group "
                "(middle, end) median %.1f us, worst %.1f us\n",
                Median(screens), Quantile(screens, 1.0), Median(groupScreens), Quantile(groupScreens, 1.0));
    Result("3a worst first-visit row / median cold row", Median(worstRows) / Median(rowTimes), "x", 2);
    Result("3b worst first-visit screen of 40 rows", worstScreen / 1000.0, "ms", 1);

    std::printf("CHECK %s: %zu words, %zu rows, %zu keystrokes during the pass compared with the forward "
                "scan\n",
                failures ? "FAILED" : "ok", s.words.size() + 1, order.size(), duringKeys);
    return failures ? 1 : 0;
}
