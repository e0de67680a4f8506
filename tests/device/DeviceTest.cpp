// The device package on the emulated handheld, as its owner meets it: the
// program on the framebuffer at 320x240 in 16 bits, its buttons through the
// console's keyboard, its files on a FAT32 card under the kernel's driver,
// and BusyBox as the system's commands. The tests run in order on one
// machine, each going on from the screen the one before left; the last one
// turns the machine off and reads the card from the host.
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "DeviceScreen_utils.h"
#include "E2eHarness.h"
#include "EmulatedDevice.h"

using namespace E2e;

namespace
{
const Rgb kKeyboardBack = {232, 228, 224};

// The progress box: 280 pixels wide from x = 20, its top at y = 80.
const int kBoxX = 20;
const int kBoxY = 80;

// The card's files, as made on the host; the listing of /boot/local is
// ".." backup commander docs film.bin letter.txt run.sh.
enum
{
    kRowBackup = 1,
    kRowCommander,
    kRowDocs,
    kRowFilm,
    kRowLetter,
    kRowRun
};

std::string env(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

std::string work()
{
    return env("DEVICE_WORK");
}

bool rowEmpty(const Screenshot& shot, int panelX, int row)
{
    return shot.count(panelX, rowTop(row), 150, 15, kWhite) == 150 * 15;
}

bool titleIs(const Screenshot& shot, int panelX, const std::string& path)
{
    return shot.showsText(panelX, 3, path, kTextTitle);
}

bool viewerRow(const Screenshot& shot, int i, const std::string& text)
{
    return shot.showsText(1, 18 + 13 * i, text, kTextNormal);
}

std::string lineName(int i)
{
    char name[32];
    snprintf(name, sizeof(name), "line %03d", i);
    return name;
}

bool progressShows(const Screenshot& shot, const std::string& verb)
{
    return shot.is(kBoxX, kBoxY, kFrame) && shot.showsText(kBoxX + 10, kBoxY + 3, verb, kTextTitle);
}

// ".." backup commander docs film.bin letter.txt run.sh in both panels, the
// left one focused with its cursor on "..".
bool startScreen(const Screenshot& shot)
{
    return titleIs(shot, kLeftX, "/boot/local") && titleIs(shot, kRightX, "/boot/local") &&
           barOn(shot, kLeftX, 0) && barOn(shot, kRightX, 0, kBarNoFocus) &&
           nameOn(shot, kLeftX, kRowBackup, "backup", kTextDir) &&
           nameOn(shot, kRightX, kRowBackup, "backup", kTextDir) &&
           nameOn(shot, kLeftX, kRowRun, "run.sh", kTextNormal);
}

// The operation menu for several entries (one entry also gets "Rename").
const std::vector<std::string> kOperationsMenu = {"Copy >", "Move >", "Delete", "Disk used"};
const std::vector<std::string> kSystemMenu = {"Select all",        "Select none", "New directory",
                                              "Disk info",         "Quit",        "Sort by...",
                                              "Hide hidden files", "Find..."};

// The machine, booted once for all the tests.
EmulatedDevice* g_device = NULL;
// The size of the last screen dump, whatever it showed.
int g_dumpW = 0;
int g_dumpH = 0;

// Dumps the emulated screen and cuts the program's 320x240 picture out of
// it (DeviceScreen_utils::cutProgramScreen).
std::string deviceScreen()
{
    const std::string dump = work() + "/screen.ppm";
    const std::string picture = artifact("screen.bmp");
    // Polling the screen without a pause would keep QEMU's main loop from
    // the emulated processor: at most one dump every 100 ms.
    static Uint32 lastDump = 0;
    const Uint32 sinceLast = SDL_GetTicks() - lastDump;
    if (lastDump != 0 && sinceLast < 100)
        SDL_Delay(100 - sinceLast);
    lastDump = SDL_GetTicks();
    if (g_device == NULL || !g_device->screendump(dump))
        return "";
    return DeviceScreen_utils::cutProgramScreen(dump, picture, g_dumpW, g_dumpH) ? picture : "";
}

void press(const std::string& key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        g_device->key(key);
}

// A generous timeout for the program's answers: the emulated machine shares
// the host, and under strace the program is many times slower.
int patienceMs()
{
    return getenv("DEVICE_TRACE") != NULL ? 300000 : 30000;
}

bool waitScreen(const std::function<bool(const Screenshot&)>& condition)
{
    return waitFor(condition, patienceMs());
}

std::string hostFile(const std::string& path)
{
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == NULL)
        return "<missing>";
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, n);
    fclose(file);
    return text;
}

class DeviceEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        setScreenSource(deviceScreen);
        g_device = new EmulatedDevice(env("COMMANDER_ROOT"), work());
        ASSERT_TRUE(g_device->ready()) << "the emulated device did not boot; serial line:\n"
                                       << g_device->serial();
    }

    void TearDown() override
    {
        delete g_device;
        g_device = NULL;
    }
};

class Device : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(g_device != NULL && g_device->ready()); }

    // The screen's mode and the console in front, as the guest reports them.
    static std::string screenState()
    {
        const std::string out = g_device->run("screen");
        const std::string::size_type at = out.find("device: screen ");
        return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
    }

    // Starts the program and waits for its main screen (or its end).
    static void launch(const std::function<bool(const Screenshot&)>& mainScreen)
    {
        const std::string::size_type from = g_device->serial().size();
        g_device->run("launch");
        ASSERT_TRUE(waitScreen([&](const Screenshot& shot) {
            return mainScreen(shot) || g_device->waitSerial("device: exit status=", from, 0);
        }));
        ASSERT_FALSE(g_device->waitSerial("device: exit status=", from, 0)) << g_device->serial();
    }

    // The exit status that the guest reports after the serial line's offset
    // from, once its line is complete; -1 when none comes.
    static int exitStatus(std::string::size_type from)
    {
        const std::string prefix = "device: exit status=";
        if (!g_device->waitSerial(prefix, from, patienceMs()))
            return -1;
        const std::string::size_type at = g_device->serial().find(prefix, from) + prefix.size();
        if (!g_device->waitSerial("\n", at, 5000))
            return -1;
        return atoi(g_device->serial().c_str() + at);
    }

    static std::string s_consoleState;
};
std::string Device::s_consoleState;
} // namespace

TEST_F(Device, StartsOnTheFramebufferWithBothPanelsOnTheCard)
{
    s_consoleState = screenState();
    launch(startScreen);
    EXPECT_EQ(320, g_dumpW);
    EXPECT_EQ(240, g_dumpH);
    EXPECT_NE(std::string::npos, screenState().find("device: screen 320,240 16"));
    Screenshot shot;
    shot.save(artifact("device-start.bmp"));
    // Every colour of the panels, each where it belongs.
    EXPECT_TRUE(nameOn(shot, kLeftX, 0, "..", kTextDir));
    EXPECT_TRUE(nameOn(shot, kLeftX, kRowLetter, "letter.txt", kTextNormal));
    EXPECT_TRUE(rowEmpty(shot, kLeftX, kRowRun + 1));
    EXPECT_TRUE(shot.is(0, 0, kFrame));
    EXPECT_TRUE(shot.showsText(kLeftX + 2, 228, "Size:", kTextTitle));
}

