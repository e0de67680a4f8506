#ifndef DEVICESCREEN_UTILS_H
#define DEVICESCREEN_UTILS_H

#include <string>

#include "E2eHarness.h"

// Reading the emulated handheld's screen as QEMU dumps it.
namespace DeviceScreen_utils
{
// Cuts the program's 320x240 picture out of QEMU's screen dump and saves it
// as a BMP at picture, found by what it shows: the first row of 320 pixels
// of the frame colour, the top of its title band. Without one (the console
// is showing, or a picture covers the whole screen), the top-left corner.
// width and height get the dump's size. False when the dump cannot be read
// or the picture not written.
bool cutProgramScreen(const std::string& dump, const std::string& picture, int& width, int& height);

// True when the pixel is within tolerance of the colour in each component:
// for pictures, whose colours a decoder and the 16-bit screen both round.
bool near(const E2e::Screenshot& shot, int x, int y, const E2e::Rgb& color, int tolerance);
} // namespace DeviceScreen_utils

#endif
