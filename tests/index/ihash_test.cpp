/*
 * Checks how collation table text becomes units, and how those units turn a line into a sort key.
 * Table loads the text, KeyOf makes the key of one field of a line, and Codes lays the key's
 * numbers out so that a failure prints them. The loading tests come first, because the key tests
 * rest on the units keeping their file order. The last test holds the faster key routines to the
 * results of the plain ones.
 */
#include "ihash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A collation table loaded from the text of a table file.
struct Table {
    // Owned by this struct: the destructor hands the units back through ihash_close, so pass a
    // Table by reference.
    ihash_table t;
    explicit Table(const std::string &text)
    {
        ihash_init(&t);
        // The stream reads the caller's bytes in place, so it has to be closed before text goes
        // away. A stream over zero bytes may be refused, hence the temporary file for an empty
        // text.
        FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        if (text.empty())
            fp = std::tmpfile();
        ihash_load(&t, fp);
        std::fclose(fp);
    }
    ~Table() { ihash_close(&t); }
    // last is an index, not a count: 256 units leave it at 255. The null units pointer is what
    // tells an empty table apart.
    int count() const { return t.units ? t.last + 1 : 0; }
};

ihash_key KeyOf(const ihash_table *t, const char *line, int field = 0)
{
    // The fill pattern makes a code that ihash_gethash fails to write show up as 0x5a5a5a5a
    // instead of passing for the end code 0.
    ihash_key k;
    std::memset(&k, 0x5a, sizeof k);
    ihash_gethash(t, &k, line, field);
    return k;
}

std::vector<int32_t> Codes(const ihash_key &k, int n = IHASH_KEY_CODES)
{
    return std::vector<int32_t>(k.code, k.code + n);
}

}  // namespace

TEST(CollationTable, LoadsUnitsInFileOrder)
{
    // Eight lines give six units: the blank line and the one starting with a tab have no unit text
    // and are dropped, so "-" is unit 4 and "last" unit 5.
    Table tab("a\t1\nch\t11\nabcdefghijkl\t5\nnotab\n\n\tx\n-\t 7z\nlast\t9");
    ASSERT_EQ(tab.count(), 6);
    const ihash_unit *u = tab.t.units;
    // A single character is held in first alone, with len 0 and no text; longer units fill text
    // and len as well.
    EXPECT_EQ(u[0].len, 0);
    EXPECT_EQ(u[0].first, 'a');
    EXPECT_STREQ(u[0].text, "");
    EXPECT_EQ(u[0].code, 1);
    EXPECT_EQ(u[1].len, 2);
    EXPECT_STREQ(u[1].text, "ch");
    EXPECT_EQ(u[1].first, 'c');
    EXPECT_EQ(u[2].len, 9);                       // only nine characters are kept
    EXPECT_STREQ(u[2].text, "abcdefghi");
    EXPECT_EQ(u[3].code, -1);                     // no tab: the whole line, code -1
    EXPECT_STREQ(u[3].text, "notab");
    EXPECT_EQ(u[4].code, 7);                      // strtol: blanks skipped, stops at 'z'
    EXPECT_STREQ(u[5].text, "last");              // last line without a newline, read once
    EXPECT_EQ(u[5].code, 9);
}

TEST(CollationTable, LongLinesAreReadWhole)
{
    // A line read in pieces would add units, so the count of 2 matters as much as the code after
    // the 300 characters.
    std::string unit(300, 'q');
    Table tab(unit + "\t42\nr\t3\n");
    ASSERT_EQ(tab.count(), 2);
    EXPECT_EQ(tab.t.units[0].len, 9);
    EXPECT_EQ(tab.t.units[0].code, 42);
    EXPECT_EQ(tab.t.units[1].first, 'r');
}

TEST(CollationTable, GrowsInSteps)
{
    ihash_table t;
    ihash_init(&t);
    ihash_unit u{};
    for (int i = 0; i < 256; i++) {
        u.first = char(i);
        u.code = i;
        ihash_insert(&t, u);
        // The 255th insertion still fits; the 256th, with i at 255, adds another 255 places.
        EXPECT_EQ(t.capacity, i < 255 ? 255 : 510);
    }
    EXPECT_EQ(t.last, 255);
    EXPECT_EQ(t.units[200].code, 200);
    ihash_close(&t);
    EXPECT_EQ(t.units, nullptr);
    EXPECT_EQ(t.capacity, 0);
    ihash_close(&t);  // safe twice
}

