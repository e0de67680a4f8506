/*
 * Checks CRateMeter, which turns samples of milliseconds and bytes done into a "rate, time left"
 * text, and the progress window that shows it. The meter stays silent until a full second of
 * progress has been measured, then moves its rate toward each new second's bytes, while the time
 * left follows every byte count. A hold restarts the period, and reset empties the text. The last
 * test runs a real copy under a clock the test sets, so the moment the text appears is exact.
 */
#include <gtest/gtest.h>

#include <functional>
#include <poll.h>
#include <string>
#include <vector>

#include "COperation.h"
#include "CProgressWindow.h"
#include "CRateMeter.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "ProgressBox_utils.h"
#include "SlowCommand.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// One step of a case: the clock in milliseconds and the bytes done at that moment.
struct Sample
{
    long long ms;
    File_utils::T_SIZE done;
    // The text right after this sample.
    const char* text;
    // The work was held for an answer before this sample.
    bool held = false;
};

TEST(CRateMeterTest, TellsRateAndTimeLeftOnceASecondOfProgressIsMeasured)
{
    const struct
    {
        const char* what;
        File_utils::T_SIZE total;
        // In the first case the second runs from 500 ms, the last sample with no bytes, so at 1500
        // ms it holds 2 MB: 2.0 MB/s, and the 8 MB left take 4 s. At 2500 ms the rate moves a
        // third of the way toward that second's 3 MB/s, to 2.33, and 5 MB / 2.33 MB/s is 2.1 s,
        // rounded up to 0:03.
        std::vector<Sample> samples;
    } cases[] = {
        {"the first second, then smoothed",
         10000000,
         {
             {0, 0, ""},
             {500, 0, ""}, // no byte moved: the first second has not begun
             {700, 1000000, ""},
             {1499, 2000000, ""},
             {1500, 2000000, "2.0 MB/s, 0:04 left"},
             {2000, 3000000, "2.0 MB/s, 0:04 left"}, // 3.5 s, rounded up
             // 3 MB in that second: a third of the way from 2 MB/s.
             {2500, 5000000, "2.3 MB/s, 0:03 left"},
             {3500, 5000000, "1.6 MB/s, 0:04 left"},  // a second without progress
             {5500, 10000000, "2.0 MB/s, 0:00 left"}, // two seconds: half of the way
         }},
        {"bytes a second, minutes left", 1000000, {{0, 0, ""}, {1000, 500, "500 B/s, 33:19 left"}}},
        {"kilobytes", 100000, {{0, 0, ""}, {2000, 25000, "12.5 kB/s, 0:06 left"}}},
        {"hours left", 10000000000ULL, {{0, 0, ""}, {1000, 1000000, "1.0 MB/s, 2:46:39 left"}}},
        {"nothing moved in the first second",
         1000,
         {{0, 0, ""},
          {1000, 0, ""},
          {5000, 0, ""},
          {5400, 100, ""},
          {6000, 300, "300 B/s, 0:03 left"}}},
        {"measured anew",
         100000,
         {{0, 0, ""},
          {1000, 50000, "50.0 kB/s, 0:01 left"},
          {1100, 20000, ""},
          {2099, 40000, ""},
          {2100, 40000, "20.0 kB/s, 0:03 left"}}},
        {"held for an answer",
         10000,
         {{0, 0, ""},
          {1000, 1000, "1.0 kB/s, 0:09 left"},
          {60000, 1000, "1.0 kB/s, 0:09 left", true},
          {61000, 3000, "1.3 kB/s, 0:06 left"}}},
        {"below a byte a second",
         100,
         {{0, 0, ""}, {10000, 4, ""}, {20000, 14, "1 B/s, 1:36 left"}}},
    };
    // Each case gets a fresh meter. The held case restarts the period before its sample, so the 59
    // s wait does not count: 2 kB in the next second moves the rate from 1.0 to 1.3 kB/s, and 7 kB
    // take 6 s.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CRateMeter meter;
        for (const Sample& sample : c.samples)
        {
            if (sample.held)
                meter.restartPeriod();
            meter.sample(sample.ms, sample.done);
            EXPECT_EQ(sample.text, meter.getText(sample.done, c.total)) << "at " << sample.ms;
        }
        // Whatever was measured, reset brings the text back to empty.
        meter.reset();
        EXPECT_EQ("", meter.getText(0, c.total));
    }
}

