#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "CResourceManager.h"
#include "CTextCache.h"
#include "Globals.h"
#include "SDL_utils.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
TTF_Font* font()
{
    return CResourceManager::instance()->getFont();
}

// The screen's pixels in the rows from y to y + h - 1.
std::vector<Uint32> screenRows(int y, int h)
{
    std::vector<Uint32> pixels;
    for (int j = y; j < y + h; ++j)
        for (int i = 0; i < 320; ++i)
            pixels.push_back(screenPixel(i, j));
    return pixels;
}

// The columns 0 to width - 1 of a surface or a kept text, drawn on a white
// screen.
std::vector<Uint32> drawnStart(SDL_Surface* image, int width)
{
    clearScreen(255, 255, 255);
    SDL_Rect clip = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(image->h)};
    SDL_utils::applySurface(0, 0, image, Globals::g_screen, &clip);
    return screenRows(0, image->h);
}

std::vector<Uint32> drawnStart(const CTextCache::T_IMAGE* image, int width)
{
    clearScreen(255, 255, 255);
    SDL_Rect clip = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(image->h)};
    CTextCache::draw(image, 0, 0, Globals::g_screen, &clip);
    return screenRows(0, image->h);
}

// A text shown from its start is rendered only as far as it shows: for every
// room, the columns in it must be those of the whole text, whatever glyph
// the cut falls on.
TEST(CTextCacheTest, StartOfATextMatchesTheWholeTextForEveryRoom)
{
    ASSERT_NE(nullptr, font());
    const std::vector<std::string> texts = {
        "entry number 12.txt and a good deal more text than fits",
        "AVAVAVAVAVAVAVAVAVAVAVAV To Ty Wa kerning WAVE",
        "\xC3\xA9t\xC3\xA9 \xCE\xB1\xCE\xB2\xCE\xB3 \xE2\x82\xAC\xE2\x82\xAC "
        "jjjj ffff //// and more words to fill the room",
        "ends in a lead byte after many words of text \xC3",
        "\xEF\xBF\xBE swapped then normal \xEF\xBB\xBF again and again",
    };
    const SDL_Color& color = Globals::g_colorTextNormal;
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        SDL_Surface* whole = SDL_utils::renderText(font(), text, color);
        ASSERT_NE(nullptr, whole);
        ASSERT_GT(whole->w, 200);
        for (int room = 1; room <= 200; ++room)
        {
            const std::vector<Uint32> expected = drawnStart(whole, room);
            const CTextCache::T_IMAGE* start =
                CTextCache::instance()->get(font(), text, color, CTextCache::T_SHOW_START, room);
            ASSERT_NE(nullptr, start);
            ASSERT_GE(start->w, room);
            ASSERT_EQ(whole->h, start->h);
            ASSERT_TRUE(expected == drawnStart(start, room)) << "room " << room;
        }
        SDL_FreeSurface(whole);
    }
}

TEST(CTextCacheTest, KeepsATextPerColourAndPartShown)
{
    CTextCache* cache = CTextCache::instance();
    cache->clear();
    const CTextCache::T_IMAGE* normal = cache->get(font(), "name", Globals::g_colorTextNormal);
    ASSERT_NE(nullptr, normal);
    EXPECT_EQ(normal, cache->get(font(), "name", Globals::g_colorTextNormal));
    const CTextCache::T_IMAGE* selected = cache->get(font(), "name", Globals::g_colorTextSelected);
    ASSERT_NE(nullptr, selected);
    EXPECT_NE(normal, selected);
    EXPECT_EQ(2u, cache->getNbTexts());
    // Drawn in its own colour.
    clearScreen(255, 255, 255);
    CTextCache::draw(selected, 10, 10, Globals::g_screen);
    EXPECT_TRUE(textDrawnAt(10, 10, font(), "name", Globals::g_colorTextSelected));
    EXPECT_EQ(nullptr, cache->get(font(), "", Globals::g_colorTextNormal));
    EXPECT_EQ(nullptr, cache->get(NULL, "name", Globals::g_colorTextNormal));
}

TEST(CTextCacheTest, StaysWithinItsBoundsAndRendersDroppedTextsAgain)
{
    CTextCache* cache = CTextCache::instance();
    cache->clear();
    const SDL_Color& color = Globals::g_colorTextNormal;
    for (std::size_t i = 0; i < 2 * CTextCache::kMaxTexts; ++i)
        ASSERT_NE(nullptr, cache->get(font(), "text " + std::to_string(i), color));
    EXPECT_EQ(CTextCache::kMaxTexts, cache->getNbTexts());
    // Wide texts reach the byte bound before the count bound.
    const std::string wide(1500, '#');
    for (char c = 'a'; c <= 'z'; ++c)
        ASSERT_NE(nullptr, cache->get(font(), c + wide, color));
    EXPECT_LE(cache->getNbBytes(), CTextCache::kMaxBytes);
    EXPECT_LT(cache->getNbTexts(), 26u);
    // The first texts went first; asked for again, they are drawn as before.
    const CTextCache::T_IMAGE* again = cache->get(font(), "text 0", color);
    ASSERT_NE(nullptr, again);
    clearScreen(255, 255, 255);
    CTextCache::draw(again, 5, 5, Globals::g_screen);
    EXPECT_TRUE(textDrawnAt(5, 5, font(), "text 0", color));
}
} // namespace
