// Reading a collation table file, as every program reads it.
#include "collation_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The codes the loaded table gives the start of each of these texts.
std::vector<int32_t> Codes(const ihash_table &t, std::initializer_list<const char *> texts)
{
    std::vector<int32_t> codes;
    for (const char *text : texts)
        codes.push_back(ihash_charhash(&t, text, nullptr));
    return codes;
}

TEST(CollationFile, WhatIsReadAndWhatLoads)
{
    std::string oversized;
    while (oversized.size() <= kCollationBytesMax)
        oversized += "b\t2\nch\t3\n";
    const struct {
        const char *what;
        std::string bytes;  // the file's bytes; "<fifo>", "<folder>", "<missing>" for no file
        bool read, units;
        std::vector<int32_t> codes;  // of "a", "b", "ch" and "\r"
    } cases[] = {
        {"plain", "a\t1\nb\t2\nch\t3\n", true, true, {1, 2, 3, 255}},
        {"no final line end", "a\t1\nb\t2\nch\t3", true, true, {1, 2, 3, 255}},
        {"byte order mark", "\xEF\xBB\xBF" "a\t1\nb\t2\n", true, true, {1, 2, 255, 255}},
        {"carriage returns", "a\t1\r\nb\t2\r\n\r\nch\r\n", true, true, {1, 2, -1, 255}},
        {"NUL byte ends its line", std::string("a\t1\n\0b\t2\n", 9), true, true, {1, 255, 255, 255}},
        {"empty", "", true, false, {255, 255, 255, 255}},
        {"line ends only", "\n\r\n\n", true, false, {255, 255, 255, 255}},
        {"oversized: whole lines up to the limit", oversized, true, true, {255, 2, 3, 255}},
        {"oversized without a line end", std::string(kCollationBytesMax + 10, 'a'), true, false,
         {255, 255, 255, 255}},
        {"fifo", "<fifo>", false, true, {7, 255, 255, 255}},
        {"folder", "<folder>", false, true, {7, 255, 255, 255}},
        {"missing", "<missing>", false, true, {7, 255, 255, 255}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "lang";
        if (c.bytes == "<fifo>")
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else if (c.bytes == "<folder>")
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        else if (c.bytes != "<missing>")
            WriteFile(path, c.bytes);
        // A table that holds "a" already: one not read is left as it was.
        ihash_table t;
        ihash_init(&t);
        ihash_unit a{};
        a.first = 'a';
        a.code = 7;
        ihash_insert(&t, a);

        const CollationLoad load = LoadCollationFile(path, &t);
        EXPECT_EQ(load.read, c.read);
        EXPECT_EQ(load.units, c.read && c.units);
        EXPECT_EQ(t.units != nullptr, c.units);
        EXPECT_EQ(Codes(t, {"a", "b", "ch", "\r"}), c.codes);
        ihash_close(&t);
    }
}

} // namespace