TEST_F(Device, EveryButtonBrowses)
{
    // Down, Up; Right and Left move the focus between the panels.
    press("down", 3);
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) { return barOn(shot, kLeftX, kRowDocs); }));
    press("up");
    ASSERT_TRUE(
        waitScreen([](const Screenshot& shot) { return barOn(shot, kLeftX, kRowCommander); }));
    press("right");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return barOn(shot, kRightX, 0) && barOn(shot, kLeftX, kRowCommander, kBarNoFocus);
    }));
    press("left");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return barOn(shot, kLeftX, kRowCommander) && barOn(shot, kRightX, 0, kBarNoFocus);
    }));
    // R and L: a page down stops on the last entry, a page up on the first.
    press("backspace");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) { return barOn(shot, kLeftX, kRowRun); }));
    press("tab");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) { return barOn(shot, kLeftX, 0); }));
    // One press of Down held for 700 ms: the key repeats to the last entry.
    g_device->key("down", 700);
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) { return barOn(shot, kLeftX, kRowRun); }));
    press("tab");
    // A enters docs, B goes back up onto it.
    press("down", kRowDocs);
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return titleIs(shot, kLeftX, "/boot/local/docs") && barOn(shot, kLeftX, 0) &&
               nameOn(shot, kLeftX, 1, "sub", kTextDir) &&
               nameOn(shot, kLeftX, 2, "big.bin", kTextNormal);
    }));
    press("alt");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return titleIs(shot, kLeftX, "/boot/local") && barOn(shot, kLeftX, kRowDocs);
    }));
    // Start shows docs in the other panel.
    press("ret");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return titleIs(shot, kRightX, "/boot/local/docs") &&
               nameOn(shot, kRightX, 1, "sub", kTextDir) && barOn(shot, kLeftX, kRowDocs);
    }));
    // The unlabelled button marks and moves down; X opens the operation menu
    // for the marks, B closes it.
    press("down", 2);
    press("esc", 2);
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return nameOn(shot, kLeftX, kRowLetter, "letter.txt", kTextSelected) &&
               nameOn(shot, kLeftX, kRowRun, "run.sh", kTextSelected) &&
               nameOn(shot, kLeftX, kRowFilm, "film.bin", kTextNormal) &&
               barOn(shot, kLeftX, kRowRun);
    }));
    press("spc");
    ASSERT_TRUE(waitScreen([&](const Screenshot& shot) {
        return showsDialog(shot, "2 selected:", kOperationsMenu, rowTop(kRowRun));
    }));
    press("alt");
    ASSERT_TRUE(waitScreen([&](const Screenshot& shot) {
        return !showsDialog(shot, "2 selected:", kOperationsMenu, rowTop(kRowRun)) &&
               nameOn(shot, kLeftX, kRowRun, "run.sh", kTextSelected);
    }));
    // Y opens the system menu: "Select none" clears the marks.
    press("shift");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return showsDialog(shot, "System:", kSystemMenu, rowTop(kRowRun));
    }));
    press("down");
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return nameOn(shot, kLeftX, kRowLetter, "letter.txt", kTextNormal) &&
               nameOn(shot, kLeftX, kRowRun, "run.sh", kTextNormal) &&
               !showsDialog(shot, "System:", kSystemMenu, rowTop(kRowRun));
    }));
}

TEST_F(Device, CopiesAFileAndAFolderOntoTheCard)
{
    // The right panel on backup, by Start on it.
    press("tab");
    press("down", kRowBackup);
    press("ret");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return titleIs(shot, kRightX, "/boot/local/backup") && rowEmpty(shot, kRightX, 1);
    }));
    // Mark docs and letter.txt, then X and "Copy >".
    press("down", kRowDocs - kRowBackup);
    press("esc");
    press("down");
    press("esc");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return nameOn(shot, kLeftX, kRowDocs, "docs", kTextSelected) &&
               nameOn(shot, kLeftX, kRowLetter, "letter.txt", kTextSelected);
    }));
    press("spc");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return showsDialog(shot, "2 selected:", kOperationsMenu, rowTop(kRowRun));
    }));
    press("ctrl");
    // Both end up in backup. (Whether the progress box shows first depends
    // on how long the copy takes; the stop scenario's copy, long by its
    // size, shows it.)
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return !progressShows(shot, "Copying") && titleIs(shot, kRightX, "/boot/local/backup") &&
               nameOn(shot, kRightX, 1, "docs", kTextDir) &&
               nameOn(shot, kRightX, 2, "letter.txt", kTextNormal) &&
               nameOn(shot, kLeftX, kRowLetter, "letter.txt", kTextNormal);
    }));
}