TEST(CRateMeterTest, RatesInStepsOfAThousandAndTimesInMinutesOrHours)
{
    // B/s are whole and kB/s one decimal; 999.5 rounds to 1000 and so shows as 1.0 kB/s, while
    // MB/s stays the last unit even past 1000.
    const struct
    {
        double rate;
        const char* text;
    } rates[] = {
        {0.5, "1 B/s"},       {999.4, "999 B/s"},      {999.5, "1.0 kB/s"},
        {12449, "12.4 kB/s"}, {12450, "12.5 kB/s"},    {999949, "999.9 kB/s"},
        {999950, "1.0 MB/s"}, {12400000, "12.4 MB/s"}, {1234567890, "1234.6 MB/s"},
    };
    for (const auto& r : rates)
        EXPECT_EQ(r.text, CRateMeter::formatRate(r.rate)) << r.rate;
    // Minutes and seconds below an hour, hours in front from 3600 s on, with no cap on the hours.
    const struct
    {
        unsigned long long seconds;
        const char* text;
    } times[] = {
        {0, "0:00"},       {59, "0:59"},        {60, "1:00"},          {3599, "59:59"},
        {3600, "1:00:00"}, {36061, "10:01:01"}, {360000, "100:00:00"},
    };
    for (const auto& t : times)
        EXPECT_EQ(t.text, CRateMeter::formatDuration(t.seconds)) << t.seconds;
}

// The progress window of a real copy, its clock given by the test: a stand-in
// for cp writes the file in four pieces when the test lets it.
TEST(ProgressTimeLeftTest, TheCopysBoxShowsItAtTheEndOfTheTitleBand)
{
    TempDir src;
    TempDir dst;
    TempDir tools;
    writeFile(src / "film", std::string(4 * 16384, 'f'));
    SlowCommand slow(tools.path(), "cp", SlowCommand::T_MODE_CHUNKS, 4);
    COperation operation(COperation::T_KIND_COPY, {src / "film"}, dst.path());
    const COperation::T_PROGRESS& progress = operation.getProgress();
    // The window reads this clock through its lambda, so every update sees the value set here.
    long long now = 0;
    bool timeLeftWhileSyncing = false;
    {
        CProgressWindow window(
            operation, [] {}, [&now] { return now; });
        // Updates the window, waiting 1 ms between passes, for at most 600000 passes; once the
        // copy is done, the condition alone decides the result. Each pass also notes any time left
        // shown during syncing.
        const auto driveUntil = [&](const std::function<bool()>& condition) {
            for (long pass = 0; pass < 600000; ++pass)
            {
                if (condition())
                    return true;
                window.update();
                timeLeftWhileSyncing =
                    timeLeftWhileSyncing || (progress.phase == COperation::T_PHASE_SYNCING &&
                                             !window.getTimeLeft().empty());
                if (operation.getState() == COperation::T_STATE_DONE)
                    return condition();
                poll(NULL, 0, 1);
            }
            return false;
        };
        window.update();
        ASSERT_TRUE(slow.waitReady());
        ASSERT_TRUE(driveUntil(
            [&] { return progress.done == 16384 && progress.totalKnown && window.isShown(); }));
        EXPECT_EQ("", window.getTimeLeft());
        // 16384 bytes were done at 0 ms, so 999 ms is still short of a measured second.
        now = 999;
        window.update();
        EXPECT_EQ("", window.getTimeLeft());
        now = 1000;
        window.update();
        // 16384 B in 1 s is 16.4 kB/s, and the 49152 bytes left take 3 s.
        const std::string text = "16.4 kB/s, 0:03 left";
        EXPECT_EQ(text, window.getTimeLeft());

        // Right-aligned on the title band, "Copying" where it always was.
        clearScreen(0, 0, 0);
        window.render(true);
        TTF_Font* font = CResourceManager::instance()->getFont();
        const int top = ProgressBox_utils::top(5);
        const int right = ProgressBox_utils::kTextX + ProgressBox_utils::kTextWidth;
        EXPECT_TRUE(textDrawnAt(ProgressBox_utils::kTextX, top + 3, font, "Copying",
                                Globals::g_colorTextTitle));
        EXPECT_TRUE(textDrawnAt(right - textWidth(font, text), top + 3, font, text,
                                Globals::g_colorTextTitle));

        // Three more go and waitReady pairs, then a final go, matching the four pieces given to
        // SlowCommand above.
        for (int chunk = 2; chunk <= 4; ++chunk)
        {
            slow.go();
            ASSERT_TRUE(slow.waitReady());
        }
        slow.go();
        ASSERT_TRUE(driveUntil([&] { return operation.getState() == COperation::T_STATE_DONE; }));
    }
    EXPECT_FALSE(timeLeftWhileSyncing);
    EXPECT_EQ(std::string(4 * 16384, 'f'), readFile(dst / "film"));
}
} // namespace
