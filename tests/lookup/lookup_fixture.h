// Small dictionaries for the lookup's tests, sorted by the language tables
// shipped in data/lang and written as the index builder writes them.
#ifndef QUILLO_LOOKUP_FIXTURE_H
#define QUILLO_LOOKUP_FIXTURE_H

#include "DictionaryDescriptor.h"
#include "test_dictionary.h"
#include "test_files.h"

#include <algorithm>
#include <string>
#include <vector>

// Writes "headword<TAB>translation" lines, sorted under the language's
// table, as dir/base.txt and .ind, the table as dir/lang.LANG, and
// describes the dictionary.
inline DictionaryDescriptor WriteLanguageDictionary(const TempDir &dir, const std::string &base,
                                                    const std::string &language,
                                                    std::vector<std::string> lines)
{
    const std::string table = ReadFile(std::string(QUILLO_LANG_DIR) + "/lang." + language + "-utf8");
    const std::string tablePath = dir / ("lang." + language + "-utf8");
    WriteFile(tablePath, table);
    ihash_table t = LoadTable(tablePath);
    std::stable_sort(lines.begin(), lines.end(), [&](const std::string &a, const std::string &b) {
        const ihash_key ka = KeyOf(t, a), kb = KeyOf(t, b);
        return hashcmp(&ka, &kb) < 0;
    });
    ihash_close(&t);
    DictionaryDescriptor d;
    d.basePath = dir / base;
    d.collationPath = tablePath;
    d.charset = "UTF-8";
    d.charsetNamed = true;
    d.name = base;
    WriteDictionary(d.basePath, d.collationPath, table, lines);
    return d;
}

#endif
