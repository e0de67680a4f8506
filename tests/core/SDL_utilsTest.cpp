/*
 * Tests the SDL_utils helpers for drawing, loading and shutting down against the shared screen
 * Globals::g_screen and the font held by the CResourceManager singleton. TestSupport helpers read
 * pixels back for checking: clearScreen, pixelAt, countColor, screenPixel and textDrawnAt. Each
 * drawing test first clears the screen to a colour it then counts, so results do not depend on
 * what earlier tests drew. The loading tests capture stderr to check that each failure reports
 * exactly one line. The shutdown test runs in a child process, so the other tests keep a working
 * SDL.
 */
#include <SDL_ttf.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "CResourceManager.h"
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

TEST(SDL_utilsTest, ApplyTextPlacesTheTextByAlignment)
{
    ASSERT_NE(nullptr, font());
    // A text of odd width shows how the centre's half width is rounded.
    std::string text;
    const char* candidates[] = {"Size:", "Please wait...", "abc", "Copy >", "Hello", "x", "wm"};
    for (const char* candidate : candidates)
    {
        // The first candidate whose width is odd is taken. With w = 33, for example, the centred
        // text starts at 160 - 16 = 144, so integer division rounds the half width down.
        if (textWidth(font(), candidate) % 2 == 1)
        {
            text = candidate;
            break;
        }
    }
    ASSERT_FALSE(text.empty()) << "no text of odd width among the candidates";
    const int w = textWidth(font(), text);
    const SDL_Color& color = Globals::g_colorTextNormal;
    struct Case
    {
        SDL_utils::T_TEXT_ALIGN align;
        int left;
    } cases[] = {
        {SDL_utils::T_TEXT_ALIGN_LEFT, 160},
        {SDL_utils::T_TEXT_ALIGN_RIGHT, 160 - w},
        {SDL_utils::T_TEXT_ALIGN_CENTER, 160 - w / 2},
    };
    // The text must appear at the expected x and not one pixel to the right of it, which pins its
    // left edge exactly.
    for (const Case& c : cases)
    {
        clearScreen(255, 255, 255);
        SDL_utils::applyText(160, 100, Globals::g_screen, font(), text, color, c.align);
        EXPECT_TRUE(textDrawnAt(c.left, 100, font(), text, color)) << "align " << c.align;
        EXPECT_FALSE(textDrawnAt(c.left + 1, 100, font(), text, color)) << "align " << c.align;
    }
}

// SDL_ttf reads the bytes that a lead byte announces even past the end of
// the text. Texts handed over are followed by zero bytes, so a name ending
// inside a UTF-8 sequence renders the same whatever lies after it in memory
// (the valgrind run of the test command sees any byte read past the text:
// these texts are longer than a string keeps in itself).
TEST(SDL_utilsTest, TextsEndingInsideAUtf8SequenceReadNothingPastTheirEnd)
{
    // Each ending is a lead byte followed by fewer continuation bytes than it announces, covering
    // two-, three- and four-byte sequences.
    const char* const ends[] = {"\xC3", "\xE2\x82", "\xE2", "\xF0\x9F\x98", "\xF0"};
    for (const char* end : ends)
    {
        const std::string text = std::string("a name long enough for the heap ") + end;
        SCOPED_TRACE(text);
        // A copy whose memory ends right after its terminating zero.
        const std::string exact(text.begin(), text.end());
        int width = 0;
        int height = 0;
        // The size reported by textSize must match the width of what renderText draws for the same
        // cut-off text.
        ASSERT_TRUE(SDL_utils::textSize(font(), exact, width, height));
        SDL_Surface* image = SDL_utils::renderText(font(), exact, Globals::g_colorTextNormal);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(width, image->w);
        // The same as the text followed by zero bytes written out.
        const std::string padded = text + std::string(4, '\0');
        SDL_Surface* expected =
            TTF_RenderUTF8_Solid(font(), padded.c_str(), Globals::g_colorTextNormal);
        ASSERT_NE(nullptr, expected);
        ASSERT_EQ(expected->w, image->w);
        for (int y = 0; y < image->h; ++y)
            for (int x = 0; x < image->w; ++x)
                ASSERT_EQ(pixelAt(expected, x, y), pixelAt(image, x, y)) << x << "," << y;
        SDL_FreeSurface(expected);
        SDL_FreeSurface(image);
    }
}

