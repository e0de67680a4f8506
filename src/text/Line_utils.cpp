#include "Line_utils.h"

#include <algorithm>
#include <cstring>

#include <fribidi.h>

const char* const Line_utils::kNulMark = "^@";

bool Line_utils::needsDisplayForm(const char* text, const std::size_t length, const bool beforeFeed,
                                  const std::size_t maxBytes)
{
    if (length == 0)
        return false;
    if (beforeFeed && text[length - 1] == '\r')
        return true;
    const std::size_t shown = std::min(length, maxBytes);
    return memchr(text, '\t', shown) != NULL || memchr(text, '\0', shown) != NULL;
}

std::string Line_utils::displayForm(const char* text, const std::size_t length,
                                    const bool beforeFeed, const std::size_t maxBytes)
{
    std::size_t end = length;
    if (beforeFeed && end > 0 && text[end - 1] == '\r')
        --end;
    end = std::min(end, maxBytes);
    std::string shown;
    shown.reserve(end + 16);
    std::size_t column = 0;
    for (std::size_t i = 0; i < end; ++i)
    {
        const char c = text[i];
        if (c == '\t')
        {
            const std::size_t blanks = kTabWidth - column % kTabWidth;
            shown.append(blanks, ' ');
            column += blanks;
            continue;
        }
        if (c == '\0')
        {
            shown.append(kNulMark);
            column += 2;
            continue;
        }
        shown.push_back(c);
        // A continuation byte is part of the character before it.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++column;
    }
    return shown;
}

namespace
{
// Characters of a piece of a row laid out with the fallback fonts, the
// number after which it is cut before any character but a mark or a joiner,
// and after which it is cut in any case (a line of nothing but marks).
const std::size_t kPieceChars = 128;
const std::size_t kMaxPieceChars = 512;
const std::size_t kLastPieceChars = 2048;

// The character at a position, decoded loosely (for finding where to cut),
// and how many bytes it takes.
Uint32 peekChar(const char* text, const std::size_t available, std::size_t& size)
{
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (size > available)
        size = available;
    Uint32 code = size == 4   ? lead & 0x07
                  : size == 3 ? lead & 0x0F
                  : size == 2 ? lead & 0x1F
                              : lead;
    for (std::size_t i = 1; i < size; ++i)
    {
        const unsigned char next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
        {
            size = i;
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    return code;
}

// Whether a piece may end before a character: not before a mark, a joiner
// or a variation selector, nor after a joiner. Before ASCII and the
// ideographic scripts, or after a space, no cluster or word is cut.
bool cutsCleanly(const Uint32 previous, const Uint32 code, const bool anywhere)
{
    if (previous == 0x200D || code == 0x200D || code == 0x200C ||
        (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0xE0100 && code <= 0xE01EF) ||
        fribidi_get_bidi_type(code) == FRIBIDI_TYPE_NSM)
        return false;
    if (anywhere)
        return true;
    return code < 0x80 || previous == ' ' || (code >= 0x2E80 && code <= 0x9FFF) ||
           (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF);
}

} // namespace

std::size_t Line_utils::pieceEnd(const char* text, const std::size_t length, std::size_t pos)
{
    Uint32 previous = 0;
    for (std::size_t n = 0; pos < length && text[pos] != '\0'; ++n)
    {
        std::size_t size = 0;
        const Uint32 code = peekChar(text + pos, length - pos, size);
        if (n >= kLastPieceChars ||
            (n >= kPieceChars && cutsCleanly(previous, code, n >= kMaxPieceChars)))
            return pos;
        previous = code;
        pos += size;
    }
    return pos;
}
