// Levels and visual order by the bidirectional algorithm, left to right at
// the base.
#include <gtest/gtest.h>
#include <vector>

#include "Bidi_utils.h"

// Each case gives code points and expects one embedding level per code point; the FriBidiLevel
// values are widened to int to compare.
TEST(Bidi_utilsTest, LevelsWithALeftToRightBase)
{
    struct Case
    {
        const char* name;
        std::vector<Uint32> codes;
        std::vector<int> levels;
    };
    // Hebrew alef and bet, Arabic alef and beh.
    const Uint32 alef = 0x05D0, bet = 0x05D1, aAlef = 0x0627, beh = 0x0628;
    // Odd levels are right to left. Hebrew gets 1 inside a level-0 line, ASCII digits after Arabic
    // rise to 2, and trailing blanks or a tab return to 0.
    const std::vector<Case> cases = {
        {"Latin", {'a', 'b', ' ', 'c'}, {0, 0, 0, 0}},
        {"Hebrew in Latin", {'a', ' ', alef, bet, ' ', 'b'}, {0, 0, 1, 1, 0, 0}},
        {"Arabic with its digits", {aAlef, beh, ' ', '1', '2'}, {1, 1, 1, 2, 2}},
        {"whitespace at the end goes back to the base", {alef, bet, ' ', ' '}, {1, 1, 0, 0}},
        {"a tab and the blanks before it go back to the base",
         {alef, ' ', '\t', bet},
         {1, 0, 0, 1}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<FriBidiCharType> types;
        std::vector<FriBidiLevel> levels;
        Bidi_utils::embeddingLevels(c.codes, types, levels);
        // ASSERT ends the test on a size mismatch, before levels are compared.
        ASSERT_EQ(c.codes.size(), types.size());
        EXPECT_EQ(c.levels, std::vector<int>(levels.begin(), levels.end()));
    }
}

TEST(Bidi_utilsTest, RunsInVisualOrder)
{
    struct Case
    {
        std::vector<Uint8> levels;
        std::vector<std::size_t> order;
    };
    // Each run at level k or above is reversed, from the highest level down: for {0,1,2,1,0} the
    // level-2 entry alone stays, then entries 1 to 3 reverse, giving 0,3,2,1,4.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 1, 2}},
        {{0, 1, 1, 0}, {0, 2, 1, 3}},
        // Numbers inside right-to-left text keep their own order.
        {{1, 2, 1}, {2, 1, 0}},
        {{0, 1, 2, 1, 0}, {0, 3, 2, 1, 4}},
        {{1}, {0}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.order, Bidi_utils::visualOrder(c.levels));
}