TEST(SDL_utilsTest, ApplyTextWithAnUnknownAlignmentDrawsNothing)
{
    clearScreen(255, 255, 255);
    SDL_utils::applyText(160, 100, Globals::g_screen, font(), "Size:", Globals::g_colorTextNormal,
                         static_cast<SDL_utils::T_TEXT_ALIGN>(3));
    EXPECT_EQ(320 * 240, countColor(Globals::g_screen, 0, 0, 320, 240, mapRGB(255, 255, 255)));
}

TEST(SDL_utilsTest, LoadImageOfAMissingFileReportsOneLine)
{
    TempDir dir;
    testing::internal::CaptureStderr();
    SDL_Surface* image = SDL_utils::loadImage(dir / "missing.png");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, image);
    EXPECT_EQ(0u, err.find("SDL_utils::loadImage: ")) << err;
    // Guards the next check. On an empty string, size() - 1 wraps to npos, which is also what find
    // returns, so the check would pass wrongly.
    ASSERT_FALSE(err.empty());
    // The first newline must be the last character, meaning exactly one line ending in a newline.
    EXPECT_EQ(err.size() - 1, err.find('\n')) << err;
}

TEST(SDL_utilsTest, LoadFontOfAMissingFileReportsOneLine)
{
    TempDir dir;
    testing::internal::CaptureStderr();
    TTF_Font* missing = SDL_utils::loadFont(dir / "missing.ttf", 10);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, missing);
    EXPECT_EQ(0u, err.find("SDL_utils::loadFont: ")) << err;
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.size() - 1, err.find('\n')) << err;
}

TEST(SDL_utilsTest, LoadedImageIsInDisplayFormatWithMagentaTransparent)
{
    // A 6x6 image: magenta with a blue 2x2 square in the middle.
    TempDir dir;
    // The source is 24-bit with no alpha. Saving it as a BMP sends loadImage a file that is not a
    // PNG.
    SDL_Surface* source =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 6, 6, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    ASSERT_NE(nullptr, source);
    SDL_FillRect(source, NULL, SDL_MapRGB(source->format, 255, 0, 255));
    SDL_Rect square = {2, 2, 2, 2};
    SDL_FillRect(source, &square, SDL_MapRGB(source->format, 0, 0, 255));
    ASSERT_EQ(0, SDL_SaveBMP(source, (dir / "image.bmp").c_str()));
    SDL_FreeSurface(source);

    SDL_Surface* image = SDL_utils::loadImage(dir / "image.bmp");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(Globals::g_screen->format->BitsPerPixel, image->format->BitsPerPixel);
    EXPECT_EQ(Globals::g_screen->format->Rmask, image->format->Rmask);
    // The screen is cleared to green, so any magenta keyed out shows green. Of the 6x6 pixels,
    // only the 4 of the blue square cover it, leaving 36 - 4 = 32 green.
    clearScreen(0, 255, 0);
    SDL_utils::applySurface(100, 50, image, Globals::g_screen);
    EXPECT_EQ(mapRGB(0, 255, 0), screenPixel(100, 50));
    EXPECT_EQ(mapRGB(0, 255, 0), screenPixel(105, 55));
    EXPECT_EQ(mapRGB(0, 0, 255), screenPixel(102, 52));
    EXPECT_EQ(mapRGB(0, 0, 255), screenPixel(103, 53));
    EXPECT_EQ(36 - 4, countColor(Globals::g_screen, 100, 50, 6, 6, mapRGB(0, 255, 0)));
    SDL_FreeSurface(image);
}

// An image without magenta has no colour key: it is copied row by row, and
// draws exactly as with the key. One with magenta keeps it.
TEST(SDL_utilsTest, OnlyImagesWithMagentaHaveTheColourKey)
{
    SDL_Surface* background =
        CResourceManager::instance()->getSurface(CResourceManager::T_SURFACE_BACKGROUND);
    ASSERT_NE(nullptr, background);
    const Uint32 key = SDL_MapRGB(background->format, 255, 0, 255);
    // The background holds no magenta, so no key is set. Drawing it then covers its whole area,
    // and no green remains.
    EXPECT_FALSE(SDL_utils::holdsPixel(background, key));
    EXPECT_EQ(0u, background->flags & SDL_SRCCOLORKEY);
    clearScreen(0, 255, 0);
    SDL_utils::applySurface(0, 0, background, Globals::g_screen);
    EXPECT_EQ(0,
              countColor(Globals::g_screen, 0, 0, background->w, background->h, mapRGB(0, 255, 0)));

    SDL_Surface* icon = CResourceManager::instance()->getSurface(CResourceManager::T_SURFACE_FILE);
    ASSERT_NE(nullptr, icon);
    EXPECT_TRUE(SDL_utils::holdsPixel(icon, key));
    EXPECT_NE(0u, icon->flags & SDL_SRCCOLORKEY);
    // A colour not in the icon gives false, so holdsPixel does not simply report true for keyed
    // surfaces.
    EXPECT_FALSE(SDL_utils::holdsPixel(icon, SDL_MapRGB(icon->format, 1, 2, 3)));
}

