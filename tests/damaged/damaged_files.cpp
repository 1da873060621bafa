/*
 * Makes the inputs for the damaged-file tests: a small dictionary whose text, index and collation
 * table belong together, and damaged copies of any file's bytes. Nothing here depends on time or
 * chance, so a failing case repeats with the same bytes. A test writes the files, damages one,
 * takes a snapshot, runs the code and compares with a second snapshot.
 */
#include "damaged_files.h"

#include "test_dictionary.h"

#include <filesystem>
#include <random>

#include <sys/stat.h>

namespace fs = std::filesystem;

std::map<std::string, std::string> Snapshot(const std::string &dir)
{
    std::map<std::string, std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(dir)) {
        // lstat describes a symbolic link itself, not its target. Folders get entries too.
        struct stat st;
        if (lstat(e.path().c_str(), &st) != 0)
            continue;
        out[e.path().string()] = std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                                 std::to_string(st.st_mtim.tv_nsec);
    }
    return out;
}

const Damage kAllDamages[4] = {Damage::Empty, Damage::Truncated, Damage::Oversized, Damage::Random};

const char *DamageName(Damage d)
{
    switch (d) {
    case Damage::Empty: return "Empty";
    case Damage::Truncated: return "Truncated";
    case Damage::Oversized: return "Oversized";
    case Damage::Random: return "Random";
    }
    return "?";
}

std::string Damaged(const std::string &good, Damage d)
{
    switch (d) {
    case Damage::Empty:
        return std::string();
    // The 8 bytes "abc\nxyz\n" give 8 / 2 - 1 = 3, so "abc" is left, without its line end.
    case Damage::Truncated:
        // Half, and one byte less so a binary file ends inside an entry.
        return good.substr(0, good.size() / 2 - 1);
    case Damage::Oversized:
        return good + std::string(1 << 20, 'x');
    case Damage::Random: {
        std::mt19937 gen(12345);
        std::string out(good.size(), '\0');
        for (char &c : out)
            c = char(gen());
        return out;
    }
    }
    return good;
}

// The index is built last, from the finished table and text. Row 42 is "ec\tword 42"; lines keeps
// it without the line feed that text has.
GoodDictionary::GoodDictionary() : table(LetterTable(1))
{
    int r = 0;
    for (const std::string &word : TwoLetterHeadwords()) {
        std::string line = word + "\tword " + std::to_string(r++);
        text += line + "\n";
        lines.push_back(line);
    }
    index = IndexFor(table, text);
}

void GoodDictionary::WriteTo(const std::string &dir) const
{
    WriteFile(dir + "/base.txt", text);
    WriteFile(dir + "/base.ind", index);
    WriteFile(dir + "/lang.test", table);
}
