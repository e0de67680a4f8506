// Operations on marked entries, the system menu and quitting, on the
// simulated device, checked on the screen and on the memory card.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "E2eHarness.h"

using namespace E2e;

namespace
{
std::string read(const std::string& path)
{
    std::string text;
    FILE* file = fopen(path.c_str(), "r");
    if (file == NULL)
        return "<missing>";
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, n);
    fclose(file);
    return text;
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The words of the memory card's line of `df -h`, as the program reads them.
std::vector<std::string> cardLine()
{
    std::vector<std::string> words;
    FILE* pipe = popen("df -h | grep /dev/mmcblk0p1", "r");
    char word[256];
    while (pipe != NULL && fscanf(pipe, "%255s", word) == 1)
        words.push_back(word);
    if (pipe != NULL)
        pclose(pipe);
    return words;
}

// Types a text on the on-screen keyboard from its first key, lower case
// letters only: moves the key cursor by the shortest way without wrapping.
void typeOnKeyboard(const std::string& text)
{
    int at = 0;
    for (char c : text)
    {
        const int key = c - 'a';
        const int row = key / 13, col = key % 13;
        for (int r = at / 13; r < row; ++r)
            tap("Down");
        for (int r = at / 13; r > row; --r)
            tap("Up");
        for (int k = at % 13; k < col; ++k)
            tap("Right");
        for (int k = at % 13; k > col; --k)
            tap("Left");
        tap("Control_L");
        at = key;
    }
}
} // namespace

