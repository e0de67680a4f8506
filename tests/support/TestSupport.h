#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <SDL.h>
#include <string>
#include <vector>

// Helpers shared by the unit tests. The test program's main starts SDL on
// the dummy video driver with the program's 320x240x16 screen and the font
// engine, so every test can draw on Globals::g_screen and read it back.
namespace TestSupport
{
// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }
    // path() + "/" + name.
    std::string operator/(const std::string& name) const;

private:
    TempDir(const TempDir&);
    TempDir& operator=(const TempDir&);
    std::string m_path;
};

// Creates a file holding the given bytes; parent folders must exist.
void writeFile(const std::string& path, const std::string& content = "");
// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
void makeDir(const std::string& path);
bool exists(const std::string& path);
// Names in a folder, sorted, without "." and "..".
std::vector<std::string> listDir(const std::string& path);

// The pixel value at (x, y) of a surface, and a colour mapped on the
// screen's format, for exact comparisons.
Uint32 pixelAt(SDL_Surface* surface, int x, int y);
Uint32 screenPixel(int x, int y);
Uint32 mapRGB(Uint8 r, Uint8 g, Uint8 b);
// True when any pixel of the rectangle has the colour.
bool rectHasColor(SDL_Surface* surface, int x, int y, int w, int h, Uint32 pixel);
// Number of pixels of the rectangle with the colour.
int countColor(SDL_Surface* surface, int x, int y, int w, int h, Uint32 pixel);
// Fills the whole screen with one colour.
void clearScreen(Uint8 r, Uint8 g, Uint8 b);

// Queues a key-down event, as a button press does.
void pushKeyDown(SDLKey key);
// Marks a key held or released in SDL's key-state array.
void setKeyHeld(SDLKey key, bool held);
// Releases every key and empties the event queue.
void resetKeys();
} // namespace TestSupport

#endif
