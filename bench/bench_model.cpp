// Lookups and rows of the viewer's model against a plain forward scan and
// against one fopen+fseek+fgets+fclose, all measured in this run on the same
// files. Every sampled word and row is also checked against the forward scan.
//
//   bench_model DIR           goals 1 to 3 (DIR from make_skewed.py, with
//                             skew.ind/skew.txt made by stripper)
//   bench_model DIR callgrind worst|random
//                             the lookups alone, for valgrind --tool=callgrind
//                             --collect-atstart=no
#include "DictionaryModel.h"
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
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::micro>(b - a).count();
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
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

// The lookup and row reading exactly as first described: from the index
// entry, read forward line by line with fgets.
struct Reference {
    ihmem_index index;
    ihash_table collation;
    std::string textPath;
    int32_t rowCount = 0;

    int32_t Find(const std::string &w) const
    {
        ihash_key wordKey, lineKey;
        ihash_gethash(&collation, &wordKey, w.c_str(), 0);
        uint32_t e = ihmem_find_hash(&index, ihash_hash2ulong(&wordKey));
        uint32_t line = ihmem_getline(&index, e);
        FILE *f = std::fopen(textPath.c_str(), "r");
        if (!f)
            return int32_t(line);
        char buf[1000] = "";
        std::fseek(f, long(ihmem_getfpos(&index, e)), SEEK_SET);
        std::fgets(buf, sizeof buf, f);
        ihash_gethash(&collation, &lineKey, buf, 0);
        uint32_t row = line + 1;
        while (row < uint32_t(rowCount) && hashcmp(&wordKey, &lineKey) > 0) {
            std::fgets(buf, sizeof buf, f);
            ihash_gethash(&collation, &lineKey, buf, 0);
            row++;
        }
        std::fclose(f);
        return int32_t(row - 1);
    }

    std::string Row(uint32_t r) const
    {
        static char buf[10000];
        buf[0] = 0;
        uint32_t e = ihmem_find_line(&index, r);
        FILE *f = std::fopen(textPath.c_str(), "r");
        if (!f)
            return "";
        std::fseek(f, long(ihmem_getfpos(&index, e)), SEEK_SET);
        for (uint32_t i = ihmem_getline(&index, e); i <= r; i++)
            if (!std::fgets(buf, sizeof buf, f))
                break;
        std::fclose(f);
        std::string s(buf);
        size_t end = s.find_last_not_of(" \t\r\n\v\f");
        s.erase(end == std::string::npos ? 0 : end + 1);
        return s;
    }
};

struct Setup {
    std::string dir;
    DictionaryDescriptor d;
    std::vector<std::string> words;  // 2,000 headwords, then 2,000 absent words
    std::string worst;               // the last headword of the largest group
};

wxString Latin1(const std::string &s) { return wxString(s.data(), wxConvISO8859_1, s.size()); }

