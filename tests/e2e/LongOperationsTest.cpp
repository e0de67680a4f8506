// Long operations on the simulated device: a copy slowed by a stand-in cp
// shows its progress and stops on B and "Yes", or on a signal to end, after
// which the program ends with status 0; a copy that runs out of space on the
// card says "Error:" and leaves no cut copy.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "E2eHarness.h"
#include "SlowCommand.h"

using namespace E2e;

namespace
{
// The progress box: 280 pixels wide, five rows, centred; the bar in the
// fourth row.
const int kBoxX = 20;
const int kBoxY = 80;
const int kBarX = kBoxX + 10;
const int kBarY = kBoxY + 2 + 45 + 3;

int barFill(const Screenshot& shot)
{
    return shot.count(kBarX + 1, kBarY + 4, 258, 1, kBarFocus);
}

bool progressShows(const Screenshot& shot, const std::string& verb, const std::string& name)
{
    return shot.showsText(kBoxX + 10, kBoxY + 3, verb, kTextTitle) &&
           shot.showsText(kBoxX + 10, kBoxY + 34, name, kTextNormal);
}

std::string read(const std::string& path)
{
    std::string text;
    FILE* file = fopen(path.c_str(), "r");
    if (file == NULL)
        return "<missing>";
    char buffer[4096];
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

off_t sizeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// Left: ".." dest film. Shows dest in the right panel and puts the cursor
// on film, then copies it there with X and "Copy >".
void copyFilmIntoDest()
{
    ASSERT_TRUE(
        waitFor([](const Screenshot& shot) { return nameOn(shot, kLeftX, 1, "dest", kTextDir); }));
    tap("Down");
    tap("Return");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return shot.showsText(kRightX, 3, "/boot/local/dest", kTextTitle);
    }));
    tap("Down");
    tap("space");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return showsDialog(
            shot, "1 selected:", {"Copy >", "Move >", "Rename", "Delete", "Disk used"}, 17 + 30);
    }));
    tap("Control_L");
}

// Empties the card, puts dest/ and a film of 256 KiB of random bytes on it,
// and returns a fresh folder for the stand-in commands.
std::string prepareFilm()
{
    resetCard();
    shell("mkdir -p /boot/local/dest && head -c 262144 /dev/urandom > /boot/local/film");
    char pattern[] = "/tmp/e2e-slow-XXXXXX";
    return mkdtemp(pattern);
}

// The film on the card, and a stand-in cp, first on the program's PATH for
// the life of the object, that writes its copy in four pieces and waits for
// the test after each.
struct SlowFilm
{
    SlowFilm()
        : tools(prepareFilm()), film(read("/boot/local/film")),
          slow(tools, "cp", SlowCommand::T_MODE_CHUNKS, 4)
    {
    }
    ~SlowFilm() { shell("rm -rf " + tools); }
    const std::string tools;
    const std::string film;
    SlowCommand slow;
};
} // namespace

TEST(LongOperations, ASlowCopyShowsItsProgressAndStopsOnBAndYes)
{
    SlowFilm card;
    SlowCommand& slow = card.slow;
    const std::string& film = card.film;

    Program program;
    copyFilmIntoDest();
    // The first quarter is written: the box shows with part of the bar.
    ASSERT_TRUE(slow.waitReady());
    int first = 0;
    ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
        first = barFill(shot);
        if (!progressShows(shot, "Copying", "film") || first == 0)
            return false;
        return shot.showsText(kBoxX + 10, kBoxY + 19, "Item 1 of 1", kTextNormal);
    }));
    slow.go();
    ASSERT_TRUE(slow.waitReady());
    ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
        if (!progressShows(shot, "Copying", "film") || barFill(shot) <= first)
            return false;
        return true;
    }));

    // B asks; "Yes" stops: the half-made copy goes, the source stays.
    tap("Alt_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return showsDialog(shot, "Question:", {"Stop?", "Yes", "No"}, 0);
    }));
    tap("Control_L");
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return !progressShows(shot, "Copying", "film") &&
               nameOn(shot, kLeftX, 2, "film", kTextNormal) &&
               shot.showsText(kRightX, 3, "/boot/local/dest", kTextTitle);
    }));
    EXPECT_FALSE(exists("/boot/local/dest/film"));
    EXPECT_TRUE(film == read("/boot/local/film"));
    EXPECT_TRUE(program.running());
}

