#include "Line_utils.h"

#include <algorithm>
#include <cstring>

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