TEST(Operations, CopyDeleteMakeDirectoryRenameDiskInfoAndQuit)
{
    resetCard();
    shell("mkdir -p /boot/local/dest && echo old > /boot/local/dest/a.txt");
    shell("cd /boot/local && echo new > a.txt && echo bee > b.txt && echo sea > c.txt");

    Program program;
    // Left: ".." dest a.txt b.txt c.txt. The right panel is shown dest.
    ASSERT_TRUE(
        waitFor([](const Screenshot& shot) { return nameOn(shot, kLeftX, 1, "dest", kTextDir); }));
    tap("Down");
    tap("Return");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return shot.showsText(kRightX, 3, "/boot/local/dest", kTextTitle) &&
               nameOn(shot, kRightX, 1, "a.txt", kTextNormal);
    }));

    // Mark a.txt and b.txt; the cursor ends on c.txt (row 4).
    tap("Down");
    tap("Escape");
    tap("Escape");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return nameOn(shot, kLeftX, 2, "a.txt", kTextSelected) &&
               nameOn(shot, kLeftX, 3, "b.txt", kTextSelected) && barOn(shot, kLeftX, 4, kBarFocus);
    }));

    // X: the operation menu level with the cursor row; copy; a.txt exists
    // in dest, so the overwrite question comes first.
    tap("space");
    const std::vector<std::string> menu = {"Copy >", "Move >", "Delete", "Disk used"};
    ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
        // The panel beneath has lost the focus: its bar, seen left of
        // the menu, is the one without focus.
        return showsDialog(shot, "2 selected:", menu, rowTop(4)) &&
               shot.is(kLeftX + 100, rowTop(4) + 7, kBarNoFocus);
    }));
    tap("Control_L");
    const std::vector<std::string> question = {"Overwrite a.txt?", "Yes", "Yes to all", "No",
                                               "Cancel"};
    ASSERT_TRUE(waitFor(
        [&](const Screenshot& shot) { return showsDialog(shot, "Question:", question, 0); }));
    tap("Control_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return nameOn(shot, kRightX, 2, "b.txt", kTextNormal) &&
               nameOn(shot, kLeftX, 2, "a.txt", kTextNormal);
    }));
    EXPECT_EQ("new\n", read("/boot/local/dest/a.txt"));
    EXPECT_EQ("bee\n", read("/boot/local/dest/b.txt"));
    EXPECT_EQ("new\n", read("/boot/local/a.txt"));

    // Delete c.txt, the highlighted entry: "No" first brings the menu back,
    // then "Yes" deletes.
    tap("space");
    const std::vector<std::string> single = {"Copy >", "Move >", "Rename", "Delete", "Disk used"};
    ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
        return showsDialog(shot, "1 selected:", single, rowTop(4));
    }));
    tap("Down");
    tap("Down");
    tap("Down");
    tap("Control_L");
    const Box menuBox = dialogBox("1 selected:", single, rowTop(4));
    const int deleteRow = menuBox.y + 15 * 3 + 17;
    const std::vector<std::string> yesNo = {"Yes", "No"};
    ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
        return showsDialog(shot, "", yesNo, deleteRow, menuBox.x + menuBox.w - 2);
    }));
    tap("Down");
    tap("Control_L");
    ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
        return showsDialog(shot, "1 selected:", single, rowTop(4)) &&
               !showsDialog(shot, "", yesNo, deleteRow, menuBox.x + menuBox.w - 2);
    }));
    EXPECT_TRUE(exists("/boot/local/c.txt"));
    tap("Control_L");
    ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
        return showsDialog(shot, "", yesNo, deleteRow, menuBox.x + menuBox.w - 2);
    }));
    tap("Control_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return nameOn(shot, kLeftX, 3, "b.txt", kTextNormal) && barOn(shot, kLeftX, 3, kBarFocus) &&
               shot.count(kLeftX, rowTop(4), 150, 15, kWhite) == 150 * 15;
    }));
    EXPECT_FALSE(exists("/boot/local/c.txt"));

    // Y, "New directory": type "new" on the keyboard and accept with start.
    tap("Shift_L");
    const std::vector<std::string> system = {"Select all",        "Select none", "New directory",
                                             "Disk info",         "Quit",        "Sort by...",
                                             "Hide hidden files", "Find..."};
    ASSERT_TRUE(waitFor(
        [&](const Screenshot& shot) { return showsDialog(shot, "System:", system, rowTop(3)); }));
    tap("Down");
    tap("Down");
    tap("Control_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return shot.showsText(
            160 - textWidth("A-input B-cancel start-ok L/R-change Y-backspace X-space") / 2, 228,
            "A-input B-cancel start-ok L/R-change Y-backspace X-space", kTextTitle);
    }));
    typeOnKeyboard("new");
    ASSERT_TRUE(waitFor(
        [](const Screenshot& shot) { return shot.showsText(33, 102, "new", kTextNormal); }));
    tap("Return");
    ASSERT_TRUE(
        waitFor([](const Screenshot& shot) { return nameOn(shot, kLeftX, 2, "new", kTextDir); }));
    EXPECT_TRUE(exists("/boot/local/new"));

    // The cursor kept its index, now on a.txt: rename it to "az" with four
    // backspaces and a z.
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kLeftX, 3, kBarFocus) && nameOn(shot, kLeftX, 3, "a.txt", kTextNormal);
    }));
    tap("space");
    tap("Down");
    tap("Down");
    tap("Control_L");
    ASSERT_TRUE(waitFor(
        [](const Screenshot& shot) { return shot.showsText(33, 102, "a.txt", kTextNormal); }));
    for (int i = 0; i < 4; ++i)
        tap("Shift_L");
    typeOnKeyboard("z");
    ASSERT_TRUE(
        waitFor([](const Screenshot& shot) { return shot.showsText(33, 102, "az", kTextNormal); }));
    tap("Return");
    ASSERT_TRUE(
        waitFor([](const Screenshot& shot) { return nameOn(shot, kLeftX, 3, "az", kTextNormal); }));
    EXPECT_EQ("new\n", read("/boot/local/az"));
    EXPECT_FALSE(exists("/boot/local/a.txt"));

    // Disk information of the memory card, as df prints it.
    const std::vector<std::string> df = cardLine();
    ASSERT_GE(df.size(), 5u);
    tap("Shift_L");
    for (int i = 0; i < 3; ++i)
        tap("Down");
    tap("Control_L");
    const std::vector<std::string> info = {"Size: " + df[1], "Used: " + df[2] + " (" + df[4] + ")",
                                           "Available: " + df[3], "OK"};
    ASSERT_TRUE(waitFor(
        [&](const Screenshot& shot) { return showsDialog(shot, "Disk information:", info, 0); }));
    // Keys queued in the frame that closes a dialog still go to the dialog:
    // wait until it is gone.
    tap("Control_L");
    ASSERT_TRUE(waitFor(
        [&](const Screenshot& shot) { return !showsDialog(shot, "Disk information:", info, 0); }));

    // Quit: the process ends with status 0.
    tap("Shift_L");
    ASSERT_TRUE(waitFor(
        [&](const Screenshot& shot) { return showsDialog(shot, "System:", system, rowTop(3)); }));
    for (int i = 0; i < 4; ++i)
        tap("Down");
    tap("Control_L");
    EXPECT_EQ(0, program.waitExit());
}