bool Load(DictionaryModel &m, const Setup &s)
{
    return m.LoadDictionary(s.d);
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
    // One visit of everything first: the counts are of visited groups.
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

    Reference ref;
    ihmem_init(&ref.index);
    ihash_init(&ref.collation);
    FILE *f = std::fopen((s.d.basePath + ".ind").c_str(), "rb");
    if (!f)
        return 2;
    ihmem_load(&ref.index, f);
    std::fclose(f);
    f = std::fopen(s.d.collationPath.c_str(), "r");
    ihash_load(&ref.collation, f);
    std::fclose(f);
    ref.textPath = s.d.basePath + ".txt";

    DictionaryModel m;
    if (!Load(m, s))
        return 2;
    ref.rowCount = m.rowCount;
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
        uint32_t e = rng() % (ref.index.last + 1);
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

    // Goal 1: the worst lookup.
    wxString worst = Latin1(s.worst);
    int32_t worstRow = ref.Find(s.worst);
    std::vector<double> refWorst, first, warm;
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
        first.push_back(Micros(t0, Clock::now()));
        Check(r == worstRow, "worst lookup, first visit", s.worst);
    }
    m.FindRow(worst);
    for (int i = 0; i < 301; i++) {
        auto t0 = Clock::now();
        int32_t r = m.FindRow(worst);
        warm.push_back(Micros(t0, Clock::now()));
        if (i == 0)
            Check(r == worstRow, "worst lookup", s.worst);
    }
    std::printf("INFO worst lookup (row %d): forward scan %.1f us, first visit %.1f us, visited %.2f us\n",
                worstRow, Median(refWorst), Median(first), Median(warm));
    Result("1a worst lookup / baseline", Median(warm) / B, "x", 5);
    Result("1b first visit / forward scan", Median(first) / Median(refWorst), "x", 1.0);

    // Goal 2: the lookup tail, first on a freshly loaded model, then again.
    std::vector<double> refTimes;
    std::vector<int32_t> expect;
    for (const std::string &w : s.words) {
        auto t0 = Clock::now();
        expect.push_back(ref.Find(w));
        refTimes.push_back(Micros(t0, Clock::now()));
    }
    std::vector<wxString> wx_words;
    for (const std::string &w : s.words)
        wx_words.push_back(Latin1(w));
    std::vector<double> cold, again;
    {
        DictionaryModel fresh;
        Load(fresh, s);
        for (int pass = 0; pass < 2; pass++)
            for (size_t i = 0; i < wx_words.size(); i++) {
                auto t0 = Clock::now();
                int32_t r = fresh.FindRow(wx_words[i]);
                (pass == 0 ? cold : again).push_back(Micros(t0, Clock::now()));
                Check(r == expect[i], "lookup", s.words[i]);
            }
    }
    std::printf("INFO forward scan: median %.1f us, p99 %.1f us (%.1f x)\n", Median(refTimes),
                Quantile(refTimes, 0.99), Quantile(refTimes, 0.99) / Median(refTimes));
    std::printf("INFO model, first pass: median %.1f us, p99 %.1f us (%.1f x)\n", Median(cold),
                Quantile(cold, 0.99), Quantile(cold, 0.99) / Median(cold));
    std::printf("INFO model, second pass: median %.1f us, p99 %.1f us\n", Median(again), Quantile(again, 0.99));
    Result("2 lookup p99 / median (second pass)", Quantile(again, 0.99) / Median(again), "x", 4);

    // Goal 3: rows with an empty cache.
    std::vector<uint32_t> rows;
    for (int i = 0; i < 2000; i++)
        rows.push_back(rng() % uint32_t(m.rowCount));
    rows.push_back(bigLast);
    rows.push_back(bigFirst + bigSize / 2);
    std::vector<double> rowTimes;
    for (uint32_t r : rows) {
        m.cacheRow.fill(DictionaryModel::kEmptySlot);
        auto t0 = Clock::now();
        const std::string &t = m.RowText(int32_t(r));
        rowTimes.push_back(Micros(t0, Clock::now()));
        Check(t == ref.Row(r), "row", std::to_string(r));
    }
    rowTimes.resize(2000);
    std::vector<double> worstRows, refWorstRow;
    for (int i = 0; i < 101; i++) {
        m.cacheRow.fill(DictionaryModel::kEmptySlot);
        auto t0 = Clock::now();
        m.RowText(int32_t(bigLast));
        worstRows.push_back(Micros(t0, Clock::now()));
    }
    for (int i = 0; i < 11; i++) {
        auto t0 = Clock::now();
        ref.Row(bigLast);
        refWorstRow.push_back(Micros(t0, Clock::now()));
    }
    std::printf("INFO rows: random median %.2f us, worst row %.2f us (forward scan %.1f us)\n", Median(rowTimes),
                Median(worstRows), Median(refWorstRow));
    Result("3a worst row / median row", Median(worstRows) / Median(rowTimes), "x", 2);

    // A screen of 40 rows, both columns, at random places and inside the
    // largest group (visited, and on a fresh model).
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
    std::vector<double> screens;
    for (int i = 0; i < 200; i++)
        screens.push_back(screen(m, rng() % uint32_t(m.rowCount)));
    double midGroup = 0, midGroupCold = 0;
    for (int i = 0; i < 5; i++)
        midGroup = std::max(midGroup, screen(m, bigFirst + bigSize / 2 - 20));
    {
        DictionaryModel fresh;
        Load(fresh, s);
        midGroupCold = screen(fresh, bigFirst + bigSize / 2 - 20);
    }
    double worstScreen = std::max(*std::max_element(screens.begin(), screens.end()), midGroup);
    std::printf("INFO screen of 40 rows: median %.1f us, worst %.1f us, middle of the largest group %.1f us "
                "(first visit %.1f us)\n",
                Median(screens), worstScreen, midGroup, midGroupCold);
    Result("3b worst screen of 40 rows", worstScreen / 1000.0, "ms", 1);

    std::printf("CHECK %s: %zu words, %zu rows compared with the forward scan\n", failures ? "FAILED" : "ok",
                s.words.size() + 1, rows.size());
    ihmem_close(&ref.index);
    ihash_close(&ref.collation);
    return failures ? 1 : 0;
}
