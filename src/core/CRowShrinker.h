#ifndef CROWSHRINKER_H
#define CROWSHRINKER_H

#include <SDL.h>
#include <vector>

// Writes a picture into a 16-bit 5-6-5 surface from its rows, given top
// first, averaging squares of factor x factor pixels into one: the target
// holds ceil(width / factor) x ceil(height / factor) pixels, and only one
// row of sums is kept however large the picture is.
class CRowShrinker
{
public:
    // target: a 16-bit 5-6-5 surface of the shrunk size, not owned.
    CRowShrinker(SDL_Surface* target, const int width, const int factor);

    // The next row of the picture: width pixels of red, green and blue bytes
    // (more bytes of a pixel, as an alpha byte, are skipped), the pixel
    // starting every stride bytes.
    void addRow(const Uint8* pixels, const int stride);
    // Writes a last square row left short by the picture's height.
    void finish();

private:
    void writeRow();

    SDL_Surface* m_target;
    int m_width;
    int m_factor;
    // Red, green and blue sums of every target column of the row being built.
    std::vector<Uint32> m_sums;
    int m_nbRows;
    int m_targetY;
};

#endif
