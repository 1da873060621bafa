/*
 * Turns the text of a configuration file into dictionary descriptors, a recode path and display
 * settings, and holds the helpers that make those values usable. ParseConfig walks the records
 * ScanConfigLines cuts from the text and hands each to the parser of its section. Numbers out of
 * range are clamped or replaced by defaults rather than reported, and unknown sections and
 * settings are passed over. Geometry and colours stay raw numbers in the settings; CorrectGeometry
 * and ResolveColour later fit them to a screen size and a base colour. The functions share no
 * changing state, so each result depends on the arguments alone, file reading apart.
 */
#include "ConfigParser.h"

#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace {

// ReadNumber searches this set with a fixed length of 6, so a character added here must be counted
// there too.
const char *const kWhiteSpace = " \t\n\v\f\r";
const uint32_t kDefaultRowHeight = 20;

// A text shorter than the prefix compares unequal, so it needs no length check first.
bool StartsWith(const std::string &s, const char *prefix)
{
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Folds only a to z, whatever the locale; bytes past ASCII must match exactly.
bool EqualsNoCase(const std::string &a, const char *b)
{
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; i++) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z')
            ca = static_cast<unsigned char>(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z')
            cb = static_cast<unsigned char>(cb - 'a' + 'A');
        if (ca != cb)
            return false;
    }
    return true;
}

// The set trimmed includes the line end, which ScanConfigLines relies on to drop it. Text that is
// all white space becomes empty.
void TrimRight(std::string *s)
{
    size_t end = s->find_last_not_of(kWhiteSpace);
    s->erase(end == std::string::npos ? 0 : end + 1);
}

// The text between the n-th comma and the next one (n = 0: before the
// first), or to the end when last is true; empty when there are fewer commas.
std::string Field(const std::string &value, size_t n, bool last)
{
    // For "a,b,c" and n = 1, start moves to 2, giving "b", or "b,c" when last is true. After a
    // trailing comma start equals the size, which substr accepts and answers with an empty string.
    size_t start = 0;
    for (size_t i = 0; i < n; i++) {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos)
            return std::string();
        start = comma + 1;
    }
    if (last)
        return value.substr(start);
    size_t comma = value.find(',', start);
    return value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
}

// As wxString::ToULong with base 10: the whole text must be the number.
bool ReadWholeUnsigned(const std::string &text, unsigned long *out)
{
    if (text.empty() || text.find('\0') != std::string::npos)
        return false;
    // strtoul reports overflow only through errno and leaves it alone on success, so an old value
    // must be cleared first.
    errno = 0;
    char *end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || end == text.c_str())
        return false;
    *out = v;
    return true;
}

} // namespace

// name=file,language,rowHeight,autoSize[,charset]
bool ParseDictionaryLine(const std::string &key, const std::string &value, DictionaryDescriptor *d)
{
    // The value "ende.dic,en,24,1,latin2" gives ./data/ende.dic, ./lang/lang.en, height 24,
    // auto-sizing on and charset latin2. Fields left out read as empty: the height falls back to
    // 20, auto-sizing is off and the charset stays empty. The descriptor is filled in even when
    // the result is false.
    d->name = key;
    d->basePath = "./data/" + Field(value, 0, false);
    d->collationPath = "./lang/lang." + Field(value, 1, false);
    unsigned long height = 0;
    // A negative or over-long number would wrap into a nonsense row height.
    if (ReadWholeUnsigned(Field(value, 2, false), &height) && height <= UINT32_MAX)
        d->rowHeight = static_cast<uint32_t>(height);
    else
        d->rowHeight = kDefaultRowHeight;
    d->autoSizeRows = ReadNumber(Field(value, 3, false)) != 0;
    d->charset = Field(value, 4, true);
    // Records whether the line itself named a charset; ParseConfig may fill an empty one with the
    // default afterwards, and the two cases could not be told apart then.
    d->charsetNamed = !d->charset.empty();
    // A NUL would end the path early when the file is opened, naming another
    // file than the one written.
    return d->basePath.find('\0') == std::string::npos &&
           d->collationPath.find('\0') == std::string::npos;
}

