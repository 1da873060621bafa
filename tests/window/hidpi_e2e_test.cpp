// The built Quillo under the display at GDK_SCALE=1 and 2: screenshots of
// its window compared for the rows' geometry (rows twice as high, their text
// inside them) and for the logo, drawn from the 2x picture, not enlarged.
#include "test_dictionary.h"
#include "test_files.h"
#include "viewer_folder.h"
#include "x_session.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>

#include <zlib.h>

namespace fs = std::filesystem;

namespace {
bool SamePicture(const std::optional<Shot> &a, const std::optional<Shot> &b)
{
    return a && b && a->width == b->width && a->height == b->height && a->pixels == b->pixels;
}

// What w shows once it is width pixels wide and has stopped changing (the
// stored frame size and the second search come 100 ms after start, then
// the window is drawn): the last shot, nothing if it never settled.
std::optional<Shot> GrabSettled(Display *dpy, Window w, int width)
{
    const auto end = std::chrono::steady_clock::now() + kProgramTimeout;
    std::optional<Shot> last;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::optional<Shot> shot = Grab(dpy, w);
        if (shot && shot->width == width && SamePicture(shot, last))
            return shot;
        last = std::move(shot);
    }
    return std::nullopt;
}

// Starts the program in programDir at the given GDK_SCALE, waits for its
// window to be drawn at the configured width, takes a screenshot and ends it.
std::optional<Shot> ShootAtScale(const std::string &programDir, int scale, int width)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return std::nullopt;
    const pid_t pid = StartProgram(programDir + "/Quillo", fs::current_path().string(), false,
                                   EnvironmentWith({"GDK_SCALE=" + std::to_string(scale)}));
    const Window w = pid > 0 ? WaitForWindow(dpy, pid) : 0;
    std::optional<Shot> shot;
    if (w)
        shot = GrabSettled(dpy, w, width * scale);
    if (pid > 0)
        EndProgram(pid, SIGTERM);
    XCloseDisplay(dpy);
    return shot;
}

// An RGBA picture as data/demo/make_pictures.py writes it: 8 bits, no
// interlace, every row with filter 0. Empty if it is not one.
struct Rgba {
    int width = 0, height = 0;
    std::vector<unsigned char> bytes;  // 4 per pixel
};

uint32_t Be32(const std::string &s, size_t at)
{
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

Rgba ReadOurPng(const std::string &path)
{
    const std::string file = ReadFile(path);
    Rgba out;
    std::string packed;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = Be32(file, at);
        const std::string type = file.substr(at + 4, 4);
        if (type == "IHDR") {
            out.width = int(Be32(file, at + 8));
            out.height = int(Be32(file, at + 12));
        } else if (type == "IDAT") {
            packed += file.substr(at + 8, length);
        }
        at += 12 + length;
    }
    const size_t stride = 1 + 4 * size_t(out.width);
    std::vector<unsigned char> raw(stride * size_t(out.height));
    uLongf rawSize = uLongf(raw.size());
    if (out.width <= 0 ||
        uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef *>(packed.data()),
                   uLong(packed.size())) != Z_OK ||
        rawSize != raw.size())
        return Rgba{};
    for (int y = 0; y < out.height; ++y) {
        if (raw[size_t(y) * stride] != 0)
            return Rgba{};
        out.bytes.insert(out.bytes.end(), raw.begin() + long(y * stride + 1),
                         raw.begin() + long((y + 1) * stride));
    }
    return out;
}

// How many of the picture's opaque pixels the screenshot shows unchanged
// with the picture's top left corner at (left, 0), and how many there are.
std::pair<int, int> OpaqueMatches(const Shot &shot, int left, const Rgba &picture)
{
    int same = 0, opaque = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char *p = &picture.bytes[4 * (size_t(y) * size_t(picture.width) + size_t(x))];
            if (p[3] != 255)
                continue;
            ++opaque;
            same += shot.At(left + x, y) == Rgb{p[0], p[1], p[2]};
        }
    return {same, opaque};
}

const Rgb kGridLine{200, 0, 200};
const Rgb kOddRow{232, 238, 248};

bool Dark(const Rgb &c)
{
    return c.r < 120 && c.g < 120 && c.b < 120;
}

// The grid's rows along the column x: [top, bottom) of each band between
// two grid lines, top to bottom.
std::vector<std::pair<int, int>> RowBands(const Shot &shot, int x)
{
    std::vector<int> lineStarts;
    for (int y = 0; y < shot.height; ++y)
        if (shot.At(x, y) == kGridLine && (y == 0 || shot.At(x, y - 1) != kGridLine))
            lineStarts.push_back(y);
    std::vector<std::pair<int, int>> bands;
    for (size_t i = 0; i + 1 < lineStarts.size(); ++i) {
        int top = lineStarts[i];
        while (top < lineStarts[i + 1] && shot.At(x, top) == kGridLine)
            ++top;
        bands.emplace_back(top, lineStarts[i + 1]);
    }
    return bands;
}