TEST_F(Device, StopsACopyWithBAndYes)
{
    press("tab");
    press("down", kRowFilm);
    press("spc");
    const std::vector<std::string> operations = {"Copy >", "Move >", "Rename", "Delete",
                                                 "Disk used"};
    ASSERT_TRUE(waitScreen([&](const Screenshot& shot) {
        return showsDialog(shot, "1 selected:", operations, rowTop(kRowFilm));
    }));
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return progressShows(shot, "Copying") &&
               shot.showsText(kBoxX + 10, kBoxY + 34, "film.bin", kTextNormal);
    }));
    press("alt");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return showsDialog(shot, "Question:", {"Stop?", "Yes", "No"}, 0);
    }));
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return !progressShows(shot, "Copying") &&
               !showsDialog(shot, "Question:", {"Stop?", "Yes", "No"}, 0) &&
               nameOn(shot, kRightX, 2, "letter.txt", kTextNormal) && rowEmpty(shot, kRightX, 3);
    }));
    // Nothing of it is left on the card, as the device itself sees it.
    EXPECT_EQ("docs\nletter.txt\n", g_device->run("ls -1 /boot/local/backup"));
}

TEST_F(Device, ViewsATextFileAndPagesIt)
{
    press("tab");
    press("down", kRowLetter);
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return showsDialog(shot, "letter.txt:", {"View", "Execute"}, rowTop(kRowLetter));
    }));
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return titleIs(shot, 1, "/boot/local/letter.txt") && viewerRow(shot, 0, lineName(0)) &&
               viewerRow(shot, 16, lineName(16));
    }));
    // R twice and Down: line 33 on top; L: a page back.
    press("backspace", 2);
    press("down");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return viewerRow(shot, 0, lineName(33)) && viewerRow(shot, 16, lineName(49));
    }));
    press("tab");
    ASSERT_TRUE(
        waitScreen([](const Screenshot& shot) { return viewerRow(shot, 0, lineName(17)); }));
    press("alt");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return titleIs(shot, kLeftX, "/boot/local") && barOn(shot, kLeftX, kRowLetter);
    }));
}

TEST_F(Device, MakesAFolderNamedOnTheKeyboard)
{
    press("shift");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return showsDialog(shot, "System:", kSystemMenu, rowTop(kRowLetter));
    }));
    press("down", 2);
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return shot.is(30, 130, kKeyboardBack) && shot.is(33, 133, kBarFocus);
    }));
    // "Saves": R for the capitals, S (row 1, column 5), L back; a, v, e, s.
    press("backspace");
    press("down");
    press("right", 5);
    press("ctrl");
    press("tab");
    press("up");
    press("left", 5);
    press("ctrl");
    press("down");
    press("right", 8);
    press("ctrl");
    press("up");
    press("left", 4);
    press("ctrl");
    press("down");
    press("right");
    press("ctrl");
    ASSERT_TRUE(waitScreen(
        [](const Screenshot& shot) { return shot.showsText(33, 102, "Saves", kTextNormal); }));
    press("ret");
    // Folders first, in name order: backup commander docs Saves.
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return !shot.is(30, 130, kKeyboardBack) && nameOn(shot, kLeftX, 4, "Saves", kTextDir) &&
               nameOn(shot, kLeftX, 5, "film.bin", kTextNormal);
    }));
    EXPECT_EQ("yes\n", g_device->run("[ -d /boot/local/Saves ] && echo yes"));
}

