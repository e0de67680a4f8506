/*
 * Writes small picture files for tests: PNG through libpng, JPEG through libjpeg, GIF through
 * giflib and BMP assembled byte by byte. It also has helpers to read and write raw bytes and to
 * compare pixels of 16-bit 5-6-5 SDL surfaces. Each writer asks a paint or index function for
 * every pixel by position, fills row buffers and hands the rows to the encoder; quadrants builds
 * such a paint function. A file that cannot be opened, a giflib failure or a failed stream write
 * becomes a std::runtime_error through check.
 */
#include "PictureFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gif_lib.h>
#include <png.h>
#include <sstream>
#include <stdexcept>

#include <jpeglib.h>

namespace
{
void check(bool ok, const std::string& what)
{
    if (!ok)
        throw std::runtime_error("PictureFiles: " + what);
}

// Little-endian, low byte first, as BMP headers need: put16 of 0x1234 appends 0x34 then 0x12, and
// put32 is two put16 calls with the low half first.
void put16(std::string& bytes, unsigned int value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, unsigned int value)
{
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// Writes the rows with libpng; the caller has set the header.
void finishPng(png_structp png, png_infop info, std::vector<png_bytep>& rows)
{
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
}
} // namespace

PictureFiles::Rgba PictureFiles::rgb(Uint8 r, Uint8 g, Uint8 b)
{
    Rgba color = {r, g, b, 255};
    return color;
}

PictureFiles::Rgba PictureFiles::quadrant(int x, int y, int width, int height)
{
    // Halves use integer division, so with width 5 columns 0 and 1 are left and columns 2 to 4 are
    // right.
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!bottom)
        return right ? rgb(0, 255, 0) : rgb(255, 0, 0);
    return right ? rgb(255, 255, 255) : rgb(0, 0, 255);
}

PictureFiles::T_PAINT PictureFiles::quadrants(int width, int height)
{
    // Captures the size by value so the returned function stays usable after this call returns.
    return [width, height](int x, int y) { return quadrant(x, y, width, height); };
}

void PictureFiles::writePng(const std::string& path, int width, int height, const T_PAINT& paint,
                            bool interlaced, bool alpha)
{
    FILE* file = fopen(path.c_str(), "wb");
    check(file != NULL, "cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    const int channels = alpha ? 4 : 3;
    // One contiguous buffer of width*height*channels bytes. rows holds a pointer to the start of
    // each row, which is the array form png_write_image takes.
    std::vector<png_byte> pixels(static_cast<std::size_t>(width) * height * channels);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
    {
        rows[y] = &pixels[static_cast<std::size_t>(y) * width * channels];
        for (int x = 0; x < width; ++x)
        {
            const Rgba color = paint(x, y);
            png_bytep p = rows[y] + x * channels;
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            // The alpha byte is stored only for RGBA; in RGB mode the paint function's alpha is
            // dropped.
            if (alpha)
                p[3] = color.a;
        }
    }
    // libpng reports errors by longjmp back here with a nonzero value, which skips the writing and
    // goes straight on to the cleanup below.
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8,
                     alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        finishPng(png, info, rows);
    }
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

void PictureFiles::writePalettePng(const std::string& path, int width, int height,
                                   const std::vector<Rgba>& palette,
                                   const std::function<int(int, int)>& index, int transparent)
{
    FILE* file = fopen(path.c_str(), "wb");
    check(file != NULL, "cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> pixels(static_cast<std::size_t>(width) * height);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
    {
        rows[y] = &pixels[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x)
            rows[y][x] = static_cast<png_byte>(index(x, y));
    }
    std::vector<png_color> colors;
    std::vector<png_byte> alphas;
    for (const Rgba& c : palette)
    {
        png_color color = {c.r, c.g, c.b};
        colors.push_back(color);
        // One alpha per palette entry, 0 only at the transparent index: with four entries and
        // transparent 2 this gives 255, 255, 0, 255. The tRNS chunk is written only when
        // transparent is not negative.
        alphas.push_back(static_cast<int>(colors.size()) - 1 == transparent ? 0 : 255);
    }
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
        if (transparent >= 0)
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), NULL);
        finishPng(png, info, rows);
    }
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

void PictureFiles::writeJpeg(const std::string& path, int width, int height, const T_PAINT& paint,
                             bool progressive, bool grey, int quality)
{
    FILE* file = fopen(path.c_str(), "wb");
    check(file != NULL, "cannot write " + path);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    // jpeg_set_defaults reads in_color_space, so the component count and colour space are set
    // before it is called.
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * cinfo.input_components);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const Rgba color = paint(x, y);
            if (grey)
            {
                // Grey pictures use the red component as the sample.
                row[x] = color.r;
                continue;
            }
            row[3 * x] = color.r;
            row[3 * x + 1] = color.g;
            row[3 * x + 2] = color.b;
        }
        // One scanline is written per call, reusing the same row buffer.
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    fclose(file);
}

