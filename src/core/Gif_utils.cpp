/*
 * Reads the first frame of a GIF with giflib from a stdio FILE. load opens the decoder and calls
 * readFirstFrame, which walks the records up to the first image, checks the GIF's size against
 * Picture_utils' bounds, reads the frame's indices with readFrame and paints each screen row
 * through a CRowShrinker. Each failure goes through fail, which sets SDL's error. load frees any
 * half-made surface and closes the decoder on every path.
 */
#include "Gif_utils.h"

#include <algorithm>
#include <cstdint>
#include <gif_lib.h>
#include <vector>

#include "CRowShrinker.h"

namespace
{
// This is giflib's input callback, and UserData is the FILE passed to DGifOpen. It returns the
// bytes actually read, fewer at the end of the file.
int readFromFile(GifFileType* gif, GifByteType* data, int length)
{
    return static_cast<int>(
        fread(data, 1, static_cast<std::size_t>(length), static_cast<FILE*>(gif->UserData)));
}

bool fail(const char* what, const int error)
{
    // It always returns false, so callers can return it directly. When giflib has no text for the
    // code, only what is shown.
    const char* text = GifErrorString(error);
    SDL_SetError("Couldn't read the GIF image: %s%s%s", what, text != NULL ? ": " : "",
                 text != NULL ? text : "");
    return false;
}

// The transparent colour that a graphic control extension names, or -1.
int transparentIndex(GifFileType* gif, int& transparent)
{
    int code = 0;
    GifByteType* block = NULL;
    // All sub-blocks are read, up to the null block, so that the next DGifGetRecordType starts at
    // a record.
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return GIF_ERROR;
    // In a graphic control block, byte 0 is its length, bit 0 of byte 1 the transparency flag and
    // byte 4 the index. A later block without the flag clears an earlier index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != NULL && block[0] >= 4)
        transparent = (block[1] & 1) != 0 ? block[4] : -1;
    while (block != NULL)
    {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return GIF_ERROR;
    }
    return GIF_OK;
}

// The first frame's colour indices, row after row, in picture order.
bool readFrame(GifFileType* gif, std::vector<GifByteType>& indices)
{
    const GifImageDesc& frame = gif->Image;
    const std::size_t width = static_cast<std::size_t>(frame.Width);
    indices.resize(width * static_cast<std::size_t>(frame.Height));
    // The passes take every 8th row from 0, every 8th from 4, every 4th from 2, then every odd
    // row. Each row lands in its own place, so indices is in picture order either way.
    if (frame.Interlace)
    {
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < frame.Height; y += kStep[pass])
                if (DGifGetLine(gif, &indices[y * width], frame.Width) == GIF_ERROR)
                    return fail("the image ends too soon", gif->Error);
        return true;
    }
    for (int y = 0; y < frame.Height; ++y)
        if (DGifGetLine(gif, &indices[y * width], frame.Width) == GIF_ERROR)
            return fail("the image ends too soon", gif->Error);
    return true;
}

// Reads up to the first frame and paints the screen of the GIF with it.
bool readFirstFrame(GifFileType* gif, SDL_Surface*& surface, Picture_utils::T_LOAD& result)
{
    int transparent = -1;
    for (;;)
    {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return fail("no image", gif->Error);
        if (type == EXTENSION_RECORD_TYPE)
        {
            if (transparentIndex(gif, transparent) == GIF_ERROR)
                return fail("bad extension", gif->Error);
        }
        else if (type == IMAGE_DESC_RECORD_TYPE)
        {
            break;
        }
        else
        {
            return fail("no image", D_GIF_ERR_NO_IMAG_DSCR);
        }
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return fail("bad image descriptor", gif->Error);
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colors = frame.ColorMap != NULL ? frame.ColorMap : gif->SColorMap;
    if (colors == NULL || frame.Width <= 0 || frame.Height <= 0)
        return fail("no colours or an empty image", 0);
    // The GIF's screen, large enough for the frame.
    const int width = std::max(gif->SWidth, frame.Left + frame.Width);
    const int height = std::max(gif->SHeight, frame.Top + frame.Height);
    const int factor = Picture_utils::shrinkFactor(static_cast<std::uint64_t>(width),
                                                   static_cast<std::uint64_t>(height));
    // Factor 0 means the screen is over the source bound. The second test bounds indices, one byte
    // a pixel, before they are allocated.
    if (factor == 0 ||
        static_cast<std::uint64_t>(frame.Width) * frame.Height > Picture_utils::kMaxWorkBytes)
    {
        result = Picture_utils::T_LOAD_TOO_BIG;
        SDL_SetError("too big: %dx%d pixels", width, height);
        return false;
    }
    std::vector<GifByteType> indices;
    if (!readFrame(gif, indices))
        return false;

    // The size is rounded up: width 1000 at factor 3 gives 334 columns.
    surface =
        Picture_utils::createPicture((width + factor - 1) / factor, (height + factor - 1) / factor);
    if (surface == NULL)
        return false;
    CRowShrinker shrinker(surface, width, factor);
    std::vector<Uint8> row(3 * static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y)
    {
        // The row is cleared each time, so pixels outside the frame, transparent ones and indices
        // past the palette stay black.
        std::fill(row.begin(), row.end(), 0);
        if (y >= frame.Top && y < frame.Top + frame.Height)
        {
            const GifByteType* in = &indices[static_cast<std::size_t>(y - frame.Top) * frame.Width];
            Uint8* out = &row[3 * static_cast<std::size_t>(frame.Left)];
            for (int x = 0; x < frame.Width; ++x, out += 3)
            {
                const int index = in[x];
                if (index == transparent || index >= colors->ColorCount)
                    continue;
                out[0] = colors->Colors[index].Red;
                out[1] = colors->Colors[index].Green;
                out[2] = colors->Colors[index].Blue;
            }
        }
        // Every screen row is handed over in order, 3 bytes a pixel, whether or not it is inside
        // the frame.
        shrinker.addRow(&row[0], 3);
    }
    shrinker.finish();
    return true;
}
} // namespace

SDL_Surface* Gif_utils::load(FILE* file, Picture_utils::T_LOAD& result)
{
    // This stays broken unless readFirstFrame reports too big or succeeds.
    result = Picture_utils::T_LOAD_BROKEN;
    int error = 0;
    GifFileType* gif = DGifOpen(file, readFromFile, &error);
    if (gif == NULL)
    {
        fail("bad header", error);
        return NULL;
    }
    SDL_Surface* surface = NULL;
    if (readFirstFrame(gif, surface, result))
    {
        result = Picture_utils::T_LOAD_OK;
    }
    else
    {
        // A surface made before a later failure is freed here.
        SDL_FreeSurface(surface);
        surface = NULL;
    }
    DGifCloseFile(gif, &error);
    return surface;
}
