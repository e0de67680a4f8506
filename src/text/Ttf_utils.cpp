#include "Ttf_utils.h"

namespace
{
// Zero bytes after a text handed to SDL_ttf: a lead byte at the end makes
// it read up to three bytes from the terminating zero on.
const std::size_t kTextPadding = 3;

// The text followed by the padding, in a buffer kept for the next text.
const char* padded(const std::string& text)
{
    static std::string buffer;
    buffer.assign(text.data(), text.size());
    buffer.append(kTextPadding, '\0');
    return buffer.c_str();
}
} // namespace

SDL_Surface* Ttf_utils::renderText(TTF_Font* font, const std::string& text, const SDL_Color& color)
{
    return TTF_RenderUTF8_Solid(font, padded(text), color);
}

bool Ttf_utils::textSize(TTF_Font* font, const std::string& text, int& width, int& height)
{
    return TTF_SizeUTF8(font, padded(text), &width, &height) == 0;
}

std::size_t Ttf_utils::decodeChar(const char* text, const std::size_t available, Uint16& code,
                                  bool& last)
{
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    std::size_t size = 1;
    if (lead >= 0xF0)
        size = 4;
    else if (lead >= 0xE0)
        size = 3;
    else if (lead >= 0xC0)
        size = 2;
    last = false;
    Uint32 value = lead;
    if (size == 4)
        value = lead & 0x07;
    else if (size == 3)
        value = lead & 0x0F;
    else if (size == 2)
        value = lead & 0x1F;
    for (std::size_t i = 1; i < size; ++i)
    {
        Uint32 next = 0;
        if (i < available)
            next = static_cast<unsigned char>(text[i]);
        if (next == 0)
            last = true;
        value = (value << 6) | (next & 0x3F);
    }
    code = static_cast<Uint16>(value);
    return size;
}