void PictureFiles::writeGif(const std::string& path, int screenWidth, int screenHeight, int left,
                            int top, int width, int height, const std::vector<Rgba>& palette,
                            const std::function<int(int, int)>& index, int transparent,
                            bool interlaced)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    check(gif != NULL, "cannot write " + path);
    // A colour map has a power of two entries.
    int size = 2;
    // Starts at 2 and doubles, so 3 colours get a map of 4 and 5 to 8 colours get 8. Entries past
    // the palette stay zeroed because the vector is value-initialised.
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    std::vector<GifColorType> colors(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < palette.size(); ++i)
    {
        colors[i].Red = palette[i].r;
        colors[i].Green = palette[i].g;
        colors[i].Blue = palette[i].b;
    }
    ColorMapObject* map = GifMakeMapObject(size, colors.data());
    // Marks the file as GIF89a, the version that the graphic control extension belongs to.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map) == GIF_OK;
    if (transparent >= 0)
    {
        // Graphic control block: the low bit of the first byte is the transparent-colour flag, the
        // delay is 0, and the last byte is the transparent index.
        const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(transparent)};
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    // Each step runs only while ok holds, so the first giflib failure skips the rest while the
    // file is still closed below.
    ok = ok && EGifPutImageDesc(gif, left, top, width, height, interlaced, NULL) == GIF_OK;
    std::vector<int> order;
    if (interlaced)
    {
        // GIF interlacing sends rows in four passes: every 8th from 0, every 8th from 4, every 4th
        // from 2 and every 2nd from 1. For height 5 the order is 0, 4, 2, 1, 3, and index is still
        // called with the real row.
        const int start[4] = {0, 4, 2, 1};
        const int step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height; y += step[pass])
                order.push_back(y);
    }
    else
    {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y : order)
    {
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<GifPixelType>(index(x, y));
        ok = ok && EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    GifFreeMapObject(map);
    // EGifCloseFile is evaluated before ok, so it runs even after an earlier failure.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    check(ok, "giflib failed on " + path);
}

void PictureFiles::writeBmp(const std::string& path, int width, int height, const T_PAINT& paint,
                            bool topFirst)
{
    // Each row is 3 bytes per pixel padded to a multiple of 4: width 5 gives 15 bytes, rounded up
    // to 16.
    const int pitch = (3 * width + 3) / 4 * 4;
    std::string bytes = "BM";
    // File header: the total size including 54 header bytes (14 file plus 40 info), two reserved
    // words of 0, then the pixel data offset of 54.
    put32(bytes, static_cast<unsigned int>(54 + pitch * height));
    put32(bytes, 0);
    put32(bytes, 54);
    // Info header: its own size of 40, width, height, one plane, 24 bits, no compression, the
    // pixel data size, both resolution fields and zero palette counts.
    put32(bytes, 40);
    put32(bytes, static_cast<unsigned int>(width));
    // A negative height marks a top-down bitmap; cast to unsigned it keeps its two's-complement
    // bits.
    put32(bytes, static_cast<unsigned int>(topFirst ? -height : height));
    put16(bytes, 1);
    put16(bytes, 24);
    put32(bytes, 0);
    put32(bytes, static_cast<unsigned int>(pitch * height));
    put32(bytes, 2835);
    put32(bytes, 2835);
    put32(bytes, 0);
    put32(bytes, 0);
    for (int row = 0; row < height; ++row)
    {
        // Bottom-up files store the last picture row first.
        const int y = topFirst ? row : height - 1 - row;
        std::string line;
        for (int x = 0; x < width; ++x)
        {
            const Rgba color = paint(x, y);
            // Pixels are stored in blue, green, red order.
            line += static_cast<char>(color.b);
            line += static_cast<char>(color.g);
            line += static_cast<char>(color.r);
        }
        line.resize(static_cast<std::size_t>(pitch), '\0');
        bytes += line;
    }
    writeBytes(path, bytes);
}

std::string PictureFiles::bytesOf(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    // Copies the whole file through its buffer; a file that cannot be opened yields an empty
    // string.
    out << in.rdbuf();
    return out.str();
}

void PictureFiles::writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write reflects both the open and the write.
    check(static_cast<bool>(out), "cannot write " + path);
}

Uint16 PictureFiles::pack(const Rgba& color)
{
    // Keeps the top 5, 6 and 5 bits of each component: rgb(255, 0, 0) packs to 0xF800.
    return static_cast<Uint16>(((color.r >> 3) << 11) | ((color.g >> 2) << 5) | (color.b >> 3));
}

Uint16 PictureFiles::pixel565(SDL_Surface* surface, int x, int y)
{
    // Assumes 2 bytes per pixel. pitch is the row length in bytes, which can exceed 2*width.
    return *reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(surface->pixels) +
                                            y * surface->pitch + 2 * x);
}

bool PictureFiles::near(Uint16 pixel, const Rgba& color, int tolerance)
{
    // Each field is shifted back to 8 bits and the colour is masked to the same top bits, so an
    // exact round trip compares equal: 0xF800 against rgb(255, 0, 0) gives 248 against 248.
    const int r = ((pixel >> 11) & 0x1F) << 3;
    const int g = ((pixel >> 5) & 0x3F) << 2;
    const int b = (pixel & 0x1F) << 3;
    return std::abs(r - (color.r & 0xF8)) <= tolerance &&
           std::abs(g - (color.g & 0xFC)) <= tolerance &&
           std::abs(b - (color.b & 0xF8)) <= tolerance;
}
