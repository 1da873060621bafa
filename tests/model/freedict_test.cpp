// FindRow on the 150,000 entries of the FreeDict English-Czech list against
// a plain scan of every line.
#include "BigGridTable.h"
#include "test_descriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

namespace {

// The text before the first tab, or the whole line if it has none, with the collation key made
// from the full line.
struct Line {
    std::string head;
    ihash_key key;
};

TEST(FreeDict, LookupMatchesALinearScan)
{
    const std::string source = QUILLO_FREEDICT_TXT;
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << source << " was not made: install dict-freedict-eng-ces and python3, then rebuild";

    TempDir dir;
    DictionaryDescriptor d;
    d.basePath = dir / "eng-ces";
    d.collationPath = QUILLO_ENGLISH_TABLE;
    d.charset = "UTF-8";
    // The index is written beside the text, so the list is copied and its own directory stays
    // untouched.
    std::filesystem::copy_file(source, d.basePath + ".txt");

    ihash_table table = LoadTable(d.collationPath);
    ASSERT_NE(table.units, nullptr);
    std::vector<Line> lines;
    ihmem_index ix;
    ihmem_init(&ix);
    {
        std::ifstream in(d.basePath + ".txt", std::ios::binary);
        std::string text;
        uint32_t fpos = 0;
        while (std::getline(in, text)) {
            Line l{text.substr(0, text.find('\t')), KeyOf(table, text)};
            if (!lines.empty()) {
                // Equal neighbours are allowed, as headwords may repeat. The sweep further down
                // relies on this order.
                ASSERT_LE(hashcmp(&lines.back().key, &l.key), 0) << "not in collation order at " << l.head;
            }
            // Stores the line's starting byte and zero-based row, so it must run before fpos and
            // lines grow. After a first line of 9 bytes, the second is entered with offset 10 and
            // row 1.
            ihmem_insert(&ix, ihash_hash2ulong(&l.key), fpos, uint32_t(lines.size()));
            fpos += uint32_t(text.size() + 1);
            lines.push_back(std::move(l));
        }
    }
    ASSERT_GT(lines.size(), 100000u);
    FILE *fp = std::fopen((d.basePath + ".ind").c_str(), "wb");
    ihmem_save(&ix, fp);
    std::fclose(fp);
    ihmem_close(&ix);

    BigGridTable grid;
    ASSERT_TRUE(grid.OpenDictionary(d));
    ASSERT_EQ(size_t(grid.rowCount), lines.size());

    // Headwords, their beginnings and near misses, spread over the list.
    std::vector<std::string> words = {"", "a", "zzzz", "zzzzzzzzzzzzzzzzzzzzzzzzz", "Zebra", "\xC3\xA9t\xC3\xA9",
                                      "0", "~tilde", "the end"};
    std::set<std::string> heads;
    for (const Line &l : lines)
        heads.insert(l.head);
    // Every 131st entry gives its headword, a beginning of one to five characters and one or two
    // near misses. Cutting in wxString keeps UTF-8 characters whole; at i = 131 the beginning has
    // two.
    for (size_t i = 0; i < lines.size(); i += 131) {
        wxString head = wxString::FromUTF8(lines[i].head);
        words.push_back(lines[i].head);
        words.push_back(head.Left(1 + i % 5).utf8_str().data());
        words.push_back(lines[i].head + "q");
        if (head.length() > 2)
            words.push_back((head.Left(head.length() - 1) + "~").utf8_str().data());
    }
    // Makes sure that plenty of the lookups are for words the list lacks.
    size_t absent = std::count_if(words.begin(), words.end(), [&](const std::string &w) { return !heads.count(w); });
    EXPECT_GT(absent, 1000u);

    // The reference: the first line whose key is not below the word's, or
    // the last line; one sweep over the lines for the words in key order.
    std::vector<ihash_key> keys;
    for (const std::string &w : words)
        keys.push_back(KeyOf(table, w));
    // Indexes are sorted instead of the words, so expected[i] still belongs to words[i].
    std::vector<size_t> order(words.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return hashcmp(&keys[a], &keys[b]) < 0; });
    std::vector<int32_t> expected(words.size());
    size_t row = 0;
    for (size_t w : order) {
        // Keys rise, so row never moves back. With line keys 2, 5, 5, 9, key 5 gives row 1, key 6
        // row 3, and key 10 runs off the end and is clamped to row 3.
        while (row < lines.size() && hashcmp(&lines[row].key, &keys[w]) < 0)
            row++;
        expected[w] = int32_t(row < lines.size() ? row : lines.size() - 1);
    }

    // Ten mismatches end the loop, which keeps a broken lookup from flooding the log.
    int wrong = 0;
    for (size_t i = 0; i < words.size() && wrong < 10; i++) {
        int32_t got = grid.FindRow(wxString::FromUTF8(words[i]));
        if (got != expected[i]) {
            ADD_FAILURE() << "\"" << words[i] << "\": FindRow " << got << ", scan " << expected[i];
            wrong++;
        }
    }
    // Samples the cells too, so a row number is known to show the same line in the grid as in the
    // scan.
    for (size_t i = 0; i < lines.size(); i += 997)
        EXPECT_EQ(grid.GetValue(int(i), 0), wxString::FromUTF8(lines[i].head)) << i;
    ihash_close(&table);
}

} // namespace
