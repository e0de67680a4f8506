// The PNG reader of the device build against SDL_image: the program's own
// images and images of every PNG kind, read into the same surfaces and the
// same pixels once in the screen's format.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <vector>

#include "Png_utils.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// Opens the file itself and hands the stream to Png_utils::load even when SDL_RWFromFile returned
// NULL, so a missing file reaches the reader as a NULL stream. The stream is closed before the
// surface is returned, so the surface must not depend on it.
SDL_Surface* ownLoad(const std::string& path)
{
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    SDL_Surface* image = Png_utils::load(stream);
    if (stream != NULL)
        SDL_RWclose(stream);
    return image;
}

// Surfaces equal in format, colour key, palette and every pixel byte.
void expectSameSurface(SDL_Surface* expected, SDL_Surface* actual, const std::string& what)
{
    // The expected surface comes from SDL_image, so its failure text is in IMG_GetError. The
    // surface under test reports through SDL_GetError. An ASSERT here leaves only this helper, and
    // the calling test goes on to free both surfaces.
    ASSERT_NE(nullptr, expected) << what << ": " << IMG_GetError();
    ASSERT_NE(nullptr, actual) << what << ": " << SDL_GetError();
    ASSERT_EQ(expected->w, actual->w) << what;
    ASSERT_EQ(expected->h, actual->h) << what;
    // Equal pitches put each row at the same byte offset in both buffers, which the row loop below
    // relies on.
    ASSERT_EQ(expected->pitch, actual->pitch) << what;
    const SDL_PixelFormat& want = *expected->format;
    const SDL_PixelFormat& got = *actual->format;
    ASSERT_EQ(want.BitsPerPixel, got.BitsPerPixel) << what;
    EXPECT_EQ(want.Rmask, got.Rmask) << what;
    EXPECT_EQ(want.Gmask, got.Gmask) << what;
    EXPECT_EQ(want.Bmask, got.Bmask) << what;
    EXPECT_EQ(want.Amask, got.Amask) << what;
    // Only the key flag is compared in every case. The key value counts only when the flag is set,
    // since an unkeyed surface's colorkey field means nothing.
    EXPECT_EQ(expected->flags & SDL_SRCCOLORKEY, actual->flags & SDL_SRCCOLORKEY) << what;
    if (expected->flags & SDL_SRCCOLORKEY)
    {
        EXPECT_EQ(want.colorkey, got.colorkey) << what;
    }
    // Both surfaces must agree on having a palette before got.palette is dereferenced below.
    ASSERT_EQ(want.palette == NULL, got.palette == NULL) << what;
    if (want.palette != NULL)
    {
        ASSERT_EQ(want.palette->ncolors, got.palette->ncolors) << what;
        for (int i = 0; i < want.palette->ncolors; ++i)
        {
            EXPECT_EQ(want.palette->colors[i].r, got.palette->colors[i].r) << what << " " << i;
            EXPECT_EQ(want.palette->colors[i].g, got.palette->colors[i].g) << what << " " << i;
            EXPECT_EQ(want.palette->colors[i].b, got.palette->colors[i].b) << what << " " << i;
        }
    }
    // Only the visible bytes of each row are compared, not the padding up to the pitch. For
    // example, 23 pixels at 3 bytes each compare 69 bytes, even if the pitch is 72.
    const int bytes = expected->w * want.BytesPerPixel;
    for (int row = 0; row < expected->h; ++row)
    {
        const Uint8* a = static_cast<const Uint8*>(expected->pixels) + row * expected->pitch;
        const Uint8* b = static_cast<const Uint8*>(actual->pixels) + row * actual->pitch;
        for (int col = 0; col < bytes; ++col)
            ASSERT_EQ(a[col], b[col]) << what << " row " << row << " byte " << col;
    }
}

