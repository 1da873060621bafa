// Lookups and rows read the plain way, to check the model against: from
// the nearest index entry, line by line with fgets, opening the text for
// each. Shared by the model's tests and its benchmark.
#ifndef QUILLO_TEST_FORWARD_SCAN_H
#define QUILLO_TEST_FORWARD_SCAN_H

#include "DictionaryDescriptor.h"
#include "ihash.h"
#include "ihmem.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ForwardScan {
    ihmem_index index;
    ihash_table table;
    std::string textPath;
    int32_t rowCount;

    ForwardScan(const DictionaryDescriptor &d, int32_t rows) : textPath(d.basePath + ".txt"), rowCount(rows)
    {
        ihmem_init(&index);
        ihash_init(&table);
        if (FILE *f = std::fopen((d.basePath + ".ind").c_str(), "rb")) {
            ihmem_load(&index, f);
            std::fclose(f);
        }
        if (FILE *f = std::fopen(d.collationPath.c_str(), "r")) {
            ihash_load(&table, f);
            std::fclose(f);
        }
    }
    ~ForwardScan()
    {
        ihmem_close(&index);
        ihash_close(&table);
    }
    ForwardScan(const ForwardScan &) = delete;
    ForwardScan &operator=(const ForwardScan &) = delete;

    // The first row whose headword sorts at or after word.
    int32_t Find(const std::string &word) const
    {
        ihash_key wordKey, lineKey;
        ihash_gethash(&table, &wordKey, word.c_str(), 0);
        uint32_t e = ihmem_find_hash(&index, ihash_hash2ulong(&wordKey));
        uint32_t line = ihmem_getline(&index, e);
        FILE *f = std::fopen(textPath.c_str(), "r");
        if (!f)
            return int32_t(line);
        char buf[1000] = "";
        std::fseek(f, long(ihmem_getfpos(&index, e)), SEEK_SET);
        std::fgets(buf, sizeof buf, f);
        ihash_gethash(&table, &lineKey, buf, 0);
        uint32_t row = line + 1;
        while (row < uint32_t(rowCount) && hashcmp(&wordKey, &lineKey) > 0) {
            std::fgets(buf, sizeof buf, f);
            ihash_gethash(&table, &lineKey, buf, 0);
            row++;
        }
        std::fclose(f);
        return int32_t(row - 1);
    }

    // Row r's line, trimmed at its end; empty when it cannot be read.
    std::string Row(uint32_t r) const
    {
        std::vector<char> buf(10000, '\0');
        uint32_t e = ihmem_find_line(&index, r);
        FILE *f = std::fopen(textPath.c_str(), "r");
        if (!f)
            return "";
        std::fseek(f, long(ihmem_getfpos(&index, e)), SEEK_SET);
        for (uint32_t i = ihmem_getline(&index, e); i <= r; i++)
            if (!std::fgets(buf.data(), int(buf.size()), f))
                break;
        std::fclose(f);
        std::string s(buf.data());
        size_t end = s.find_last_not_of(" \t\r\n\v\f");
        s.erase(end == std::string::npos ? 0 : end + 1);
        return s;
    }
};

#endif
