// The file menu on the simulated device: viewing a text file, the size
// limit, and running a script in place of the file manager.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "E2eHarness.h"

using namespace E2e;

namespace
{
// Text row i of the viewer.
bool viewerRow(const Screenshot& shot, int i, const std::string& text)
{
    // Rows start at 18 and step by 13, so row 16 of the viewer is checked at 226.
    return shot.showsText(1, 18 + 13 * i, text, kTextNormal);
}

std::string lineName(int i)
{
    char name[32];
    snprintf(name, sizeof(name), "line %03d", i);
    return name;
}
} // namespace

TEST(ViewAndExecute, ViewerPagesAndLeavesCursorAndMarksAsTheyWere)
{
    resetCard();
    shell("cd /boot/local && for i in $(seq 0 99); do printf 'line %03d\\n' $i; done > text.txt");
    shell("cd /boot/local && touch a.txt && truncate -s 16777217 big.bin");
    Program program;
    // ".." a.txt big.bin text.txt: mark a.txt, which moves the cursor down;
    // then down to text.txt.
    ASSERT_TRUE(waitFor(
        [](const Screenshot& shot) { return nameOn(shot, kLeftX, 3, "text.txt", kTextNormal); }));
    tap("Down");
    tap("Escape");
    tap("Down");
    // ".." takes row 0, so text.txt is on row 3 after a.txt (row 1) was marked and big.bin (row 2)
    // was passed.
    ASSERT_TRUE(waitFor([](const Screenshot& shot) { return barOn(shot, kLeftX, 3, kBarFocus); }));

    // A on a file: the file menu, titled with its name.
    tap("Control_L");
    const std::vector<std::string> menu = {"View", "Execute"};
    // The menu's position grows by 15 per list row from 17. text.txt on row 3 gives 62. The Error
    // dialogs below pass 0.
    ASSERT_TRUE(waitFor(
        [&](const Screenshot& shot) { return showsDialog(shot, "text.txt:", menu, 17 + 15 * 3); }));
    // The second A picks the first entry, View.
    tap("Control_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return shot.showsText(1, 3, "/boot/local/text.txt", kTextTitle) &&
               viewerRow(shot, 0, lineName(0)) && viewerRow(shot, 16, lineName(16));
    }));
    // Page down twice, then down once: line 33 on the top row.
    tap("BackSpace");
    tap("BackSpace");
    tap("Down");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return viewerRow(shot, 0, lineName(33)) && viewerRow(shot, 16, lineName(49));
    }));
    // B closes: cursor and marks as before.
    tap("Alt_L");
    // The cursor is still on row 3. a.txt keeps its mark and text.txt is still unmarked, so
    // viewing touched neither.
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kLeftX, 3, kBarFocus) &&
               nameOn(shot, kLeftX, 1, "a.txt", kTextSelected) &&
               nameOn(shot, kLeftX, 3, "text.txt", kTextNormal);
    }));

    // One byte over 16 MiB: the viewer refuses with a message.
    tap("Up");
    tap("Control_L");
    ASSERT_TRUE(waitFor(
        [&](const Screenshot& shot) { return showsDialog(shot, "big.bin:", menu, 17 + 15 * 2); }));
    tap("Control_L");
    const std::vector<std::string> message = {"File is too big!", "OK"};
    ASSERT_TRUE(
        waitFor([&](const Screenshot& shot) { return showsDialog(shot, "Error:", message, 0); }));
    tap("Control_L");
    // After the refusal the cursor stays on big.bin (row 2), and the mark on a.txt is kept.
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kLeftX, 2, kBarFocus) && nameOn(shot, kLeftX, 1, "a.txt", kTextSelected);
    }));
}

TEST(ViewAndExecute, ExecuteReplacesTheFileManagerByTheScript)
{
    resetCard();
    // Spaces in both the folder and the script name check that the path reaches the shell whole.
    shell("mkdir -p '/boot/local/my games'");
    // The script records its working directory and SDL_NOMOUSE, then exits with 7, a status the
    // file manager does not give.
    shell("printf '#!/bin/sh\\npwd > /boot/local/marker\\necho \"$SDL_NOMOUSE\" >> "
          "/boot/local/marker\\n"
          "exit 7\\n' > '/boot/local/my games/run me.sh' && chmod +x '/boot/local/my games/run "
          "me.sh'");
    Program program;
    ASSERT_TRUE(waitFor(
        [](const Screenshot& shot) { return nameOn(shot, kLeftX, 1, "my games", kTextDir); }));
    // Down to "my games" on row 1 and A to enter it. Then Down to the script on row 1, under "..".
    tap("Down");
    tap("Control_L");
    tap("Down");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kLeftX, 1, kBarFocus) &&
               nameOn(shot, kLeftX, 1, "run me.sh", kTextNormal);
    }));
    tap("Control_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return showsDialog(shot, "run me.sh:", {"View", "Execute"}, 17 + 15);
    }));
    tap("Down");
    tap("Control_L");
    // The script's own exit status ends the process: the shell running the
    // script took the file manager's place.
    EXPECT_EQ(7, program.waitExit());
    FILE* marker = fopen("/boot/local/marker", "r");
    ASSERT_TRUE(marker != NULL);
    char text[256] = {0};
    // "/boot/local/my games\n1\n" is 23 bytes. The buffer was zeroed and at most 255 bytes are
    // read, so the text stays terminated for the comparison below. It shows the script ran in its
    // own folder with SDL_NOMOUSE set to 1.
    EXPECT_EQ(sizeof("/boot/local/my games\n1\n") - 1, fread(text, 1, sizeof(text) - 1, marker));
    fclose(marker);
    EXPECT_STREQ("/boot/local/my games\n1\n", text);
}

