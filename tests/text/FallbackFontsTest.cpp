// Names in every script: each character drawn from a font that has it, in
// reading order, shaped, and cut to fit on whole clusters.
#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CFontSet.h"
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

CFontSet* fonts()
{
    return CResourceManager::instance()->getFontSet();
}

// Characters of a UTF-8 text.
std::vector<Uint32> charsOf(const std::string& text)
{
    std::vector<Uint32> codes;
    for (std::size_t i = 0; i < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        Uint32 code = size == 1 ? lead : lead & (0x7F >> size);
        for (std::size_t k = 1; k < size; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        codes.push_back(code);
        i += size;
    }
    return codes;
}

struct Script
{
    const char* script;
    std::string name;
    // Laid out with the fallback fonts (a character the main font lacks, or
    // one written right to left).
    bool full;
};

// One name in each of 13 scripts.
const std::vector<Script>& scripts()
{
    static const std::vector<Script> list = {
        {"Latin", "\xC3\x89t\xC3\xA9 \xC3\xA0 Paris.txt", false},
        {"Greek", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC.txt", false},
        {"Cyrillic", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9.txt", false},
        {"Armenian", "\xD5\x80\xD5\xA1\xD5\xB5\xD5\xA5\xD6\x80\xD5\xA5\xD5\xB6.txt", false},
        {"Georgian",
         "\xE1\x83\xA5\xE1\x83\x90\xE1\x83\xA0\xE1\x83\x97\xE1\x83\xA3\xE1\x83\x9A\xE1\x83\x98.txt",
         false},
        {"Hebrew", "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA.txt", true},
        {"Arabic", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9.txt", true},
        {"Devanagari",
         "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80.txt", true},
        {"Thai",
         "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2 "
         "\xE0\xB8\x8D\xE0\xB8\xB5\xE0\xB9\x88\xE0\xB8\x9B\xE0\xB8\xB8\xE0\xB9\x88\xE0\xB8\x99.txt",
         true},
        {"Chinese", "\xE5\xB0\x8F\xE8\xAF\xB4.txt", true},
        {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x82\xAB\xE3\x83\x8A.txt",
         true},
        {"Korean", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.txt", true},
        {"Symbols", "\xF0\x9F\x8E\xB5 \xE2\x9C\x88 \xF0\x9F\x80\x84.txt", true},
    };
    return list;
}

// The glyph pixels of an image, drawn on a white screen at (0, 0).
std::set<std::pair<int, int>> pixelsOf(const CTextCache::T_IMAGE* image)
{
    std::set<std::pair<int, int>> pixels;
    clearScreen(255, 255, 255);
    CTextCache::draw(image, 0, 0, Globals::g_screen);
    const Uint32 ink = mapColor(image->color);
    for (int y = 0; y < image->h; ++y)
        for (int x = 0; x < std::min(image->w, 320); ++x)
            if (screenPixel(x, y) == ink)
                pixels.insert(std::make_pair(x, y));
    return pixels;
}

// The pixels of each cluster of a text, by the position of its first
// character, placed as the text's image places them.
std::vector<std::pair<std::size_t, std::set<std::pair<int, int>>>>
clusterPixels(const std::string& text, const CTextCache::T_IMAGE* image)
{
    std::vector<CTextCache::T_PLACED> glyphs;
    EXPECT_TRUE(CTextCache::instance()->placedGlyphs(font(), text, glyphs));
    std::vector<std::pair<std::size_t, std::set<std::pair<int, int>>>> clusters;
    for (const CTextCache::T_PLACED& glyph : glyphs)
    {
        if (clusters.empty() || clusters.back().first != glyph.cluster)
            clusters.emplace_back(glyph.cluster, std::set<std::pair<int, int>>());
        const CFontSet::T_BITMAP* bitmap = fonts()->bitmap(glyph.font, glyph.index);
        if (bitmap == NULL)
            continue;
        const Uint8* pixels = fonts()->pixels(*bitmap);
        const int left = image->origin + glyph.x + bitmap->left;
        const int top = TTF_FontAscent(font()) - bitmap->top - glyph.y;
        for (int row = 0; row < bitmap->rows; ++row)
            for (int col = 0; col < bitmap->width; ++col)
                if (pixels[row * bitmap->width + col])
                    clusters.back().second.insert(std::make_pair(left + col, top + row));
    }
    return clusters;
}
} // namespace

// No character of a name in any of the 13 scripts is drawn as the missing-
// glyph box: each comes from the first font that has it, sits on the main
// font's baseline and fits the rows of a text.
TEST(FallbackFontsTest, EveryCharacterOfEveryScriptComesFromAFontThatHasIt)
{
    ASSERT_NE(nullptr, font());
    const int height = TTF_FontHeight(font());
    for (const Script& script : scripts())
    {
        SCOPED_TRACE(script.script);
        std::vector<CTextCache::T_PLACED> glyphs;
        ASSERT_EQ(script.full, CTextCache::instance()->placedGlyphs(font(), script.name, glyphs));
        const std::vector<Uint32> codes = charsOf(script.name);
        if (!script.full)
        {
            for (const Uint32 code : codes)
                EXPECT_NE(0, TTF_GlyphIsProvided(font(), static_cast<Uint16>(code))) << code;
            continue;
        }
        ASSERT_FALSE(glyphs.empty());
        for (const CTextCache::T_PLACED& glyph : glyphs)
        {
            EXPECT_NE(0u, glyph.index) << "box for character " << codes.at(glyph.cluster);
            ASSERT_LT(glyph.cluster, codes.size());
            // The font chosen is the first that has the character.
            const Uint32 code = codes[glyph.cluster];
            EXPECT_EQ(fonts()->fontFor(code), glyph.font) << code;
            const CFontSet::T_BITMAP* bitmap = fonts()->bitmap(glyph.font, glyph.index);
            ASSERT_NE(nullptr, bitmap);
            const int top = TTF_FontAscent(font()) - bitmap->top - glyph.y;
            if (bitmap->rows > 0)
            {
                EXPECT_GE(top, 0) << code;
                EXPECT_LE(top + bitmap->rows, height) << code;
            }
        }
    }
}

// Two names that differ only in their Chinese letters are two pictures.
TEST(FallbackFontsTest, NamesThatDifferInTheirChineseLettersLookDifferent)
{
    const SDL_Color& color = Globals::g_colorTextNormal;
    const CTextCache::T_IMAGE* novel =
        CTextCache::instance()->get(font(), "\xE5\xB0\x8F\xE8\xAF\xB4.txt", color);
    ASSERT_NE(nullptr, novel);
    const std::set<std::pair<int, int>> first = pixelsOf(novel);
    const CTextCache::T_IMAGE* game =
        CTextCache::instance()->get(font(), "\xE6\xB8\xB8\xE6\x88\x8F.txt", color);
    ASSERT_NE(nullptr, game);
    const std::set<std::pair<int, int>> second = pixelsOf(game);
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
}

// A run ends where the font changes, and its characters keep their order.
TEST(FallbackFontsTest, RunsSplitWhereTheFontChanges)
{
    struct Case
    {
        std::string text;
        std::vector<std::size_t> fonts;
    };
    // Font indices: 0 main, 1 Chinese, Japanese and Korean, 2 Thai,
    // 3 Devanagari.
    const std::vector<Case> cases = {
        {"ab\xE4\xB8\xAD\xE6\x96\x87"
         "cd",
         {0, 0, 1, 1, 0, 0}},
        {"\xE0\xB8\x81 x \xE0\xA4\x95", {2, 0, 0, 0, 3}},
        {"\xED\x95\x9C-\xE6\x97\xA5", {1, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<CTextCache::T_PLACED> glyphs;
        ASSERT_TRUE(CTextCache::instance()->placedGlyphs(font(), c.text, glyphs));
        ASSERT_EQ(c.fonts.size(), glyphs.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i)
        {
            EXPECT_EQ(i, glyphs[i].cluster);
            EXPECT_EQ(c.fonts[i], glyphs[i].font) << "character " << i;
            if (i > 0)
            {
                EXPECT_EQ(glyphs[i - 1].x + glyphs[i - 1].advance, glyphs[i].x);
            }
        }
    }
}

#ifdef COMMANDER_HARFBUZZ
// Devanagari shaped as HarfBuzz shapes it, by the desktop's program and the
// device's alike: ka, virama and ssa make one conjunct glyph, not three, and
// the vowel sign i, written after its consonants, is drawn before them.
TEST(FallbackFontsTest, DevanagariConjunctsAndVowelSignsAreShaped)
{
    // ka virama ssa i, space, ka i.
    const std::string text = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF "
                             "\xE0\xA4\x95\xE0\xA4\xBF";
    std::vector<CTextCache::T_PLACED> glyphs;
    ASSERT_TRUE(CTextCache::instance()->placedGlyphs(font(), text, glyphs));
    ASSERT_EQ(5u, glyphs.size());
    // The Devanagari font (the space is the main font's).
    for (std::size_t i = 0; i < glyphs.size(); ++i)
    {
        EXPECT_EQ(i == 2 ? 0u : 3u, glyphs[i].font) << "glyph " << i;
        EXPECT_NE(0u, glyphs[i].index) << "glyph " << i;
    }
    // Each syllable is one cluster: the sign i, then its consonants.
    EXPECT_EQ(std::vector<std::size_t>({0, 0, 4, 5, 5}),
              std::vector<std::size_t>({glyphs[0].cluster, glyphs[1].cluster, glyphs[2].cluster,
                                        glyphs[3].cluster, glyphs[4].cluster}));
    EXPECT_LT(glyphs[0].x, glyphs[1].x);
    EXPECT_LT(glyphs[3].x, glyphs[4].x);
    // The conjunct is a glyph of its own, not ka's.
    EXPECT_NE(glyphs[1].index, glyphs[4].index);
}
#endif

// Mixed texts in visual order, left to right, by the bidirectional algorithm
// with a left-to-right base: the characters of each glyph, left to right.
TEST(FallbackFontsTest, MixedTextsReadInVisualOrder)
{
    struct Case
    {
        std::string text;
        std::vector<std::size_t> order;
    };
    // Hebrew letters: alef U+05D0 ... he U+05D4.
    const std::string alef = "\xD7\x90", bet = "\xD7\x91", gimel = "\xD7\x92", dalet = "\xD7\x93",
                      he = "\xD7\x94";
    const std::vector<Case> cases = {
        // The name reads right to left; its extension follows it.
        {alef + bet + gimel + ".txt", {2, 1, 0, 3, 4, 5, 6}},
        // A Hebrew word inside Latin, the number after it with it.
        {"ab " + alef + bet + " 12", {0, 1, 2, 6, 7, 5, 4, 3}},
        // Digits inside Hebrew keep their own order.
        {alef + bet + " 12 " + gimel + dalet + he, {8, 7, 6, 5, 3, 4, 2, 1, 0}},
        // Latin inside Hebrew is read left to right at its place.
        {alef + " ab " + bet, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<CTextCache::T_PLACED> glyphs;
        ASSERT_TRUE(CTextCache::instance()->placedGlyphs(font(), c.text, glyphs));
        std::vector<std::size_t> order;
        for (const CTextCache::T_PLACED& glyph : glyphs)
            order.push_back(glyph.cluster);
        EXPECT_EQ(c.order, order);
        for (const CTextCache::T_PLACED& glyph : glyphs)
            EXPECT_NE(0u, glyph.index);
    }
}

// Cut to fit at every width, from the start, from the end and through a
// window, a text keeps whole clusters: each is drawn whole or not at all,
// nothing is drawn outside the room, and every cluster that fits is drawn.
TEST(FallbackFontsTest, CuttingToFitKeepsWholeClusters)
{
    const std::vector<std::string> texts = {
        // Thai with marks above and below its letters.
        "\xE0\xB8\x8D\xE0\xB8\xB5\xE0\xB9\x88\xE0\xB8\x9B\xE0\xB8\xB8\xE0\xB9\x88\xE0\xB8\x99 "
        "\xE0\xB8\x81\xE0\xB9\x87\xE0\xB8\x95\xE0\xB9\x89",
        // Devanagari with a conjunct and vowel signs.
        "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80 "
        "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF",
        // Joined Arabic, Chinese and Latin.
        "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 \xE5\xB0\x8F\xE8\xAF\xB4 ok",
    };
    const SDL_Color& color = Globals::g_colorTextNormal;
    CTextCache* cache = CTextCache::instance();
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        const CTextCache::T_IMAGE* whole = cache->get(font(), text, color);
        ASSERT_NE(nullptr, whole);
        ASSERT_LT(whole->w, 320);
        const auto clusters = clusterPixels(text, whole);
        const int w = whole->w;
        for (int show = 0; show < 3; ++show)
        {
            for (int room = 1; room <= w; ++room)
            {
                const CTextCache::T_IMAGE* part = NULL;
                int from = 0;
                if (show == 0)
                    part = cache->get(font(), text, color, CTextCache::T_SHOW_START, room);
                else if (show == 1)
                {
                    part = cache->get(font(), text, color, CTextCache::T_SHOW_END, room);
                    from = w - room;
                }
                else
                {
                    from = room / 3;
                    part = cache->get(font(), text, color, CTextCache::T_SHOW_WINDOW, room - from,
                                      from);
                }
                const int to = show == 2 ? room : (show == 0 ? room : w);
                if (part == NULL)
                    continue;
                ASSERT_EQ(w, part->w);
                const std::set<std::pair<int, int>> drawn = pixelsOf(part);
                std::set<std::pair<int, int>> expected;
                for (const auto& cluster : clusters)
                {
                    const std::set<std::pair<int, int>>& pixels = cluster.second;
                    const bool fits = std::all_of(pixels.begin(), pixels.end(),
                                                  [&](const std::pair<int, int>& p) {
                                                      return p.first >= from && p.first < to;
                                                  });
                    if (fits)
                        expected.insert(pixels.begin(), pixels.end());
                }
                ASSERT_EQ(expected, drawn) << "show " << show << ", room " << room;
            }
        }
    }
}

// A fallback font opens only when a text first needs it: Latin names open
// none, a Chinese one opens the main font and the first fallback only.
TEST(FallbackFontsTest, FallbackFontsOpenOnlyWhenATextNeedsThem)
{
    std::vector<CFontSet::T_FONT> list(1, CFontSet::T_FONT{"res/wy_scorpio.ttf", 10});
    const std::vector<CFontSet::T_FONT>& fallbacks = CResourceManager::fallbackFonts();
    list.insert(list.end(), fallbacks.begin(), fallbacks.end());
    CFontSet lazy(list);
    CTextCache* cache = CTextCache::instance();
    cache->setFontSet(font(), &lazy);
    const SDL_Color& color = Globals::g_colorTextNormal;
    for (const char* name : {"a.txt", "entry number 12.txt",
                             "Gr\xC3\xBC\xC3\x9F"
                             "e.txt",
                             "tab\tinside"})
        ASSERT_NE(nullptr, cache->get(font(), name, color));
    for (std::size_t i = 0; i < lazy.getNbFonts(); ++i)
        EXPECT_FALSE(lazy.isOpen(i)) << i;
    ASSERT_NE(nullptr, cache->get(font(), "\xE5\xB0\x8F\xE8\xAF\xB4.txt", color));
    EXPECT_TRUE(lazy.isOpen(0));
    EXPECT_TRUE(lazy.isOpen(1));
    for (std::size_t i = 2; i < lazy.getNbFonts(); ++i)
        EXPECT_FALSE(lazy.isOpen(i)) << i;
    cache->setFontSet(font(), fonts());
}

// A character that no font has is drawn as the main font's box, as before,
// and malformed bytes among fallback characters are drawn, not dropped.
TEST(FallbackFontsTest, CharactersNoFontHasAreBoxes)
{
    std::vector<CTextCache::T_PLACED> glyphs;
    // A private-use character, then Chinese, then a lone continuation byte.
    ASSERT_TRUE(
        CTextCache::instance()->placedGlyphs(font(), "\xEE\x80\x80\xE5\xB0\x8F\x80", glyphs));
    ASSERT_EQ(3u, glyphs.size());
    EXPECT_EQ(0u, glyphs[0].font);
    EXPECT_EQ(0u, glyphs[0].index);
    EXPECT_EQ(1u, glyphs[1].font);
    EXPECT_NE(0u, glyphs[1].index);
    EXPECT_EQ(0u, glyphs[2].font);
}
