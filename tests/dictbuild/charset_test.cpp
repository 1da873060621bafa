// The converter's shortcuts (its own UTF-8 decoder, characters converted one
// at a time from remembered pieces) against iconv doing all the work: the
// same bytes, the same verdict on invalid input, the same count.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "charset.h"
#include "dictbuild_test_util.h"

using namespace dictbuild_test;

namespace {

std::string Utf8(uint32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

struct Pair {
    CharsetConverter fast, plain;
    Pair(const std::string &from, const std::string &to)
    {
        std::string err;
        EXPECT_TRUE(fast.Open(from, to, &err)) << err;
        EXPECT_TRUE(plain.Open(from, to, &err, false)) << err;
    }
    // Both converters on in; a failure names the input's bytes.
    void Check(const std::string &in, const std::string &what)
    {
        std::string a, b;
        ConversionLoss la, lb;
        bool oka = fast.Convert(in, &a, &la), okb = plain.Convert(in, &b, &lb);
        const bool firstA = fast.FirstCharacterReplaced(), firstB = plain.FirstCharacterReplaced();
        const uint64_t na = la.changed, nb = lb.changed;
        if (oka == okb && a == b && na == nb && la.replaced == lb.replaced && firstA == firstB)
            return;
        std::string hex;
        for (unsigned char c : in.substr(0, 40)) {
            char buf[4];
            snprintf(buf, sizeof buf, "%02X ", c);
            hex += buf;
        }
        ADD_FAILURE() << what << ": " << hex << "-> " << oka << "/" << okb << ", count " << na << "/" << nb
                      << ", replaced " << la.replaced << "/" << lb.replaced << ", first " << firstA << "/" << firstB
                      << (a == b ? "" : ", different bytes");
    }
};

const char *const kTargets[] = {"ISO-8859-1", "ISO-8859-2", "ISO-8859-15", "CP1250", "ASCII", "UTF-8"};

TEST(CharsetShortcuts, EveryCodePointAgreesWithIconv)
{
    for (const char *to : kTargets) {
        SCOPED_TRACE(to);
        Pair p("UTF-8", to);
        // Runs of neighbours, so that transliterated characters, '?' and
        // plain ones meet in one text as they do in a dictionary.
        std::string run;
        for (uint32_t cp = 0; cp <= 0x10FFFF; cp++) {
            if (cp >= 0xD800 && cp < 0xE000)
                continue;
            run += Utf8(cp);
            if (cp % 48 == 47) {
                p.Check(run, "run");
                run.clear();
            }
        }
        p.Check(run, "run");
        // Each character alone, and between letters, up to the CJK block.
        for (uint32_t cp = 0x80; cp < 0x3400; cp++) {
            p.Check(Utf8(cp), "alone");
            p.Check("a" + Utf8(cp) + "\xC3\xA9" + Utf8(cp) + "z", "in a word");
        }
    }
}

TEST(CharsetShortcuts, TrickyTextAgreesWithIconv)
{
    const std::vector<std::string> tricky = {
        "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xE0\x9F\xBF", "\xF0\x80\x80\xAF", "\xF0\x8F\xBF\xBF",  // overlong
        "\xED\xA0\x80", "\xED\xBF\xBF", "\xED\xA0\x80\xED\xB0\x80",                                     // surrogates
        "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80",     // past U+10FFFF
        "\xC3", "\xE2\x82", "\xF0\x9F\x98", "a\xC3", "\xE2\x82z",                                       // truncated
        "\x80", "\xBF", "\xFE", "\xFF", "\xC3\xA9\x80",                                                 // stray bytes
        "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xEF\xBB\xBF", "\xEF\xBB\xBFx", std::string("a\0b", 3),        // odd but valid
        "\t\r\n\x7F\xC2\x80\xC2\x9F\xC2\xA0", "\xE2\x80\x9E\xCA\x83\xE2\x80\x9C\xCA\x83\xE2\x82\xAC",  // controls, counts
    };
    std::string longTranslit;  // longer than four bytes a character once transliterated
    for (int i = 0; i < 40; i++)
        longTranslit += "\xEF\xB7\xBA\xE3\x8E\x8F\xE2\x80\xA6";
    for (const char *to : kTargets) {
        SCOPED_TRACE(to);
        Pair p("UTF-8", to);
        for (const std::string &s : tricky)
            p.Check(s, "tricky");
        p.Check(longTranslit, "long transliterations");
        for (int a = 0; a < 256; a++) {
            p.Check(std::string(1, char(a)), "one byte");
            for (int b = 0; b < 256; b++)
                p.Check(std::string{char(a), char(b)}, "two bytes");
        }
        // Random bytes, mostly valid UTF-8 of mixed scripts.
        std::mt19937 rng(7);
        for (int i = 0; i < 3000; i++) {
            std::string s;
            int n = int(rng() % 30);
            for (int j = 0; j < n; j++) {
                uint32_t r = uint32_t(rng());  // the engine gives 32 bits
                if (r % 50 == 0)
                    s += char(rng());
                else
                    s += Utf8(r % 4 == 0 ? 0x20 + r % 0x60 : r % 4 == 1 ? 0xA0 + r % 0x2000 : 0x2000 + r % 0xE000);
            }
            p.Check(s, "random");
        }
    }
    // 8-bit input, decoded directly (Latin-1) or by iconv (the others).
    for (const char *from : {"ISO-8859-1", "CP1252", "ISO-8859-2"})
        for (const char *to : kTargets) {
            SCOPED_TRACE(std::string(from) + " to " + to);
            Pair p(from, to);
            std::string all;
            for (int a = 0; a < 256; a++) {
                p.Check(std::string(1, char(a)), "one byte");
                all += char(a);
            }
            p.Check(all, "every byte");
        }
}

}  // namespace
