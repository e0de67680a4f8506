#include "CViewer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "CResourceManager.h"
#include "CTextCache.h"
#include "Globals.h"
#include "Line_utils.h"
#include "SDL_utils.h"
#include "Screen.h"
#include "Unicode_utils.h"

namespace
{
const int kTitleBarHeight = 17;
const Sint16 kTitleX = 1;
const Sint16 kTitleY = 3;
// Left edge and top of the first text row, and the distance between rows.
const Sint16 kTextX = 1;
const int kFirstRowY = 18;
const int kRowHeight = 13;
const std::size_t kNbRows = 17;
// Width of the visible part of a text row and of the title.
const int kClipWidth = 318;
const Uint32 kPageStep = 16;
const Sint16 kScrollStep = 32;
// Largest multiple of the step that the signed 16-bit offset can hold.
const Sint16 kMaxOffset = 32767 / kScrollStep * kScrollStep;

// One index entry per this many entries of the file; finding an entry
// scans at most this many line feeds from the nearest index entry.
const std::size_t kIndexStep = 64;

// A row is rendered from a few glyphs before the horizontal offset to a few
// past the right edge, so that glyphs overhanging their neighbours are drawn
// whole.
const int kSliceMargin = 16;
// Bounds for lines whose glyphs take no room (marks, byte-order marks):
// characters examined before the visible part, and characters rendered.
const std::size_t kMaxScanChars = 65536;
const std::size_t kMaxSliceChars = 1024;
// Bytes of a row put in the form it is drawn in: enough for the characters
// examined and rendered, at four bytes each.
const std::size_t kMaxShownBytes = 4 * (kMaxScanChars + kMaxSliceChars);
// Pieces of a row laid out with the fallback fonts looked at before the
// right edge of the view is reached.
const std::size_t kMaxPieces = 1024;

// Slots of the glyph layout cache; characters below this number, which
// are most of those of any text, never share a slot.
const std::size_t kNbGlyphSlots = 2048;
const Uint32 kNoGlyph = 0x10000;

// Byte-order marks. SDL_ttf skips both when it lays out a text; after the
// swapped one it reads every following character with its bytes swapped.
const Uint16 kBomNative = 0xFEFF;
const Uint16 kBomSwapped = 0xFFFE;
// The swapped mark in UTF-8, put before a piece of a line that starts where
// characters are read swapped.
const char kBomSwappedUtf8[] = "\xEF\xBF\xBE";

} // namespace

CViewer::CViewer(const std::string& fileName)
    : CWindow(), m_fileName(fileName), m_firstLine(0), m_image(NULL),
      m_font(CResourceManager::instance()->getFont()), m_nbLines(0), m_bottomSlack(0),
      m_readResult(T_READ_UNREADABLE)
{
    m_clip.x = 0;
    m_clip.y = 0;
    m_clip.w = kClipWidth;
    m_clip.h = 0;

    // Background: white page and title bar.
    m_image = SDL_utils::createImage(Screen::kWidth, Screen::kHeight,
                                     Screen::map(Globals::g_screen->format, Screen::kBody));
    if (m_image != NULL)
    {
        SDL_Rect bar;
        bar.x = 0;
        bar.y = 0;
        bar.w = Screen::kWidth;
        bar.h = kTitleBarHeight;
        SDL_FillRect(m_image, &bar, Screen::map(m_image->format, Screen::kFrame));
    }

    // Title: the path, or its end when it does not fit; one too wide for a
    // surface is cut from the front before rendering.
    if (m_font != NULL)
    {
        const CTextCache::T_IMAGE* image = CTextCache::instance()->get(
            m_font, m_fileName, Globals::g_colorTextTitle, CTextCache::T_SHOW_END, kClipWidth);
        if (image != NULL)
        {
            if (image->w < Screen::kWidth - 1)
            {
                CTextCache::draw(image, kTitleX, kTitleY, m_image);
            }
            else
            {
                SDL_Rect clip;
                clip.x = static_cast<Sint16>(image->w - kClipWidth);
                clip.y = 0;
                clip.w = kClipWidth;
                clip.h = static_cast<Uint16>(image->h);
                CTextCache::draw(image, kTitleX, kTitleY, m_image, &clip);
            }
            m_clip.h = static_cast<Uint16>(image->h);
        }
        else
        {
            m_clip.h = static_cast<Uint16>(TTF_FontHeight(m_font));
        }
    }

    if (!readFile() && m_readResult != T_READ_TOO_BIG)
        std::cerr << "Error: unable to open file " << m_fileName << std::endl;
    locateRows();
}

