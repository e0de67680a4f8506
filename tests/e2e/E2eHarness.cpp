/*
 * Helpers for end-to-end tests that drive the program under X. Screenshot takes the screen from a
 * replaceable source, by default ImageMagick's import of the root window, and loads it with
 * SDL_image. Its pixel checks compare colors at RGB565 precision, and its text checks compare
 * glyphs rendered with the program's font against the pixels at a position. Layout helpers turn
 * rows and dialog contents into coordinates, and waitFor retakes screenshots until a condition
 * holds. Keys go in through xdotool, and Program forks the binary with SIGCHLD blocked so waitExit
 * can sleep on that signal.
 */
#include "E2eHarness.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace E2e
{
const Rgb kFrame = {102, 85, 74};
const Rgb kWhite = {255, 255, 255};
const Rgb kBarFocus = {232, 152, 80};
const Rgb kBarNoFocus = {232, 201, 173};
const Rgb kTextNormal = {70, 27, 10};
const Rgb kTextTitle = {233, 229, 227};
const Rgb kTextDir = {75, 70, 164};
const Rgb kTextSelected = {255, 0, 0};

namespace
{
std::string env(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

// Only the bits an RGB565 pixel keeps (5 red, 6 green, 5 blue) are compared, so colors the
// framebuffer rounded still match. Example: red 232 and 239 both shift to 29.
bool same565(const Rgb& a, const Rgb& b)
{
    return (a.r >> 3) == (b.r >> 3) && (a.g >> 2) == (b.g >> 2) && (a.b >> 3) == (b.b >> 3);
}

// Opened once and cached in a static at size 10 with mono hinting. If opening fails, NULL is
// returned and the next call tries again.
TTF_Font* font()
{
    static TTF_Font* font = NULL;
    if (font == NULL)
    {
        if (!TTF_WasInit())
            TTF_Init();
        font = TTF_OpenFont((env("COMMANDER_ROOT") + "/res/wy_scorpio.ttf").c_str(), 10);
        if (font != NULL)
            TTF_SetFontHinting(font, TTF_HINTING_MONO);
    }
    return font;
}

long nowMs()
{
    return static_cast<long>(SDL_GetTicks());
}

// Each call overwrites current.png in the artifacts folder; an empty path means import failed.
std::string rootWindow()
{
    const std::string path = artifact("current.png");
    const std::string command = "import -silent -window root png:'" + path + "'";
    return system(command.c_str()) == 0 ? path : "";
}

std::function<std::string()>& screenSource()
{
    // A single static, so setScreenSource changes the source for every later Screenshot.
    static std::function<std::string()> source = rootWindow;
    return source;
}
} // namespace

void setScreenSource(const std::function<std::string()>& source)
{
    screenSource() = source;
}

Screenshot::Screenshot() : m_surface(NULL), m_path(screenSource()())
{
    if (!m_path.empty())
        m_surface = IMG_Load(m_path.c_str());
    // A failed capture or load is a non-fatal test failure and leaves m_surface NULL; at() then
    // returns {-1,-1,-1} for every pixel.
    if (m_surface == NULL)
        ADD_FAILURE() << "no screenshot: " << IMG_GetError();
}

Screenshot::~Screenshot()
{
    SDL_FreeSurface(m_surface);
}

Rgb Screenshot::at(int x, int y) const
{
    Rgb color = {-1, -1, -1};
    if (m_surface == NULL || x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h)
        return color;
    // The pixel is read by its byte width, and 3-byte pixels are assembled in the machine's byte
    // order. SDL_GetRGB then maps the value through the surface's format, palette included.
    const int bpp = m_surface->format->BytesPerPixel;
    const Uint8* p = static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch + x * bpp;
    Uint32 value = 0;
    switch (bpp)
    {
    case 1:
        value = *p;
        break;
    case 2:
        value = *reinterpret_cast<const Uint16*>(p);
        break;
    case 3:
        value = SDL_BYTEORDER == SDL_LIL_ENDIAN ? (p[0] | p[1] << 8 | p[2] << 16)
                                                : (p[0] << 16 | p[1] << 8 | p[2]);
        break;
    default:
        value = *reinterpret_cast<const Uint32*>(p);
        break;
    }
    Uint8 r, g, b;
    SDL_GetRGB(value, m_surface->format, &r, &g, &b);
    color.r = r;
    color.g = g;
    color.b = b;
    return color;
}

bool Screenshot::is(int x, int y, const Rgb& color) const
{
    return same565(at(x, y), color);
}

int Screenshot::count(int x, int y, int w, int h, const Rgb& color) const
{
    // Pixels outside the image count as not matching. Example: a fully white 150×15 area gives
    // 2250.
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            n += is(i, j, color);
    return n;
}

bool Screenshot::showsText(int x, int y, const std::string& text, const Rgb& color) const
{
    const SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* glyphs = TTF_RenderUTF8_Solid(font(), text.c_str(), white);
    if (glyphs == NULL)
        return false;
    // Solid rendering gives an 8-bit surface: 0 is the transparent
    // background, anything else belongs to a glyph.
    bool shown = true;
    int inked = 0;
    for (int j = 0; j < glyphs->h && shown; ++j)
    {
        const Uint8* row = static_cast<const Uint8*>(glyphs->pixels) + j * glyphs->pitch;
        for (int i = 0; i < glyphs->w && shown; ++i)
        {
            const bool ink = row[i] != 0;
            inked += ink;
            // Strict in both directions: every glyph pixel must have the color and every
            // background pixel in the glyph box must not, so a shifted position or stray ink
            // fails. Text that renders with no ink returns false.
            if (ink != is(x + i, y + j, color))
                shown = false;
        }
    }
    SDL_FreeSurface(glyphs);
    return shown && inked > 0;
}

void Screenshot::save(const std::string& path) const
{
    if (m_surface != NULL)
        shell("cp '" + m_path + "' '" + path + "'");
}

std::string Screenshot::sourceExtension() const
{
    const std::string::size_type dot = m_path.rfind('.');
    return dot == std::string::npos ? "" : m_path.substr(dot);
}

int textWidth(const std::string& text)
{
    int w = 0, h = 0;
    TTF_SizeUTF8(font(), text.c_str(), &w, &h);
    return w;
}

Box dialogBox(const std::string& title, const std::vector<std::string>& lines, int rowY, int x)
{
    int widest = title.empty() ? 0 : textWidth(title);
    for (const std::string& line : lines)
        widest = std::max(widest, textWidth(line));
    const int count = static_cast<int>(lines.size()) + (title.empty() ? 0 : 1);
    Box box;
    box.w = widest <= 300 ? widest + 20 : 320;
    box.h = 15 * count + 4;
    box.x = x != 0 ? x : (320 - box.w) / 2;
    if (rowY == 0)
        box.y = (240 - box.h) / 2;
    else
    {
        // The box is centered on the row's middle, kept at 17 or lower, and moved up when its
        // bottom would reach 230. Example: rowTop(1) = 32 gives max(17, 39-32) = 17.
        box.y = std::max(17, rowY + 7 - box.h / 2);
        if (box.y + box.h >= 230)
            box.y = 229 - box.h;
    }
    return box;
}

int rowTop(int row)
{
    // Example: row 13 starts at 17+195 = 212.
    return 17 + 15 * row;
}

bool nameOn(const Screenshot& shot, int panelX, int row, const std::string& name, const Rgb& color)
{
    return shot.showsText(panelX + kNameOffset, rowTop(row) + 2, name, color);
}

bool barOn(const Screenshot& shot, int panelX, int row, const Rgb& color)
{
    // One pixel near the right end of the row's middle shows the cursor bar's color.
    return shot.is(panelX + 150, rowTop(row) + 7, color);
}

bool showsDialog(const Screenshot& shot, const std::string& title,
                 const std::vector<std::string>& lines, int rowY, int x)
{
    const Box box = dialogBox(title, lines, rowY, x);
    // The frame: its corners and, with a title, the band under the title.
    if (!shot.is(box.x, box.y, kFrame) || !shot.is(box.x + box.w - 1, box.y + box.h - 1, kFrame))
        return false;
    int row = 0;
    if (!title.empty())
    {
        if (!shot.showsText(box.x + 10, box.y + 3, title, kTextTitle))
            return false;
        row = 1;
    }
    for (const std::string& line : lines)
    {
        if (!shot.showsText(box.x + 10, box.y + 4 + 15 * row, line, kTextNormal))
            return false;
        ++row;
    }
    return true;
}

bool waitFor(const std::function<bool(const Screenshot&)>& condition, int timeoutMs)
{
    const long end = nowMs() + timeoutMs;
    for (;;)
    {
        Screenshot shot;
        // There is no pause between tries; capturing paces the loop. The deadline is checked after
        // the condition, so at least one try runs, and on a timeout the last screenshot overwrites
        // failed.<ext>.
        if (condition(shot))
            return true;
        if (nowMs() > end)
        {
            shot.save(artifact("failed" + shot.sourceExtension()));
            return false;
        }
    }
}

void tap(const std::string& key)
{
    // Key names pass unquoted to the shell, and shell() asserts success.
    shell("xdotool keydown " + key + " keyup " + key);
}

void keyDown(const std::string& key)
{
    shell("xdotool keydown " + key);
}

void keyUp(const std::string& key)
{
    shell("xdotool keyup " + key);
}

Program::Program(const std::string& workDir) : m_pid(-1), m_status(-1)
{
    static int counter = 0;
    std::ostringstream name;
    // The counter gives each Program in the run its own stderr file.
    name << "stderr-" << ++counter << ".txt";
    m_stderrPath = artifact(name.str());
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    // Blocked before fork so an exit that happens before waitExit stays pending. The child
    // inherits the mask, so it unblocks before exec.
    sigprocmask(SIG_BLOCK, &childSignal, NULL);
    const std::string binary = env("COMMANDER_BINARY");
    const std::string root = workDir.empty() ? env("COMMANDER_ROOT") : workDir;
    // The program keeps its sort order beside itself: every start begins
    // with the defaults, whatever an earlier start or a person chose.
    const std::string settings = binary.substr(0, binary.rfind('/') + 1) + "commander.cfg";
    if (unlink(settings.c_str()) != 0 && errno != ENOENT)
        ADD_FAILURE() << "cannot remove " << settings;
    m_pid = fork();
    if (m_pid == 0)
    {
        const int err = open(m_stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0)
            dup2(err, STDERR_FILENO);
        // The working directory is where the program finds res/, which is how the tests swap in a
        // copy with a file removed.
        if (chdir(root.c_str()) != 0)
            _exit(127);
        sigprocmask(SIG_UNBLOCK, &childSignal, NULL);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // The program sets its own value, whatever it inherits.
        setenv("SDL_NOMOUSE", "0", 1);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(NULL));
        _exit(127);
    }
}

Program::~Program()
{
    // Ended at once, whatever it is doing.
    if (running())
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, NULL, 0);
    }
    // The screen goes back to the bare root window before the next test.
    waitFor([](const Screenshot& shot) { return !shot.is(160, 17, kFrame); }, 5000);
}

