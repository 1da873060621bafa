// Builds small dictionaries on disk for the model tests: a collation table,
// the text and a binary index made with the index library.
#ifndef QUILLO_MODEL_FIXTURE_H
#define QUILLO_MODEL_FIXTURE_H

#include "DictionaryDescriptor.h"
#include "ihash.h"
#include "ihmem.h"
#include "test_files.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Writes entries the index builder would never make.
inline void WriteIndex(const std::string &path, const std::vector<IndexEntry> &entries)
{
    WriteFile(path, IndexBytes(entries));
}

inline ihash_table LoadTable(const std::string &path)
{
    ihash_table t;
    ihash_init(&t);
    if (FILE *fp = std::fopen(path.c_str(), "r")) {
        ihash_load(&t, fp);
        std::fclose(fp);
    }
    return t;
}

inline ihash_key KeyOf(const ihash_table &t, const std::string &line)
{
    ihash_key k{};
    ihash_gethash(&t, &k, line.c_str(), 0);
    return k;
}

// Writes base.ind for the text file base.txt as the index builder does: one
// entry for each line whose hash differs from the previous line's.
inline void BuildIndex(const std::string &base, const std::string &collationPath)
{
    ihash_table t = LoadTable(collationPath);
    ihmem_index ix;
    ihmem_init(&ix);
    std::ifstream in(base + ".txt", std::ios::binary);
    std::string line;
    uint32_t fpos = 0, n = 0;
    while (std::getline(in, line)) {
        ihash_key k = KeyOf(t, line);
        ihmem_insert(&ix, ihash_hash2ulong(&k), fpos, n++);
        fpos += uint32_t(line.size() + 1);
    }
    FILE *fp = std::fopen((base + ".ind").c_str(), "wb");
    ihmem_save(&ix, fp);
    std::fclose(fp);
    ihmem_close(&ix);
    ihash_close(&t);
}

// A dictionary named name in dir: collation table, text of lines (each with
// a line feed unless finalLineFeed is false for the last) and its index.
inline DictionaryDescriptor MakeDictionary(const TempDir &dir, const std::string &name,
                                           const std::string &collation,
                                           const std::vector<std::string> &lines,
                                           const std::string &charset = "", bool finalLineFeed = true)
{
    DictionaryDescriptor d;
    d.basePath = dir / name;
    d.collationPath = dir / (name + ".lang");
    d.name = name;
    d.charset = charset;
    WriteFile(d.collationPath, collation);
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    if (!finalLineFeed && !text.empty())
        text.pop_back();
    WriteFile(d.basePath + ".txt", text);
    BuildIndex(d.basePath, d.collationPath);
    return d;
}

// Space and the lower-case ASCII letters, in alphabetical order.
inline std::string AsciiTable()
{
    std::string t = " \t2\n";
    for (char c = 'a'; c <= 'z'; c++)
        t += std::string(1, c) + "\t" + std::to_string(10 + (c - 'a')) + "\n";
    return t;
}

#endif
