// Opens a large dictionary in the viewer's model, looks words up and scrolls,
// and reports times and the memory the process holds at each step: the
// model's own share should be its index (12 bytes an entry) plus a little.
//
//   model_scale BASE COLLATION [LOOKUPS]
#include "DictionaryModel.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

long StatusKb(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    size_t n = std::strlen(field);
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0)
            kb = std::strtol(line + n + 1, nullptr, 10);
    if (f)
        std::fclose(f);
    return kb;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Report(const char *step, double seconds)
{
    std::printf("%-34s %9.3f s   RSS %7ld KiB   peak %7ld KiB\n", step, seconds, StatusKb("VmRSS:"),
                StatusKb("VmHWM:"));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: model_scale BASE COLLATION [LOOKUPS]\n");
        return 2;
    }
    wxInitializer wx;
    const int lookups = argc > 3 ? std::atoi(argv[3]) : 10000;
    Report("start", 0);

    DictionaryModel m;
    DictionaryDescriptor d;
    d.basePath = argv[1];
    d.collationPath = argv[2];
    auto t = std::chrono::steady_clock::now();
    if (!m.LoadDictionary(d)) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    Report("load", Seconds(t));
    std::printf("rows %d, index entries %u (%.1f MiB)\n", m.rowCount, m.index.last + 1,
                (m.index.last + 1) * 12.0 / (1 << 20));

    std::mt19937 gen(7);
    std::uniform_int_distribution<int32_t> anyRow(0, m.rowCount - 1);
    t = std::chrono::steady_clock::now();
    long checksum = 0;
    for (int i = 0; i < lookups; i++) {
        // The headword of a random row, cut to a prefix, as a user types it.
        wxString head = m.CellValue(anyRow(gen), 0);
        int32_t row = m.FindRow(head.Left(1 + i % 6));
        if (row < 0 || row >= m.rowCount)
            std::printf("lookup out of range: %d\n", row);
        checksum += row;
    }
    Report("lookups (typed prefixes)", Seconds(t));
    std::printf("  %.1f us per lookup (with one random row read each)\n", Seconds(t) * 1e6 / lookups);

    // Scrolling: a screenful of 40 rows at a random place, then 1,000 steps
    // of one row down, as the arrow key does.
    t = std::chrono::steady_clock::now();
    int32_t top = anyRow(gen);
    for (int step = 0; step < 1000; step++, top = (top + 1) % m.rowCount)
        for (int r = 0; r < 40; r++)
            checksum += long(m.CellValue((top + r) % m.rowCount, r % 2).length());
    Report("scroll 1,000 rows by one", Seconds(t));
    t = std::chrono::steady_clock::now();
    for (int page = 0; page < 1000; page++) {
        top = anyRow(gen);
        for (int r = 0; r < 40 && top + r < m.rowCount; r++)
            checksum += long(m.CellValue(top + r, 0).length());
    }
    Report("jump to 1,000 random pages", Seconds(t));
    t = std::chrono::steady_clock::now();
    for (int r = m.rowCount - 40; r < m.rowCount; r++)
        checksum += long(m.CellValue(r, 1).length());
    Report("last page", Seconds(t));
    std::printf("checksum %ld\n", checksum);
    return 0;
}
