/*
 * Checks the shared resource manager: instance() hands back one object whose font and surface
 * pointers do not change between calls, the images share the screen's bit depth, the icons carry a
 * magenta colour key, the two cursor bars are solid 159x15 fills in the screen's pixel masks, and
 * sdlCleanup leaves nothing held even when called twice. Globals::g_screen is read directly, so
 * the screen must be set up before these tests run.
 */
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "CResourceManager.h"
#include "Globals.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
TEST(CResourceManagerTest, InstanceIsCreatedOnceAndKeepsItsPointers)
{
    CResourceManager* first = CResourceManager::instance();
    SDL_Surface* background = first->getSurface(CResourceManager::T_SURFACE_BACKGROUND);
    TTF_Font* font = first->getFont();
    // The second call returns the object made by the first.
    EXPECT_EQ(first, CResourceManager::instance());
    // A second call loads nothing again: the borrowed pointers stay the same.
    EXPECT_EQ(background,
              CResourceManager::instance()->getSurface(CResourceManager::T_SURFACE_BACKGROUND));
    EXPECT_EQ(font, CResourceManager::instance()->getFont());
}

TEST(CResourceManagerTest, LoadsTheImagesAndTheFont)
{
    const CResourceManager* resources = CResourceManager::instance();
    EXPECT_NE(nullptr, resources->getFont());
    SDL_Surface* background = resources->getSurface(CResourceManager::T_SURFACE_BACKGROUND);
    ASSERT_NE(nullptr, background);
    EXPECT_EQ(320, background->w);
    EXPECT_EQ(240, background->h);
    const CResourceManager::T_SURFACE images[] = {
        CResourceManager::T_SURFACE_BACKGROUND, CResourceManager::T_SURFACE_FILE,
        CResourceManager::T_SURFACE_FOLDER, CResourceManager::T_SURFACE_UP};
    for (CResourceManager::T_SURFACE index : images)
    {
        SDL_Surface* image = resources->getSurface(index);
        ASSERT_NE(nullptr, image) << "surface " << index;
        // Only the bit count is compared with the screen here, not the colour masks.
        EXPECT_EQ(Globals::g_screen->format->BitsPerPixel, image->format->BitsPerPixel);
        // Magenta is transparent in the icons; the background has no magenta
        // and so no key.
        if (index == CResourceManager::T_SURFACE_BACKGROUND)
            continue;
        EXPECT_TRUE(image->flags & SDL_SRCCOLORKEY) << "surface " << index;
        // The key is a pixel value, so it is compared with magenta mapped through the image's own
        // format, not with raw RGB.
        EXPECT_EQ(SDL_MapRGB(image->format, 255, 0, 255), image->format->colorkey);
    }
}

TEST(CResourceManagerTest, CursorBarsArePlainBarsInTheScreenFormat)
{
    struct Case
    {
        CResourceManager::T_SURFACE index;
        Uint8 r, g, b;
    } cases[] = {
        {CResourceManager::T_SURFACE_CURSOR_FOCUS, 232, 152, 80},
        {CResourceManager::T_SURFACE_CURSOR_NOFOCUS, 232, 201, 173},
    };
    const SDL_PixelFormat* screen = Globals::g_screen->format;
    for (const Case& c : cases)
    {
        SDL_Surface* bar = CResourceManager::instance()->getSurface(c.index);
        ASSERT_NE(nullptr, bar);
        EXPECT_EQ(159, bar->w);
        EXPECT_EQ(15, bar->h);
        EXPECT_EQ(screen->BitsPerPixel, bar->format->BitsPerPixel);
        EXPECT_EQ(screen->Rmask, bar->format->Rmask);
        EXPECT_EQ(screen->Gmask, bar->format->Gmask);
        EXPECT_EQ(screen->Bmask, bar->format->Bmask);
        // countColor over the whole bar must find all 159 * 15 = 2385 pixels in the expected
        // colour, so the bar has no border or shading.
        EXPECT_EQ(159 * 15, countColor(bar, 0, 0, 159, 15, mapRGB(c.r, c.g, c.b)))
            << "surface " << c.index;
    }
}

// The manager lives for the whole test process: cleaning it up here would
// take the font and images away from every later test, so the clean-up
// runs in a child process.
TEST(CResourceManagerDeathTest, SdlCleanupReleasesEverythingOnce)
{
    // Checked in this process first, so a child that reports held 0 shows a release and not a font
    // that never loaded.
    ASSERT_NE(nullptr, CResourceManager::instance()->getFont());
    // The block runs in a child and passes only on exit code 0 with "held 0" on stderr; held
    // counts the font plus every non-null surface over all T_SURFACE_NB indices, so any leftover
    // fails both checks.
    EXPECT_EXIT(
        {
            CResourceManager* resources = CResourceManager::instance();
            resources->sdlCleanup();
            // A second call finds nothing left to free.
            resources->sdlCleanup();
            int held = resources->getFont() != NULL ? 1 : 0;
            for (int i = 0; i < CResourceManager::T_SURFACE_NB; ++i)
                held += resources->getSurface(static_cast<CResourceManager::T_SURFACE>(i)) != NULL;
            fprintf(stderr, "held %d\n", held);
            exit(held);
        },
        testing::ExitedWithCode(0), "held 0");
}
} // namespace
