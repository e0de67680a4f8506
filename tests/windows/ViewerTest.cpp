#include <functional>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CResourceManager.h"
#include "CTextCache.h"
#include "CViewer.h"
#include "Globals.h"
#include "Line_utils.h"
#include "SDL_utils.h"
#include "TestSupport.h"

using TestSupport::countColor;
using TestSupport::frameColor;
using TestSupport::mapColor;
using TestSupport::mapRGB;
using TestSupport::screenPixel;
using TestSupport::white;

namespace
{
const int kFirstRowY = 18;
const int kRowHeight = 13;
const int kNbRows = 17;
const int kMaxOffset = 32736;
const std::size_t kSixteenMiB = 16u * 1024u * 1024u;

bool press(CViewer& viewer, SDLKey key)
{
    return viewer.keyPress(TestSupport::keyDownEvent(key));
}

Uint32 textColor()
{
    return mapColor(Globals::g_colorTextNormal);
}

TTF_Font* font()
{
    return CResourceManager::instance()->getFont();
}

int fontHeight()
{
    return TTF_FontHeight(font());
}

// "line 0\nline 1\n..." with or without the final line feed.
std::string numberedLines(int count, bool finalFeed)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            text += '\n';
        text += "line " + std::to_string(i);
    }
    if (finalFeed && count > 0)
        text += '\n';
    return text;
}

