// A good dictionary in a scratch folder, and the ways a file gets damaged.
#ifndef QUILLO_DAMAGED_FILES_H
#define QUILLO_DAMAGED_FILES_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "test_files.h"

// Name, size and modification time of every file below a folder: equal
// snapshots before and after a run mean the run wrote nothing there.
std::map<std::string, std::string> Snapshot(const std::string &dir);

// The damages every file kind is put through.
enum class Damage {
    Empty,      // zero bytes
    Truncated,  // cut in the middle of a line or entry
    Oversized,  // the good bytes followed by a megabyte of one long line
    Random,     // bytes from a fixed-seed generator, as many as the good file
};
const char *DamageName(Damage d);
std::string Damaged(const std::string &good, Damage d);
extern const Damage kAllDamages[4];

// The 100 headwords "aa" .. "jj" of a sorted dictionary, row r holding
// letters r / 10 and r % 10, with translation "word r".
struct GoodDictionary {
    std::string table;  // collation table: a .. z with codes 1 .. 26
    std::string text;   // the ".txt"
    std::string index;  // the ".ind" that belongs to text
    std::vector<std::string> lines;

    GoodDictionary();
    // Writes base.txt, base.ind and lang.test into dir.
    void WriteTo(const std::string &dir) const;
};

#endif