CViewer::~CViewer()
{
    if (m_image != NULL)
        SDL_FreeSurface(m_image);
}

bool CViewer::readFile()
{
    // Only regular files are read. A pipe blocks in open and read until a
    // writer comes, a device may never end or may act on being opened, and
    // files under /proc report a size of 0 whatever they hold. The path is
    // checked before it is opened, and what was opened is checked again; the
    // open does not block, and at most one byte past the limit is read.
    struct stat info;
    if (stat(m_fileName.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    {
        m_readResult = T_READ_NOT_REGULAR;
        return false;
    }
    const int fd = open(m_fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        m_readResult = T_READ_NOT_REGULAR;
        close(fd);
        return false;
    }

    // Read into a buffer of the file's size, so that the bytes are held once
    // and never copied; a file that is larger than it said is read on in
    // small pieces, up to one byte past the limit. The buffer is not zeroed
    // first: the file's bytes are read over it.
    const std::size_t bound = kMaxFileSize + 1;
    T_BYTES text;
    if (info.st_size > 0)
        text.resize(static_cast<std::size_t>(
            std::min<std::uintmax_t>(static_cast<std::uintmax_t>(info.st_size), bound)));
    std::size_t used = 0;
    bool failed = false;
    while (used < bound)
    {
        char chunk[4096];
        const bool inBuffer = used < text.size();
        char* target = inBuffer ? &text[used] : chunk;
        const std::size_t room =
            inBuffer ? text.size() - used : std::min(sizeof(chunk), bound - used);
        const ssize_t got = read(fd, target, room);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failed = true;
        if (got <= 0)
            break;
        if (!inBuffer)
            text.insert(text.end(), chunk, chunk + got);
        used += static_cast<std::size_t>(got);
    }
    close(fd);
    if (failed)
        return false;
    if (used > kMaxFileSize)
    {
        m_readResult = T_READ_TOO_BIG;
        return false;
    }
    text.resize(used);
    m_text.swap(text);
    m_readResult = T_READ_OK;

    indexLines();
    m_bottomSlack = (!m_text.empty() && m_text.back() == '\n') ? 1 : 0;
    return true;
}

namespace
{
typedef unsigned long T_WORD;
const T_WORD kOnes = ~static_cast<T_WORD>(0) / 0xFF;
const T_WORD kLowBits = kOnes * 0x7F;
const T_WORD kFeeds = kOnes * '\n';

// 0x80 in every byte of the word that holds a line feed, 0 elsewhere
// (exact: no carries between bytes).
inline T_WORD feedMask(const T_WORD word)
{
    const T_WORD bytes = word ^ kFeeds;
    return ~(((bytes & kLowBits) + kLowBits) | bytes | kLowBits);
}

// Number of line feeds a feed mask marks: the marks moved down to the low
// bit of their bytes, summed into the top byte by one multiplication (no
// processor instruction counts bits on every target).
inline unsigned int countFeeds(const T_WORD mask)
{
    return static_cast<unsigned int>(((mask >> 7) * kOnes) >> (8 * (sizeof(T_WORD) - 1)));
}
} // namespace

// One pass over the bytes: a word at a time while lines are short, so that
// a file of empty lines costs a few instructions per eight line feeds, and
// memchr across the rest of a line once a word without a line feed shows
// that the line is long. Every line feed ends an entry and starts the next,
// so a final line feed leaves a final empty entry and an empty file has one
// empty entry.
void CViewer::indexLines()
{
    const char* data = m_text.empty() ? NULL : &m_text[0];
    const std::size_t size = m_text.size();
    // The index can hold no more entries than this; untouched capacity
    // costs no memory.
    m_lines.clear();
    m_lines.reserve(size / kIndexStep + 2);
    m_lines.push_back(0);
    // Line feeds found so far, and how many more until the next one whose
    // following entry is indexed.
    std::size_t nbFeeds = 0;
    std::size_t untilIndexed = kIndexStep;
    std::size_t pos = 0;
    while (pos < size)
    {
        if (size - pos >= sizeof(T_WORD))
        {
            T_WORD word;
            memcpy(&word, data + pos, sizeof(word));
            const T_WORD mask = feedMask(word);
            if (mask == 0)
            {
                const void* feed =
                    memchr(data + pos + sizeof(word), '\n', size - pos - sizeof(word));
                if (feed == NULL)
                    break;
                pos = static_cast<const char*>(feed) - data;
                ++nbFeeds;
                if (--untilIndexed == 0)
                {
                    m_lines.push_back(pos + 1);
                    untilIndexed = kIndexStep;
                }
                ++pos;
                continue;
            }
            const unsigned int count = countFeeds(mask);
            if (count < untilIndexed)
            {
                nbFeeds += count;
                untilIndexed -= count;
                pos += sizeof(word);
                continue;
            }
        }
        // A word that completes an index step, or the last bytes: one byte
        // at a time up to the end of the word.
        const std::size_t end = std::min(size, pos + sizeof(T_WORD));
        for (; pos < end; ++pos)
        {
            if (data[pos] != '\n')
                continue;
            ++nbFeeds;
            if (--untilIndexed == 0)
            {
                m_lines.push_back(pos + 1);
                untilIndexed = kIndexStep;
            }
        }
    }
    m_nbLines = nbFeeds + 1;
}

CViewer::T_LINE CViewer::lineAt(const std::size_t index) const
{
    const char* data = m_text.empty() ? NULL : &m_text[0];
    const std::size_t size = m_text.size();
    T_LINE line;
    line.start = m_lines[index / kIndexStep];
    for (std::size_t i = index % kIndexStep; i > 0; --i)
    {
        const void* feed = memchr(data + line.start, '\n', size - line.start);
        line.start = static_cast<const char*>(feed) - data + 1;
    }
    line.length = size - line.start;
    if (line.length > 0)
    {
        const void* feed = memchr(data + line.start, '\n', line.length);
        if (feed != NULL)
            line.length = static_cast<const char*>(feed) - (data + line.start);
    }
    return line;
}

void CViewer::locateRows()
{
    m_rows.clear();
    if (m_firstLine >= m_nbLines)
        return;
    m_rows.push_back(lineAt(m_firstLine));
    const char* data = m_text.empty() ? NULL : &m_text[0];
    const std::size_t size = m_text.size();
    while (m_rows.size() < kNbRows && m_firstLine + m_rows.size() < m_nbLines)
    {
        // The entry above ends with a line feed, since another one follows.
        T_LINE line;
        line.start = m_rows.back().start + m_rows.back().length + 1;
        line.length = size - line.start;
        if (line.length > 0)
        {
            const void* feed = memchr(data + line.start, '\n', line.length);
            if (feed != NULL)
                line.length = static_cast<const char*>(feed) - (data + line.start);
        }
        m_rows.push_back(line);
    }
}

CViewer::T_READ CViewer::getReadResult() const
{
    return m_readResult;
}

std::size_t CViewer::getNbLines() const
{
    return m_nbLines;
}

std::string CViewer::getLine(const std::size_t index) const
{
    const T_LINE line = lineAt(index);
    if (line.length == 0)
        return std::string();
    return std::string(&m_text[line.start], line.length);
}

Uint32 CViewer::getFirstLine() const
{
    return m_firstLine;
}

Sint16 CViewer::getOffset() const
{
    return m_clip.x;
}

bool CViewer::isFullScreen() const
{
    return true;
}

void CViewer::render(const bool) const
{
    SDL_utils::applySurface(0, 0, m_image, Globals::g_screen);
    for (std::size_t i = 0; i < m_rows.size(); ++i)
    {
        const T_LINE& line = m_rows[i];
        if (line.length == 0)
            continue;
        const char* text = &m_text[line.start];
        const bool beforeFeed = line.start + line.length < m_text.size();
        const Sint16 y = static_cast<Sint16>(kFirstRowY + kRowHeight * i);
        // Tabs, zero bytes and the carriage return of a CRLF line end have
        // no glyph: such a row is drawn from the form an editor shows.
        if (Line_utils::needsDisplayForm(text, line.length, beforeFeed, kMaxShownBytes))
        {
            const std::string shown =
                Line_utils::displayForm(text, line.length, beforeFeed, kMaxShownBytes);
            renderRow(shown.data(), shown.size(), y);
        }
        else
        {
            renderRow(text, line.length, y);
        }
    }
}

bool CViewer::glyphLayout(const Uint16 code, T_GLYPH& glyph) const
{
    if (m_glyphs.empty())
    {
        T_GLYPH empty = {kNoGlyph, 0, 0, 0, 0};
        m_glyphs.assign(kNbGlyphSlots, empty);
    }
    T_GLYPH& slot = m_glyphs[code % kNbGlyphSlots];
    if (slot.code != code)
    {
        if (TTF_GlyphMetrics(m_font, code, &slot.minx, &slot.maxx, NULL, NULL, &slot.advance) != 0)
        {
            slot.code = kNoGlyph;
            return false;
        }
        slot.index = TTF_GlyphIsProvided(m_font, code);
        slot.code = code;
    }
    glyph = slot;
    return true;
}

// The row must look exactly as if the whole entry were rendered and the
// clip rectangle cut from it. SDL_ttf places glyph k of a text at pen_k +
// minx_k, where pen_k sums the advances and kerning of the glyphs before it
// (and k's kerning with its predecessor), shifted right by -minx of the
// first glyph when that is negative. Rendering only the glyphs from s on
// places them shifted left by pen_s plus the first shift of the entry minus
// the first shift of the piece; the piece is blitted that much further
// right. The layout below follows SDL_ttf's: characters decoded as it
// decodes them, the text ending at a zero byte or a character decoded as
// zero, byte-order marks skipped and kerning between glyphs that the font
// provides.
void CViewer::renderRow(const char* text, const std::size_t length, const Sint16 y) const
{
    if (length == 0 || m_font == NULL)
        return;
    const int offset = m_clip.x;
    const int right = offset + kClipWidth + kSliceMargin;
    const bool kerning = TTF_GetFontKerning(m_font) != 0;

    int pen = 0;
    int firstShift = 0;
    bool atStart = true;
    bool swapped = false;
    int previous = 0;
    std::size_t nbScanned = 0;

    bool inSlice = false;
    bool sliceSwapped = false;
    std::size_t sliceBegin = 0;
    std::size_t sliceEnd = 0;
    std::size_t nbSliceChars = 0;
    int sliceOrigin = 0;

    std::size_t pos = 0;
    while (pos < length && text[pos] != '\0')
    {
        if (inSlice ? nbSliceChars >= kMaxSliceChars : nbScanned >= kMaxScanChars)
            break;
        Uint16 code = 0;
        bool last = false;
        const std::size_t size = SDL_utils::decodeChar(text + pos, length - pos, code, last);
        if (size == 4 && pos + size <= length &&
            Unicode_utils::needsFallback(text + pos, size, code, true))
        {
            renderFullRow(text, length, y);
            return;
        }
        if (code == 0)
            break;
        if (code == kBomNative || code == kBomSwapped)
        {
            swapped = code == kBomSwapped;
        }
        else
        {
            T_GLYPH glyph;
            if (!glyphLayout(swapped ? SDL_Swap16(code) : code, glyph))
                return;
            if (!swapped && Unicode_utils::needsFallback(text + pos, size, code, glyph.index != 0))
            {
                renderFullRow(text, length, y);
                return;
            }
            if (kerning && previous != 0 && glyph.index != 0)
                pen += TTF_GetFontKerningSize(m_font, previous, glyph.index);
            const int shift = glyph.minx < 0 ? -glyph.minx : 0;
            if (atStart)
            {
                firstShift = shift;
                atStart = false;
            }
            if (!inSlice)
            {
                if (pen + std::max(glyph.maxx, glyph.advance) + firstShift > offset - kSliceMargin)
                {
                    inSlice = true;
                    sliceSwapped = swapped;
                    sliceBegin = pos;
                    sliceOrigin = pen + firstShift - shift;
                }
            }
            else if (pen + glyph.minx + firstShift >= right)
            {
                break;
            }
            pen += glyph.advance;
            previous = glyph.index;
        }
        pos += size;
        if (inSlice)
        {
            sliceEnd = std::min(pos, length);
            ++nbSliceChars;
        }
        else
        {
            ++nbScanned;
        }
        if (last)
            break;
    }
    if (!inSlice)
        return;

    std::string slice;
    if (sliceSwapped)
        slice = kBomSwappedUtf8;
    slice.append(text + sliceBegin, sliceEnd - sliceBegin);
    drawSlice(slice, offset - sliceOrigin, y);
}

void CViewer::drawSlice(const std::string& slice, const int from, const Sint16 y) const
{
    SDL_Surface* image = SDL_utils::renderText(m_font, slice, Globals::g_colorTextNormal);
    if (image == NULL)
        return;
    SDL_Rect clip = m_clip;
    clip.x = static_cast<Sint16>(std::min(std::max(from, -32768), 32767));
    SDL_utils::applySurface(kTextX, y, image, Globals::g_screen, &clip);
    SDL_FreeSurface(image);
}

// A row with characters that the main font lacks or that are written right
// to left is laid out by the text cache with its fallback fonts, piece by
// piece from its start (a line may be far wider than any image), each piece
// following the pen of the one before. The pieces that reach into the view
// show the clusters that lie whole in it.
void CViewer::renderFullRow(const char* text, const std::size_t length, const Sint16 y) const
{
    CTextCache* texts = CTextCache::instance();
    const int offset = m_clip.x;
    const int right = offset + kClipWidth;
    int pen = 0;
    std::size_t pos = 0;
    for (std::size_t n = 0; n < kMaxPieces && pos < length && text[pos] != '\0' && pen < right; ++n)
    {
        const std::size_t end = Line_utils::pieceEnd(text, length, pos);
        const std::string piece(text + pos, end - pos);
        pos = end;
        const CTextCache::T_IMAGE* whole = texts->get(m_font, piece, Globals::g_colorTextNormal);
        if (whole == NULL)
            continue;
        // Column of the line at the image's left edge.
        const int start = pen - whole->origin;
        pen += whole->advance;
        if (start + whole->w <= offset || start >= right)
            continue;
        const CTextCache::T_IMAGE* part =
            texts->get(m_font, piece, Globals::g_colorTextNormal, CTextCache::T_SHOW_WINDOW,
                       kClipWidth, offset - start);
        if (part == NULL)
            continue;
        SDL_Rect clip;
        clip.x = static_cast<Sint16>(std::max(0, offset - start));
        clip.y = 0;
        clip.w = static_cast<Uint16>(std::min(part->w - clip.x, right - std::max(start, offset)));
        clip.h = m_clip.h;
        CTextCache::draw(part, static_cast<Sint16>(kTextX + std::max(start, offset) - offset), y,
                         Globals::g_screen, &clip);
    }
}

bool CViewer::keyPress(const SDL_Event& event)
{
    bool changed = CWindow::keyPress(event);
    switch (event.key.keysym.sym)
    {
    case SDLK_UP:
        changed = moveUp(1);
        break;
    case SDLK_DOWN:
        changed = moveDown(1);
        break;
    case SDLK_TAB:
        changed = moveUp(kPageStep);
        break;
    case SDLK_BACKSPACE:
        changed = moveDown(kPageStep);
        break;
    case SDLK_LEFT:
        changed = moveLeft();
        break;
    case SDLK_RIGHT:
        changed = moveRight();
        break;
    case SDLK_LALT:
        m_retVal = -1;
        changed = true;
        break;
    default:
        break;
    }
    return changed;
}

bool CViewer::keyHold()
{
    const Uint8* keys = SDL_GetKeyState(NULL);
    switch (m_lastPressed)
    {
    case SDLK_UP:
        return tick(keys[SDLK_UP]) ? moveUp(1) : false;
    case SDLK_DOWN:
        return tick(keys[SDLK_DOWN]) ? moveDown(1) : false;
    case SDLK_TAB:
        return tick(keys[SDLK_TAB]) ? moveUp(kPageStep) : false;
    case SDLK_BACKSPACE:
        return tick(keys[SDLK_BACKSPACE]) ? moveDown(kPageStep) : false;
    case SDLK_LEFT:
        return tick(keys[SDLK_LEFT]) ? moveLeft() : false;
    case SDLK_RIGHT:
        return tick(keys[SDLK_RIGHT]) ? moveRight() : false;
    default:
        return false;
    }
}

bool CViewer::moveUp(const unsigned int step)
{
    if (m_firstLine == 0)
        return false;
    m_firstLine = m_firstLine > step ? m_firstLine - step : 0;
    locateRows();
    return true;
}

bool CViewer::moveDown(const unsigned int step)
{
    // The lowest position leaves the final empty entry of a file that ends
    // with a line feed below the bottom row; otherwise the file's last line
    // reaches the bottom row.
    const std::size_t shown = kNbRows + m_bottomSlack;
    const std::size_t lowest = m_nbLines > shown ? m_nbLines - shown : 0;
    if (m_firstLine >= lowest)
        return false;
    m_firstLine = static_cast<Uint32>(std::min<std::size_t>(m_firstLine + step, lowest));
    locateRows();
    return true;
}

bool CViewer::moveLeft()
{
    if (m_clip.x <= 0)
        return false;
    m_clip.x = static_cast<Sint16>(std::max(m_clip.x - kScrollStep, 0));
    return true;
}

bool CViewer::moveRight()
{
    if (m_clip.x > kMaxOffset - kScrollStep)
        return false;
    m_clip.x = static_cast<Sint16>(m_clip.x + kScrollStep);
    return true;
}
