/*
 * Draws the boxes that progress windows show, straight onto the global screen. height and top give
 * a box's size and position from its number of rows. drawBox paints the whole box in the frame
 * colour, then the body below the title band, so the band keeps the frame colour. drawLine and
 * drawLineEnd take text images from the shared text cache and draw them at a row's text top,
 * clipped to the inner width. drawLine aligns text to the left; drawLineEnd aligns it to the
 * right. askStop asks a yes/no question through a dialog.
 */
#include "ProgressBox_utils.h"

#include "CDialog.h"
#include "CTextCache.h"
#include "Globals.h"
#include "SDL_utils.h"

int ProgressBox_utils::height(const int nbRows)
{
    // Four pixels are for the frame: two at the top and two at the bottom. With 15-pixel rows, 3
    // rows give 49 pixels.
    return nbRows * kLineHeight + 4;
}

int ProgressBox_utils::top(const int nbRows)
{
    return (Screen::kHeight - height(nbRows)) / 2;
}

SDL_Rect ProgressBox_utils::rect(const int x, const int y, const int w, const int h)
{
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    // Clamping matters because casting a negative size to Uint16 would wrap: -5 would become
    // 65531.
    r.w = static_cast<Uint16>(w > 0 ? w : 0);
    r.h = static_cast<Uint16>(h > 0 ? h : 0);
    return r;
}

void ProgressBox_utils::fill(const SDL_Rect& area, const SDL_Color& color)
{
    // SDL_FillRect takes a non-const rectangle pointer, so it gets a copy.
    SDL_Rect copy = area;
    SDL_FillRect(Globals::g_screen, &copy, Screen::map(Globals::g_screen->format, color));
}

void ProgressBox_utils::drawBox(const int nbRows)
{
    const int y = top(nbRows);
    const int h = height(nbRows);
    fill(rect(kX, y, kWidth, h), Screen::kFrame);
    // The body starts one row plus the 2-pixel frame below the top. Its height leaves a 2-pixel
    // frame at the bottom.
    fill(rect(kX + 2, y + 2 + kLineHeight, kWidth - 4, h - 4 - kLineHeight), Screen::kBody);
}

namespace
{
// Top of the text of a row.
Sint16 rowTextY(const int nbRows, const int row)
{
    // The title text sits one pixel higher in its band than the text of the body rows.
    const int offset = row == 0 ? 3 : 4;
    return static_cast<Sint16>(ProgressBox_utils::top(nbRows) + offset +
                               ProgressBox_utils::kLineHeight * row);
}
} // namespace

void ProgressBox_utils::drawLine(TTF_Font* font, const int nbRows, const int row,
                                 const std::string& text, const SDL_Color& color)
{
    // Through the text cache, so that names in any script are drawn.
    const CTextCache::T_IMAGE* image =
        CTextCache::instance()->get(font, text, color, CTextCache::T_SHOW_START, kTextWidth);
    if (image == NULL)
        return;
    SDL_Rect clip = rect(0, 0, kTextWidth, image->h);
    CTextCache::draw(image, kTextX, rowTextY(nbRows, row), Globals::g_screen, &clip);
}

void ProgressBox_utils::drawLineEnd(TTF_Font* font, const int nbRows, const int row,
                                    const std::string& text, const SDL_Color& color)
{
    const CTextCache::T_IMAGE* image = CTextCache::instance()->get(font, text, color);
    if (image == NULL)
        return;
    // A text wider than the box shows its end.
    const int width = image->w < kTextWidth ? image->w : kTextWidth;
    // Clipping from image->w - width keeps the right end: a 300-pixel image with a 260-pixel limit
    // shows columns 40 to 299.
    SDL_Rect clip = rect(image->w - width, 0, width, image->h);
    CTextCache::draw(image, static_cast<Sint16>(kTextX + kTextWidth - width), rowTextY(nbRows, row),
                     Globals::g_screen, &clip);
}

bool ProgressBox_utils::askStop()
{
    static const char* const kOptions[] = {"Yes", "No"};
    return CDialog::ask("Question:", std::vector<std::string>(1, "Stop?"),
                        std::vector<std::string>(kOptions, kOptions + 2)) == 1;
}