TEST(SDL_utilsTest, IconCornersShowTheBackgroundThrough)
{
    const CResourceManager::T_SURFACE icons[] = {CResourceManager::T_SURFACE_FILE,
                                                 CResourceManager::T_SURFACE_FOLDER,
                                                 CResourceManager::T_SURFACE_UP};
    for (CResourceManager::T_SURFACE icon : icons)
    {
        SDL_Surface* image = CResourceManager::instance()->getSurface(icon);
        ASSERT_NE(nullptr, image);
        clearScreen(232, 152, 80);
        SDL_utils::applySurface(10, 20, image, Globals::g_screen);
        // The icon's top-left pixel is keyed out and shows the orange background.
        EXPECT_EQ(mapRGB(232, 152, 80), screenPixel(10, 20)) << "icon " << icon;
        // The icon itself is drawn: not every pixel kept the background.
        EXPECT_LT(countColor(Globals::g_screen, 10, 20, image->w, image->h, mapRGB(232, 152, 80)),
                  image->w * image->h);
    }
}

TEST(SDL_utilsTest, CreateImageHasTheScreenFormatAndTheFill)
{
    const Uint32 pixel = mapRGB(232, 201, 173);
    SDL_Surface* image = SDL_utils::createImage(7, 3, pixel);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(7, image->w);
    EXPECT_EQ(3, image->h);
    const SDL_PixelFormat* screen = Globals::g_screen->format;
    EXPECT_EQ(screen->BitsPerPixel, image->format->BitsPerPixel);
    EXPECT_EQ(screen->Rmask, image->format->Rmask);
    EXPECT_EQ(screen->Gmask, image->format->Gmask);
    EXPECT_EQ(screen->Bmask, image->format->Bmask);
    // All 7 * 3 = 21 pixels hold the fill.
    EXPECT_EQ(21, countColor(image, 0, 0, 7, 3, pixel));
    SDL_FreeSurface(image);
}

// A one-colour image filled in is what blitting it draws, clipped by the
// destination's clip rectangle, on 16- and 32-bit surfaces.
TEST(SDL_utilsTest, ApplySolidDrawsWhatABlitDraws)
{
    struct Place
    {
        Sint16 x;
        Sint16 y;
    };
    // Inside, across each edge of the clip rectangle (2, 3, 30, 20), over
    // two corners, and outside it.
    const Place places[] = {{10, 8},  {-3, 8},  {28, 8},  {10, 0},
                            {10, 20}, {-4, -2}, {29, 21}, {33, 8}};
    // Each row gives the depth, then the red, green and blue masks: 5-6-5 at 16 bits and 8-8-8 at
    // 32 bits, with no alpha.
    const int depths[][4] = {{16, 0xF800, 0x07E0, 0x001F}, {32, 0xFF0000, 0xFF00, 0xFF}};
    for (const int* depth : depths)
    {
        SDL_Surface* solid =
            SDL_CreateRGBSurface(SDL_SWSURFACE, 7, 5, depth[0], depth[1], depth[2], depth[3], 0);
        ASSERT_NE(nullptr, solid);
        SDL_FillRect(solid, NULL, SDL_MapRGB(solid->format, 232, 152, 80));
        for (const Place& place : places)
        {
            SCOPED_TRACE(std::to_string(depth[0]) + " bits at " + std::to_string(place.x) + ", " +
                         std::to_string(place.y));
            SDL_Surface* drawn[2];
            // Both destinations start the same: filled and clipped to x 2..31 and y 3..22. For
            // example, at (29, 21) only the 3x2 corner from x 29..31 and y 21..22 of the 7x5 solid
            // may be drawn.
            for (int i = 0; i < 2; ++i)
            {
                drawn[i] = SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 30, depth[0], depth[1], depth[2],
                                                depth[3], 0);
                ASSERT_NE(nullptr, drawn[i]);
                SDL_FillRect(drawn[i], NULL, SDL_MapRGB(drawn[i]->format, 10, 20, 30));
                SDL_Rect clip = {2, 3, 30, 20};
                SDL_SetClipRect(drawn[i], &clip);
            }
            SDL_utils::applySurface(place.x, place.y, solid, drawn[0]);
            SDL_utils::applySolid(place.x, place.y, solid, drawn[1]);
            // Every pixel is compared, including those outside the clip rectangle, which neither
            // draw may touch.
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    ASSERT_EQ(pixelAt(drawn[0], x, y), pixelAt(drawn[1], x, y)) << x << ", " << y;
            SDL_FreeSurface(drawn[0]);
            SDL_FreeSurface(drawn[1]);
        }
        SDL_FreeSurface(solid);
    }
}

