#ifndef PROGRESSBOX_UTILS_H
#define PROGRESSBOX_UTILS_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <string>

#include "File_utils.h"
#include "Screen.h"

// Drawing of the boxes of the windows that show long work (operations and
// checks), in the dialogs' style: 15-pixel rows, the first a title band, in
// a 2-pixel frame around a white body, 280 pixels wide and centred on the
// screen.
namespace ProgressBox_utils
{
const int kLineHeight = Screen::kRowHeight;
const int kWidth = 280;
const int kX = (Screen::kWidth - kWidth) / 2;
const int kTextX = kX + 10;
const int kTextWidth = kWidth - 20;

// Height and top of a box of nbRows rows, title band included.
int height(const int nbRows);
int top(const int nbRows);

// A rectangle; negative sizes count as 0.
SDL_Rect rect(const int x, const int y, const int w, const int h);

// Fills the area of the screen with the colour.
void fill(const SDL_Rect& area, const SDL_Color& color);

// Draws the frame, the title band and the white body of a box of nbRows rows.
void drawBox(const int nbRows);

// Draws a line of text at the top of the 0-based row of a box of nbRows rows,
// cut at the box's inner width.
void drawLine(TTF_Font* font, const int nbRows, const int row, const std::string& text,
              const SDL_Color& color);

// Draws a line of text that ends at the right edge of the box's inner
// width, on the 0-based row of a box of nbRows rows (beside what drawLine
// writes on the same row).
void drawLineEnd(TTF_Font* font, const int nbRows, const int row, const std::string& text,
                 const SDL_Color& color);

// Asks "Stop?" with "Yes" and "No"; true for "Yes".
bool askStop();
} // namespace ProgressBox_utils

#endif