TEST(ViewAndExecute, ExecuteOfAPlainTextFileShowsAnErrorAndTheProgramGoesOn)
{
    resetCard();
    // Mode 644 leaves the file without an execute bit, so running it fails with "Permission
    // denied".
    shell("cd /boot/local && printf 'notes\\n' > notes.txt && chmod 644 notes.txt");
    Program program;
    ASSERT_TRUE(waitFor(
        [](const Screenshot& shot) { return nameOn(shot, kLeftX, 1, "notes.txt", kTextNormal); }));
    tap("Down");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) { return barOn(shot, kLeftX, 1, kBarFocus); }));
    tap("Control_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return showsDialog(shot, "notes.txt:", {"View", "Execute"}, 17 + 15);
    }));
    tap("Down");
    tap("Control_L");
    const std::vector<std::string> message = {"Cannot execute notes.txt", "Permission denied",
                                              "OK"};
    ASSERT_TRUE(
        waitFor([&](const Screenshot& shot) { return showsDialog(shot, "Error:", message, 0); }));
    tap("Control_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return barOn(shot, kLeftX, 1, kBarFocus) &&
               nameOn(shot, kLeftX, 1, "notes.txt", kTextNormal);
    }));
    EXPECT_TRUE(program.running());
}

TEST(ViewAndExecute, ViewOnAPipeOrADeviceShowsAMessageAndTheProgramGoesOn)
{
    resetCard();
    // A FIFO and a link to /dev/zero: neither is a regular file, so the viewer must refuse both
    // instead of reading them.
    shell("cd /boot/local && printf 'hello\\n' > note.txt && mkfifo pipe && ln -s /dev/zero zero");
    Program program;
    // ".." note.txt pipe zero
    ASSERT_TRUE(waitFor(
        [](const Screenshot& shot) { return nameOn(shot, kLeftX, 3, "zero", kTextNormal); }));
    const std::vector<std::string> menu = {"View", "Execute"};
    const std::vector<std::string> message = {"File cannot be viewed!", "OK"};
    const struct
    {
        const char* name;
        int row;
    } nodes[] = {{"pipe", 2}, {"zero", 3}};
    // This first Down reaches note.txt on row 1. Each turn of the loop then moves one row further,
    // to pipe (row 2) and zero (row 3).
    tap("Down");
    for (const auto& node : nodes)
    {
        SCOPED_TRACE(node.name);
        tap("Down");
        ASSERT_TRUE(waitFor(
            [&](const Screenshot& shot) { return barOn(shot, kLeftX, node.row, kBarFocus); }));
        tap("Control_L");
        ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
            // The menu's title and position follow the node: "zero:" on row 3 sits at 17 + 45 =
            // 62.
            return showsDialog(shot, std::string(node.name) + ":", menu, 17 + 15 * node.row);
        }));
        tap("Control_L");
        ASSERT_TRUE(waitFor(
            [&](const Screenshot& shot) { return showsDialog(shot, "Error:", message, 0); }));
        tap("Control_L");
        ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
            return barOn(shot, kLeftX, node.row, kBarFocus) &&
                   nameOn(shot, kLeftX, node.row, node.name, kTextNormal);
        }));
    }
    // Still working: the text file opens in the viewer and B closes it.
    tap("Tab");
    // After Tab and one Down, the menu is for note.txt on row 1.
    tap("Down");
    tap("Control_L");
    ASSERT_TRUE(waitFor(
        [&](const Screenshot& shot) { return showsDialog(shot, "note.txt:", menu, 17 + 15); }));
    tap("Control_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return shot.showsText(1, 3, "/boot/local/note.txt", kTextTitle) &&
               viewerRow(shot, 0, "hello");
    }));
    tap("Alt_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) { return barOn(shot, kLeftX, 1, kBarFocus); }));
    EXPECT_TRUE(program.running());
}
