#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <string>
#include <vector>

// Helpers shared by the unit tests. The test program's main starts SDL on
// the dummy video driver with the program's 320x240x16 screen and the font
// engine, so every test can draw on Globals::g_screen and read it back.
class COperationUser;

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
// Everything a shell command writes to its standard output.
std::string outputOf(const std::string& command);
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
// The screen's pixel values of a text colour and of the frame palette:
// frames and title bands, white bodies, the highlight bar of the top window
// and the one of a window beneath it.
Uint32 mapColor(const SDL_Color& color);
Uint32 frameColor();
Uint32 white();
Uint32 barFocused();
Uint32 barUnfocused();
// Fills the whole screen with one colour.
void clearScreen(Uint8 r, Uint8 g, Uint8 b);

// Queues a key-down event, as a button press does.
void pushKeyDown(SDLKey key);
// Marks a key held or released in SDL's key-state array.
void setKeyHeld(SDLKey key, bool held);
// Releases every key and empties the event queue.
void resetKeys();

// A key-down event as SDL delivers it, for calling keyPress directly.
SDL_Event keyDownEvent(SDLKey key);
// Queues a key-up event, and a window-close request.
void pushKeyUp(SDLKey key);
void pushQuit();

// True when the text, rendered in the font and colour the way the program
// renders it, lies on the screen with its top-left corner at (x, y): inside
// the text's box exactly the glyph pixels have the colour. Only the columns
// from..from+width-1 of the rendered text are compared, placed at x (width
// below 0: up to the text's right end), for texts drawn clipped. The part
// of the box beyond the screen's right and bottom edges is not compared.
// False for a text without glyph pixels on the screen.
bool textDrawnAt(int x, int y, TTF_Font* font, const std::string& text, const SDL_Color& color,
                 int from = 0, int width = -1);
// Width of the text rendered in the font, in pixels.
int textWidth(TTF_Font* font, const std::string& text);
// True when every pixel of the image other than its colour key is found on
// the screen with the image's top-left corner at (x, y).
bool imageDrawnAt(SDL_Surface* image, int x, int y);

// The user of the operations on the screen, as the commander makes it.
COperationUser& screenUser();
} // namespace TestSupport

#endif