TEST(SDL_utilsTest, PleaseWaitDrawsItsBoxAndLeavesTheRestAlone)
{
    ASSERT_NE(nullptr, font());
    int w = 0;
    int h = 0;
    ASSERT_EQ(0, TTF_SizeUTF8(font(), "Please wait...", &w, &h));
    SDL_Surface* text = SDL_utils::renderText(font(), "Please wait...", Globals::g_colorTextNormal);
    ASSERT_NE(nullptr, text);
    // The box is laid out from the rendered surface's size, not from TTF_SizeUTF8, which only has
    // to succeed.
    w = text->w;
    h = text->h;
    SDL_FreeSurface(text);

    clearScreen(10, 200, 30);
    SDL_utils::pleaseWait();
    // For example, with w = 80 and h = 15 the box starts at (110, 108) and is 100x24. The text
    // sits at ((320-80)/2, (240-15)/2) = (120, 112), which is 10 and 4 pixels inside the box.
    const int left = (300 - w) / 2;
    const int top = (231 - h) / 2;
    const int width = w + 20;
    const int height = h + 9;
    const Uint32 frame = mapRGB(102, 85, 74);
    const Uint32 white = mapRGB(255, 255, 255);
    const Uint32 outside = mapRGB(10, 200, 30);

    // A frame two pixels wide, white inside it, the text centred on the screen.
    EXPECT_EQ(width * height - (width - 4) * (height - 4),
              countColor(Globals::g_screen, left, top, width, height, frame));
    EXPECT_EQ(frame, screenPixel(left, top));
    EXPECT_EQ(frame, screenPixel(left + 1, top + 1));
    EXPECT_EQ(frame, screenPixel(left + width - 1, top + height - 1));
    EXPECT_EQ(white, screenPixel(left + 2, top + 2));
    EXPECT_EQ(white, screenPixel(left + width - 3, top + height - 3));
    EXPECT_TRUE(textDrawnAt((320 - w) / 2, (240 - h) / 2, font(), "Please wait...",
                            Globals::g_colorTextNormal));
    // Nothing outside the box changed.
    EXPECT_EQ(320 * 240 - width * height, countColor(Globals::g_screen, 0, 0, 320, 240, outside));
    EXPECT_EQ(0, countColor(Globals::g_screen, left, top, width, height, outside));
}

// Shutting down ends SDL for the whole process: it runs in a child process.
TEST(SDL_utilsDeathTest, HastalavistaReleasesResourcesAndStopsSdl)
{
    // Checked in the parent before EXPECT_EXIT forks. The child exits with 0 only when the font
    // and every surface are released and neither SDL_ttf nor SDL video is still initialised.
    // Otherwise it writes the reason to stderr, and the empty pattern accepts any output.
    ASSERT_NE(nullptr, CResourceManager::instance()->getFont());
    EXPECT_EXIT(
        {
            SDL_utils::hastalavista();
            const CResourceManager* resources = CResourceManager::instance();
            bool released = resources->getFont() == NULL;
            for (int i = 0; i < CResourceManager::T_SURFACE_NB; ++i)
                released = released && resources->getSurface(
                                           static_cast<CResourceManager::T_SURFACE>(i)) == NULL;
            if (!released)
                fprintf(stderr, "resources still held\n");
            if (TTF_WasInit() || SDL_WasInit(SDL_INIT_VIDEO))
                fprintf(stderr, "SDL still running\n");
            exit(released && !TTF_WasInit() && !SDL_WasInit(SDL_INIT_VIDEO) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
