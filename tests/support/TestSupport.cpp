/*
 * Helpers for tests on files and on the screen: temporary folders and whole-file I/O through POSIX
 * calls and streams, exact pixel reads on SDL surfaces, synthetic key events, and matching of
 * rendered text and images against Globals::g_screen. Every pixel helper reads through pixelAt,
 * which locks the surface for each single read. textDrawnAt and imageDrawnAt map colours to the
 * screen's format, so the screen must be set up before they are called. screenUser hands out one
 * CScreenUser for the whole run.
 */
#include "TestSupport.h"

#include "CScreenUser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "Globals.h"
#include "SDL_utils.h"

namespace TestSupport
{
TempDir::TempDir()
{
    const char* base = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in the writable copy with a
    // unique name and creates the folder with mode 0700.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/commander-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == NULL)
        throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir()
{
    // Make everything removable first: tests may take permissions away.
    const std::string command =
        "chmod -R u+rwx '" + m_path + "' 2>/dev/null; rm -rf '" + m_path + "'";
    // rm runs even when chmod fails, since ';' joins them; a failed removal is ignored and leaves
    // the folder behind.
    if (system(command.c_str()) != 0)
        return;
}

std::string TempDir::operator/(const std::string& name) const
{
    return m_path + "/" + name;
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path.c_str(), std::ios::binary);
    out << content;
    // The check comes after the write, so both a file that cannot be opened and a failed write
    // throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string outputOf(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == NULL)
        return output;
    char buffer[256];
    // fgets reads at most 255 bytes per call, so long lines arrive in pieces that are simply
    // concatenated; the command's exit status is not looked at.
    while (fgets(buffer, sizeof(buffer), pipe) != NULL)
        output += buffer;
    pclose(pipe);
    return output;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened streams nothing, which yields an empty string rather than an
    // error.
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void makeDir(const std::string& path)
{
    // Only the last folder is made; this throws if it already exists or its parent is missing.
    if (mkdir(path.c_str(), 0755) != 0)
        throw std::runtime_error("cannot create " + path);
}

bool exists(const std::string& path)
{
    struct stat info;
    // lstat does not follow symbolic links, so a dangling link still counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> listDir(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == NULL)
        return names;
    for (struct dirent* entry = readdir(dir); entry != NULL; entry = readdir(dir))
    {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    }
    closedir(dir);
    // readdir's order depends on the file system; sorting makes lists comparable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

Uint32 pixelAt(SDL_Surface* surface, int x, int y)
{
    // The lock is taken per pixel, so callers need no lock of their own. x and y must lie inside
    // the surface, since they are not checked.
    SDL_LockSurface(surface);
    // Rows are stepped by pitch, not by width times pixel size, because rows may be padded.
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 value = 0;
    switch (surface->format->BytesPerPixel)
    {
    case 1:
        value = row[x];
        break;
    case 2:
        value = reinterpret_cast<const Uint16*>(row)[x];
        break;
    case 4:
        value = reinterpret_cast<const Uint32*>(row)[x];
        break;
    default:
        memcpy(&value, row + 3 * x, 3);
        break;
    }
    SDL_UnlockSurface(surface);
    return value;
}

Uint32 screenPixel(int x, int y)
{
    return pixelAt(Globals::g_screen, x, y);
}

Uint32 mapRGB(Uint8 r, Uint8 g, Uint8 b)
{
    return SDL_MapRGB(Globals::g_screen->format, r, g, b);
}

// Covers columns x..x+w-1 and rows y..y+h-1; a w or h of 0 or below gives 0.
int countColor(SDL_Surface* surface, int x, int y, int w, int h, Uint32 pixel)
{
    int count = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (pixelAt(surface, i, j) == pixel)
                ++count;
    return count;
}

bool rectHasColor(SDL_Surface* surface, int x, int y, int w, int h, Uint32 pixel)
{
    return countColor(surface, x, y, w, h, pixel) > 0;
}

Uint32 mapColor(const SDL_Color& color)
{
    return mapRGB(color.r, color.g, color.b);
}

Uint32 frameColor()
{
    return mapRGB(102, 85, 74);
}

Uint32 white()
{
    return mapRGB(255, 255, 255);
}

Uint32 barFocused()
{
    return mapRGB(232, 152, 80);
}

Uint32 barUnfocused()
{
    return mapRGB(232, 201, 173);
}

void clearScreen(Uint8 r, Uint8 g, Uint8 b)
{
    SDL_FillRect(Globals::g_screen, NULL, mapRGB(r, g, b));
}

void pushKeyDown(SDLKey key)
{
    SDL_Event event = keyDownEvent(key);
    SDL_PushEvent(&event);
}

void setKeyHeld(SDLKey key, bool held)
{
    // Writes straight into the array SDL_GetKeyState returns, which later key-state reads see.
    SDL_GetKeyState(NULL)[key] = held ? 1 : 0;
}

void resetKeys()
{
    int count = 0;
    Uint8* keys = SDL_GetKeyState(&count);
    memset(keys, 0, static_cast<size_t>(count));
    SDL_Event event;
    // Draining the queue keeps events pushed by one test from reaching the next.
    while (SDL_PollEvent(&event))
    {
    }
}

SDL_Event keyDownEvent(SDLKey key)
{
    SDL_Event event;
    // Zeroing leaves every field not set here, such as the modifiers, at 0.
    memset(&event, 0, sizeof(event));
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    return event;
}

void pushKeyUp(SDLKey key)
{
    // Built from the key-down event with only its type and state changed.
    SDL_Event event = keyDownEvent(key);
    event.type = SDL_KEYUP;
    event.key.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

void pushQuit()
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

bool textDrawnAt(int x, int y, TTF_Font* font, const std::string& text, const SDL_Color& color,
                 int from, int width)
{
    SDL_Surface* image = SDL_utils::renderText(font, text, color);
    if (image == NULL)
        return false;
    // A negative width or one past the image's end is cut to the end: for an image 40 wide, from
    // 10 and width 50 compare 30 columns.
    if (width < 0 || from + width > image->w)
        width = image->w - from;
    SDL_Surface* screen = Globals::g_screen;
    const Uint32 pixel = mapRGB(color.r, color.g, color.b);
    // Image pixels equal to the colour key count as background; all others are glyph pixels.
    const Uint32 key = image->format->colorkey;
    // Texts near the edges are clipped by the screen: only the part on it counts.
    const int visibleWidth = std::min(width, screen->w - x);
    const int visibleHeight = std::min(image->h, screen->h - y);
    // A negative x or y fails at once, since only the right and bottom edges are clipped.
    bool matches = width > 0 && x >= 0 && y >= 0;
    int glyphPixels = 0;
    for (int j = 0; matches && j < visibleHeight; ++j)
    {
        for (int i = 0; matches && i < visibleWidth; ++i)
        {
            const bool glyph = pixelAt(image, from + i, j) != key;
            glyphPixels += glyph ? 1 : 0;
            // Both ways must agree: glyph pixels must have the colour and the other pixels must
            // not, so a stray coloured pixel inside the box also fails.
            matches = glyph == (pixelAt(screen, x + i, y + j) == pixel);
        }
    }
    SDL_FreeSurface(image);
    // A box entirely off screen, or a text of blanks, has no glyph pixels and gives false.
    return matches && glyphPixels > 0;
}

int textWidth(TTF_Font* font, const std::string& text)
{
    int w = 0;
    int h = 0;
    // -1 tells that textSize reported failure.
    if (!SDL_utils::textSize(font, text, w, h))
        return -1;
    return w;
}

bool imageDrawnAt(SDL_Surface* image, int x, int y)
{
    SDL_Surface* screen = Globals::g_screen;
    // Unlike textDrawnAt, nothing is clipped: an image partly off screen gives false.
    if (image == NULL || x < 0 || y < 0 || x + image->w > screen->w || y + image->h > screen->h)
        return false;
    const bool keyed = (image->flags & SDL_SRCCOLORKEY) != 0;
    int compared = 0;
    for (int j = 0; j < image->h; ++j)
    {
        for (int i = 0; i < image->w; ++i)
        {
            const Uint32 value = pixelAt(image, i, j);
            if (keyed && value == image->format->colorkey)
                continue;
            Uint8 r, g, b;
            // The colour goes through RGB into the screen's format, so an image in another pixel
            // format still compares by colour.
            SDL_GetRGB(value, image->format, &r, &g, &b);
            if (pixelAt(screen, x + i, y + j) != mapRGB(r, g, b))
                return false;
            ++compared;
        }
    }
    // An image made only of key-coloured pixels gives false.
    return compared > 0;
}
} // namespace TestSupport

COperationUser& TestSupport::screenUser()
{
    // A function-local static, built on the first call and shared by every later one.
    static CScreenUser user;
    return user;
}