// Deterministic pseudo-random bytes.
std::string noise(std::size_t size, Uint32 seed)
{
    std::string bytes(size, '\0');
    Uint32 state = seed;
    for (std::size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Pixels of a band of screen rows.
std::vector<Uint32> screenRows(int y, int h)
{
    std::vector<Uint32> pixels;
    for (int j = y; j < y + h; ++j)
        for (int i = 0; i < 320; ++i)
            pixels.push_back(screenPixel(i, j));
    return pixels;
}

// Draws on a white band what the first text row must show: the whole text
// rendered at once and cut by the clip rectangle at the offset.
void drawWholeLine(const std::string& line, int offset)
{
    SDL_Rect band = {0, kFirstRowY, 320, static_cast<Uint16>(fontHeight())};
    SDL_FillRect(Globals::g_screen, &band, white());
    SDL_Surface* image = SDL_utils::renderText(font(), line, Globals::g_colorTextNormal);
    ASSERT_NE(image, nullptr);
    SDL_Rect clip = {static_cast<Sint16>(offset), 0, 318, static_cast<Uint16>(fontHeight())};
    SDL_utils::applySurface(1, kFirstRowY, image, Globals::g_screen, &clip);
    SDL_FreeSurface(image);
}

// Presses a key until it no longer moves the view, at most limit times;
// returns the number of moves.
int pressWhileMoving(CViewer& viewer, SDLKey key, int limit = 4096)
{
    int moves = 0;
    while (moves < limit && press(viewer, key))
        ++moves;
    return moves;
}

// Number of text-coloured pixels in the band of text row i.
int textPixelsInRow(int row)
{
    return countColor(Globals::g_screen, 0, kFirstRowY + kRowHeight * row, 320, kRowHeight,
                      textColor());
}
} // namespace

class ViewerTest : public testing::Test
{
protected:
    std::string file(const std::string& name, const std::string& content)
    {
        const std::string path = m_dir / name;
        TestSupport::writeFile(path, content);
        return path;
    }

    TestSupport::TempDir m_dir;
};

// --- Reading ---------------------------------------------------------------

namespace
{
struct ReadCase
{
    const char* name;
    std::string content;
    std::vector<std::string> entries;
};
} // namespace

TEST_F(ViewerTest, SplitsAtLineFeedsOnly)
{
    const std::vector<ReadCase> cases = {
        {"empty file", "", {""}},
        {"no final feed", "abc", {"abc"}},
        {"final feed", "abc\n", {"abc", ""}},
        {"only a feed", "\n", {"", ""}},
        {"empty line inside", "a\n\nb", {"a", "", "b"}},
        {"carriage returns kept", "a\r\nb\r\n", {"a\r", "b\r", ""}},
        {"tabs and lone CR kept", "\tx\ry\n", {"\tx\ry", ""}},
        {"zero bytes kept",
         std::string("x\0y\n\0", 5),
         {std::string("x\0y", 3), std::string(1, '\0')}},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CViewer viewer(file("f.txt", c.content));
        ASSERT_EQ(viewer.getNbLines(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(viewer.getLine(i), c.entries[i]) << "entry " << i;
    }
}

// Entries are found through an index of every 64th entry: every entry of a
// long file, on both sides of each index step, must come back exactly.
TEST_F(ViewerTest, FindsEveryEntryOfALongFile)
{
    std::vector<std::string> lines;
    std::string content;
    for (int i = 0; i < 300; ++i)
    {
        // Lengths vary, empty lines included.
        lines.push_back(
            std::string(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26)));
        content += lines.back() + "\n";
    }
    lines.push_back("");
    CViewer viewer(file("long.txt", content));
    ASSERT_EQ(viewer.getNbLines(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(viewer.getLine(i), lines[i]) << "entry " << i;
}

// The index is built a word at a time where lines are short and with memchr
// across long ones: files of every shape, with lines around the word size
// and with index steps falling on every byte of a word, must give exactly
// the pieces between line feeds, and reach the same lowest position.
TEST_F(ViewerTest, IndexMatchesTheLineFeedsInFilesOfEveryShape)
{
    struct Shape
    {
        const char* name;
        std::function<std::size_t(std::size_t)> length;
        std::size_t nbLines;
        bool finalFeed;
    };
    const std::vector<Shape> shapes = {
        {"empty lines", [](std::size_t) { return std::size_t(0); }, 1000, true},
        {"empty lines, one short of a step", [](std::size_t) { return std::size_t(0); }, 63, true},
        {"one-byte lines", [](std::size_t) { return std::size_t(1); }, 700, false},
        {"lines around a word", [](std::size_t i) { return std::size_t(5 + i % 13); }, 900, true},
        {"long and empty lines",
         [](std::size_t i) { return i % 5 == 0 ? std::size_t(100 + i % 17) : std::size_t(0); }, 600,
         false},
        {"growing lines", [](std::size_t i) { return i; }, 300, true},
    };
    for (const Shape& shape : shapes)
    {
        // The same lines shifted by 0 to 7 bytes, so that the line feeds fall
        // on every byte of a word.
        for (std::size_t shift = 0; shift < 8; ++shift)
        {
            SCOPED_TRACE(std::string(shape.name) + ", shifted by " + std::to_string(shift));
            std::vector<std::string> lines;
            lines.push_back(std::string(shift, '-'));
            for (std::size_t i = 1; i < shape.nbLines; ++i)
                lines.push_back(std::string(shape.length(i), static_cast<char>('a' + i % 26)));
            std::string content;
            for (std::size_t i = 0; i < lines.size(); ++i)
                content += lines[i] + (i + 1 < lines.size() || shape.finalFeed ? "\n" : "");
            if (shape.finalFeed)
                lines.push_back("");
            CViewer viewer(file("shape.txt", content));
            ASSERT_EQ(viewer.getNbLines(), lines.size());
            for (std::size_t i = 0; i < lines.size(); ++i)
                ASSERT_EQ(viewer.getLine(i), lines[i]) << "entry " << i;
            // The lowest position: the last line on the bottom row, the empty
            // entry after a final line feed below it.
            while (viewer.keyPress(TestSupport::keyDownEvent(SDLK_BACKSPACE)))
            {
            }
            const std::size_t shown = 17 + (content.back() == '\n' ? 1 : 0);
            EXPECT_EQ(viewer.getFirstLine(), lines.size() > shown ? lines.size() - shown : 0);
        }
    }
}

TEST_F(ViewerTest, FileThatCannotBeOpenedReportsAndShowsAnEmptyPage)
{
    CResourceManager::instance();
    const std::string path = m_dir / "missing.txt";
    testing::internal::CaptureStderr();
    CViewer viewer(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: unable to open file " + path + "\n");
    EXPECT_EQ(viewer.getNbLines(), 0u);
    EXPECT_FALSE(press(viewer, SDLK_DOWN));
    EXPECT_FALSE(press(viewer, SDLK_BACKSPACE));

    TestSupport::clearScreen(0, 0, 0);
    viewer.render(true);
    EXPECT_EQ(countColor(Globals::g_screen, 0, 17, 320, 223, white()), 320 * 223);
    EXPECT_EQ(screenPixel(0, 0), frameColor());
}

TEST_F(ViewerTest, ADirectoryIsReportedLikeAFileThatCannotBeRead)
{
    CResourceManager::instance();
    testing::internal::CaptureStderr();
    CViewer viewer(m_dir.path());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: unable to open file " + m_dir.path() + "\n");
    EXPECT_EQ(viewer.getNbLines(), 0u);
}

namespace
{
// Builds a viewer on the path in a forked child, which ends with the read
// result (T_READ) as its exit status. A viewer that blocks or reads without
// end is stopped by the alarm and reported as the negative signal number.
int readResultInChild(const std::string& path)
{
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        // SDL catches the alarm signal: its default action ends the child.
        signal(SIGALRM, SIG_DFL);
        alarm(20);
        CViewer viewer(path);
        _exit(viewer.getNbLines() == 0 ? viewer.getReadResult() : 100);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Bytes this process has read through system calls so far; -1 where the
// system does not count them.
long long bytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}
} // namespace

// A pipe blocks its reader until a writer comes, a device may never end:
// only regular files are read, without waiting, and nothing is kept.
TEST_F(ViewerTest, PipesAndDevicesAreNotRead)
{
    CResourceManager::instance();
    const std::string fifo = m_dir / "fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    const std::string zero = m_dir / "zero";
    ASSERT_EQ(0, symlink("/dev/zero", zero.c_str()));
    const struct
    {
        const char* what;
        std::string path;
    } cases[] = {
        {"named pipe", fifo},
        {"link to an endless device", zero},
        {"character device", "/dev/null"},
        {"directory", m_dir.path()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        EXPECT_EQ(CViewer::T_READ_NOT_REGULAR, readResultInChild(c.path));
        EXPECT_EQ("Error: unable to open file " + c.path + "\n",
                  testing::internal::GetCapturedStderr());
    }
    // An ordinary file reads, a missing one cannot be read.
    EXPECT_EQ(CViewer::T_READ_OK, CViewer(file("a.txt", "a")).getReadResult());
    testing::internal::CaptureStderr();
    EXPECT_EQ(CViewer::T_READ_UNREADABLE, CViewer(m_dir / "missing").getReadResult());
    testing::internal::GetCapturedStderr();
}

// Past the limit the viewer stops reading and keeps nothing, whatever size
// the file reported.
TEST_F(ViewerTest, ReadsAtMostOneBytePastTheLimit)
{
    CResourceManager::instance();
    const struct
    {
        const char* what;
        long long size;
        CViewer::T_READ result;
    } cases[] = {
        {"exactly the limit", static_cast<long long>(CViewer::kMaxFileSize), CViewer::T_READ_OK},
        {"one byte more", static_cast<long long>(CViewer::kMaxFileSize) + 1,
         CViewer::T_READ_TOO_BIG},
        {"four times the limit", 4 * static_cast<long long>(CViewer::kMaxFileSize),
         CViewer::T_READ_TOO_BIG},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Sparse: zeros that take no room on the disk.
        const std::string path = file("big.bin", "");
        ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(c.size)));
        const long long before = bytesRead();
        testing::internal::CaptureStderr();
        CViewer viewer(path);
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        const long long read = bytesRead() - before;
        EXPECT_EQ(c.result, viewer.getReadResult());
        EXPECT_EQ(c.result == CViewer::T_READ_OK ? 1u : 0u, viewer.getNbLines());
        if (before >= 0)
        {
            // Room for what else the process reads meanwhile (/proc/self/io
            // itself, the sanitizer's look at the memory maps), far below the
            // 48 MiB more that reading the largest file to its end would take.
            const long long kOther = 4 << 20;
            EXPECT_LE(read, static_cast<long long>(CViewer::kMaxFileSize) + 1 + kOther);
        }
    }
}

// --- Scrolling -------------------------------------------------------------

namespace
{
struct BoundCase
{
    const char* name;
    int lines;
    bool finalFeed;
    Uint32 lowest;
};
} // namespace

// The lowest position puts the file's last line of text on the bottom row,
// with or without a final line feed.
TEST_F(ViewerTest, LowestPositionShowsTheLastLineOnTheBottomRow)
{
    const std::vector<BoundCase> cases = {
        {"17 lines with feed", 17, true, 0},
        {"17 lines without feed", 17, false, 0},
        {"18 lines with feed", 18, true, 1},
        {"18 lines without feed", 18, false, 1},
        {"100 lines with feed", 100, true, 83},
        {"100 lines without feed", 100, false, 83},
        {"one line", 1, false, 0},
    };
    for (const BoundCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CViewer viewer(file("f.txt", numberedLines(c.lines, c.finalFeed)));
        EXPECT_EQ(pressWhileMoving(viewer, SDLK_DOWN), static_cast<int>(c.lowest));
        EXPECT_EQ(viewer.getFirstLine(), c.lowest);
        EXPECT_FALSE(press(viewer, SDLK_BACKSPACE));
        EXPECT_EQ(viewer.getFirstLine(), c.lowest);

        viewer.render(true);
        const int lastRow = c.lines - 1 - static_cast<int>(c.lowest);
        EXPECT_GT(textPixelsInRow(lastRow), 0);
        if (lastRow + 1 < kNbRows)
        {
            EXPECT_EQ(textPixelsInRow(lastRow + 1), 0);
        }
    }
}

TEST_F(ViewerTest, EmptyFileDoesNotScroll)
{
    CViewer viewer(file("empty.txt", ""));
    EXPECT_FALSE(press(viewer, SDLK_DOWN));
    EXPECT_FALSE(press(viewer, SDLK_UP));
    EXPECT_FALSE(press(viewer, SDLK_BACKSPACE));
    EXPECT_FALSE(press(viewer, SDLK_TAB));
    viewer.render(true);
    EXPECT_EQ(countColor(Globals::g_screen, 0, 17, 320, 223, white()), 320 * 223);
}

TEST_F(ViewerTest, PagesDownAndUpBySixteenWithinTheBounds)
{
    for (const bool finalFeed : {true, false})
    {
        SCOPED_TRACE(finalFeed ? "final feed" : "no final feed");
        CViewer viewer(file("f.txt", numberedLines(100, finalFeed)));
        std::vector<Uint32> positions = {viewer.getFirstLine()};
        while (positions.size() < 100 && press(viewer, SDLK_BACKSPACE))
            positions.push_back(viewer.getFirstLine());
        EXPECT_EQ(positions, (std::vector<Uint32>{0, 16, 32, 48, 64, 80, 83}));
        EXPECT_FALSE(press(viewer, SDLK_DOWN));
    }

    CViewer viewer(file("g.txt", numberedLines(100, true)));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(press(viewer, SDLK_DOWN));
    ASSERT_EQ(viewer.getFirstLine(), 10u);
    EXPECT_TRUE(press(viewer, SDLK_TAB));
    EXPECT_EQ(viewer.getFirstLine(), 0u);
    EXPECT_FALSE(press(viewer, SDLK_TAB));
    EXPECT_FALSE(press(viewer, SDLK_UP));
    EXPECT_EQ(viewer.getFirstLine(), 0u);
    ASSERT_TRUE(press(viewer, SDLK_DOWN));
    EXPECT_TRUE(press(viewer, SDLK_UP));
    EXPECT_EQ(viewer.getFirstLine(), 0u);
}

// Right scrolls by 32 even past the end of every line, up to the largest
// multiple of 32 that the 16-bit offset holds; left goes back down to 0.
TEST_F(ViewerTest, ScrollsSidewaysWithinTheSixteenBitRange)
{
    CViewer viewer(file("short.txt", "ab\n"));
    EXPECT_FALSE(press(viewer, SDLK_LEFT));
    int steps = 0;
    while (steps < 4096 && press(viewer, SDLK_RIGHT))
    {
        ++steps;
        ASSERT_EQ(viewer.getOffset(), 32 * steps);
    }
    EXPECT_EQ(steps, kMaxOffset / 32);
    EXPECT_EQ(viewer.getOffset(), kMaxOffset);
    viewer.render(true);
    EXPECT_EQ(textPixelsInRow(0), 0);

    EXPECT_TRUE(press(viewer, SDLK_LEFT));
    EXPECT_EQ(viewer.getOffset(), kMaxOffset - 32);
    EXPECT_EQ(pressWhileMoving(viewer, SDLK_LEFT), kMaxOffset / 32 - 1);
    EXPECT_EQ(viewer.getOffset(), 0);
    viewer.render(true);
    EXPECT_GT(textPixelsInRow(0), 0);
}

// --- Keys --------------------------------------------------------------------

namespace
{
struct RepeatCase
{
    SDLKey key;
    int downBefore;  // lines moved down before the key
    int rightBefore; // steps moved right before the key
    Uint32 line;     // position after the press and two repeats
    int offset;
};
} // namespace

TEST_F(ViewerTest, HeldKeysRepeatTheirMove)
{
    const std::vector<RepeatCase> cases = {
        {SDLK_DOWN, 0, 0, 3, 0},  {SDLK_UP, 10, 0, 7, 0},    {SDLK_BACKSPACE, 0, 0, 48, 0},
        {SDLK_TAB, 60, 0, 12, 0}, {SDLK_RIGHT, 0, 0, 0, 96}, {SDLK_LEFT, 0, 5, 0, 64},
    };
    for (const RepeatCase& c : cases)
    {
        SCOPED_TRACE(c.key);
        TestSupport::resetKeys();
        CViewer viewer(file("f.txt", numberedLines(100, true)));
        for (int i = 0; i < c.downBefore; ++i)
            ASSERT_TRUE(press(viewer, SDLK_DOWN));
        for (int i = 0; i < c.rightBefore; ++i)
            ASSERT_TRUE(press(viewer, SDLK_RIGHT));

        TestSupport::setKeyHeld(c.key, true);
        ASSERT_TRUE(press(viewer, c.key));
        // The call in the key-down frame arms the timer; the first repeat
        // comes on the sixth call after it, then one every second call.
        std::vector<int> repeats;
        for (int call = 0; call <= 8; ++call)
            if (viewer.keyHold())
                repeats.push_back(call);
        EXPECT_EQ(repeats, (std::vector<int>{6, 8}));
        EXPECT_EQ(viewer.getFirstLine(), c.line);
        EXPECT_EQ(viewer.getOffset(), c.offset);

        // Released: no more repeats.
        TestSupport::setKeyHeld(c.key, false);
        for (int call = 0; call < 10; ++call)
            EXPECT_FALSE(viewer.keyHold());
        EXPECT_EQ(viewer.getFirstLine(), c.line);
    }
}

TEST_F(ViewerTest, RepeatAtABoundAsksForNoRedraw)
{
    CViewer viewer(file("f.txt", numberedLines(100, true)));
    TestSupport::setKeyHeld(SDLK_UP, true);
    EXPECT_FALSE(press(viewer, SDLK_UP));
    for (int call = 0; call < 20; ++call)
        EXPECT_FALSE(viewer.keyHold());
}

TEST_F(ViewerTest, OtherKeysDoNothingAndDoNotRepeat)
{
    CViewer viewer(file("f.txt", numberedLines(100, true)));
    for (const SDLKey key : {SDLK_LCTRL, SDLK_RETURN, SDLK_SPACE, SDLK_LSHIFT, SDLK_ESCAPE})
    {
        TestSupport::setKeyHeld(key, true);
        EXPECT_FALSE(press(viewer, key)) << key;
        for (int call = 0; call < 10; ++call)
            EXPECT_FALSE(viewer.keyHold()) << key;
        TestSupport::setKeyHeld(key, false);
    }
    EXPECT_EQ(viewer.getFirstLine(), 0u);
    EXPECT_EQ(viewer.getOffset(), 0);
}

TEST_F(ViewerTest, ButtonBClosesTheViewer)
{
    CViewer viewer(file("f.txt", numberedLines(100, true)));
    TestSupport::pushKeyDown(SDLK_DOWN);
    TestSupport::pushKeyDown(SDLK_LALT);
    EXPECT_EQ(viewer.execute(), -1);
    // Both keys of the frame reached the viewer.
    EXPECT_EQ(viewer.getFirstLine(), 1u);
}

// --- Drawing -----------------------------------------------------------------

TEST_F(ViewerTest, DrawsTitleBarAndOneRowPerVisibleEntry)
{
    // Odd lines empty: only even rows carry text.
    std::string content;
    for (int i = 0; i < 30; ++i)
        content += (i % 2 == 0 ? "Wq|" + std::to_string(i) : std::string()) + "\n";
    CViewer viewer(file("rows.txt", content));
    TestSupport::clearScreen(0, 0, 0);
    viewer.render(true);

    EXPECT_EQ(countColor(Globals::g_screen, 0, 0, 1, 17, frameColor()), 17);
    EXPECT_EQ(countColor(Globals::g_screen, 319, 0, 1, 17, frameColor()), 17);
    EXPECT_GT(countColor(Globals::g_screen, 0, 0, 320, 17, frameColor()), 320 * 10);
    EXPECT_EQ(screenPixel(160, 17), white());
    for (int row = 0; row < kNbRows; ++row)
    {
        const int y = kFirstRowY + kRowHeight * row;
        const int text = textPixelsInRow(row);
        const int page = countColor(Globals::g_screen, 0, y, 320, kRowHeight, white());
        if (row % 2 == 0)
            EXPECT_GT(text, 0) << "row " << row;
        else
            EXPECT_EQ(text, 0) << "row " << row;
        EXPECT_EQ(text + page, 320 * kRowHeight) << "row " << row;
        // Text starts at x 1 and is cut at 318 pixels.
        EXPECT_EQ(countColor(Globals::g_screen, 0, y, 1, kRowHeight, textColor()), 0);
        EXPECT_EQ(countColor(Globals::g_screen, 319, y, 1, kRowHeight, textColor()), 0);
    }
    EXPECT_EQ(countColor(Globals::g_screen, 0, 239, 320, 1, white()), 320);

    // Scrolled by one line the pattern flips.
    ASSERT_TRUE(press(viewer, SDLK_DOWN));
    viewer.render(true);
    EXPECT_EQ(textPixelsInRow(0), 0);
    EXPECT_GT(textPixelsInRow(1), 0);
}

namespace
{
struct TitleCase
{
    const char* name;
    std::size_t nameLength;
    bool fits;
};
} // namespace

// The title shows the path whole when it fits, else its last 318 pixels, so
// the file's own name stays visible; also when the whole path is wider than
// a surface may be (16383 pixels).
TEST_F(ViewerTest, TitleShowsTheEndOfALongPath)
{
    const std::vector<TitleCase> cases = {{"short", 8, true},
                                          {"too wide for the bar", 200, false},
                                          {"wider than a surface may be", 4000, false}};
    const int h = fontHeight();
    for (const TitleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string name;
        for (std::size_t i = 0; i < c.nameLength; ++i)
            name += static_cast<char>('a' + i % 26);
        // Not a file: the title is drawn all the same.
        const std::string path = "/no/such/dir/" + name + "_END.txt";
        testing::internal::CaptureStderr();
        CViewer viewer(path);
        testing::internal::GetCapturedStderr();
        viewer.render(true);
        const std::vector<Uint32> shown = screenRows(3, h);

        // The end of a path is drawn alike whatever comes before it: a tail
        // of 150 characters is far wider than the bar.
        const std::string shownText = path.size() > 150 ? path.substr(path.size() - 150) : path;
        SDL_Rect bar = {0, 0, 320, 17};
        SDL_FillRect(Globals::g_screen, &bar, frameColor());
        SDL_Surface* image = SDL_utils::renderText(font(), shownText, Globals::g_colorTextTitle);
        ASSERT_NE(image, nullptr);
        SDL_Rect clip = {0, 0, 318, static_cast<Uint16>(h)};
        if (image->w >= 319)
            clip.x = static_cast<Sint16>(image->w - 318);
        SDL_utils::applySurface(1, 3, image, Globals::g_screen, &clip);
        EXPECT_EQ(image->w < 319, c.fits);
        SDL_FreeSurface(image);
        EXPECT_TRUE(shown == screenRows(3, h));
        EXPECT_EQ(screenPixel(0, 5), frameColor());
        EXPECT_EQ(screenPixel(319, 5), frameColor());
    }
}

namespace
{
struct SliceCase
{
    const char* name;
    std::string line;
};
} // namespace

// Only the part of a line around the offset is rendered; the row must still
// look exactly like the whole line rendered and cut at the offset.
TEST_F(ViewerTest, RowsMatchTheWholeLineCutAtEachOffset)
{
    std::string ascii;
    for (int i = 0; i < 200; ++i)
        ascii += static_cast<char>(' ' + i % 95);
    std::string kerned;
    while (kerned.size() < 200)
        kerned += "AVAWAYATTaToVaWaYoLTFAPA.y,r.\"A\"L'Yv f) j] ";
    std::string accented;
    while (accented.size() < 300)
        accented +=
            "\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC\xC3\xA7\xC3\xB1 \xC2\xBF\xC3\x97\xC2\xAB";
    std::string combining;
    while (combining.size() < 300)
        combining += "a\xCC\x81 Ve\xCC\x80\xCC\x83J\xCC\x88 ";
    // Nearly as wide as a surface may be (16383 pixels).
    std::string wide;
    for (int i = 0; i < 2500; ++i)
        wide += static_cast<char>('!' + (i * 7) % 94);

    const std::vector<SliceCase> cases = {
        {"printable ASCII", ascii},
        {"kerning pairs", kerned},
        {"UTF-8 accents", accented},
        {"starts with a glyph reaching left of its origin", "J" + ascii},
        {"combining marks", combining},
        {"byte-order mark first", "\xEF\xBB\xBFJ" + ascii},
        {"swapped byte-order mark inside", ascii.substr(0, 40) + "\xEF\xBF\xBE" + ascii},
        {"tabs and CR", "\tone\ttwo\rthree\t" + ascii + "\r"},
        {"2500 characters", wide},
    };
    const int h = fontHeight();
    for (const SliceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int width = TestSupport::textWidth(font(), c.line);
        CViewer viewer(file("line.txt", c.line));
        int offset = 0;
        for (;;)
        {
            ASSERT_EQ(viewer.getOffset(), offset);
            viewer.render(true);
            const std::vector<Uint32> shown = screenRows(kFirstRowY, h);
            drawWholeLine(
                Line_utils::displayForm(c.line.data(), c.line.size(), false, c.line.size()),
                offset);
            ASSERT_TRUE(shown == screenRows(kFirstRowY, h)) << "offset " << offset;
            // Up to one step past the end of the line, and the last offset.
            if (offset > width)
            {
                if (offset == kMaxOffset)
                    break;
                pressWhileMoving(viewer, SDLK_RIGHT);
                offset = kMaxOffset;
                continue;
            }
            ASSERT_TRUE(press(viewer, SDLK_RIGHT));
            offset += 32;
        }
    }
}

// A line wider than SDL lets a surface be (16383 pixels) cannot be rendered
// whole; it is drawn all the same, at every offset up to the last. The line
// repeats a unit, so what any offset shows is what a short line of a few
// units shows at the same place within its pattern.
TEST_F(ViewerTest, LinesWiderThanASurfaceAreDrawnAtEveryOffset)
{
    std::string unit;
    for (int i = 0; i < 95; ++i)
        unit += static_cast<char>(' ' + i);
    const int unitWidth = TestSupport::textWidth(font(), unit);
    const int pairWidth = TestSupport::textWidth(font(), unit + unit);
    // Distance from a glyph to the same glyph one unit further.
    const int period = pairWidth - unitWidth;
    ASSERT_GT(period, 318);

    std::string line;
    while (static_cast<int>(line.size() / unit.size()) * period < kMaxOffset + 2 * period)
        line += unit;
    const std::string shortLine = unit + unit + unit + unit;
    const int h = fontHeight();

    CViewer viewer(file("wide.txt", line));
    for (int offset = 0;; offset += 32)
    {
        ASSERT_EQ(viewer.getOffset(), offset);
        viewer.render(true);
        const std::vector<Uint32> shown = screenRows(kFirstRowY, h);
        ASSERT_GT(textPixelsInRow(0), 0) << "offset " << offset;
        drawWholeLine(shortLine, offset < 2 * period ? offset : period + offset % period);
        ASSERT_TRUE(shown == screenRows(kFirstRowY, h)) << "offset " << offset;
        if (!press(viewer, SDLK_RIGHT))
            break;
    }
    EXPECT_EQ(viewer.getOffset(), kMaxOffset);
}

// Tabs, zero bytes and the carriage returns of CRLF line ends are shown as
// an editor shows them: tabs widen to the next multiple of 8 columns, a
// zero byte is "^@" with the rest of its line after it, and a
// carriage return before a line feed is not drawn.
TEST_F(ViewerTest, ControlCharactersAreShownAsAnEditorShowsThem)
{
    struct Case
    {
        const char* name;
        std::string content;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"tabs", "a\tbc\tdefghijkl\tm\n",
         "a" + std::string(7, ' ') + "bc" + std::string(6, ' ') + "defghijkl" +
             std::string(7, ' ') + "m"},
        {"tab on a stop", "12345678\tX\n", "12345678" + std::string(8, ' ') + "X"},
        {"a character of two bytes is one column", "\xC3\xA9\tX\n",
         "\xC3\xA9" + std::string(7, ' ') + "X"},
        {"CRLF", "README\r\nnext\r\n", "README"},
        {"zero bytes", std::string("x\0y\0\0z end\n", 11), "x^@y^@^@z end"},
        {"all at once", std::string("\tx\0y\0\tz\r\n", 9),
         std::string(8, ' ') + "x^@y^@" + std::string(2, ' ') + "z"},
    };
    const int h = fontHeight();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CViewer viewer(file("control.txt", c.content));
        TestSupport::clearScreen(0, 0, 0);
        viewer.render(true);
        const std::vector<Uint32> shown = screenRows(kFirstRowY, h);
        drawWholeLine(c.shown, 0);
        EXPECT_TRUE(shown == screenRows(kFirstRowY, h));
    }
}

// Lines far longer than any surface, with invalid UTF-8 and zero bytes, are
// drawn without trouble at every offset.
TEST_F(ViewerTest, SixteenMebibyteSingleLineBinaryFile)
{
    std::string bytes = noise(kSixteenMiB, 12345);
    for (char& b : bytes)
        if (b == '\n' || b == '\0')
            b = 'x';
    // A few zero bytes far into the line and the longest sequences at its end.
    bytes[kSixteenMiB / 2] = '\0';
    bytes[kSixteenMiB - 2] = '\xF0';
    bytes[kSixteenMiB - 1] = '\xE0';
    const std::string path = file("binary.bin", bytes);
    bytes.clear();

    CViewer viewer(path);
    ASSERT_EQ(viewer.getNbLines(), 1u);
    EXPECT_EQ(viewer.getLine(0).size(), kSixteenMiB);
    viewer.render(true);
    EXPECT_GT(textPixelsInRow(0), 0);
    EXPECT_FALSE(press(viewer, SDLK_DOWN));
    for (int steps = 1; steps < 4096 && press(viewer, SDLK_RIGHT); ++steps)
        viewer.render(true);
    EXPECT_EQ(viewer.getOffset(), kMaxOffset);
    viewer.render(true);
    EXPECT_GT(textPixelsInRow(0), 0);
    pressWhileMoving(viewer, SDLK_LEFT);
    EXPECT_EQ(viewer.getOffset(), 0);
    viewer.render(true);
    EXPECT_GT(textPixelsInRow(0), 0);
}

TEST_F(ViewerTest, SixteenMebibytesOfRawBytesScrollToTheEnd)
{
    const std::string bytes = noise(kSixteenMiB, 777);
    std::size_t feeds = 0;
    for (const char b : bytes)
        feeds += b == '\n';
    CViewer viewer(file("raw.bin", bytes));
    ASSERT_EQ(viewer.getNbLines(), feeds + 1);
    viewer.render(true);
    press(viewer, SDLK_RIGHT);
    for (int pages = 1; pages < (1 << 20) && press(viewer, SDLK_BACKSPACE); ++pages)
    {
        if (pages % 256 == 0)
            viewer.render(true);
    }
    EXPECT_EQ(viewer.getFirstLine(), feeds + 1 - kNbRows);
    viewer.render(true);
    EXPECT_EQ(viewer.getLine(feeds), bytes.substr(bytes.rfind('\n') + 1));
}

// --- Text in other scripts ------------------------------------------------

namespace
{
// The screen's pixels in the band of text row i.
std::vector<Uint32> rowBand(int row)
{
    std::vector<Uint32> pixels;
    for (int y = kFirstRowY + kRowHeight * row; y < kFirstRowY + kRowHeight * (row + 1); ++y)
        for (int x = 0; x < 320; ++x)
            pixels.push_back(screenPixel(x, y));
    return pixels;
}
} // namespace

// A UTF-8 Chinese text reads in the viewer: each row shows its own letters
// from the fallback font, as the text cache lays the line out; scrolled
// sideways, a row shows only whole letters, none cut at the edges.
TEST_F(ViewerTest, ChineseTextReadsInItsRows)
{
    const std::string novel = "\xE5\xB0\x8F\xE8\xAF\xB4\xE3\x80\x82";
    const std::string game = "\xE6\xB8\xB8\xE6\x88\x8F\xE3\x80\x82";
    std::string wide;
    for (int i = 0; i < 40; ++i)
        wide += "\xE4\xB8\xAD\xE6\x96\x87";
    CViewer viewer(file("chinese.txt", novel + "\n" + game + "\n" + wide + "\n"));
    viewer.render(true);
    const std::vector<Uint32> first = rowBand(0);
    EXPECT_NE(first, rowBand(1));

    // The first row is the line as the text cache draws it.
    TestSupport::clearScreen(255, 255, 255);
    const CTextCache::T_IMAGE* image =
        CTextCache::instance()->get(font(), novel, Globals::g_colorTextNormal);
    ASSERT_NE(nullptr, image);
    CTextCache::draw(image, 1, kFirstRowY, Globals::g_screen);
    EXPECT_EQ(first, rowBand(0));

    // Scrolled by 32 pixels, three times: the wide row starts with a whole
    // letter at the left edge and ends with one inside the right edge.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(press(viewer, SDLK_RIGHT));
    viewer.render(true);
    const std::vector<Uint32> scrolled = rowBand(2);
    const int letters =
        countColor(Globals::g_screen, 0, kFirstRowY + 2 * kRowHeight, 320, kRowHeight, textColor());
    EXPECT_GT(letters, 0);
    // Whole letters only: the pixels are those of the letters "中文"
    // repeated, each letter drawn whole or not at all.
    TestSupport::clearScreen(255, 255, 255);
    const CTextCache::T_IMAGE* pair =
        CTextCache::instance()->get(font(), "\xE4\xB8\xAD\xE6\x96\x87", Globals::g_colorTextNormal);
    ASSERT_NE(nullptr, pair);
    CTextCache::draw(pair, 0, 0, Globals::g_screen);
    const int pairPixels = countColor(Globals::g_screen, 0, 0, 320, 240, textColor());
    const CTextCache::T_IMAGE* one =
        CTextCache::instance()->get(font(), "\xE4\xB8\xAD", Globals::g_colorTextNormal);
    const CTextCache::T_IMAGE* other =
        CTextCache::instance()->get(font(), "\xE6\x96\x87", Globals::g_colorTextNormal);
    ASSERT_NE(nullptr, one);
    ASSERT_NE(nullptr, other);
    TestSupport::clearScreen(255, 255, 255);
    CTextCache::draw(one, 0, 0, Globals::g_screen);
    const int onePixels = countColor(Globals::g_screen, 0, 0, 320, 240, textColor());
    TestSupport::clearScreen(255, 255, 255);
    CTextCache::draw(other, 0, 0, Globals::g_screen);
    const int otherPixels = countColor(Globals::g_screen, 0, 0, 320, 240, textColor());
    ASSERT_EQ(pairPixels, onePixels + otherPixels);
    // Some whole number of each letter.
    bool whole = false;
    for (int a = 0; a <= 40 && !whole; ++a)
        for (int b = 0; b <= 40 && !whole; ++b)
            whole = a * onePixels + b * otherPixels == letters && (a - b) * (a - b) <= 1;
    EXPECT_TRUE(whole) << letters << " pixels";
    EXPECT_NE(first, scrolled);
}