TEST(CollationTable, RadekValue)
{
    // The text is cut at its tab in place, so the argument must be a writable array and not a
    // literal.
    char a[] = "ch\t11";
    EXPECT_EQ(get_radek_value(a), 11);
    EXPECT_STREQ(a, "ch");
    char b[] = "plain";
    EXPECT_EQ(get_radek_value(b), -1);
    EXPECT_STREQ(b, "plain");
    char c[] = "x\tnone";
    EXPECT_EQ(get_radek_value(c), 0);
}

TEST(SortKey, FirstMatchingUnitWinsNotTheLongest)
{
    Table cFirst("c\t10\nch\t11\nh\t12\na\t1\nt\t20\n");
    Table chFirst("ch\t11\nc\t10\nh\t12\na\t1\nt\t20\n");
    uint32_t used = 99;
    EXPECT_EQ(ihash_charhash(&cFirst.t, "chata", &used), 10);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(ihash_charhash(&chFirst.t, "chata", &used), 11);
    EXPECT_EQ(used, 2u);
    // With "c" listed first, "chata" is read as c, h, a, t, a and the end: six codes. With "ch"
    // first it takes five.
    EXPECT_EQ(Codes(KeyOf(&cFirst.t, "chata"), 6), (std::vector<int32_t>{10, 12, 1, 20, 1, 0}));
    EXPECT_EQ(Codes(KeyOf(&chFirst.t, "chata"), 5), (std::vector<int32_t>{11, 1, 20, 1, 0}));
    // A multi-character unit needs all its characters.
    EXPECT_EQ(ihash_charhash(&chFirst.t, "c", &used), 10);
}

TEST(SortKey, EndAndUnknownCodes)
{
    // Code 0 means the end of the field and 255 a character no unit matches. Both report 0
    // characters used, so a caller can't step forward by that number.
    Table tab("a\t1\nb\t2\n");
    struct {
        const char *text;
        int32_t code;
    } ends[] = {{"", 0}, {"\tb", 0}, {"\nb", 0}, {"zz", 255}};
    for (auto &e : ends) {
        uint32_t used = 7;
        EXPECT_EQ(ihash_charhash(&tab.t, e.text, &used), e.code) << e.text;
        EXPECT_EQ(used, 0u);
    }
    EXPECT_EQ(ihash_charhash(&tab.t, nullptr, nullptr), 0);

    // The unknown "x" stops the reading: 255 fills the other 18 places and the final "a" is not
    // looked at.
    std::vector<int32_t> ab_then_none = {1, 2};
    ab_then_none.resize(20, 255);
    EXPECT_EQ(Codes(KeyOf(&tab.t, "abxa")), ab_then_none);

    Table empty("");
    EXPECT_EQ(ihash_charhash(&empty.t, "a", nullptr), 255);
    EXPECT_EQ(ihash_charhash(&empty.t, "", nullptr), 0);
}

TEST(SortKey, Fields)
{
    Table tab("a\t1\nb\t2\n");
    std::vector<int32_t> zeros(20, 0);
    EXPECT_EQ(Codes(KeyOf(&tab.t, "ab\t\tba", 1)), zeros);  // empty field
    std::vector<int32_t> ba = {2, 1};
    ba.resize(20, 0);
    EXPECT_EQ(Codes(KeyOf(&tab.t, "ab\t\tba", 2)), ba);
    EXPECT_EQ(Codes(KeyOf(&tab.t, "ab\tba\n", 1)), ba);

    // Too few tabs, or a missing argument: the key is left as it was.
    ihash_key k;
    std::memset(&k, 0x5a, sizeof k);
    ihash_key untouched = k;
    // Field 2 needs two tabs before it and this line has one.
    ihash_gethash(&tab.t, &k, "ab\tba", 2);
    EXPECT_EQ(std::memcmp(&k, &untouched, sizeof k), 0);
    ihash_gethash(&tab.t, &k, nullptr, 0);
    ihash_gethash(nullptr, &k, "ab", 0);
    EXPECT_EQ(std::memcmp(&k, &untouched, sizeof k), 0);

    // Only the first 20 units count.
    std::string longer(25, 'a'), longest(30, 'a');
    ihash_key k25 = KeyOf(&tab.t, longer.c_str()), k30 = KeyOf(&tab.t, longest.c_str());
    EXPECT_EQ(hashcmp(&k25, &k30), 0);
}

