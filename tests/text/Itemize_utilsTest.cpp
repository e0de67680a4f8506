// Each character's font, and the runs of one font, level and script.
#include <gtest/gtest.h>
#include <vector>

#include "Bidi_utils.h"
#include "CResourceManager.h"
#include "CTextCache.h"
#include "Itemize_utils.h"

namespace
{
// Font indices of the set: 0 main, 1 Chinese, Japanese and Korean, 2 Thai,
// 3 Devanagari, 4 symbols.
std::vector<std::size_t> fontsOf(const std::vector<Uint32>& codes)
{
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiLevel> levels;
    Bidi_utils::embeddingLevels(codes, types, levels);
    std::vector<std::size_t> fonts;
    Itemize_utils::chooseFonts(codes, types, *CResourceManager::instance()->getFontSet(), fonts);
    return fonts;
}
} // namespace

// A mark goes with its base when the base's font has it; one that the
// base's font lacks comes from a font that has it, never drawn as a box.
TEST(Itemize_utilsTest, AMarkComesFromItsBasesFontOnlyWhenThatFontHasIt)
{
    struct Case
    {
        const char* name;
        std::vector<Uint32> codes;
        std::vector<std::size_t> fonts;
    };
    const std::vector<Case> cases = {
        {"acute on e", {'e', 0x0301}, {0, 0}},
        {"Thai tone mark on a Thai letter", {0x0E01, 0x0E48}, {2, 2}},
        {"Devanagari nukta on ka", {0x0915, 0x093C}, {3, 3}},
        // The main font has no Thai: the mark takes the Thai font.
        {"Thai tone mark on a Latin letter", {'a', 0x0E48}, {0, 2}},
        // The Thai font has no acute; the main font has.
        {"acute on a Thai letter", {0x0E01, 0x0301}, {2, 0}},
        // Joiners stay with the character before them whatever the font.
        {"joiner after Devanagari", {0x0915, 0x200D}, {3, 3}},
    };
    CFontSet* fonts = CResourceManager::instance()->getFontSet();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::size_t> chosen = fontsOf(c.codes);
        EXPECT_EQ(c.fonts, chosen);
        for (std::size_t i = 0; i < c.codes.size(); ++i)
        {
            if (c.codes[i] != 0x200D)
            {
                EXPECT_TRUE(fonts->hasGlyph(chosen[i], c.codes[i])) << i;
            }
        }
    }
    // Drawn: no glyph of the Latin letter with the Thai mark is a box.
    std::vector<CTextCache::T_PLACED> glyphs;
    ASSERT_TRUE(CTextCache::instance()->placedGlyphs(CResourceManager::instance()->getFont(),
                                                     "a\xE0\xB9\x88.txt", glyphs));
    for (const CTextCache::T_PLACED& glyph : glyphs)
        EXPECT_NE(0u, glyph.index) << "cluster " << glyph.cluster;
}

TEST(Itemize_utilsTest, RunsSplitByFontLevelAndScript)
{
    struct Case
    {
        const char* name;
        std::vector<Uint32> codes;
        // Start and end of each run.
        std::vector<std::pair<std::size_t, std::size_t>> runs;
    };
    const std::vector<Case> cases = {
        {"one font", {'a', 'b', ' ', 'c'}, {{0, 4}}},
        {"font changes", {'a', 0x4E2D, 0x6587, 'b'}, {{0, 1}, {1, 3}, {3, 4}}},
        // Hebrew and Latin in the main font: the level splits them.
        {"level changes", {'a', ' ', 0x05D0, 0x05D1}, {{0, 2}, {2, 4}}},
#ifdef COMMANDER_HARFBUZZ
        // Greek and Cyrillic in the main font at one level: the script does.
        {"script changes", {0x03B1, 0x03B2, 0x0431, 0x0432}, {{0, 2}, {2, 4}}},
#endif
        // A mark and a digit stay in the run they are in.
        {"common characters stay", {0x0E01, 0x0E48, 0x0E02}, {{0, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<FriBidiCharType> types;
        std::vector<FriBidiLevel> levels;
        Bidi_utils::embeddingLevels(c.codes, types, levels);
        std::vector<std::size_t> fonts;
        Itemize_utils::chooseFonts(c.codes, types, *CResourceManager::instance()->getFontSet(),
                                   fonts);
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        for (const Itemize_utils::T_ITEM& item : Itemize_utils::itemize(c.codes, levels, fonts))
            runs.emplace_back(item.start, item.end);
        EXPECT_EQ(c.runs, runs);
    }
}