// The image as the program takes it: converted to the screen's format.
void expectSameOnScreen(SDL_Surface* expected, SDL_Surface* actual, const std::string& what)
{
    ASSERT_NE(nullptr, expected) << what;
    ASSERT_NE(nullptr, actual) << what;
    // The program converts each image to the screen's format before use, so two surfaces that
    // differ in layout must still agree after conversion.
    SDL_Surface* want = SDL_DisplayFormat(expected);
    SDL_Surface* got = SDL_DisplayFormat(actual);
    ASSERT_NE(nullptr, want);
    ASSERT_NE(nullptr, got);
    // The test screen is 16 bits per pixel, so this also checks that the conversion produced the
    // screen's depth.
    ASSERT_EQ(16, got->format->BitsPerPixel);
    ASSERT_EQ(want->w, got->w) << what;
    ASSERT_EQ(want->h, got->h) << what;
    for (int y = 0; y < want->h; ++y)
    {
        for (int x = 0; x < want->w; ++x)
            ASSERT_EQ(pixelAt(want, x, y), pixelAt(got, x, y)) << what << " at " << x << "," << y;
    }
    SDL_FreeSurface(want);
    SDL_FreeSurface(got);
}

TEST(Png_utilsTest, TheProgramsImagesAreReadAsSdlImageReadsThem)
{
    const char* images[] = {"res/background.png", "res/file.png", "res/folder.png", "res/up.png"};
    for (const char* path : images)
    {
        SDL_Surface* real = IMG_Load(path);
        SDL_Surface* own = ownLoad(path);
        expectSameSurface(real, own, path);
        expectSameOnScreen(real, own, path);
        SDL_FreeSurface(real);
        SDL_FreeSurface(own);
    }
}

// A PNG image of a kind, written with libpng: samples in a pattern that
// uses every value of the depth.
struct PngKind
{
    // Shown in failure messages to tell the kinds apart.
    const char* name;
    // The PNG colour type passed to png_set_IHDR.
    int type;
    // The bit depth of one sample.
    int depth;
    bool interlaced;
    // Entries of the palette's transparency, or the transparent colour.
    std::vector<png_byte> alphas;
    // When set, a tRNS chunk marks the single colour in key below as transparent.
    bool transparentColor;
};

