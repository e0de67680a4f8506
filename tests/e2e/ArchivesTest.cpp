// Extracting an archive from the file menu, on the simulated device, checked
// on the screen and on the memory card.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "E2eHarness.h"

using namespace E2e;

TEST(Archives, ExtractHereShowsTheNewFolderInBothPanels)
{
    resetCard();
    shell("rm -rf /tmp/e2e-pack && mkdir -p /tmp/e2e-pack/game/data && "
          "echo level > /tmp/e2e-pack/game/data/level.txt && echo top > /tmp/e2e-pack/top.txt && "
          "cd /tmp/e2e-pack && zip -qr /boot/local/game.zip game top.txt && rm -rf /tmp/e2e-pack");

    Program program;
    // Both panels: ".." game.zip.
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return nameOn(shot, kLeftX, 1, "game.zip", kTextNormal) &&
               nameOn(shot, kRightX, 1, "game.zip", kTextNormal);
    }));
    tap("Down");
    tap("Control_L");
    // Both panels show one directory: no "Extract to".
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return showsDialog(shot, "game.zip:", {"View", "Execute", "Extract here"}, rowTop(1));
    }));
    tap("Down");
    tap("Down");
    tap("Control_L");
    // Folders first: ".." game game.zip top.txt, in both panels.
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return nameOn(shot, kLeftX, 1, "game", kTextDir) &&
               nameOn(shot, kRightX, 1, "game", kTextDir) &&
               nameOn(shot, kLeftX, 3, "top.txt", kTextNormal);
    }));
    std::string listing;
    EXPECT_EQ(0, runCapturing("cat /boot/local/game/data/level.txt /boot/local/top.txt && "
                              "ls -A /boot/local",
                              listing));
    EXPECT_EQ("level\ntop\ngame\ngame.zip\ntop.txt\n", listing) << "no temporary folder left";
}