// The rows of dark (text) pixels in the band between x0 and x1.
std::pair<int, int> TextExtent(const Shot &shot, std::pair<int, int> band, int x0, int x1)
{
    int first = -1, last = -1;
    for (int y = band.first; y < band.second; ++y)
        for (int x = x0; x < x1; ++x)
            if (Dark(shot.At(x, y))) {
                if (first < 0)
                    first = y;
                last = y;
            }
    return {first, last};
}

class ScaledWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *display = getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        CopyQuillo(QUILLO_EXECUTABLE, dir.path());
        fs::create_directories(fs::path(dir.path()) / "data");
        fs::create_directories(fs::path(dir.path()) / "lang");
        std::vector<std::string> lines = TwoLetterHeadwords();
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] += "\t" + (i % 10 == 3 ? std::string("a translation long enough to need several lines of a narrow column")
                                            : "word " + std::to_string(i));
        WriteFolderDictionary("test", "test", lines, dir.path());
        // Grid lines in a colour nothing else has; no pict/: the built-in
        // pictures are drawn.
        WriteFile(dir.path() + "/Quillo.ini",
                  "[Dictionaries]\nTest=test,test,20,0\n[Settings]\n"
                  "GEOMETRY=0,0,400,300,160\nDRAWGRID=1\nCOLORGRID=200,0,200\n"
                  "COLORODBG=232,238,248\n");
    }
    TempDir dir;
};

} // namespace

TEST_F(ScaledWindow, AtScaleTwoRowsAreTwiceAsHighWithTheirTextInsideAndTheLogoIsSharp)
{
    const auto one = ShootAtScale(dir.path(), 1, 400);
    ASSERT_TRUE(one) << "no window 400 pixels wide settled at scale 1";
    const auto two = ShootAtScale(dir.path(), 2, 400);
    ASSERT_TRUE(two) << "no window 800 pixels wide settled at scale 2 (GDK_SCALE=2 not honoured?)";

    // A column inside the first grid column, right of the short headwords.
    const auto rows1 = RowBands(*one, 150);
    const auto rows2 = RowBands(*two, 300);
    ASSERT_GE(rows1.size(), 5u);
    ASSERT_GE(rows2.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const int pitch1 = (i + 1 < rows1.size() ? rows1[i + 1].first : rows1[i].second) - rows1[i].first;
        const int pitch2 = (i + 1 < rows2.size() ? rows2[i + 1].first : rows2[i].second) - rows2[i].first;
        EXPECT_EQ(pitch1, 20) << "row " << i;
        EXPECT_EQ(pitch2, 2 * pitch1) << "row " << i;
        // Each headword lies inside its row, clear of both lines, and is
        // twice as tall at scale 2 (within a pixel of rounding).
        const auto text1 = TextExtent(*one, rows1[i], 8, 140);
        const auto text2 = TextExtent(*two, rows2[i], 16, 280);
        ASSERT_GE(text1.first, 0) << "no text in row " << i << " at scale 1";
        ASSERT_GE(text2.first, 0) << "no text in row " << i << " at scale 2";
        EXPECT_GT(text2.first, rows2[i].first) << "row " << i;
        EXPECT_LT(text2.second, rows2[i].second - 1) << "row " << i;
        EXPECT_NEAR(text2.second - text2.first + 1, 2 * (text1.second - text1.first + 1), 3)
            << "row " << i;
    }

    // The logo, top right: at scale 2 every opaque pixel of the 2x drawing
    // is on screen as drawn, as every one of the 1x drawing is at scale 1;
    // an enlarged 1x logo would match few of them.
    const std::string builtIn = std::string(QUILLO_SOURCE_DIR) + "/viewer/resources/builtin/";
    const Rgba logo1 = ReadOurPng(builtIn + "logo.png");
    const Rgba logo2 = ReadOurPng(builtIn + "logo@2x.png");
    ASSERT_EQ(logo1.width, 28);
    ASSERT_EQ(logo2.width, 56);
    const auto match1 = OpaqueMatches(*one, one->width - 28, logo1);
    const auto match2 = OpaqueMatches(*two, two->width - 56, logo2);
    EXPECT_GT(match1.second, 50);
    EXPECT_EQ(match1.first, match1.second);
    EXPECT_EQ(match2.first, match2.second);
}
