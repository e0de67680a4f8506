#include "Jpeg_utils.h"

#include <csetjmp>
#include <cstdint>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <jerror.h>

#include "CRowShrinker.h"

namespace
{
struct T_ERROR_MANAGER
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg's errors end the decoding with SDL's error set, by a jump back to
// decode's setjmp.
void failDecode(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    SDL_SetError("Couldn't read the JPEG image: %s", text);
    longjmp(reinterpret_cast<T_ERROR_MANAGER*>(cinfo->err)->jump, 1);
}

// Warnings about damaged data are let pass, as libjpeg does; the end of the
// file coming before the end of the picture is an error.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        failDecode(cinfo);
}

void noOutput(j_common_ptr) {}

// Bytes of the coefficients that a progressive JPEG keeps for the whole
// picture while its scans arrive: 64 values of 2 bytes per 8x8 block of
// every component.
std::uint64_t coefficientBytes(const jpeg_decompress_struct& cinfo)
{
    std::uint64_t bytes = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
    {
        const jpeg_component_info& component = cinfo.comp_info[i];
        const std::uint64_t across =
            (static_cast<std::uint64_t>(cinfo.image_width) * component.h_samp_factor +
             8 * cinfo.max_h_samp_factor - 1) /
            (8 * cinfo.max_h_samp_factor);
        const std::uint64_t down =
            (static_cast<std::uint64_t>(cinfo.image_height) * component.v_samp_factor +
             8 * cinfo.max_v_samp_factor - 1) /
            (8 * cinfo.max_v_samp_factor);
        // Rounded up to whole MCUs.
        const std::uint64_t h = component.h_samp_factor;
        const std::uint64_t v = component.v_samp_factor;
        bytes += ((across + h - 1) / h * h) * ((down + v - 1) / v * v) * 128;
    }
    return bytes;
}

// Adobe's inverted CMYK to red, green and blue, in place (3 bytes a pixel
// out of 4).
void cmykToRgb(JSAMPROW row, const JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x)
    {
        const unsigned int k = row[4 * x + 3];
        row[3 * x] = static_cast<JSAMPLE>(row[4 * x] * k / 255);
        row[3 * x + 1] = static_cast<JSAMPLE>(row[4 * x + 1] * k / 255);
        row[3 * x + 2] = static_cast<JSAMPLE>(row[4 * x + 2] * k / 255);
    }
}

// Decodes into a new surface; false when libjpeg fails or the picture is
// over the bound. Holds no object that a jump back from libjpeg's errors
// would skip: the surface and the shrinker are the caller's.
bool decode(FILE* file, jpeg_decompress_struct& cinfo, T_ERROR_MANAGER& errors,
            SDL_Surface*& surface, std::vector<CRowShrinker>& shrinker,
            Picture_utils::T_LOAD& result)
{
    if (setjmp(errors.jump))
    {
        if (cinfo.err->msg_code == JERR_NO_BACKING_STORE ||
            cinfo.err->msg_code == JERR_OUT_OF_MEMORY)
            result = Picture_utils::T_LOAD_TOO_BIG;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // No backing store: pools that would grow past this fail instead.
    cinfo.mem->max_memory_to_use = static_cast<long>(Picture_utils::kMaxWorkBytes);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    cinfo.scale_num = 1;
    for (cinfo.scale_denom = 1; cinfo.scale_denom <= 8; cinfo.scale_denom *= 2)
    {
        jpeg_calc_output_dimensions(&cinfo);
        if (static_cast<std::uint64_t>(cinfo.output_width) * cinfo.output_height <=
            Picture_utils::kMaxPixels)
            break;
    }
    if (cinfo.scale_denom > 8 ||
        (jpeg_has_multiple_scans(&cinfo) && coefficientBytes(cinfo) > Picture_utils::kMaxWorkBytes))
    {
        result = Picture_utils::T_LOAD_TOO_BIG;
        SDL_SetError("too big: %ux%u pixels%s", static_cast<unsigned>(cinfo.image_width),
                     static_cast<unsigned>(cinfo.image_height),
                     jpeg_has_multiple_scans(&cinfo) ? ", progressive" : "");
        return false;
    }
    jpeg_start_decompress(&cinfo);
    surface = Picture_utils::createPicture(static_cast<int>(cinfo.output_width),
                                           static_cast<int>(cinfo.output_height));
    if (surface == NULL)
        return false;
    shrinker.push_back(CRowShrinker(surface, static_cast<int>(cinfo.output_width), 1));
    // The row buffer comes from libjpeg's pool, freed with it.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * cinfo.output_components, 1);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        jpeg_read_scanlines(&cinfo, row, 1);
        if (cmyk)
            cmykToRgb(row[0], cinfo.output_width);
        shrinker[0].addRow(row[0], 3);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}
} // namespace

SDL_Surface* Jpeg_utils::load(FILE* file, Picture_utils::T_LOAD& result)
{
    result = Picture_utils::T_LOAD_BROKEN;
    jpeg_decompress_struct cinfo;
    T_ERROR_MANAGER errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = failDecode;
    errors.pub.emit_message = onMessage;
    errors.pub.output_message = noOutput;
    // Made inside decode, where a failure to make it comes back too; until
    // then there is nothing to destroy.
    cinfo.mem = NULL;

    SDL_Surface* surface = NULL;
    std::vector<CRowShrinker> shrinker;
    if (decode(file, cinfo, errors, surface, shrinker, result))
    {
        result = Picture_utils::T_LOAD_OK;
    }
    else
    {
        SDL_FreeSurface(surface);
        surface = NULL;
    }
    jpeg_destroy_decompress(&cinfo);
    return surface;
}
