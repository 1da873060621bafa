/*
 * Makes small dictionaries for tests through the index library itself. WriteDictionary joins the
 * lines into one text, has IndexFor compute the index bytes from that same text in memory, and
 * writes table, text and index, so line numbers and offsets agree with the file.
 */
#include "test_dictionary.h"

#include "ihmem.h"
#include "test_files.h"

#include <cstdio>
#include <cstdlib>

std::string LetterTable(int firstCode, int spaceCode)
{
    // LetterTable(10, 2) gives the space code 2, a code 10 and z code 35.
    std::string table = spaceCode ? " \t" + std::to_string(spaceCode) + "\n" : "";
    for (char c = 'a'; c <= 'z'; c++)
        table += std::string(1, c) + "\t" + std::to_string(firstCode + (c - 'a')) + "\n";
    return table;
}

ihash_table LoadTable(const std::string &path)
{
    ihash_table t;
    ihash_init(&t);
    if (FILE *fp = std::fopen(path.c_str(), "r")) {
        ihash_load(&t, fp);
        std::fclose(fp);
    }
    return t;
}

ihash_key KeyOf(const ihash_table &table, const std::string &line)
{
    ihash_key k{};
    ihash_gethash(&table, &k, line.c_str(), 0);
    return k;
}

std::string IndexFor(const std::string &table, const std::string &text)
{
    ihash_table collation;
    ihash_init(&collation);
    std::string tableBytes = table;  // fmemopen wants a writable buffer
    if (FILE *fp = fmemopen(&tableBytes[0], tableBytes.size(), "r")) {
        ihash_load(&collation, fp);
        std::fclose(fp);
    }

    ihmem_index index;
    ihmem_init(&index);
    uint32_t line = 0;
    for (size_t at = 0; at < text.size(); line++) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        ihash_key key = KeyOf(collation, text.substr(at, end - at));
        ihmem_insert(&index, ihash_hash2ulong(&key), static_cast<uint32_t>(at), line);
        at = end + 1;
    }

    char *buf = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&buf, &size);
    ihmem_save(&index, out);
    // buf and size are only dependable once the stream is flushed or closed, so this precedes the
    // copy; the buffer is then ours to free.
    std::fclose(out);
    std::string bytes(buf, size);
    std::free(buf);
    ihmem_close(&index);
    ihash_close(&collation);
    return bytes;
}

void WriteDictionary(const std::string &basePath, const std::string &collationPath,
                     const std::string &table, const std::vector<std::string> &lines,
                     bool finalLineFeed)
{
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    if (!finalLineFeed && !text.empty())
        text.pop_back();
    WriteFile(collationPath, table);
    WriteFile(basePath + ".txt", text);
    WriteFile(basePath + ".ind", IndexFor(table, text));
}

std::vector<std::string> TwoLetterHeadwords()
{
    std::vector<std::string> words;
    // Row 37 is "dh": 3 steps from a, then 7.
    for (int r = 0; r < 100; ++r)
        words.push_back({static_cast<char>('a' + r / 10), static_cast<char>('a' + r % 10)});
    return words;
}
