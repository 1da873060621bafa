// One dictionary as the configuration lists it; copied by value.
#ifndef QUILLO_DICTIONARY_DESCRIPTOR_H
#define QUILLO_DICTIONARY_DESCRIPTOR_H

#include <cstdint>
#include <string>

// The most dictionaries the viewer shows, each with its button.
constexpr int kMaxDictionaries = 10;

struct DictionaryDescriptor {
    std::string collationPath;  // collation table file
    std::string basePath;       // the dictionary's files without ".ind", ".txt", ".png"
    std::string name;           // shown in the window (cut to kMaxNameLength there)
    uint32_t rowHeight = 20;    // default row height in pixels
    bool autoSizeRows = false;  // size the rows around a found entry to their text
    std::string charset;        // character set of the files; empty means ISO-8859-1
    // Whether the dictionary's own line names charset (rather than the
    // default taking its place): such a dictionary is shown through its
    // charset alone, without the recode pairs.
    bool charsetNamed = false;

    static constexpr size_t kMaxNameLength = 19;
};

#endif