TEST_F(Device, ShowsDiskInformationOfTheCard)
{
    // What BusyBox's df says of the card, as the program reads it.
    std::istringstream line(g_device->run("df -h | grep '^/dev/mmcblk0p1 '"));
    std::vector<std::string> words;
    for (std::string word; line >> word;)
        words.push_back(word);
    ASSERT_GE(words.size(), 6u);
    const std::vector<std::string> info = {"Size: " + words[1],
                                           "Used: " + words[2] + " (" + words[4] + ")",
                                           "Available: " + words[3], "OK"};
    press("tab");
    press("shift");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return showsDialog(shot, "System:", kSystemMenu, rowTop(0));
    }));
    press("down", 3);
    press("ctrl");
    ASSERT_TRUE(waitScreen(
        [&](const Screenshot& shot) { return showsDialog(shot, "Disk information:", info, 0); }));
    press("ctrl");
    ASSERT_TRUE(waitScreen([&](const Screenshot& shot) {
        return !showsDialog(shot, "Disk information:", info, 0) && barOn(shot, kLeftX, 0);
    }));
}

TEST_F(Device, ExecutesAScriptAndTakesTheScreenBackAfterIt)
{
    // run.sh is last, after the new folder.
    press("down", kRowRun + 1);
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return showsDialog(shot, "run.sh:", {"View", "Execute"}, rowTop(kRowRun + 1));
    }));
    const std::string::size_type from = g_device->serial().size();
    press("down");
    press("ctrl");
    // The shell took the program's place and ran the script in its folder;
    // its status is the process's.
    EXPECT_EQ(3, exitStatus(from)) << g_device->serial();
    EXPECT_NE(std::string::npos, g_device->serial().find("script ran in /boot/local\n", from));
    // The console is in front again, in its own mode.
    EXPECT_EQ(s_consoleState, screenState());
    // Started again, the program has the whole screen, the script's file
    // listed.
    launch([](const Screenshot& shot) {
        return titleIs(shot, kLeftX, "/boot/local") && barOn(shot, kLeftX, 0) &&
               nameOn(shot, kLeftX, kRowRun + 1, "ran.txt", kTextNormal) &&
               nameOn(shot, kRightX, kRowRun + 2, "run.sh", kTextNormal);
    });
    Screenshot shot;
    EXPECT_TRUE(nameOn(shot, kRightX, kRowRun + 1, "ran.txt", kTextNormal));
    EXPECT_TRUE(nameOn(shot, kLeftX, kRowRun + 2, "run.sh", kTextNormal));
    EXPECT_TRUE(rowEmpty(shot, kLeftX, kRowRun + 3));
    EXPECT_TRUE(rowEmpty(shot, kRightX, kRowRun + 3));
    EXPECT_TRUE(shot.showsText(kRightX + 2, 228, "Size:", kTextTitle));
}

// An archive and a photo, which test_emulated_device.sh puts in docs/sub:
// ".." deep.txt games.zip photo.jpg there, and the archive's folder game
// first once it is extracted. The archive is extracted by the device's
// BusyBox (its unzip) onto the card, where the host reads it back at the end.
const std::vector<std::string> kArchiveMenu = {"View", "Execute", "Extract here",
                                               "Extract to /boot/local"};

TEST_F(Device, ExtractsAZipOntoTheCardWithBusyBox)
{
    press("down", kRowDocs);
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return titleIs(shot, kLeftX, "/boot/local/docs") && barOn(shot, kLeftX, 0);
    }));
    press("down");
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return titleIs(shot, kLeftX, "/boot/local/docs/sub") && barOn(shot, kLeftX, 0) &&
               nameOn(shot, kLeftX, 2, "games.zip", kTextNormal);
    }));
    press("down", 2);
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return showsDialog(shot, "games.zip:", kArchiveMenu, rowTop(2));
    }));
    // "Extract here".
    press("down", 2);
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return !showsDialog(shot, "games.zip:", kArchiveMenu, rowTop(2)) &&
               nameOn(shot, kLeftX, 1, "game", kTextDir) &&
               nameOn(shot, kLeftX, 3, "games.zip", kTextNormal) &&
               nameOn(shot, kLeftX, 4, "photo.jpg", kTextNormal) && rowEmpty(shot, kLeftX, 5);
    }));
    // Nothing else is left beside it, hidden or not (the files themselves
    // are compared with the archive's at the end, from the host).
    EXPECT_EQ("deep.txt\ngame\ngames.zip\nphoto.jpg\n",
              g_device->run("ls -1A /boot/local/docs/sub"));
}

