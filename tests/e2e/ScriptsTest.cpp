// Names in many scripts on the main screen: none drawn as the font's
// missing-glyph box, and names that differ only in their Chinese letters
// drawn differently.
#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <strings.h>
#include <vector>

#include "E2eHarness.h"

using namespace E2e;

namespace
{
// Names start 2 pixels right of the 14-pixel icons, 2 pixels below the row.
const int kNameX = kLeftX + 16;

int nameTop(int row)
{
    return 19 + 15 * row;
}

// The main font's missing-glyph box: the glyph pixels of a character that
// no font has, as columns and rows from the text's top-left corner, and the
// size of its box.
struct Box
{
    std::vector<std::pair<int, int>> ink;
    int w = 0;
    int h = 0;
};

const Box& missingBox()
{
    static Box box;
    if (box.w > 0)
        return box;
    if (!TTF_WasInit())
        TTF_Init();
    const char* root = std::getenv("COMMANDER_ROOT");
    TTF_Font* font =
        TTF_OpenFont((std::string(root ? root : ".") + "/res/wy_scorpio.ttf").c_str(), 10);
    if (font == NULL)
        return box;
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    const SDL_Color white = {255, 255, 255, 0};
    // U+0378: not a character, in no font.
    SDL_Surface* glyph = TTF_RenderUTF8_Solid(font, "\xCD\xB8", white);
    if (glyph != NULL)
    {
        SDL_LockSurface(glyph);
        for (int y = 0; y < glyph->h; ++y)
            for (int x = 0; x < glyph->w; ++x)
                if (static_cast<const Uint8*>(glyph->pixels)[y * glyph->pitch + x] != 0)
                    box.ink.emplace_back(x, y);
        SDL_UnlockSurface(glyph);
        box.w = glyph->w;
        box.h = glyph->h;
        SDL_FreeSurface(glyph);
    }
    TTF_CloseFont(font);
    return box;
}

// True when the box stands anywhere on the name of a row: exactly its glyph
// pixels in the text colour within its box.
bool showsBox(const Screenshot& shot, int row, const Rgb& color)
{
    const Box& box = missingBox();
    for (int x = kNameX - 2; x + box.w <= 320; ++x)
    {
        int hits = 0;
        for (int dy = 0; dy < box.h; ++dy)
            for (int dx = 0; dx < box.w; ++dx)
                if (shot.is(x + dx, nameTop(row) + dy, color))
                    ++hits;
        if (hits != static_cast<int>(box.ink.size()))
            continue;
        if (std::all_of(box.ink.begin(), box.ink.end(), [&](const std::pair<int, int>& p) {
                return shot.is(x + p.first, nameTop(row) + p.second, color);
            }))
            return true;
    }
    return false;
}

// Text pixels of a row's name, left to right.
std::vector<bool> namePixels(const Screenshot& shot, int row, const Rgb& color)
{
    std::vector<bool> pixels;
    for (int y = nameTop(row); y < nameTop(row) + 13; ++y)
        for (int x = kNameX; x < kNameX + 140; ++x)
            pixels.push_back(shot.is(x, y, color));
    return pixels;
}

// The names in the panel's order (byte order, case ignored).
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

void createFiles(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        shell("touch '/boot/local/" + name + "'");
}

bool cardShown(const Screenshot& shot)
{
    return shot.is(kLeftX + 150, 17 + 7, kBarFocus) &&
           shot.showsText(kLeftX, 3, "/boot/local", kTextTitle);
}
} // namespace

TEST(Scripts, NamesInThirteenScriptsShowNoBox)
{
    const std::
        vector<std::string>
            names =
                sorted(
                    {
                        "\xC3\x89t\xC3\xA9.txt",                                            // Latin
                        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", // Greek
                        "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", // Cyrillic
                        "\xD5\x80\xD5\xA1\xD5\xB5\xD5\xA5\xD6\x80\xD5\xA5\xD5\xB6", // Armenian
                        "\xE1\x83\xA5\xE1\x83\x90\xE1\x83\xA0\xE1\x83\x97\xE1\x83\xA3\xE1\x83\x9A"
                        "\xE1\x83\x98",                                                 // Georgian
                        "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA.txt",                 // Hebrew
                        "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9.txt", // Arabic
                        "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80."
                        "txt", // Devanagari
                        "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97"
                        "\xE0\xB8\xA2.txt",                                     // Thai
                        "\xE5\xB0\x8F\xE8\xAF\xB4.txt",                         // Chinese
                        "\xE3\x81\x8B\xE3\x81\xAA\xE3\x82\xAB\xE3\x83\x8A.txt", // Japanese
                        "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.txt",             // Korean
                        "\xE2\x99\xAB \xF0\x9F\x8E\xB5 \xF0\x9F\x80\x84.txt",   // symbols
                    });
    resetCard();
    createFiles(names);
    ASSERT_FALSE(missingBox().ink.empty());
    Program program;
    ASSERT_TRUE(waitFor(cardShown));
    Screenshot shot;
    shot.save(artifact("scripts.png"));
    // Row 0 is "..", with the cursor on it; the names follow, files only.
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const int row = static_cast<int>(i) + 1;
        EXPECT_GT(shot.count(kNameX, nameTop(row), 140, 13, kTextNormal), 0);
        EXPECT_FALSE(showsBox(shot, row, kTextNormal));
    }
}

TEST(Scripts, NamesThatDifferInTheirChineseLettersLookDifferent)
{
    // "小说.txt" and "游戏.txt", and a name of characters that no font has.
    const std::vector<std::string> names = sorted(
        {"\xE5\xB0\x8F\xE8\xAF\xB4.txt", "\xE6\xB8\xB8\xE6\x88\x8F.txt", "\xCD\xB8\xCD\xB8.txt"});
    resetCard();
    createFiles(names);
    Program program;
    ASSERT_TRUE(waitFor(cardShown));
    Screenshot shot;
    std::vector<int> chinese;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const int row = static_cast<int>(i) + 1;
        if (names[i][0] == '\xCD')
            EXPECT_TRUE(showsBox(shot, row, kTextNormal)) << "the box itself is found";
        else
        {
            EXPECT_FALSE(showsBox(shot, row, kTextNormal));
            chinese.push_back(row);
        }
    }
    ASSERT_EQ(2u, chinese.size());
    EXPECT_NE(namePixels(shot, chinese[0], kTextNormal), namePixels(shot, chinese[1], kTextNormal));
}
