#include "Fit_utils.h"

#include <fribidi.h>

const char* const Fit_utils::kEllipsis = "...";

namespace
{
// The character at a position and the bytes it takes; a malformed byte is
// a character of its own.
unsigned int charAt(const std::string& text, const std::size_t pos, std::size_t& size)
{
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    unsigned int code = size == 1 ? lead : lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i)
    {
        if (pos + i >= text.size() || (static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80)
        {
            size = 1;
            return 0xFFFD;
        }
        code = (code << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    }
    return code;
}

// The Indic scripts, from Devanagari to Sinhala, share one plan: in each
// block of 128 characters the signs written with a letter sit at the same
// offsets, and the virama at 0x4D joins the letters around it.
bool isIndic(const unsigned int code)
{
    return code >= 0x0900 && code < 0x0E00;
}

bool isIndicSign(const unsigned int code)
{
    const unsigned int offset = code & 0x7F;
    return isIndic(code) &&
           (offset <= 0x03 || (offset >= 0x3C && offset <= 0x4D) ||
            (offset >= 0x51 && offset <= 0x57) || offset == 0x62 || offset == 0x63);
}

// Characters that belong with the one before them.
bool staysWithPrevious(const unsigned int code)
{
    return code == 0x200C || code == 0x200D || (code >= 0xFE00 && code <= 0xFE0F) ||
           (code >= 0xE0100 && code <= 0xE01EF) || isIndicSign(code) ||
           fribidi_get_bidi_type(code) == FRIBIDI_TYPE_NSM;
}

// The text with kept characters (counted between cut points) of its start
// and of its end around the ellipsis, the start taking one in every
// startShare of them (rounded up).
std::string shortened(const std::string& text, const std::vector<std::size_t>& points,
                      const std::size_t kept, const std::size_t startShare)
{
    const std::size_t nbChars = points.size() - 1;
    const std::size_t head = (kept + startShare - 1) / startShare;
    const std::size_t tail = kept - head;
    return text.substr(0, points[head]) + Fit_utils::kEllipsis +
           text.substr(points[nbChars - tail]);
}

// The most characters kept around the ellipsis that fit.
std::string shortenWith(const std::string& text, const Fit_utils::T_FITS& fits,
                        const std::size_t startShare)
{
    if (fits(text))
        return text;
    const std::vector<std::size_t> points = Fit_utils::cutPoints(text);
    if (points.size() < 2)
        return Fit_utils::kEllipsis;
    // At least 0, fewer than all.
    std::size_t low = 0;
    std::size_t high = points.size() - 1;
    while (low + 1 < high)
    {
        const std::size_t middle = (low + high) / 2;
        if (fits(shortened(text, points, middle, startShare)))
            low = middle;
        else
            high = middle;
    }
    return shortened(text, points, low, startShare);
}

// The end of the row of a text that starts at the cut point first: the
// last cut point up to which it fits, moved back to a blank or a '/' when
// the text goes on; at least one character.
std::size_t rowEnd(const std::string& text, const std::vector<std::size_t>& points,
                   const std::size_t first, const int room, const Fit_utils::T_WIDTH& width)
{
    std::size_t low = first + 1;
    std::size_t high = points.size() - 1;
    const std::size_t start = points[first];
    if (width(text.substr(start, points[high] - start)) <= room)
        return high;
    // The last point that fits lies in [low, high).
    while (low + 1 < high)
    {
        const std::size_t middle = (low + high) / 2;
        if (width(text.substr(start, points[middle] - start)) <= room)
            low = middle;
        else
            high = middle;
    }
    for (const char mark : {' ', '/'})
    {
        for (std::size_t end = low; end > first + 1; --end)
        {
            if (text[points[end] - 1] == mark)
                return end;
        }
    }
    return low;
}

std::vector<std::string> rowsOf(const std::string& text, const int room,
                                const Fit_utils::T_WIDTH& width)
{
    std::vector<std::string> rows;
    const std::vector<std::size_t> points = Fit_utils::cutPoints(text);
    for (std::size_t first = 0; first + 1 < points.size();)
    {
        const std::size_t end = rowEnd(text, points, first, room, width);
        rows.push_back(text.substr(points[first], points[end] - points[first]));
        first = end;
    }
    return rows;
}
} // namespace

std::vector<std::size_t> Fit_utils::cutPoints(const std::string& text)
{
    std::vector<std::size_t> points(1, 0);
    unsigned int previous = 0;
    for (std::size_t pos = 0; pos < text.size();)
    {
        std::size_t size = 0;
        const unsigned int code = charAt(text, pos, size);
        const bool joined = staysWithPrevious(code) || previous == 0x200D ||
                            (isIndic(previous) && (previous & 0x7F) == 0x4D);
        if (pos > 0 && !joined)
            points.push_back(pos);
        previous = code;
        pos += size;
    }
    if (!text.empty())
        points.push_back(text.size());
    return points;
}

std::string Fit_utils::shortenMiddle(const std::string& text, const T_FITS& fits)
{
    return shortenWith(text, fits, 2);
}

std::vector<std::string> Fit_utils::wrap(const std::string& text, const int room,
                                         const std::size_t maxRows, const T_WIDTH& width)
{
    std::vector<std::string> rows = rowsOf(text, room, width);
    if (rows.size() <= maxRows)
        return rows;
    // A third of what is kept from the start, two from the end.
    const std::string shorter = shortenWith(
        text,
        [&](const std::string& candidate) {
            return rowsOf(candidate, room, width).size() <= maxRows;
        },
        3);
    return rowsOf(shorter, room, width);
}