namespace {

bool ParseSettingKind(const std::string &key, ConfigSetting::Kind *kind)
{
    static const struct {
        const char *key;
        ConfigSetting::Kind kind;
    } kKeys[] = {
        {"GEOMETRY", ConfigSetting::Kind::Geometry},
        {"DRAWGRID", ConfigSetting::Kind::DrawGrid},
        {"COLORGRID", ConfigSetting::Kind::GridColour},
        {"COLOREVBG", ConfigSetting::Kind::EvenBackground},
        {"COLOREVFG", ConfigSetting::Kind::EvenText},
        {"COLORODBG", ConfigSetting::Kind::OddBackground},
        {"COLORODFG", ConfigSetting::Kind::OddText},
    };
    for (const auto &k : kKeys) {
        if (EqualsNoCase(key, k.key)) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

// ENCODING and SCANPAUSE have fields of their own, where a later line replaces an earlier one.
// Other known keys are appended in file order, repeats included.
void ParseSetting(std::string key, const std::string &value, ConfigFile *config)
{
    TrimRight(&key);
    if (EqualsNoCase(key, "ENCODING")) {
        config->defaultCharset = value;
        return;
    }
    if (EqualsNoCase(key, "SCANPAUSE")) {
        config->scanPauseMs = std::min(std::max(ReadNumber(value), 0), ConfigFile::kMaxScanPauseMs);
        return;
    }
    ConfigSetting s;
    if (!ParseSettingKind(key, &s.kind))
        return;
    switch (s.kind) {
    case ConfigSetting::Kind::Geometry:
        s.numbers = ReadNumberList<5>(value);
        break;
    case ConfigSetting::Kind::DrawGrid:
        s.numbers[0] = ReadNumber(value);
        break;
    default: {
        auto rgb = ReadNumberList<3>(value);
        std::copy(rgb.begin(), rgb.end(), s.numbers.begin());
        // The mark is looked for in everything behind the second comma, so "10,-5,3R" makes all
        // three numbers relative, not just the last.
        std::string behind = Field(value, 2, true);
        s.relative = behind.find_first_of("Rr") != std::string::npos;
        break;
    }
    }
    config->settings.push_back(s);
}

int32_t Clamp(int64_t v, int64_t lo, int64_t hi)
{
    return static_cast<int32_t>(std::min(std::max(v, lo), hi));
}

} // namespace

// Reads leading digits and ignores what follows: "12abc" gives 12, and text without a number gives
// 0.
int32_t ReadNumber(const std::string &text)
{
    size_t i = 0, n = text.size();
    while (i < n && std::char_traits<char>::find(kWhiteSpace, 6, text[i]))
        i++;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t v = 0;
    // One more than the largest int32, so that -2147483648 can still be reached. Capping v at each
    // digit keeps v * 10 far inside 64 bits however long the number is; the final clamp brings a
    // positive 2147483648 down by one.
    const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; i++)
        v = std::min(v * 10 + (text[i] - '0'), limit);
    return Clamp(negative ? -v : v, std::numeric_limits<int32_t>::min(),
                 std::numeric_limits<int32_t>::max());
}

std::vector<ConfigLine> ScanConfigLines(const std::string &text, bool windowsVariant)
{
    std::vector<ConfigLine> lines;
    ConfigSection section = ConfigSection::None;
    size_t start = 0;
    // A final line without a line end is not taken.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string line = text.substr(start, nl + 1 - start);
        // With the CR gone, an empty CR LF line is a lone newline and the next test skips it.
        if (!windowsVariant && line.size() >= 2 && line[line.size() - 2] == '\r')
            line.erase(line.size() - 2, 1);
        if (line.size() <= 1 || line[0] == '#')
            continue;
        ConfigLine l;
        // Offsets into the original text, line end included; they come from start and nl because
        // line may already have lost its CR.
        l.begin = start;
        l.end = nl + 1;
        if (line[0] == '[') {
            if (StartsWith(line, "[Dictionaries]"))
                section = ConfigSection::Dictionaries;
            else if (StartsWith(line, "[Recode]"))
                section = ConfigSection::Recode;
            else if (StartsWith(line, "[Settings]"))
                section = ConfigSection::Settings;
            else
                section = ConfigSection::None;
            l.header = true;
            l.section = section;
            lines.push_back(std::move(l));
            continue;
        }
        TrimRight(&line);
        // Only the first '=' divides, so a value may contain more of them. A line without one is
        // all key, with an empty value.
        size_t eq = line.find('=');
        l.section = section;
        l.key = line.substr(0, eq);
        l.value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        lines.push_back(std::move(l));
    }
    return lines;
}