bool Program::running()
{
    if (m_pid <= 0 || m_status != -1)
        return false;
    int status = 0;
    const pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == 0)
        return true;
    // 256 lies outside 0–255, so it marks an end without a normal exit; the cached m_status makes
    // later calls return false without waiting again.
    m_status = done == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : 256;
    return false;
}

int Program::waitExit(int timeoutMs)
{
    // SIGCHLD is blocked (see Program()), so it stays pending until taken here.
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    const long end = nowMs() + timeoutMs;
    while (running())
    {
        const long left = end - nowMs();
        if (left <= 0)
            return -1;
        // Example: left 2500 gives {2, 500000000}. sigtimedwait wakes on SIGCHLD or when the
        // remaining time runs out, and the loop checks running() again.
        struct timespec wait = {left / 1000, (left % 1000) * 1000000L};
        sigtimedwait(&childSignal, NULL, &wait);
    }
    return m_status == 256 ? -1 : m_status;
}

std::string Program::standardError() const
{
    std::ifstream in(m_stderrPath.c_str());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void resetCard()
{
    shell("rm -rf /boot/local && mkdir -p /boot/local");
}

int runCapturing(const std::string& command, std::string& output)
{
    output.clear();
    // Standard error is merged into output. The exit code is -1 when popen fails or the shell did
    // not exit normally.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == NULL)
        return -1;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != NULL)
        output += buffer;
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void shell(const std::string& command)
{
    const int status = system(command.c_str());
    // ASSERT_EQ returns only from shell(), not from the calling test, which keeps running. Any
    // nonzero raw status from system() fails.
    ASSERT_EQ(0, status) << command;
}

std::string artifact(const std::string& name)
{
    // When E2E_ARTIFACTS is unset, the path becomes "/name".
    return env("E2E_ARTIFACTS") + "/" + name;
}
} // namespace E2e
