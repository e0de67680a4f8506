#include <gtest/gtest.h>

#include "CShowPacing.h"

namespace
{
struct T_STEP
{
    Uint32 now;
    bool due;
    bool shown;
};

// Frames fed one after the other to a pacing started at `start`.
void expectSteps(const Uint32 start, const T_STEP* steps, const std::size_t count)
{
    CShowPacing pacing(start);
    EXPECT_FALSE(pacing.isShown());
    for (std::size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(testing::Message() << "frame at " << steps[i].now);
        EXPECT_EQ(steps[i].due, pacing.due(steps[i].now));
        EXPECT_EQ(steps[i].shown, pacing.isShown());
    }
}
} // namespace

TEST(ShowPacingTest, HiddenFor300MsThenRedrawnEvery200Ms)
{
    const T_STEP steps[] = {
        {1000, false, false},
        {1299, false, false},
        {1300, true, true},
        {1301, false, true},
        {1499, false, true},
        {1500, true, true},
        {1650, false, true},
        {1700, true, true},
        // A late frame restarts the 200 ms from itself.
        {2000, true, true},
        {2199, false, true},
        {2200, true, true},
    };
    expectSteps(1000, steps, sizeof(steps) / sizeof(steps[0]));
}

TEST(ShowPacingTest, ShowsAtTheFirstFrameAfterTheDelayAndAcrossTheTickWrap)
{
    // The first frame may come well after 300 ms; it shows and draws once.
    const T_STEP late[] = {{5000, true, true}, {5100, false, true}, {5200, true, true}};
    expectSteps(0, late, sizeof(late) / sizeof(late[0]));

    // SDL ticks wrap after 49 days; the pacing counts differences.
    const Uint32 start = 0xFFFFFF00u;
    const T_STEP wrap[] = {{start + 299u, false, false},
                           {start + 300u, true, true},
                           {start + 499u, false, true},
                           {start + 500u, true, true}};
    expectSteps(start, wrap, sizeof(wrap) / sizeof(wrap[0]));
}
