#ifndef SCREEN_H
#define SCREEN_H

#include <SDL.h>

// The screen's size and the measures and colours that every window draws
// with, named once here.
namespace Screen
{
// The device's screen: 320x240 pixels at 16 bits per pixel.
const int kWidth = 320;
const int kHeight = 240;
const int kBitsPerPixel = 16;

// One row of the panels, the dialogs and the progress boxes.
const int kRowHeight = 15;
// Top of the panels' first row, below their path titles: the menus are
// placed by it, and dialogs stay below it.
const int kFirstRowY = 17;
// Left edges of the two panels, and the width of a panel's cursor bar.
const int kLeftPanelX = 1;
const int kRightPanelX = 162;
const int kPanelBarWidth = 159;

// Frames and title bands, box bodies, the highlight bar of the window (or
// panel) that has the focus and the one of a window beneath it, the
// keyboard's background.
const SDL_Color kFrame = {102, 85, 74, 0};
const SDL_Color kBody = {255, 255, 255, 0};
const SDL_Color kBarFocus = {232, 152, 80, 0};
const SDL_Color kBarNoFocus = {232, 201, 173, 0};
const SDL_Color kKeyboardBack = {232, 228, 224, 0};

// Text: file names and dialog lines, titles, directory names, selected
// names (Globals::g_colorText... are these).
const SDL_Color kTextNormal = {70, 27, 10, 0};
const SDL_Color kTextTitle = {233, 229, 227, 0};
const SDL_Color kTextDir = {75, 70, 164, 0};
const SDL_Color kTextSelected = {255, 0, 0, 0};

// The colour as a pixel value of the format.
inline Uint32 map(const SDL_PixelFormat* format, const SDL_Color& color)
{
    return SDL_MapRGB(format, color.r, color.g, color.b);
}
} // namespace Screen

#endif
