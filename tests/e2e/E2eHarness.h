#ifndef E2EHARNESS_H
#define E2EHARNESS_H

#include <SDL.h>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Drives the real program in the X server named by DISPLAY: starts it,
// types on it with xdotool and reads the screen back from screenshots.
// run_e2e.sh sets up the display, the memory card on /boot and the
// variables COMMANDER_ROOT, COMMANDER_BINARY and E2E_ARTIFACTS.
namespace E2e
{
struct Rgb
{
    int r, g, b;
};

// The colours of the screen.
extern const Rgb kFrame;
extern const Rgb kWhite;
extern const Rgb kBarFocus;
extern const Rgb kBarNoFocus;
extern const Rgb kTextNormal;
extern const Rgb kTextTitle;
extern const Rgb kTextDir;
extern const Rgb kTextSelected;

// Where screenshots come from: a function that writes an image of the
// screen (any format SDL_image reads) and returns its path, or an empty
// path when it could not. By default, the X server's root window.
void setScreenSource(const std::function<std::string()>& source);

// One screenshot of the whole 320x240 screen. A 16-bit screen rounds
// colours, so they compare on their top 5-6-5 bits.
class Screenshot
{
public:
    Screenshot();
    ~Screenshot();
    Rgb at(int x, int y) const;
    bool is(int x, int y, const Rgb& color) const;
    // Pixels of the rectangle that have the colour.
    int count(int x, int y, int w, int h, const Rgb& color) const;
    // True when the text, rendered in the program's font, stands in this
    // colour with its top-left corner at (x, y): every pixel of the glyphs has
    // the colour and no other pixel of the text's box has it.
    bool showsText(int x, int y, const std::string& text, const Rgb& color) const;
    // Copies the image as it came from the screen source; the path's
    // extension should be that of the source's (see sourceExtension).
    void save(const std::string& path) const;
    // The extension of the source's image file, with its dot (".png").
    std::string sourceExtension() const;

private:
    Screenshot(const Screenshot&);
    Screenshot& operator=(const Screenshot&);
    SDL_Surface* m_surface;
    std::string m_path;
};

// Width in pixels of a text in the program's font.
int textWidth(const std::string& text);

// Where a dialog with these lines stands on the screen: centred across,
// and centred on the panel row whose top is rowY (0: centred down too).
struct Box
{
    int x, y, w, h;
};
Box dialogBox(const std::string& title, const std::vector<std::string>& lines, int rowY, int x = 0);

// True when the dialog shows the title on its band and every line below.
bool showsDialog(const Screenshot& shot, const std::string& title,
                 const std::vector<std::string>& lines, int rowY, int x = 0);

// The panels: the left one starts at x kLeftX, the right one at kRightX;
// row i (0 is "..") is 15 pixels high from rowTop(i).
const int kLeftX = 1;
const int kRightX = 162;
int rowTop(int row);
// Names start 2 pixels right of the 14-pixel icons.
const int kNameOffset = 16;
// True when row i of the panel shows the name in the colour.
bool nameOn(const Screenshot& shot, int panelX, int row, const std::string& name, const Rgb& color);
// The cursor bar of a panel stands on the row when its right end, past any
// name, has the bar's colour.
bool barOn(const Screenshot& shot, int panelX, int row, const Rgb& color = kBarFocus);

// Polls screenshots until the condition holds; false after the timeout.
bool waitFor(const std::function<bool(const Screenshot&)>& condition, int timeoutMs = 20000);

// Key taps and holds, by X key name (Up, Control_L, Escape...).
void tap(const std::string& key);
void keyDown(const std::string& key);
void keyUp(const std::string& key);

// The program, started in the folder that holds res/, its standard error
// stream kept in a file of the artifacts folder.
class Program
{
public:
    // workDir: where the program starts, the folder that holds res/; the
    // repository's root when empty.
    explicit Program(const std::string& workDir = "");
    // Ends the program if it still runs.
    ~Program();
    // Waits until the program has ended; its exit status, or -1 when it was
    // still running after the timeout or ended by a signal.
    int waitExit(int timeoutMs = 20000);
    bool running();
    pid_t pid() const { return m_pid; }
    std::string standardError() const;

private:
    pid_t m_pid;
    std::string m_stderrPath;
    int m_status;
};

// Empties the memory card's /boot/local.
void resetCard();
// Runs a shell command with its standard error joined to its output; returns
// its exit status and fills output with what it printed.
int runCapturing(const std::string& command, std::string& output);
// Runs a shell command; fails the test when it fails.
void shell(const std::string& command);
std::string artifact(const std::string& name);
} // namespace E2e

#endif
