// "Quillo.ini" and the recode file, read into plain values. Nothing here
// needs a window, so every rule of the formats can be tested (and fed with
// garbage) on its own; QuilloPanel::LoadConfiguration applies the result.
#ifndef QUILLO_CONFIG_PARSER_H
#define QUILLO_CONFIG_PARSER_H

#include "DictionaryDescriptor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One [Settings] line that the window acts on, in file order.
struct ConfigSetting {
    enum class Kind {
        Geometry,        // numbers: x, y, width, height, column (as written)
        DrawGrid,        // numbers[0]: grid lines on when non-zero
        GridColour,      // COLORGRID
        EvenBackground,  // COLOREVBG
        EvenText,        // COLOREVFG
        OddBackground,   // COLORODBG
        OddText,         // COLORODFG
    };
    Kind kind;
    std::array<int32_t, 5> numbers{};  // missing numbers are 0
    bool relative = false;             // colours: numbers are offsets to a base colour

    // Whether a relative colour of this kind is based on the panel's
    // background colour (the keys with a "B") rather than its foreground.
    bool BasedOnBackground() const
    {
        return kind == Kind::EvenBackground || kind == Kind::OddBackground;
    }
};

// What "Quillo.ini" says, as plain values.
struct ConfigFile {
    std::vector<DictionaryDescriptor> dictionaries;  // at most kMaxDictionaries, button order
    bool recodeSelected = false;  // a [Recode] line of the variant matched
    std::string recodePath;       // "./lang/" + name + ".rec" of the last matching line
    std::vector<ConfigSetting> settings;
    std::string defaultCharset;  // [Settings] ENCODING, already given to dictionaries without one
    // [Settings] SCANPAUSE: how long a selection must stay unchanged before
    // scanning looks it up, from 0 to kMaxScanPauseMs.
    static constexpr int32_t kDefaultScanPauseMs = 500;
    static constexpr int32_t kMaxScanPauseMs = 5000;
    int32_t scanPauseMs = kDefaultScanPauseMs;
};

enum class ConfigSection { None, Dictionaries, Recode, Settings };

// One line of "Quillo.ini" that the loader takes: a section header or a
// content line. Skipped lines (comments, lines of at most one character)
// and a final line without a line end are not listed.
struct ConfigLine {
    size_t begin = 0, end = 0;  // the line's bytes in the text, its line end included
    ConfigSection section = ConfigSection::None;  // a header: the section it begins
    bool header = false;
    std::string key, value;  // content lines: split at the first "=", trailing white space gone
};

// The lines of the bytes of "Quillo.ini" in file order (windowsVariant as
// for ParseConfig).
std::vector<ConfigLine> ScanConfigLines(const std::string &text, bool windowsVariant);

// Fills *d from a [Dictionaries] line "name=file,language,rowHeight,
// autoSize[,charset]"; false for a line the loader leaves out.
bool ParseDictionaryLine(const std::string &key, const std::string &value, DictionaryDescriptor *d);

// Parses the bytes of "Quillo.ini". windowsVariant selects the [Recode] keys
// WIN/WINDOWS and keeps a carriage return before a line feed as part of the
// line; otherwise the keys are UNX/UNIX and CR LF counts as one line end.
// Never fails: what does not fit the format is ignored.
ConfigFile ParseConfig(const std::string &text, bool windowsVariant);

// Reads at most maxBytes of a file into *text. False when it is no regular
// file (a FIFO, a device, a folder) or cannot be read: such a file counts as
// missing. A configuration of ten dictionaries and a few settings is a few
// hundred bytes; 1 MiB leaves room for any comments and keeps a huge file
// from costing more.
constexpr size_t kMaxConfigBytes = 1u << 20;
bool ReadFileBytes(const std::string &path, std::string *text, size_t maxBytes = kMaxConfigBytes);

// Reads numbers as strtol does with base 10 (leading white space, a sign,
// digits, stop at anything else, 0 without digits), limited to 32 bits.
int32_t ReadNumber(const std::string &text);

// Fills numbers from a comma-separated list; a missing number is 0.
template <size_t N>
std::array<int32_t, N> ReadNumberList(const std::string &text)
{
    std::array<int32_t, N> numbers{};
    std::string rest = text;
    for (size_t i = 0; i < N; i++) {
        numbers[i] = ReadNumber(rest);
        size_t comma = rest.find(',');
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    return numbers;
}

struct Geometry {
    int32_t x, y, width, height, column;
};

// Corrects a GEOMETRY line's numbers against a screen of screenWidth x
// screenHeight pixels; each rule sees the values corrected before it.
Geometry CorrectGeometry(const std::array<int32_t, 5> &numbers, int32_t screenWidth,
                         int32_t screenHeight);

struct Rgb {
    int32_t red, green, blue;
    bool operator==(const Rgb &o) const { return red == o.red && green == o.green && blue == o.blue; }
};

// The colour of a colour setting: its numbers, or base plus its numbers when
// relative, each component clamped to 0..255.
Rgb ResolveColour(const ConfigSetting &setting, Rgb base);

// Parses a recode file: pair i is (byte i of line 1, byte i of line 2), as
// many pairs as the shorter line has characters before its line end, at most
// capacity. Fewer than two lines give no pairs.
std::vector<std::pair<char, char>> ParseRecode(const std::string &text, size_t capacity);

#endif
