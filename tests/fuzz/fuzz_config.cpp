// "Quillo.ini" and the recode file, parsed without a window, and the rules
// the window then applies to the parsed numbers.
// Input: the configuration file (also taken as a recode file).
#include "ConfigParser.h"
#include "fuzz_support.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// compare clips its count to the string's length, so a string shorter than the prefix gives false
// and does not throw.
bool StartsWith(const std::string &s, const std::string &prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

void CheckConfig(const ConfigFile &c)
{
    if (c.dictionaries.size() > size_t(kMaxDictionaries))
        std::abort();
    for (const DictionaryDescriptor &d : c.dictionaries) {
        if (!StartsWith(d.basePath, "./data/") || !StartsWith(d.collationPath, "./lang/lang."))
            std::abort();
        // The paths are opened as C strings: a NUL would name another file.
        if (d.basePath.find('\0') != std::string::npos || d.collationPath.find('\0') != std::string::npos)
            std::abort();
        if (d.name.find('\n') != std::string::npos)
            std::abort();
    }
    // 11 is the 7 characters of "./lang/" plus the 4 of ".rec", so the two cannot overlap. Testing
    // the size first also keeps size() - 4 from wrapping round.
    if (c.recodeSelected &&
        (!StartsWith(c.recodePath, "./lang/") || c.recodePath.size() < 11 ||
         c.recodePath.compare(c.recodePath.size() - 4, 4, ".rec") != 0))
        std::abort();

    // Screens smaller than the smallest window are included, down to nothing, as is the largest
    // size the type can hold.
    static const int32_t screens[][2] = {{1280, 1024}, {300, 200}, {0, 0}, {100, 50}, {INT32_MAX, INT32_MAX}};
    for (const ConfigSetting &s : c.settings) {
        if (s.kind == ConfigSetting::Kind::Geometry) {
            for (const auto &sc : screens) {
                Geometry g = CorrectGeometry(s.numbers, sc[0], sc[1]);
                int64_t W = sc[0], H = sc[1];
                // Each number is either its default or within range. On a 300 by 200 screen x and
                // y may reach 100; on 100 by 50 the upper limits are negative, so 0 alone passes.
                if (!(g.x == 0 || (g.x >= 0 && g.x <= W - 200)) || !(g.y == 0 || (g.y >= 0 && g.y <= H - 100)))
                    std::abort();
                // The limit depends on the corrected x: with W = 1280 and x = 1000, a width of 200
                // to 280 passes. The default 300 passes even where it does not fit.
                if (!(g.width == 300 || (g.width >= 200 && g.width <= W - g.x)))
                    std::abort();
                if (!(g.height == 200 || (g.height >= 100 && g.height <= H - g.y)))
                    std::abort();
                // Measured against the corrected width, not the screen: a width of 300 allows a
                // column of 100 to 150.
                if (!(g.column == 150 || (g.column >= 100 && g.column <= int64_t(g.width) - 150)))
                    std::abort();
            }
        } else if (s.kind != ConfigSetting::Kind::DrawGrid) {
            // Kinds other than Geometry and DrawGrid are resolved as colours, from black, white
            // and a mixed base, and must stay within 0 to 255.
            for (Rgb base : {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{128, 7, 200}}) {
                Rgb r = ResolveColour(s, base);
                for (int32_t v : {r.red, r.green, r.blue})
                    if (v < 0 || v > 255)
                        std::abort();
            }
        }
    }
}

// strtol with base 10, held to 32 bits as the reader promises.
int32_t StrtolReference(const std::string &text)
{
    // strtol stops at the limits of long, and the clamp narrows that to 32 bits: with a 64-bit
    // long, "3000000000" gives 2147483647.
    long v = std::strtol(text.c_str(), nullptr, 10);
    return int32_t(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    // The same text is parsed with the flag both ways, and both results must keep the same rules.
    CheckConfig(ParseConfig(text, false));
    CheckConfig(ParseConfig(text, true));

    for (const std::string &line : fuzz::Lines(text)) {
        size_t eq = line.find('=');
        // A line without '=' is tried whole, so plain numbers in the input reach the reader too.
        std::string value = eq == std::string::npos ? line : line.substr(eq + 1);
        // strtol sees a C string and would stop at a NUL, so values holding one are left out of
        // the comparison.
        if (value.find('\0') == std::string::npos && ReadNumber(value) != StrtolReference(value))
            std::abort();
        // The result is dropped: this call is here for crashes and sanitizer reports alone.
        ReadNumberList<5>(value);
    }

    // The pairs must stop at the capacity given, including a capacity of 0, which has to yield
    // none.
    for (size_t capacity : {size_t(0), size_t(3), size_t(254), size_t(256)}) {
        auto pairs = ParseRecode(text, capacity);
        if (pairs.size() > capacity)
            std::abort();
    }
    return 0;
}
