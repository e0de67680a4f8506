/*
 * Shrinks a picture that arrives row by row. addRow adds each pixel's channels to the sums of its
 * target column. After every factor rows, writeRow divides the sums by the pixels counted, packs
 * the result into 5-6-5 and clears the sums. finish must follow the last row so that a square row
 * left short is written.
 */
#include "CRowShrinker.h"

#include <algorithm>

// Width 10 at factor 4 gives (10 + 3) / 4 = 3 target columns, so 9 sums.
CRowShrinker::CRowShrinker(SDL_Surface* target, const int width, const int factor)
    : m_target(target), m_width(width), m_factor(factor),
      m_sums(3 * static_cast<std::size_t>((width + factor - 1) / factor), 0), m_nbRows(0),
      m_targetY(0)
{
}

void CRowShrinker::addRow(const Uint8* pixels, const int stride)
{
    if (m_factor == 1)
    {
        // No sums: straight into the target.
        if (m_targetY >= m_target->h)
            return;
        Uint16* out = reinterpret_cast<Uint16*>(static_cast<Uint8*>(m_target->pixels) +
                                                m_targetY * m_target->pitch);
        for (int x = 0; x < m_width; ++x, pixels += stride)
            out[x] = static_cast<Uint16>(((pixels[0] >> 3) << 11) | ((pixels[1] >> 2) << 5) |
                                         (pixels[2] >> 3));
        ++m_targetY;
        return;
    }
    Uint32* sum = &m_sums[0];
    for (int x = 0; x < m_width; x += m_factor, sum += 3)
    {
        const int end = std::min(m_width, x + m_factor);
        for (int i = x; i < end; ++i, pixels += stride)
        {
            sum[0] += pixels[0];
            sum[1] += pixels[1];
            sum[2] += pixels[2];
        }
    }
    if (++m_nbRows == m_factor)
        writeRow();
}

void CRowShrinker::finish()
{
    if (m_nbRows > 0)
        writeRow();
}

void CRowShrinker::writeRow()
{
    if (m_targetY < m_target->h)
    {
        Uint16* out = reinterpret_cast<Uint16*>(static_cast<Uint8*>(m_target->pixels) +
                                                m_targetY * m_target->pitch);
        const Uint32* sum = &m_sums[0];
        for (int x = 0; x < m_width; x += m_factor, sum += 3)
        {
            // A square cut short on the right or at the bottom divides by the pixels it holds. For
            // width 10 and factor 4, the column at x 8 after 2 rows counts 2 * 2 = 4 pixels.
            const Uint32 count = static_cast<Uint32>(std::min(m_factor, m_width - x) * m_nbRows);
            const Uint32 r = sum[0] / count;
            const Uint32 g = sum[1] / count;
            const Uint32 b = sum[2] / count;
            *out++ = static_cast<Uint16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        }
    }
    // The target row advances even past the surface's height, so extra rows are dropped and never
    // overwrite the last one.
    ++m_targetY;
    m_nbRows = 0;
    std::fill(m_sums.begin(), m_sums.end(), 0);
}