TEST(SortKey, HashAndCompare)
{
    ihash_key k{};
    k.code[0] = 1, k.code[1] = 2, k.code[2] = 3, k.code[3] = 4;
    // The first four codes are the bytes of the number, the first one highest: 1 * 16777216 + 2 *
    // 65536 + 3 * 256 + 4.
    EXPECT_EQ(ihash_hash2ulong(&k), 16909060u);
    k.code[0] = 255, k.code[1] = 255, k.code[2] = 255, k.code[3] = 255;
    EXPECT_EQ(ihash_hash2ulong(&k), 0xFFFFFFFFu);
    k.code[3] = 256;  // parts are added, not masked
    // 0xFFFFFF00 plus 256 is one more than 32 bits hold, so the expected value wraps to 0; masking
    // the code would give 0xFFFFFF00.
    EXPECT_EQ(ihash_hash2ulong(&k), 0xFFFFFFFFu + 1u);

    ihash_key a{}, b{};
    for (int i = 0; i < 20; i++)
        a.code[i] = b.code[i] = 7;
    EXPECT_EQ(hashcmp(&a, &b), 0);
    a.code[5] = 10, b.code[5] = 11;
    EXPECT_LT(hashcmp(&a, &b), 0);
    EXPECT_GT(hashcmp(&b, &a), 0);
    // Codes outside 0..255 compare by their bytes, least significant first.
    a.code[5] = 256, b.code[5] = 1;
    // 256 is stored as the bytes 0, 1, 0, 0 and 1 as 1, 0, 0, 0, so the first byte already puts
    // 256 lower.
    EXPECT_LT(hashcmp(&a, &b), 0);
    a.code[5] = -1, b.code[5] = 255;
    EXPECT_GT(hashcmp(&a, &b), 0);
}

TEST(SortKey, WordSortsBeforeItsExtensionsAndUnknownLast)
{
    Table tab("a\t1\nb\t2\nc\t3\n");
    // Each neighbour pair is compared. "a" is 1, 0 and "aa" is 1, 1, so the end code puts the
    // shorter word first; "cx" is 3, 255 and follows "c".
    const char *ordered[] = {"", "a", "aa", "ab", "b", "bc", "c", "cx", "x"};
    for (size_t i = 1; i < sizeof ordered / sizeof *ordered; i++) {
        ihash_key lo = KeyOf(&tab.t, ordered[i - 1]), hi = KeyOf(&tab.t, ordered[i]);
        EXPECT_LT(hashcmp(&lo, &hi), 0) << ordered[i - 1] << " < " << ordered[i];
    }
}

// The per-byte shortcut must give exactly the keys of the plain search,
// whichever units share a first character and in whichever order.
TEST(SortKey, FastKeysEqualPlainKeys)
{
    // The tables place "ch" before and after "c", use a byte above 127, and in the last one give
    // codes outside 0..255 and the same code to "a" and "A".
    const char *tables[] = {
        "",
        "a\t1\nb\t2\nc\t10\nch\t11\nh\t12\n",
        "a\t1\nch\t11\nc\t10\nh\t12\nchx\t13\n",
        "ch\t11\ncz\t14\nc\t10\nx\n\xe9\t200\n",
        "a\t300\nA\t300\nb\t-1\nc\t2\nch\t1\n",
    };
    const char *lines[] = {"", "\tx", "chata\tt", "cch", "abcxhz", "ch", "c", "h\xe9\xe9x",
                           "zzz", "achchchchchchchchchchchchchchch", "ab\ncd", "\xe9x\tch",
                           "achchchchchchchchchchchchchchchx", "Abc", "abd", "chb", "cha", "aBc"};
    for (const char *text : tables) {
        Table t(text);
        ihash_fast fast;
        ihash_fast_init(&t.t, &fast);
        for (const char *line : lines) {
            ihash_key k;
            std::memset(&k, 0x5a, sizeof k);
            ihash_fast_gethash(&t.t, &fast, &k, line);
            EXPECT_EQ(Codes(k), Codes(KeyOf(&t.t, line))) << "table " << text << ", line " << line;
        }
        // Comparing two lines without their keys agrees with comparing keys.
        for (const char *a : lines)
            for (const char *b : lines) {
                ihash_key ka = KeyOf(&t.t, a), kb = KeyOf(&t.t, b);
                int want = hashcmp(&ka, &kb), got = ihash_fast_keycmp(&t.t, &fast, a, b);
                // hashcmp is held only to a sign, so its result is reduced to -1, 0 or 1, which
                // ihash_fast_keycmp must return exactly.
                EXPECT_EQ((want > 0) - (want < 0), got)
                    << "table " << text << ", lines " << a << " and " << b;
            }
    }
}