ConfigFile ParseConfig(const std::string &text, bool windowsVariant)
{
    ConfigFile config;
    for (const ConfigLine &l : ScanConfigLines(text, windowsVariant)) {
        if (l.header)
            continue;
        switch (l.section) {
        case ConfigSection::Dictionaries: {
            // Counts accepted dictionaries only; a line ParseDictionaryLine refuses uses up no
            // place.
            if (config.dictionaries.size() >= size_t(kMaxDictionaries))
                break;
            DictionaryDescriptor d;
            if (ParseDictionaryLine(l.key, l.value, &d))
                config.dictionaries.push_back(d);
            break;
        }
        case ConfigSection::Recode:
            // Each variant heeds only its own key names, so one file can carry a recode line for
            // both.
            if (windowsVariant ? EqualsNoCase(l.key, "WIN") || EqualsNoCase(l.key, "WINDOWS")
                               : EqualsNoCase(l.key, "UNX") || EqualsNoCase(l.key, "UNIX")) {
                config.recodeSelected = true;
                config.recodePath = "./lang/" + l.value + ".rec";
            }
            break;
        case ConfigSection::Settings:
            ParseSetting(l.key, l.value, &config);
            break;
        case ConfigSection::None:
            break;
        }
    }
    // Done after the loop because ENCODING may stand below the dictionaries it applies to.
    for (auto &d : config.dictionaries) {
        if (d.charset.empty())
            d.charset = config.defaultCharset;
    }
    return config;
}

bool ReadFileBytes(const std::string &path, std::string *text, size_t maxBytes)
{
    return ReadRegularFile(path, text, maxBytes);
}

// The order matters: width and height are checked against the corrected x and y, and column
// against the corrected width. On a 1024 by 768 screen, {900, 50, 400, 300, 300} becomes {0, 50,
// 400, 300, 150}: x is past 824 and column past 250.
Geometry CorrectGeometry(const std::array<int32_t, 5> &n, int32_t screenWidth,
                         int32_t screenHeight)
{
    // 64 bits, so that no difference below can overflow.
    int64_t W = screenWidth, H = screenHeight;
    int64_t x = n[0], y = n[1], width = n[2], height = n[3], column = n[4];
    if (!(0 <= x && x <= W - 200))
        x = 0;
    if (!(0 <= y && y <= H - 100))
        y = 0;
    if (!(200 <= width && width <= W - x))
        width = 300;
    if (!(100 <= height && height <= H - y))
        height = 200;
    if (!(100 <= column && column <= width - 150))
        column = 150;
    return Geometry{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(width),
                    static_cast<int32_t>(height), static_cast<int32_t>(column)};
}

// Relative numbers are offsets from base: {10, -5, 3} on (250, 2, 100) sums to (260, -3, 103) and
// is clamped to (255, 0, 103).
Rgb ResolveColour(const ConfigSetting &s, Rgb base)
{
    int64_t r = s.numbers[0], g = s.numbers[1], b = s.numbers[2];
    if (s.relative) {
        r += base.red;
        g += base.green;
        b += base.blue;
    }
    return Rgb{Clamp(r, 0, 255), Clamp(g, 0, 255), Clamp(b, 0, 255)};
}

// Pairs the bytes of the first two lines by position, up to the shorter line or capacity: "ab"
// over "xyz" gives (a, x) and (b, y). The first line must have a line end; the second may run to
// the end of the text.
std::vector<std::pair<char, char>> ParseRecode(const std::string &text, size_t capacity)
{
    std::vector<std::pair<char, char>> pairs;
    size_t end1 = text.find('\n');
    if (end1 == std::string::npos)
        return pairs;
    std::string line1 = text.substr(0, end1);
    size_t end2 = text.find('\n', end1 + 1);
    std::string line2 = text.substr(end1 + 1, end2 == std::string::npos ? std::string::npos
                                                                        : end2 - end1 - 1);
    if (end2 == std::string::npos && line2.empty())
        return pairs;
    // The file is read in text mode: CR LF is one line end.
    for (std::string *line : {&line1, &line2}) {
        if (!line->empty() && line->back() == '\r')
            line->pop_back();
    }
    size_t n = std::min({line1.size(), line2.size(), capacity});
    for (size_t i = 0; i < n; i++)
        pairs.emplace_back(line1[i], line2[i]);
    return pairs;
}
