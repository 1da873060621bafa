#include "Charset.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include <iconv.h>

namespace {

// The name upper-cased without '-', '_' and spaces: "ISO_8859-2" and
// "iso8859-2" both give "ISO88592".
std::string Squeezed(const std::string &name)
{
    std::string s;
    for (char c : name)
        if (c != '-' && c != '_' && c != ' ')
            s += char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The ISO-8859 part a "LATINn" name stands for; 0 for none.
int LatinPart(int n)
{
    static const int kParts[] = {0, 1, 2, 3, 4, 9, 10, 13, 14, 15};
    return n >= 1 && n <= 9 ? kParts[n] : 0;
}

// The number that ends s after prefix, or -1.
int NumberAfter(const std::string &s, const char *prefix)
{
    const std::string p = prefix;
    if (s.compare(0, p.size(), p) != 0 || s.size() == p.size() || s.size() > p.size() + 4)
        return -1;
    int n = 0;
    for (size_t i = p.size(); i < s.size(); i++) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

// One byte through the converter: its character, or kNoCharacter. The
// flush gives what a converter that waits for combining marks (windows-1258)
// holds back.
uint32_t CharacterOfByte(iconv_t cd, unsigned char byte)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = char(byte);
    unsigned char out[16];
    char *ip = &in, *op = reinterpret_cast<char *>(out);
    size_t il = 1, ol = sizeof out;
    if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0 ||
        iconv(cd, nullptr, nullptr, &op, &ol) == size_t(-1) || sizeof out - ol != 4)
        return kNoCharacter;
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

std::unique_ptr<ByteCharacters> ReadByteCharacters(const std::string &canonical)
{
    auto codes = std::make_unique<ByteCharacters>();
    if (canonical == "ISO-8859-1" || canonical == "US-ASCII") {
        for (uint32_t b = 0; b < 256; b++)
            (*codes)[b] = b;
        return codes;
    }
    iconv_t cd = iconv_open("UTF-32LE", canonical.c_str());
    if (cd == iconv_t(-1))
        return nullptr;
    for (int b = 0; b < 256; b++)
        (*codes)[size_t(b)] = CharacterOfByte(cd, static_cast<unsigned char>(b));
    iconv_close(cd);
    return codes;
}

}  // namespace

std::string CanonicalCharset(const std::string &name)
{
    const std::string s = Squeezed(name);
    if (s == "UTF8")
        return "UTF-8";
    if (s == "USASCII" || s == "ASCII" || s == "ANSIX3.41968")
        return "US-ASCII";
    if (s == "KOI8R" || s == "KOI8U")
        return std::string("KOI8-") + s.back();
    int part = NumberAfter(s, "ISO8859");
    if (part < 0)
        part = LatinPart(NumberAfter(s, "LATIN"));
    // Part 12 was never published; the viewer's toolkit reads no part past 15.
    if (part >= 1 && part <= 15 && part != 12)
        return "ISO-8859-" + std::to_string(part);
    int page = NumberAfter(s, "WINDOWS");
    if (page < 0)
        page = NumberAfter(s, "CP");
    if (page >= 1250 && page <= 1258)
        return "windows-" + std::to_string(page);
    return "";
}

bool IsUtf8Charset(const std::string &name)
{
    return Squeezed(name) == "UTF8";
}

const char *SupportedCharsets()
{
    return "UTF-8, US-ASCII, ISO-8859-1 to ISO-8859-11, ISO-8859-13 to ISO-8859-15, windows-1250 to "
           "windows-1258, KOI8-R and KOI8-U";
}

const ByteCharacters *CharactersOfBytes(const std::string &name)
{
    const std::string canonical = name.empty() ? "ISO-8859-1" : CanonicalCharset(name);
    if (canonical.empty() || canonical == "UTF-8")
        return nullptr;
    static std::mutex lock;
    // Never destroyed: threads may still read a table while the program ends.
    static auto *tables = new std::map<std::string, std::unique_ptr<ByteCharacters>>;
    std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<ByteCharacters> &t = (*tables)[canonical];
    if (!t)
        t = ReadByteCharacters(canonical);
    return t.get();
}