void writePng(const std::string& path, const PngKind& kind, const int width, const int height)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, kind.depth, kind.type,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The number of palette entries is 2 to the depth, capped at 256. For example, depth 4 gives
    // 16 entries and depth 16 gives 256. The palette is built for every kind but written only for
    // palette images.
    const int entries = 1 << std::min(kind.depth, 8);
    std::vector<png_color> palette(entries);
    for (int i = 0; i < entries; ++i)
        palette[i] = png_color{static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i),
                               static_cast<png_byte>(i * 13)};
    if (kind.type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), entries);
    if (!kind.alphas.empty())
        png_set_tRNS(png, info, kind.alphas.data(), static_cast<int>(kind.alphas.size()), NULL);
    // The png_color_16 fields are index, red, green, blue and grey. The same struct therefore
    // serves as the transparent colour for both RGB and grey images.
    png_color_16 key = {0, 3, 6, 9, 3};
    if (kind.transparentColor)
        png_set_tRNS(png, info, NULL, 0, &key);
    png_write_info(png, info);
    // The channel count is read after png_write_info. The row size is the rounded-up bit count: 23
    // pixels of RGB at 16 bits give 23*3*16/8 = 138 bytes, and 23 pixels at 1 bit give 3 bytes
    // with the last one partly used.
    const int channels = png_get_channels(png, info);
    const int rowBytes = (width * channels * kind.depth + 7) / 8;
    std::vector<png_byte> row(rowBytes);
    // png_set_interlace_handling returns 7 for Adam7 and 1 otherwise. Each pass hands libpng every
    // full row, and libpng keeps that pass's pixels. The row depends only on y, so every pass sees
    // the same image.
    for (int pass = png_set_interlace_handling(png); pass > 0; --pass)
    {
        for (int y = 0; y < height; ++y)
        {
            for (int i = 0; i < rowBytes; ++i)
                row[i] = static_cast<png_byte>(i * 37 + y * 11 + (i * y) % 7);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

TEST(Png_utilsTest, EveryKindOfImageIsReadAsSdlImageReadsIt)
{
    // The tRNS lists are shorter than the palette, and entries past them are opaque. In the first
    // list only index 2 is transparent. In the second, index 1 is half transparent and index 2 is
    // transparent.
    const std::vector<PngKind> kinds = {
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, {}, false},
        {"palette of 16", PNG_COLOR_TYPE_PALETTE, 4, false, {}, false},
        {"palette of 2", PNG_COLOR_TYPE_PALETTE, 1, false, {}, false},
        {"palette, one transparent", PNG_COLOR_TYPE_PALETTE, 8, false, {255, 255, 0, 255}, false},
        {"palette, translucent", PNG_COLOR_TYPE_PALETTE, 8, false, {255, 128, 0}, false},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, {}, false},
        {"grey of 4", PNG_COLOR_TYPE_GRAY, 2, false, {}, false},
        {"grey of 65536", PNG_COLOR_TYPE_GRAY, 16, false, {}, false},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, false},
        {"RGB", PNG_COLOR_TYPE_RGB, 8, false, {}, false},
        {"RGB interlaced", PNG_COLOR_TYPE_RGB, 8, true, {}, false},
        {"RGB of 16 bits", PNG_COLOR_TYPE_RGB, 16, false, {}, false},
        {"RGB, one transparent", PNG_COLOR_TYPE_RGB, 8, false, {}, true},
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, false},
        {"RGBA of 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {}, false},
    };
    TempDir dir;
    for (const PngKind& kind : kinds)
    {
        const std::string path = dir / "image.png";
        // The odd width of 23 makes rows end inside a byte at depths under 8, and gives rows whose
        // size is not a multiple of 4.
        writePng(path, kind, 23, 9);
        SDL_Surface* real = IMG_Load(path.c_str());
        SDL_Surface* own = ownLoad(path);
        expectSameSurface(real, own, kind.name);
        SDL_FreeSurface(real);
        SDL_FreeSurface(own);
    }
}

// Cut anywhere before the end of its pixels: never a surface of half an
// image, always a reason. (The end chunk, the last 12 bytes, is not read.)
TEST(Png_utilsTest, ACutOrForeignFileIsRefusedWithAReason)
{
    const std::string whole = readFile("res/file.png");
    ASSERT_LT(100u, whole.size());
    const std::size_t kEndChunk = 12;
    // Every third prefix length is tried, from 0 up to the last length still short of the end
    // chunk. For a 1000-byte file, the last length tried is 987, since 987 + 12 < 1000.
    for (std::size_t length = 0; length + kEndChunk < whole.size(); length += 3)
    {
        SDL_RWops* stream = SDL_RWFromConstMem(whole.data(), static_cast<int>(length));
        // Setting a known error first proves that load wrote its own reason, rather than leaving
        // an earlier one in place.
        SDL_SetError("none");
        SDL_Surface* image = Png_utils::load(stream);
        EXPECT_EQ(nullptr, image) << length;
        EXPECT_STRNE("none", SDL_GetError()) << length;
        // Frees a surface if load wrongly returned one.
        SDL_FreeSurface(image);
        SDL_RWclose(stream);
    }
    const char text[] = "GIF89a, not a PNG image";
    SDL_RWops* stream = SDL_RWFromConstMem(text, sizeof(text));
    EXPECT_FALSE(Png_utils::isPng(stream));
    // isPng must leave the stream where it found it, so a caller can test a stream and then load
    // from it.
    EXPECT_EQ(0, SDL_RWtell(stream));
    EXPECT_EQ(nullptr, Png_utils::load(stream));
    SDL_RWclose(stream);
    SDL_RWops* png = SDL_RWFromConstMem(whole.data(), static_cast<int>(whole.size()));
    EXPECT_TRUE(Png_utils::isPng(png));
    EXPECT_EQ(0, SDL_RWtell(png));
    SDL_RWclose(png);
}
} // namespace