TEST_F(Device, ShowsAPhotoFittedToTheScreenAndGoesBack)
{
    // photo.jpg, 2400x1800 in four quarters (red, green, blue, white), is
    // decoded at half size and fitted to the screen: whatever band the viewer
    // keeps at the top, these points lie inside the four quarters.
    press("tab");
    press("down", 4);
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) { return barOn(shot, kLeftX, 4); }));
    press("ctrl");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return showsDialog(shot, "photo.jpg:", {"View", "Execute"}, rowTop(4));
    }));
    press("ctrl");
    const Rgb red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255};
    ASSERT_TRUE(waitScreen([&](const Screenshot& shot) {
        using DeviceScreen_utils::near;
        return near(shot, 80, 70, red, 24) && near(shot, 240, 70, green, 24) &&
               near(shot, 80, 185, blue, 24) && near(shot, 240, 185, kWhite, 24);
    }));
    Screenshot shot;
    shot.save(artifact("device-photo.bmp"));
    // B closes it, onto the panel as it was; B twice more and L: the top of
    // the card, as the scenarios after this one expect it.
    press("alt");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return titleIs(shot, kLeftX, "/boot/local/docs/sub") && barOn(shot, kLeftX, 4) &&
               nameOn(shot, kLeftX, 4, "photo.jpg", kTextNormal);
    }));
    press("alt", 2);
    press("tab");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return titleIs(shot, kLeftX, "/boot/local") && barOn(shot, kLeftX, 0);
    }));
}

TEST_F(Device, QuitsWithStatusZeroAndGivesTheConsoleBack)
{
    // The program's peak memory after every scenario before this one, the
    // 2400x1800 photo's among them: well inside the oldest devices' 32 MiB,
    // which the kernel and the shell share.
    std::istringstream status(g_device->run("grep VmHWM /proc/$(pidof commander)/status"));
    std::string label;
    long peakKb = 0;
    status >> label >> peakKb;
    std::printf("device: peak resident memory of the program %ld kB\n", peakKb);
    EXPECT_EQ("VmHWM:", label);
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 16 * 1024);

    press("shift");
    ASSERT_TRUE(waitScreen([](const Screenshot& shot) {
        return showsDialog(shot, "System:", kSystemMenu, rowTop(0));
    }));
    const std::string::size_type from = g_device->serial().size();
    press("down", 4);
    press("ctrl");
    ASSERT_EQ(0, exitStatus(from)) << g_device->serial();
    // The console's mode and its terminal in front, as before the start.
    EXPECT_EQ(s_consoleState, screenState());
    // Its keyboard types characters again, not the raw key codes the
    // program read, and it draws what is typed.
    const std::string before = work() + "/before.ppm";
    ASSERT_TRUE(g_device->screendump(before));
    g_device->run("(head -n 1 /dev/tty0 >/tmp/typed; echo 'device: typed') &");
    const std::string::size_type typing = g_device->serial().size();
    press("o");
    press("k");
    press("ret");
    ASSERT_TRUE(g_device->waitSerial("device: typed", typing, 30000));
    EXPECT_EQ("ok\n", g_device->run("cat /tmp/typed"));
    const std::string after = work() + "/after.ppm";
    ASSERT_TRUE(g_device->screendump(after));
    EXPECT_NE(hostFile(before), hostFile(after));
}

