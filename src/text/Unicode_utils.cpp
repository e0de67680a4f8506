/*
 * Decodes UTF-8 into code points and classifies characters for shaping and for choosing fonts.
 * decodeText accepts only well-formed sequences. It stops at a zero byte, at the end of the text
 * or at kMaxFullChars characters. Each byte that cannot start a valid sequence becomes one U+FFFD.
 * isIgnorable names the characters that shaping skips without a glyph. needsFallback takes a
 * character as SDL_ttf decodes it, cut to 16 bits, and decides whether it has to leave the main
 * font's path.
 */
#include "Unicode_utils.h"

#include <fribidi.h>

namespace
{
inline bool isContinuation(const unsigned char byte)
{
    // Continuation bytes have the bit pattern 10xxxxxx.
    return (byte & 0xC0) == 0x80;
}
} // namespace

void Unicode_utils::decodeText(const std::string& text, std::vector<Uint32>& codes)
{
    codes.clear();
    const unsigned char* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = text.size();
    std::size_t pos = 0;
    while (pos < length && data[pos] != 0 && codes.size() < kMaxFullChars)
    {
        const unsigned char lead = data[pos];
        std::size_t size = 0;
        Uint32 code = 0;
        Uint32 lowest = 0;
        if (lead < 0x80)
        {
            size = 1;
            code = lead;
        }
        else if (lead >= 0xC2 && lead <= 0xDF)
        {
            size = 2;
            code = lead & 0x1F;
            lowest = 0x80;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            size = 3;
            code = lead & 0x0F;
            lowest = 0x800;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            size = 4;
            code = lead & 0x07;
            lowest = 0x10000;
        }
        // A sequence cut off by the end of the text is rejected.
        bool valid = size > 0 && pos + size <= length;
        for (std::size_t i = 1; valid && i < size; ++i)
        {
            valid = isContinuation(data[pos + i]);
            code = (code << 6) | (data[pos + i] & 0x3F);
        }
        // Overlong forms, values above U+10FFFF and surrogates are rejected; E0 80 80 decodes to
        // 0, which is below 0x800.
        if (valid && (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid)
        {
            codes.push_back(0xFFFD);
            // Only one byte is consumed, so each following byte is tried as a start of its own: E2
            // 82 41 gives U+FFFD, U+FFFD and then A.
            ++pos;
            continue;
        }
        codes.push_back(code);
        pos += size;
    }
}

bool Unicode_utils::isIgnorable(const Uint32 code)
{
    return code == 0x00AD || code == 0x034F || (code >= 0x180B && code <= 0x180E) ||
           (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2060 && code <= 0x206F) || (code >= 0xFE00 && code <= 0xFE0F) ||
           code == 0xFEFF || (code >= 0xE0000 && code <= 0xE0FFF);
}

bool Unicode_utils::needsFallback(const char* at, const std::size_t size, const Uint16 code,
                                  const bool provided)
{
    // Four bytes mean the 16-bit code has lost the character's high bits, so the bytes themselves
    // are checked for a well-formed four-byte form; a null pointer gives false.
    if (size == 4)
    {
        // A whole 4-byte sequence: a character past U+FFFF.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(at);
        return at != NULL && bytes[0] >= 0xF0 && bytes[0] <= 0xF4 && isContinuation(bytes[1]) &&
               isContinuation(bytes[2]) && isContinuation(bytes[3]);
    }
    // Control characters draw as the main font draws them.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0))
        return false;
    // When provided is false, every printable character needs the fallback.
    if (!provided)
        return true;
    // Nothing below Hebrew is written right to left.
    if (code < 0x0590)
        return false;
    // Only strong right-to-left types, and right-to-left embeddings, overrides and isolates, need
    // the fallback.
    const FriBidiCharType type = fribidi_get_bidi_type(code);
    return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL || type == FRIBIDI_TYPE_RLE ||
           type == FRIBIDI_TYPE_RLO || type == FRIBIDI_TYPE_RLI;
}
