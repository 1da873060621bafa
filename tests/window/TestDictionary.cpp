/*
 * Writes a dictionary to disk in the order its parts need each other: the collation table first,
 * then index keys hashed with that table, while the text grows alongside so that each entry can
 * carry the offset of its line. TwoLetterHeadwords builds a sorted word list that can be passed
 * in.
 */
#include "TestDictionary.h"

#include "ihash.h"
#include "ihmem.h"

#include <cstdio>

std::vector<std::string> TwoLetterHeadwords()
{
    std::vector<std::string> words;
    for (int r = 0; r < 100; ++r)
        words.push_back({static_cast<char>('a' + r / 10), static_cast<char>('a' + r % 10)});
    return words;
}

DictionaryDescriptor WriteDictionary(const std::string &dir, const std::vector<std::string> &headwords,
                                     unsigned rowHeight, bool autoSizeRows)
{
    DictionaryDescriptor d;
    d.collationPath = dir + "/lang.test";
    d.basePath = dir + "/test";
    d.name = "Test";
    d.rowHeight = rowHeight;
    d.autoSizeRows = autoSizeRows;

    std::string table;
    for (char c = 'a'; c <= 'z'; ++c)
        table += std::string(1, c) + "\t" + std::to_string(c - 'a' + 1) + "\n";
    WriteFile(d.collationPath, table);

    // Loaded from the file just written, so the index keys follow the same table the descriptor
    // points to.
    ihash_table collation;
    ihash_init(&collation);
    FILE *f = fopen(d.collationPath.c_str(), "r");
    ihash_load(&collation, f);
    fclose(f);

    ihmem_index index;
    ihmem_init(&index);
    std::string text;
    for (size_t i = 0; i < headwords.size(); ++i) {
        // Every tenth translation is long enough to wrap in a narrow column.
        const std::string translation = i % 10 == 3
            ? "a translation long enough to need several lines of a narrow column"
            : "word " + std::to_string(i);
        const std::string line = headwords[i] + "\t" + translation;
        ihash_key key;
        ihash_gethash(&collation, &key, line.c_str(), 0);
        // The text's size before the append is where the line starts: "aa", TAB, "word 0" and the
        // newline take 10 bytes, so the next row gets offset 10.
        ihmem_insert(&index, ihash_hash2ulong(&key), static_cast<uint32_t>(text.size()),
                     static_cast<uint32_t>(i));
        text += line + "\n";
    }
    WriteFile(d.basePath + ".txt", text);
    f = fopen((d.basePath + ".ind").c_str(), "wb");
    ihmem_save(&index, f);
    fclose(f);
    ihmem_close(&index);
    ihash_close(&collation);
    return d;
}
