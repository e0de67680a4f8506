#ifndef FIT_UTILS_H
#define FIT_UTILS_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Fitting a line of text into the room a box has for it, on whole
// characters: a text is cut only where a character starts that is not a
// mark, a joiner or a variation selector, so a letter keeps its marks and
// no UTF-8 sequence is split.
namespace Fit_utils
{
// Whether a text fits; for one row, whether its width is at most the room.
typedef std::function<bool(const std::string&)> T_FITS;
// Width of a text as it is drawn, in pixels.
typedef std::function<int(const std::string&)> T_WIDTH;

// What stands for the part of a text that is left out.
extern const char* const kEllipsis;

// The positions in the text where it may be cut, from 0 to its size.
std::vector<std::size_t> cutPoints(const std::string& text);

// The text itself when it fits; otherwise its start, kEllipsis and its end,
// as many whole characters of both as fit, the start taking the odd one:
// "Overwrite Super Adventure ... (Europe).zip?". Just kEllipsis when not even
// one character on each side fits.
std::string shortenMiddle(const std::string& text, const T_FITS& fits);

// The rows of a text broken to fit in the room: after a blank where one
// fits, else after a '/' (paths), else before any whole character. A text
// that would need more than maxRows rows is first shortened in the middle,
// keeping twice as much of its end as of its start, until it needs no
// more: its end, the reason of an error, stays whole.
std::vector<std::string> wrap(const std::string& text, const int room, const std::size_t maxRows,
                              const T_WIDTH& width);
} // namespace Fit_utils

#endif
