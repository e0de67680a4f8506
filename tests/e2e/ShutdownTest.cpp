// The program at rest on the simulated device ends on SIGTERM, SIGHUP and
// SIGINT as "Quit" ends it: status 0, the screen given back.
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "E2eHarness.h"

using namespace E2e;

TEST(Shutdown, AtRestEachSignalEndsTheProgramWithStatusZero)
{
    resetCard();
    shell("touch /boot/local/a");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
    {
        SCOPED_TRACE(strsignal(signal));
        Program program;
        ASSERT_TRUE(waitFor([](const Screenshot& shot) {
            return shot.showsText(1 + 16, 19 + 15, "a", kTextNormal);
        }));
        ASSERT_EQ(0, kill(program.pid(), signal));
        EXPECT_EQ(0, program.waitExit());
        EXPECT_EQ("", program.standardError());
    }
}