TEST(LongOperations, ACopyThatRunsOutOfSpaceSaysErrorAndLeavesNothingCut)
{
    resetCard();
    // A 3 MiB film over an old one. The checks before the copy find room for
    // it; while the overwrite question is open, another program fills the
    // card up to about 1 MiB, so the copy itself runs out of space.
    shell("mkdir -p /boot/local/dest && head -c 3145728 /dev/zero > /boot/local/film && "
          "echo old > /boot/local/dest/film");
    Program program;
    copyFilmIntoDest();
    ASSERT_TRUE(waitFor([](const Screenshot& shot) {
        return showsDialog(
            shot, "Question:", {"Overwrite film?", "Yes", "Yes to all", "No", "Cancel"}, 0);
    }));
    shell("head -c $(( ($(stat -f -c %a /boot) - 256) * $(stat -f -c %S /boot) )) /dev/zero "
          "> /boot/filler; true");
    tap("Control_L");

    // The box: the count, cp's own words, and that the cut copy is gone.
    // The words wider than the box take up to three rows, the last of which
    // ends with the reason, whole.
    std::string words;
    Box box = {0, 0, 0, 0};
    const auto endsRow = [](const Screenshot& shot, int x, int y, const std::string& text) {
        for (std::size_t at = 0; at < text.size(); ++at)
            if ((at == 0 || text[at - 1] == ' ' || text[at - 1] == '/') &&
                shot.showsText(x, y, text.substr(at), kTextNormal))
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
        const std::string stderrText = program.standardError();
        const std::string::size_type at = stderrText.find("cp: ");
        if (at == std::string::npos)
            return false;
        words = stderrText.substr(at, stderrText.find('\n', at) - at);
        for (int rows = 1; rows <= 3; ++rows)
        {
            std::vector<std::string> lines(1, "1 of 1 items failed");
            lines.insert(lines.end(), rows, words);
            lines.push_back("Cut copies were removed.");
            lines.push_back("OK");
            box = dialogBox("Error:", lines, 0);
            if (shot.showsText(box.x + 10, box.y + 3, "Error:", kTextTitle) &&
                shot.showsText(box.x + 10, box.y + 19, "1 of 1 items failed", kTextNormal) &&
                endsRow(shot, box.x + 10, box.y + 4 + 15 * (1 + rows), words) &&
                shot.showsText(box.x + 10, box.y + 4 + 15 * (2 + rows), "Cut copies were removed.",
                               kTextNormal))
                return true;
        }
        return false;
    }));
    EXPECT_NE(std::string::npos, words.find("No space left on device")) << words;
    // No 1 MiB piece under the full name: the copy was written under another
    // name, so the old film is still there as it was.
    EXPECT_EQ("old\n", read("/boot/local/dest/film"));
    EXPECT_EQ(3145728, sizeOf("/boot/local/film"));
    tap("Control_L");
    ASSERT_TRUE(waitFor([&](const Screenshot& shot) {
        return !shot.showsText(box.x + 10, box.y + 3, "Error:", kTextTitle);
    }));
    shell("rm -f /boot/filler");
}

TEST(LongOperations, ASignalToEndStopsASlowCopyLeavesNoCutCopyAndEndsWithStatusZero)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
    {
        SCOPED_TRACE(strsignal(signal));
        SlowFilm card;
        Program program;
        copyFilmIntoDest();
        // A quarter is written and the stand-in waits: the copy is cut.
        ASSERT_TRUE(card.slow.waitReady());
        ASSERT_EQ(0, kill(program.pid(), signal));
        EXPECT_EQ(0, program.waitExit());
        EXPECT_FALSE(exists("/boot/local/dest/film"));
        EXPECT_TRUE(card.film == read("/boot/local/film"));
    }
}
