/*
 * Tests the picture loader end to end: files written by the PictureFiles helpers are sniffed by
 * formatOf from their first bytes, decoded by load into 16-bit surfaces and sampled against the
 * painting that wrote them, while broken, empty, zero-sized and oversized files must give no
 * surface, a T_LOAD code and a message on stderr naming the file. It also checks shrinkFactor's
 * limits and how fit scales into 320x240. decode wraps load with stderr captured, shows compares
 * sampled pixels within a tolerance, and T_DECODED frees each surface when it leaves scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "PictureFiles.h"
#include "Picture_utils.h"
#include "TestSupport.h"

using namespace PictureFiles;
using TestSupport::TempDir;

namespace
{
// A fully transparent colour, laid onto black by the decoders.
const Rgba kClear = {255, 0, 255, 0};

// A sample point in decoded pixels; shows multiplies it by its scale to find the matching point of
// the painting.
struct T_POINT
{
    int x, y;
};

// Frees the decoded surface however the test leaves its scope, ASSERT failures included;
// SDL_FreeSurface does nothing with a null surface, so refused pictures need no check.
struct T_DECODED
{
    SDL_Surface* surface = nullptr;
    Picture_utils::T_LOAD result = Picture_utils::T_LOAD_OK;
    std::string errors;
    ~T_DECODED() { SDL_FreeSurface(surface); }
};

void decode(const std::string& path, T_DECODED& decoded)
{
    // Capture starts just before load and ends just after it, so errors holds load's messages
    // only.
    testing::internal::CaptureStderr();
    decoded.surface = Picture_utils::load(path, decoded.result);
    decoded.errors = testing::internal::GetCapturedStderr();
}

// Every point's colour, within tolerance (0 for the lossless formats).
testing::AssertionResult shows(SDL_Surface* surface, const std::vector<T_POINT>& points,
                               const T_PAINT& paint, int scale, int tolerance)
{
    for (const T_POINT& p : points)
    {
        // With scale 2 the sample (10, 5) is checked against the painting's colour at (20, 10).
        const Rgba expected = paint(p.x * scale, p.y * scale);
        const Uint16 pixel = pixel565(surface, p.x, p.y);
        // Stops at the first point out of tolerance and reports it with the pixel in hex and the
        // expected colour in decimal.
        if (!near(pixel, expected, tolerance))
            return testing::AssertionFailure()
                   << "at " << p.x << "," << p.y << " pixel 0x" << std::hex << pixel << " for "
                   << std::dec << int(expected.r) << "," << int(expected.g) << ","
                   << int(expected.b);
    }
    return testing::AssertionSuccess();
}

// The middles of the four quadrants, and points near the corners.
std::vector<T_POINT> quadrantPoints(int w, int h)
{
    // Quarter points stay clear of the halves' borders and corners are pulled one pixel in; for
    // 40x30 they are (10,7), (30,7), (10,22), (30,22), (1,1), (38,1), (1,28), (38,28).
    return {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4},
            {1, 1},         {w - 2, 1},         {1, h - 2},         {w - 2, h - 2}};
}

const std::vector<Rgba> kPalette = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255),
                                    rgb(255, 255, 255)};

// 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, split at w / 2 and h / 2: on 40x30 the
// pixel (20, 15) is 3 and (19, 14) is 0.
int quadrantIndex(int x, int y, int w, int h)
{
    return (y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0);
}
} // namespace

TEST(Picture_utilsTest, FormatIsTakenFromTheFirstBytesOnly)
{
    TempDir dir;
    // Each file's name claims another format or none, so only its content can give the results
    // below.
    writePng(dir / "notes.txt", 4, 4, quadrants(4, 4));
    writeJpeg(dir / "a.gif", 8, 8, quadrants(8, 8));
    // A 4x4 GIF whose pixels are all palette index 0.
    writeGif(dir / "b", 4, 4, 0, 0, 4, 4, kPalette, [](int, int) { return 0; });
    writeBmp(dir / "c.png", 4, 4, quadrants(4, 4));
    TestSupport::writeFile(dir / "x.png", "just some text\n");
    TestSupport::writeFile(dir / "empty.jpg", "");
    TestSupport::makeDir(dir / "folder.png");
    // Neither is opened: the pipe would block, the device never end.
    ASSERT_EQ(0, mkfifo((dir / "pipe.png").c_str(), 0600));
    ASSERT_EQ(0, symlink("/dev/zero", (dir / "zero.jpg").c_str()));
    const struct
    {
        const char* name;
        Picture_utils::T_FORMAT format;
    } cases[] = {
        {"notes.txt", Picture_utils::T_FORMAT_PNG},   {"a.gif", Picture_utils::T_FORMAT_JPEG},
        {"b", Picture_utils::T_FORMAT_GIF},           {"c.png", Picture_utils::T_FORMAT_BMP},
        {"x.png", Picture_utils::T_FORMAT_NONE},      {"empty.jpg", Picture_utils::T_FORMAT_NONE},
        {"folder.png", Picture_utils::T_FORMAT_NONE}, {"missing", Picture_utils::T_FORMAT_NONE},
        {"pipe.png", Picture_utils::T_FORMAT_NONE},   {"zero.jpg", Picture_utils::T_FORMAT_NONE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format, Picture_utils::formatOf(dir / c.name));
    }
    // load must refuse the pipe and the endless device as broken without hanging on either.
    for (const char* name : {"pipe.png", "zero.jpg"})
    {
        T_DECODED decoded;
        decode(dir / name, decoded);
        EXPECT_TRUE(decoded.surface == nullptr) << name;
        EXPECT_EQ(Picture_utils::T_LOAD_BROKEN, decoded.result) << name;
    }

    // Near misses of the signatures.
    std::string bmp = bytesOf(dir / "c.png");
    // Each head misses one signature by a little; the two changed BMP headers keep the 30-byte
    // length that the last check accepts, so only the altered field sets them apart.
    const struct
    {
        const char* what;
        std::string head;
    } misses[] = {
        {"PNG signature with a changed byte", std::string("\x89PNG\r\n\x1a\x0a", 7) + "x"},
        {"FF D8 without a third FF", std::string("\xFF\xD8\xFE\x00", 4)},
        {"GIF88a", "GIF88a......"},
        {"BM and text", "BM is a nice pair of letters, nothing more"},
        {"BMP header of zero planes", bmp.substr(0, 26) + std::string(4, '\0')},
        {"BMP header size 41", bmp.substr(0, 14) + ")" + bmp.substr(15, 15)},
        {"BMP cut in its header", bmp.substr(0, 20)},
    };
    for (const auto& m : misses)
    {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(Picture_utils::T_FORMAT_NONE,
                  Picture_utils::formatOf(reinterpret_cast<const unsigned char*>(m.head.data()),
                                          m.head.size()));
    }
    // The first 30 bytes of the real BMP are enough for formatOf to name it BMP.
    EXPECT_EQ(Picture_utils::T_FORMAT_BMP,
              Picture_utils::formatOf(reinterpret_cast<const unsigned char*>(bmp.data()), 30));
}

TEST(Picture_utilsTest, ValidPicturesOfEveryFormatDecodeToTheirColours)
{
    TempDir dir;
    const int w = 40;
    const int h = 30;
    const T_PAINT paint = quadrants(w, h);
    // Palette index by quadrant, so that plain.gif, drawn with kPalette, is expected to show the
    // same colours as paint.
    const auto index = [w, h](int x, int y) { return quadrantIndex(x, y, w, h); };
    // Half-transparent red over black, left half; fully transparent right.
    const T_PAINT halfAlpha = [w](int x, int) { return x < w / 2 ? Rgba{255, 0, 0, 128} : kClear; };
    // What load should give for halfAlpha: red at alpha 128 over black is 255 * 128 / 255 = 128,
    // hence rgb(128, 0, 0), within a tolerance of 8.
    const T_PAINT halfAlphaOnBlack = [w](int x, int) {
        return x < w / 2 ? rgb(128, 0, 0) : rgb(0, 0, 0);
    };
    const T_PAINT greys = [w](int x, int) {
        return x < w / 2 ? rgb(40, 40, 40) : rgb(200, 200, 200);
    };
    // A frame of 20x10 at (10, 5) on a 40x30 GIF screen, its blue transparent.
    const T_PAINT framed = [](int x, int y) {
        // Outside the frame the screen is black; inside, index 0 (red) left of x = 20 and the
        // transparent index 2 right of it, also black.
        if (x < 10 || x >= 30 || y < 5 || y >= 15)
            return rgb(0, 0, 0);
        return x < 20 ? rgb(255, 0, 0) : rgb(0, 0, 0);
    };
    const struct
    {
        const char* name;
        std::function<void(const std::string&)> write;
        T_PAINT expected;
        int tolerance;
    } cases[] = {
        {"rgb.png", [&](const std::string& p) { writePng(p, w, h, paint); }, paint, 0},
        {"interlaced.png", [&](const std::string& p) { writePng(p, w, h, paint, true); }, paint, 0},
        {"alpha.png", [&](const std::string& p) { writePng(p, w, h, halfAlpha, false, true); },
         halfAlphaOnBlack, 8},
        {"palette.png",
         [&](const std::string& p) {
             // Index 0 on the left, index 3 on the right; its white is expected as black, so the
             // trailing 3 makes that index transparent.
             writePalettePng(
                 p, w, h, kPalette, [w](int x, int) { return x < w / 2 ? 0 : 3; }, 3);
         },
         [w](int x, int) { return x < w / 2 ? rgb(255, 0, 0) : rgb(0, 0, 0); }, 0},
        {"baseline.jpg", [&](const std::string& p) { writeJpeg(p, w, h, paint); }, paint, 40},
        {"progressive.jpg", [&](const std::string& p) { writeJpeg(p, w, h, paint, true); }, paint,
         40},
        {"grey.jpg", [&](const std::string& p) { writeJpeg(p, w, h, greys, false, true); }, greys,
         16},
        {"plain.gif", [&](const std::string& p) { writeGif(p, w, h, 0, 0, w, h, kPalette, index); },
         paint, 0},
        {"interlaced.gif",
         [&](const std::string& p) { writeGif(p, w, h, 0, 0, w, h, kPalette, index, -1, true); },
         paint, 0},
        {"framed.gif",
         [&](const std::string& p) {
             writeGif(
                 p, w, h, 10, 5, 20, 10, kPalette, [](int x, int) { return x < 10 ? 0 : 2; }, 2);
         },
         framed, 0},
        {"bottom-first.bmp", [&](const std::string& p) { writeBmp(p, w, h, paint); }, paint, 0},
        {"top-first.bmp", [&](const std::string& p) { writeBmp(p, w, h, paint, true); }, paint, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.write(dir / c.name);
        T_DECODED decoded;
        decode(dir / c.name, decoded);
        ASSERT_EQ(Picture_utils::T_LOAD_OK, decoded.result) << decoded.errors;
        ASSERT_TRUE(decoded.surface != nullptr);
        EXPECT_EQ("", decoded.errors);
        EXPECT_EQ(w, decoded.surface->w);
        EXPECT_EQ(h, decoded.surface->h);
        // Every format must come out at 16 bits a pixel, the layout pixel565 reads.
        EXPECT_EQ(16, decoded.surface->format->BitsPerPixel);
        std::vector<T_POINT> points = quadrantPoints(w, h);
        // On 40x30 these fall in framed.gif's red and transparent halves, and inside the top
        // quadrants for the other pictures.
        points.push_back({15, 10});
        points.push_back({25, 10});
        EXPECT_TRUE(shows(decoded.surface, points, c.expected, 1, c.tolerance));
    }
}

TEST(Picture_utilsTest, BrokenFilesAreRefusedWithAMessageAndNoPicture)
{
    TempDir dir;
    const T_PAINT paint = quadrants(64, 48);
    writePng(dir / "ok.png", 64, 48, paint);
    writeJpeg(dir / "ok.jpg", 64, 48, paint);
    writeGif(dir / "ok.gif", 64, 48, 0, 0, 64, 48, kPalette,
             [](int x, int y) { return quadrantIndex(x, y, 64, 48); });
    writeBmp(dir / "ok.bmp", 64, 48, paint);
    const std::string png = bytesOf(dir / "ok.png");
    const std::string jpeg = bytesOf(dir / "ok.jpg");
    const std::string gif = bytesOf(dir / "ok.gif");
    const std::string bmp = bytesOf(dir / "ok.bmp");
    std::string garbage;
    // A linear congruential sequence from a fixed seed gives the same 600 bytes on each run; the
    // top byte of each state is kept, as the low bits of such a sequence repeat quickly.
    for (Uint32 i = 0, state = 7; i < 600; ++i)
    {
        state = state * 1664525u + 1013904223u;
        garbage += static_cast<char>(state >> 24);
    }
    // The JPEG's frame header (FF C0), whose height and width follow its
    // length and precision.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(std::string::npos, sof);
    auto jpegSized = [&](unsigned int width, unsigned int height) {
        std::string bytes = jpeg;
        // Big-endian fields: height at sof + 5 and + 6, width at sof + 7 and + 8, after the
        // two-byte length and one-byte precision; 65500 is written as FF DC.
        bytes[sof + 5] = static_cast<char>(height >> 8);
        bytes[sof + 6] = static_cast<char>(height);
        bytes[sof + 7] = static_cast<char>(width >> 8);
        bytes[sof + 8] = static_cast<char>(width);
        return bytes;
    };
    auto bmpSized = [&](unsigned int width, unsigned int height) {
        std::string bytes = bmp;
        for (int i = 0; i < 4; ++i)
        {
            // Little-endian 32-bit width at offset 18 and height at 22 of the BMP info header;
            // 1000000 goes in as 40 42 0F 00.
            bytes[18 + i] = static_cast<char>(width >> (8 * i));
            bytes[22 + i] = static_cast<char>(height >> (8 * i));
        }
        return bytes;
    };
    auto gifSized = [&](unsigned int width, unsigned int height) {
        // The screen's size, and the frame's after the 12 bytes of colours
        // and the image separator.
        std::string bytes = gif;
        // 6 bytes of signature and version plus the 7-byte screen descriptor make 13; then 4
        // colours of 3 bytes, the separator, and the frame's left and top, so the frame's width
        // sits at 30.
        const std::size_t frame = 13 + 12 + 1 + 4;
        for (std::size_t at : {std::size_t(6), frame})
        {
            // Little-endian 16-bit sizes, written the same way at the screen and at the frame.
            bytes[at] = static_cast<char>(width);
            bytes[at + 1] = static_cast<char>(width >> 8);
            bytes[at + 2] = static_cast<char>(height);
            bytes[at + 3] = static_cast<char>(height >> 8);
        }
        return bytes;
    };
    auto pngSized = [&](unsigned int width, unsigned int height) {
        // The IHDR chunk's data and its CRC (of the type and the data).
        std::string bytes = png;
        for (int i = 0; i < 4; ++i)
        {
            // Width at 16 and height at 20, big-endian, after the 8-byte signature and the chunk's
            // length and type.
            bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
            bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
        }
        // The CRC-32 of the chunk type and its 13 data bytes, bytes 12 to 28, stored big-endian at
        // 29, so the decoder meets the new size and not a bad checksum; 0u - (crc & 1) is all ones
        // only when the low bit is set, so the polynomial is applied only then.
        Uint32 crc = 0xFFFFFFFFu;
        for (std::size_t i = 12; i < 29; ++i)
        {
            crc ^= static_cast<unsigned char>(bytes[i]);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        crc ^= 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
        return bytes;
    };
    const Picture_utils::T_LOAD kBroken = Picture_utils::T_LOAD_BROKEN;
    const Picture_utils::T_LOAD kTooBig = Picture_utils::T_LOAD_TOO_BIG;
    // garbage.bmp keeps only the 54 bytes of the file and info headers, with none of the pixels
    // they declare.
    const struct
    {
        const char* name;
        std::string bytes;
        Picture_utils::T_LOAD result;
    } cases[] = {
        {"empty.png", "", kBroken},
        {"truncated.png", png.substr(0, png.size() / 2), kBroken},
        {"truncated.jpg", jpeg.substr(0, jpeg.size() / 2), kBroken},
        {"truncated.gif", gif.substr(0, gif.size() / 2), kBroken},
        {"truncated.bmp", bmp.substr(0, bmp.size() / 2), kBroken},
        {"signature only.png", png.substr(0, 8), kBroken},
        {"garbage.png", png.substr(0, 8) + garbage, kBroken},
        {"garbage.jpg", jpeg.substr(0, 3) + garbage, kBroken},
        {"garbage.gif", gif.substr(0, 6) + garbage, kBroken},
        {"garbage.bmp", bmp.substr(0, 54) + "", kBroken},
        {"0x0.png", pngSized(0, 0), kBroken},
        {"0x0.jpg", jpegSized(0, 0), kBroken},
        {"0x0.gif", gifSized(0, 0), kBroken},
        {"0x0.bmp", bmpSized(0, 0), kBroken},
        {"absurd.png", pngSized(100000, 100000), kTooBig},
        // A single row too long for the decoder's working memory.
        {"one long row.png", pngSized(500000, 1), kTooBig},
        {"absurd.jpg", jpegSized(65500, 65500), kTooBig},
        {"absurd.gif", gifSized(65535, 65535), kTooBig},
        {"absurd.bmp", bmpSized(1000000, 1000000), kTooBig},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeBytes(dir / c.name, c.bytes);
        T_DECODED decoded;
        decode(dir / c.name, decoded);
        EXPECT_TRUE(decoded.surface == nullptr);
        EXPECT_EQ(c.result, decoded.result);
        // The message must start with the prefix and name the full path of the file.
        EXPECT_EQ(0u, decoded.errors.find("Picture_utils::load: ")) << decoded.errors;
        EXPECT_NE(std::string::npos, decoded.errors.find(dir / c.name)) << decoded.errors;
    }
    EXPECT_STREQ("Picture is too big!", Picture_utils::message(kTooBig));
    EXPECT_STREQ("Cannot read picture!", Picture_utils::message(kBroken));
}

// Pictures over the bound: a JPEG is decoded scaled by libjpeg, a PNG is
// averaged down while its rows are read; what must be held whole (an
// interlaced PNG's rows, a GIF's frame, a BMP as SDL reads it, a
// progressive JPEG's coefficients) is refused past the working memory.
TEST(Picture_utilsTest, OversizedPicturesAreScaledDownOrRefused)
{
    TempDir dir;
    const struct
    {
        const char* name;
        int width;
        int height;
        std::function<void(const std::string&, int, int)> write;
        Picture_utils::T_LOAD result;
        int decodedWidth;
        int decodedHeight;
        int tolerance;
    } cases[] = {
        // 12 million pixels: 1/2 is still 3 million, 1/4 fits.
        {"photo.jpg", 4000, 3000,
         [](const std::string& p, int w, int h) {
             writeJpeg(p, w, h, quadrants(w, h), false, false, 50);
         },
         Picture_utils::T_LOAD_OK, 1000, 750, 40},
        {"wide.jpg", 2100, 1100,
         [](const std::string& p, int w, int h) { writeJpeg(p, w, h, quadrants(w, h)); },
         Picture_utils::T_LOAD_OK, 1050, 550, 40},
        {"big.png", 2100, 1100,
         [](const std::string& p, int w, int h) { writePng(p, w, h, quadrants(w, h)); },
         Picture_utils::T_LOAD_OK, 1050, 550, 0},
        {"progressive.jpg", 2500, 2000,
         [](const std::string& p, int w, int h) { writeJpeg(p, w, h, quadrants(w, h), true); },
         Picture_utils::T_LOAD_TOO_BIG, 0, 0, 0},
        {"interlaced.png", 1500, 1500,
         [](const std::string& p, int w, int h) { writePng(p, w, h, quadrants(w, h), true); },
         Picture_utils::T_LOAD_TOO_BIG, 0, 0, 0},
        {"big.gif", 3000, 3000,
         [](const std::string& p, int w, int h) {
             writeGif(p, w, h, 0, 0, w, h, kPalette,
                      [w, h](int x, int y) { return quadrantIndex(x, y, w, h); });
         },
         Picture_utils::T_LOAD_TOO_BIG, 0, 0, 0},
        {"big.bmp", 1700, 1700,
         [](const std::string& p, int w, int h) { writeBmp(p, w, h, quadrants(w, h)); },
         Picture_utils::T_LOAD_TOO_BIG, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.write(dir / c.name, c.width, c.height);
        T_DECODED decoded;
        decode(dir / c.name, decoded);
        EXPECT_EQ(c.result, decoded.result) << decoded.errors;
        // A refused picture must give no surface; nothing else is checked for it.
        if (c.result != Picture_utils::T_LOAD_OK)
        {
            EXPECT_TRUE(decoded.surface == nullptr);
            continue;
        }
        ASSERT_TRUE(decoded.surface != nullptr);
        EXPECT_EQ(c.decodedWidth, decoded.surface->w);
        EXPECT_EQ(c.decodedHeight, decoded.surface->h);
        // The decoded area must stay within kMaxPixels, e.g. 1000 * 750 = 750000 for the photo.
        EXPECT_LE(static_cast<std::size_t>(decoded.surface->w * decoded.surface->h),
                  Picture_utils::kMaxPixels);
        // The scale is the integer ratio of sizes, 4000 / 1000 = 4 for the photo and 2100 / 1050 =
        // 2 for the others, so each sample reads the painting at its full-size point.
        EXPECT_TRUE(shows(decoded.surface, quadrantPoints(c.decodedWidth, c.decodedHeight),
                          quadrants(c.width, c.height), c.width / c.decodedWidth, c.tolerance));
    }

    // Averaged, not picked: a checkerboard of black and white pixels comes
    // out grey, whichever pixel of each square a pick would take.
    const std::vector<Rgba> blackWhite = {rgb(0, 0, 0), rgb(255, 255, 255)};
    // Indices alternate on every pixel, so each 2x2 block holds two black and two white; averaging
    // gives (0 + 255) / 2, about 128, while picking one pixel would give pure black or white.
    const auto checker = [](int x, int y) { return (x + y) % 2; };
    writePalettePng(dir / "checker.png", 2100, 1100, blackWhite, checker);
    writeGif(dir / "checker.gif", 2100, 1100, 0, 0, 2100, 1100, blackWhite, checker);
    for (const char* name : {"checker.png", "checker.gif"})
    {
        SCOPED_TRACE(name);
        T_DECODED decoded;
        decode(dir / name, decoded);
        ASSERT_TRUE(decoded.surface != nullptr) << decoded.errors;
        EXPECT_EQ(1050, decoded.surface->w);
        EXPECT_EQ(550, decoded.surface->h);
        EXPECT_TRUE(shows(
            decoded.surface, quadrantPoints(1050, 550), [](int, int) { return rgb(128, 128, 128); },
            2, 8));
    }
}

TEST(Picture_utilsTest, ShrinkFactorIsTheSmallestThatFits)
{
    // 2048x1024 needs no shrinking and one more column needs 2; 4000x3000 at 2 is still 2000x1500,
    // 3 million pixels, so 3 is the smallest, about 1333x1000. The largest factor is 64: one row
    // more than 64 * 2097152 gives 0, as do a zero side and 2^32 a side.
    EXPECT_EQ(1, Picture_utils::shrinkFactor(2048, 1024));
    EXPECT_EQ(2, Picture_utils::shrinkFactor(2049, 1024));
    EXPECT_EQ(3, Picture_utils::shrinkFactor(4000, 3000));
    EXPECT_EQ(64, Picture_utils::shrinkFactor(1, 64 * 2097152ull));
    EXPECT_EQ(0, Picture_utils::shrinkFactor(1, 64 * 2097152ull + 1));
    EXPECT_EQ(0, Picture_utils::shrinkFactor(0, 10));
    EXPECT_EQ(0, Picture_utils::shrinkFactor(1ull << 32, 1ull << 32));
}

TEST(Picture_utilsTest, FitKeepsTheShapeAveragingDownAndRepeatingUp)
{
    const struct
    {
        int w, h, fitW, fitH;
    } sizes[] = {{640, 480, 320, 240}, {640, 240, 320, 120}, {100, 400, 60, 240},
                 {32, 24, 320, 240},   {10000, 1, 320, 1},   {1, 1, 240, 240}};
    // Each shape is kept inside 320x240: 100x400 is held to 240 rows, so 100 * 240 / 400 = 60
    // columns; 32x24 grows ten times; 10000x1 keeps its single row; 1x1 becomes 240x240, the
    // smaller bound.
    for (const auto& s : sizes)
    {
        int w = 0;
        int h = 0;
        Picture_utils::fittedSize(s.w, s.h, w, h);
        EXPECT_EQ(s.fitW, w) << s.w << "x" << s.h;
        EXPECT_EQ(s.fitH, h) << s.w << "x" << s.h;
    }

    // A 640x240 checkerboard of black and white pixels, its right half red:
    // halved, each screen pixel is the average of two by two.
    SDL_Surface* picture = Picture_utils::createPicture(640, 240);
    ASSERT_TRUE(picture != nullptr);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x)
        {
            // pitch is in bytes, so the row is found in Uint8 steps before indexing 16-bit pixels;
            // left of 320 the pixels alternate white 0xFFFF and black 0.
            Uint16* p = reinterpret_cast<Uint16*>(static_cast<Uint8*>(picture->pixels) +
                                                  y * picture->pitch) +
                        x;
            *p = x >= 320 ? pack(rgb(255, 0, 0)) : ((x + y) % 2 ? 0xFFFF : 0);
        }
    // 640x240 halves to 320x120 and is centred: (240 - 120) / 2 = 60 black rows above, picture
    // rows 60 to 179, black again from 180.
    SDL_Surface* fitted = Picture_utils::fit(picture);
    ASSERT_TRUE(fitted != nullptr);
    EXPECT_EQ(320, fitted->w);
    EXPECT_EQ(240, fitted->h);
    // Letterboxed: 60 black rows above and below.
    for (int x : {0, 100, 319})
    {
        EXPECT_EQ(0, pixel565(fitted, x, 0));
        EXPECT_EQ(0, pixel565(fitted, x, 59));
        EXPECT_EQ(0, pixel565(fitted, x, 180));
        EXPECT_EQ(0, pixel565(fitted, x, 239));
    }
    EXPECT_TRUE(near(pixel565(fitted, 10, 60), rgb(128, 128, 128), 8));
    EXPECT_TRUE(near(pixel565(fitted, 159, 179), rgb(128, 128, 128), 8));
    // Source columns 320 onward land at 160 onward, and red averaged with red stays exact.
    EXPECT_EQ(pack(rgb(255, 0, 0)), pixel565(fitted, 160, 60));
    EXPECT_EQ(pack(rgb(255, 0, 0)), pixel565(fitted, 319, 179));
    SDL_FreeSurface(fitted);
    SDL_FreeSurface(picture);

    // 32x24 enlarged ten times: each pixel a square of 10x10.
    picture = Picture_utils::createPicture(32, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(picture->pixels) +
                                      y * picture->pitch)[x] = static_cast<Uint16>(x * 64 + y);
    fitted = Picture_utils::fit(picture);
    ASSERT_TRUE(fitted != nullptr);
    // 320x240 is exactly ten times 32x24, so there is no border; each fitted pixel (x, y) must
    // repeat source (x / 10, y / 10), e.g. (33, 21) from (3, 2).
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 320; x += 3)
            ASSERT_EQ(pixel565(picture, x / 10, y / 10), pixel565(fitted, x, y)) << x << "," << y;
    SDL_FreeSurface(fitted);
    SDL_FreeSurface(picture);
}
