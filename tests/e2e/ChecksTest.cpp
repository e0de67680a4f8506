// The checks before a copy on the simulated device: a folder copied into
// itself is refused, and a copy that does not fit on the card writes nothing.
#include <gtest/gtest.h>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "E2eHarness.h"

using namespace E2e;

namespace
{
// Free bytes of the card, with grouped digits as the program shows sizes.
std::string cardFree()
{
    struct statvfs info;
    if (statvfs("/boot/local", &info) != 0)
        return "?";
    std::string digits =
        std::to_string(static_cast<unsigned long long>(info.f_bavail) * info.f_frsize);
    for (long i = static_cast<long>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::string::size_type>(i), ",");
    return digits;
}
} // namespace

TEST(Checks, AFolderIntoItselfIsRefusedAndACopyThatDoesNotFitWritesNothing)
{
    resetCard();
    // The card is 64 MiB: a 40 MiB file cannot be copied once more.
    shell("mkdir -p /boot/local/games/saves && echo save > /boot/local/games/saves/slot1");
    shell("head -c 41943040 /dev/zero > /boot/local/big.bin");

    Program program;
    // Left: ".." games big.bin. The right panel is shown games.
    ASSERT_TRUE(
        waitFor([](const Screenshot& shot) { return nameOn(shot, kLeftX, 1, "games", kTextDir); }));
    tap("Down");
    tap("Return");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return shot.showsText(kRightX, 3, "/boot/local/games", kTextTitle) &&
               nameOn(shot, kRightX, 1, "saves", kTextDir);
    }));

    // Copy games into games: refused with a message, nothing is written.
    const std::vector<std::string> menu = {"Copy >", "Move >", "Rename", "Delete", "Disk used"};
    tap("space");
    ASSERT_TRUE(waitFor(
        [&](const Screenshot& shot) { return showsDialog(shot, "1 selected:", menu, rowTop(1)); }));
    tap("Control_L");
    const std::vector<std::string> refused = {"Cannot copy a folder into itself:", "games", "OK"};
    ASSERT_TRUE(
        waitFor([&](const Screenshot& shot) { return showsDialog(shot, "Error:", refused, 0); }));
    tap("Control_L");
    ASSERT_TRUE(
        waitFor([&](const Screenshot& shot) { return !showsDialog(shot, "Error:", refused, 0); }));
    EXPECT_FALSE(access("/boot/local/games/games", F_OK) == 0);

    // Copy big.bin into games: the space message, and no cut copy.
    const std::string free = cardFree();
    tap("Down");
    tap("space");
    ASSERT_TRUE(waitFor(
        [&](const Screenshot& shot) { return showsDialog(shot, "1 selected:", menu, rowTop(2)); }));
    tap("Control_L");
    const std::vector<std::string> space = {"Not enough space:", "Needed: 41,943,040",
                                            "Free: " + free, "OK"};
    ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
        return showsDialog(shot, "Error:", space, 0);
    })) << "free: "
        << free;
    tap("Control_L");
    ASSERT_TRUE(
        waitFor([&](const Screenshot& shot) { return !showsDialog(shot, "Error:", space, 0); }));
    EXPECT_FALSE(access("/boot/local/games/big.bin", F_OK) == 0);
    EXPECT_EQ(free, cardFree());
}
