// The PNG header check and the guarded read of a picture file, without a
// display.
#include "PngHeader.h"
#include "png_bytes.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Passes the string's own length, so zero bytes inside a header count as data and do not end it
// early.
std::optional<PngSize> SizeOf(const std::string &bytes)
{
    return ReadPngSize(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

// Works on its own copy, so one good header can serve many damaged cases; `at` must lie inside the
// string.
std::string WithByte(std::string bytes, size_t at, char value)
{
    bytes[at] = value;
    return bytes;
}

} // namespace

TEST(PngHeader, ReadsTheClaimedSizeOfWellFormedHeaders)
{
    const struct {
        uint32_t w, h;
        int depth, colourType;
    } cases[] = {{28, 28, 8, 6}, {50000, 50000, 8, 6}, {65536, 65536, 16, 2}, {1, 1, 1, 0},
                 {0x7fffffff, 3, 8, 3}, {7, 9, 16, 4}};
    for (const auto &c : cases) {
        const auto size = SizeOf(pngbytes::Bomb(c.w, c.h, c.depth, c.colourType));
        ASSERT_TRUE(size) << c.w << "x" << c.h;
        EXPECT_EQ(size->width, c.w);
        EXPECT_EQ(size->height, c.h);
    }
    // The limit is inclusive and holds for each side, not for the area: 50000 x 20 is 1,000,000
    // pixels, fewer than 1024 x 1024 = 1,048,576, yet it is refused for its width.
    EXPECT_TRUE(PngFits({1024, 1024}, 1024));
    EXPECT_FALSE(PngFits({1025, 1}, 1024));
    EXPECT_FALSE(PngFits({50000, 20}, 1024));
    EXPECT_FALSE(PngFits({20, 50000}, 4096));
}

TEST(PngHeader, RefusesDamagedOrImpossibleHeaders)
{
    // The base for the one-byte changes below. The chunk's CRC covers its type and data but not
    // its length, so a changed type byte upsets the CRC too, while a changed length does not.
    const std::string good = pngbytes::Bomb(28, 28);
    // Offsets: signature 0-7, length 8-11, type 12-15, width 16-19, height
    // 20-23, depth 24, colour type 25, compression 26, filter 27, interlace
    // 28, CRC 29-32.
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"signature", WithByte(good, 1, 'Q')},
        {"chunk length", WithByte(good, 11, 14)},
        {"first chunk not IHDR", WithByte(good, 12, 'i')},
        {"CRC", WithByte(good, 32, char(good[32] ^ 1))},
        {"zero width", pngbytes::Bomb(0, 5)},
        {"zero height", pngbytes::Bomb(5, 0)},
        {"width past 2^31 - 1", pngbytes::Bomb(0x80000000u, 5)},
        {"RGBA of 4 bits", pngbytes::Bomb(5, 5, 4, 6)},
        {"palette of 16 bits", pngbytes::Bomb(5, 5, 16, 3)},
        {"colour type 5", pngbytes::Bomb(5, 5, 8, 5)},
        {"empty", std::string()},
        {"text", std::string("not a picture at all, but long enough to hold a header")},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(SizeOf(c.bytes)) << c.what;
    // Every truncation of the header.
    for (size_t n = 0; n < 33; ++n)
        EXPECT_FALSE(SizeOf(good.substr(0, n))) << n << " bytes";
    // 33 bytes are just enough: 8 of signature, 4 of length, 4 of type, 13 of data and 4 of CRC.
    // No image data need follow.
    EXPECT_TRUE(SizeOf(good.substr(0, 33)));
    EXPECT_FALSE(ReadPngSize(nullptr, 100));
}

TEST(PictureFile, ReadsSmallPicturesAndRefusesBombsAndSpecialFiles)
{
    TempDir dir;
    const std::string small = pngbytes::Bomb(28, 28);
    WriteFile(dir / "small.png", small);
    WriteFile(dir / "bomb.png", pngbytes::Bomb(50000, 50000));
    WriteFile(dir / "wide.png", pngbytes::Bomb(50000, 20));
    // Read twice below: accepted with a limit of 4096 and refused with 1024, so the outcome
    // depends on the caller's limit.
    WriteFile(dir / "logo.png", pngbytes::Bomb(4096, 4096));
    WriteFile(dir / "text.png", "hello\n");
    WriteFile(dir / "empty.png", "");
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "folder.png").c_str(), 0700), 0);
    // Past the file bound, with a small picture's header in front.
    WriteFile(dir / "huge.png", small);
    // Lengthens the file to one byte past the bound. Its header still claims 28 x 28, so the
    // picture's dimensions give no reason to refuse it.
    ASSERT_EQ(truncate((dir / "huge.png").c_str(), off_t(kMaxPictureFileBytes) + 1), 0);

    const auto smallRead = ReadPictureFile(dir / "small.png", 1024);
    ASSERT_TRUE(smallRead);
    EXPECT_EQ(*smallRead, small);
    EXPECT_TRUE(ReadPictureFile(dir / "logo.png", 4096));
    for (const char *refused : {"bomb.png", "wide.png", "logo.png", "text.png", "empty.png",
                                "folder.png", "huge.png", "missing.png"})
        EXPECT_FALSE(ReadPictureFile(dir / refused, 1024)) << refused;
    EXPECT_FALSE(ReadPictureFile("/dev/zero", 1024));
    EXPECT_FALSE(ReadPictureFile("", 1024));
    // The explicit length keeps the zero byte and the x in the path: 9 + 1 + 1 = 11. Without it
    // the string would end at "small.png".
    EXPECT_FALSE(ReadPictureFile(std::string("small.png\0x", 11), 1024));

    // A FIFO nobody writes to: a plain open for reading would wait for a
    // writer for ever.
    auto read = std::async(std::launch::async, [&] { return ReadPictureFile(dir / "fifo.png", 1024); });
    // A deferred task would report `deferred` here instead of `ready`, hence the explicit async
    // launch above.
    ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(read.get());
}