// The machines for the oldest devices (test_emulated_device.sh --release1,
// --old-kernel) carry machine_check, a release 1 program without
// floating-point instructions: the machine runs it, shell and screen mode
// included, and under old_kernel it and the shell it starts get ENOSYS from
// pipe2 (Linux 2.6.27) while pipe works.
TEST_F(Device, RunsReleaseOneProgramsAndPlaysTheOldKernel)
{
    const bool oldKernel = !env("DEVICE_OLD_KERNEL").empty();
    if (!oldKernel && env("DEVICE_RELEASE1").empty())
        GTEST_SKIP() << "a machine for the newer devices: no machine_check";
    const std::string works = "fb=320x240x16\nrgb=11/5,5/6,0/5\nshell=ok status=0\n"
                              "float=1.166667\n";
    EXPECT_EQ(works + "pipe2=ok\npipe=ok\nstatus=0\n",
              g_device->run("machine_check; echo status=$?"));
    if (oldKernel)
    {
        EXPECT_EQ(works + "pipe2=Function not implemented\npipe=ok\nstatus=0\n",
                  g_device->run("old_kernel -- sh -c 'machine_check; echo status=$?'"));
    }
}

TEST_F(Device, TheCardIsSoundAndHoldsTheCopies)
{
    // With strace on the device (test_emulated_device.sh --trace), the
    // program's system calls.
    if (!env("DEVICE_TRACE").empty())
    {
        FILE* trace = fopen(artifact("trace.txt").c_str(), "w");
        ASSERT_TRUE(trace != NULL);
        const std::string calls = g_device->run("cat /tmp/trace.*", 120000);
        fwrite(calls.data(), 1, calls.size(), trace);
        fclose(trace);
    }
    EXPECT_EQ(0, g_device->powerOff());
    const std::string card = work() + "/card.img";
    const std::string out = work() + "/from-card";
    std::string output;
    // The partition starts at sector 2048.
    ASSERT_EQ(0, runCapturing("dd if='" + card + "' of='" + work() +
                                  "/partition.img' bs=1M skip=1 status=none",
                              output))
        << output;
    EXPECT_EQ(0, runCapturing("fsck.vfat -n '" + work() + "/partition.img'", output)) << output;
    ASSERT_EQ(
        0, runCapturing("rm -rf '" + out + "' && mkdir '" + out +
                            "' && MTOOLS_SKIP_CHECK=1 mcopy -s -n -i '" + card +
                            "@@1M' ::/backup ::/Saves ::/ran.txt ::/film.bin ::/docs/sub/game '" +
                            out + "'",
                        output))
        << output;
    const std::string files = work() + "/files";
    EXPECT_EQ(0, runCapturing("diff -r '" + files + "/docs' '" + out + "/backup/docs'", output))
        << output;
    EXPECT_EQ(hostFile(files + "/letter.txt"), hostFile(out + "/backup/letter.txt"));
    EXPECT_FALSE(hostFile(out + "/backup/film.bin") != "<missing>") << "the stopped copy";
    EXPECT_TRUE(hostFile(files + "/film.bin") == hostFile(out + "/film.bin"));
    struct stat info;
    EXPECT_TRUE(stat((out + "/Saves").c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    EXPECT_EQ("/boot/local\n", hostFile(out + "/ran.txt"));
    // What the device's unzip extracted, byte for byte and folder for folder.
    EXPECT_EQ(0, runCapturing("diff -r '" + work() + "/archive/game' '" + out + "/game'", output))
        << output;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const std::string root = env("COMMANDER_ROOT");
    if (access((root + "/res/wy_scorpio.ttf").c_str(), R_OK) != 0 || work().empty() ||
        env("E2E_ARTIFACTS").empty())
    {
        fprintf(stderr, "test_device: run it through tools/test_emulated_device.sh, which "
                        "prepares the emulated device\n");
        return 1;
    }
    SDL_Init(0);
    testing::AddGlobalTestEnvironment(new DeviceEnvironment);
    return RUN_ALL_TESTS();
}
