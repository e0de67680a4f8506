#ifndef TEXTIMAGE_UTILS_H
#define TEXTIMAGE_UTILS_H

#include <SDL.h>
#include <cstddef>
#include <vector>

// A rendered text kept as runs of its glyph pixels, row by row, and drawn
// by filling those runs with its colour mapped on the destination's
// format, so drawing it costs little more than writing its glyph pixels.
namespace TextImage_utils
{
// Which part of a text the caller shows.
enum T_SHOW
{
    // The whole text.
    T_SHOW_ALL = 0,
    // Its leftmost columns, as many as the room given.
    T_SHOW_START,
    // Its rightmost columns, as many as the room given (all of them with a
    // room of 0); a text too wide for one surface is cut from the front
    // before rendering.
    T_SHOW_END,
    // The columns from first to first + room - 1.
    T_SHOW_WINDOW
};

// Glyph pixels on one row of a text, from x to x + length - 1.
struct T_RUN
{
    Uint16 x;
    Uint16 length;
};

// A rendered text.
struct T_IMAGE
{
    int w;
    int h;
    // Column of the pen's start, and how far the pen moves over the whole
    // text: a text that follows it starts at origin + advance.
    int origin;
    int advance;
    SDL_Color color;
    // Runs of row r: runs[rows[r]] to runs[rows[r + 1] - 1], left to right.
    std::vector<Uint32> rows;
    std::vector<T_RUN> runs;
    // With the cache off: the text as SDL_ttf renders it, drawn by SDL.
    SDL_Surface* surface;
};

// Empties an image before a layout.
void reset(T_IMAGE& image);

// The runs of an image from a canvas of its pixels (rows of pitch bytes,
// 0 for none), whose glyph pixels (of about nbGlyphs glyphs) all lie in
// the rows from top to bottom - 1.
void buildRuns(T_IMAGE& image, const std::vector<Uint8>& canvas, const int pitch, const int top,
               const int bottom, const std::size_t nbGlyphs);

// Draws an image as SDL_BlitSurface blits a surface: the clip rectangle of
// it (all of it when clip is null) with its top-left corner at (x, y),
// within the destination's clip rectangle.
void draw(const T_IMAGE* image, const Sint16 x, const Sint16 y, SDL_Surface* destination,
          const SDL_Rect* clip = NULL);
} // namespace TextImage_utils

#endif
