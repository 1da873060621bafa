// Dictionaries on disk described as the viewer's model opens them.
#ifndef QUILLO_TEST_DESCRIPTOR_H
#define QUILLO_TEST_DESCRIPTOR_H

#include "DictionaryDescriptor.h"
#include "test_dictionary.h"
#include "test_files.h"

#include <string>
#include <vector>

// Space and the lower-case ASCII letters, in alphabetical order.
inline std::string AsciiTable()
{
    return LetterTable(10, 2);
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
    WriteDictionary(d.basePath, d.collationPath, collation, lines, finalLineFeed);
    return d;
}

// The dictionary "Test" in dir of the 100 two-letter headwords under the
// letters a to z, each with a translation; every tenth translation is long
// enough to wrap in a narrow column.
inline DictionaryDescriptor TwoLetterDictionary(const TempDir &dir, unsigned rowHeight, bool autoSizeRows)
{
    std::vector<std::string> lines = TwoLetterHeadwords();
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] += "\t" + (i % 10 == 3 ? std::string("a translation long enough to need several lines of a narrow column")
                                        : "word " + std::to_string(i));
    DictionaryDescriptor d = MakeDictionary(dir, "test", LetterTable(1), lines);
    d.name = "Test";
    d.rowHeight = rowHeight;
    d.autoSizeRows = autoSizeRows;
    return d;
}

#endif
