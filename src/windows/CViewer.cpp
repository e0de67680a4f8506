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
#include "Globals.h"
#include "SDL_utils.h"

namespace
{
const int kScreenWidth = 320;
const int kScreenHeight = 240;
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

// A title longer than this is cut from the front before rendering: only its
// end is shown anyway, and the whole of it could be wider than a surface and
// the 16-bit source offset allow.
const std::size_t kMaxTitleBytes = 1024;

// A row is rendered from a few glyphs before the horizontal offset to a few
// past the right edge, so that glyphs overhanging their neighbours are drawn
// whole.
const int kSliceMargin = 16;
// Bounds for lines whose glyphs take no room (marks, byte-order marks):
// characters examined before the visible part, and characters rendered.
const std::size_t kMaxScanChars = 65536;
const std::size_t kMaxSliceChars = 1024;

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
// Zero bytes after a piece of a line: SDL_ttf reads the continuation bytes
// that a lead byte announces even past the end of the text.
const std::size_t kTextPadding = 3;

// Decodes one character the way SDL_ttf does before it lays a text out: the
// lead byte alone decides how many bytes the character takes, the
// continuation bytes are not checked, and the result is cut to 16 bits.
// Continuation bytes past the end of the line read as zero. Returns the
// number of bytes the character takes (possibly more than available); last
// is set when the text ends inside the character.
std::size_t decodeChar(const char* text, const std::size_t available, Uint16& code, bool& last)
{
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    std::size_t size = 1;
    if (lead >= 0xF0)
        size = 4;
    else if (lead >= 0xE0)
        size = 3;
    else if (lead >= 0xC0)
        size = 2;
    last = false;
    Uint32 value = lead;
    if (size == 4)
        value = lead & 0x07;
    else if (size == 3)
        value = lead & 0x0F;
    else if (size == 2)
        value = lead & 0x1F;
    for (std::size_t i = 1; i < size; ++i)
    {
        Uint32 next = 0;
        if (i < available)
            next = static_cast<unsigned char>(text[i]);
        if (next == 0)
            last = true;
        value = (value << 6) | (next & 0x3F);
    }
    code = static_cast<Uint16>(value);
    return size;
}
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
    m_image = SDL_utils::createImage(kScreenWidth, kScreenHeight,
                                     SDL_MapRGB(Globals::g_screen->format, 255, 255, 255));
    if (m_image != NULL)
    {
        SDL_Rect bar;
        bar.x = 0;
        bar.y = 0;
        bar.w = kScreenWidth;
        bar.h = kTitleBarHeight;
        SDL_FillRect(m_image, &bar, SDL_MapRGB(m_image->format, 102, 85, 74));
    }

    // Title: the path, or its end when it does not fit.
    if (m_font != NULL)
    {
        std::string title = m_fileName;
        if (title.size() > kMaxTitleBytes)
        {
            std::size_t cut = title.size() - kMaxTitleBytes;
            while (cut < title.size() && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80)
                ++cut;
            title.erase(0, cut);
        }
        SDL_Surface* image = SDL_utils::renderText(m_font, title, Globals::g_colorTextTitle);
        if (image != NULL)
        {
            if (image->w < kScreenWidth - 1)
            {
                SDL_utils::applySurface(kTitleX, kTitleY, image, m_image);
            }
            else
            {
                SDL_Rect clip;
                clip.x = static_cast<Sint16>(image->w - kClipWidth);
                clip.y = 0;
                clip.w = kClipWidth;
                clip.h = static_cast<Uint16>(image->h);
                SDL_utils::applySurface(kTitleX, kTitleY, image, m_image, &clip);
            }
            m_clip.h = static_cast<Uint16>(image->h);
            SDL_FreeSurface(image);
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
    // small pieces, up to one byte past the limit.
    const std::size_t bound = kMaxFileSize + 1;
    std::vector<char> text;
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

    // Index every kIndexStep-th entry. Every line feed ends an entry and
    // starts the next, so a final line feed leaves a final empty entry and
    // an empty file has one empty entry.
    const char* data = m_text.empty() ? NULL : &m_text[0];
    const std::size_t size = m_text.size();
    std::size_t nbFeeds = 0;
    for (std::size_t pos = 0; pos < size; ++pos)
    {
        const void* feed = memchr(data + pos, '\n', size - pos);
        if (feed == NULL)
            break;
        pos = static_cast<const char*>(feed) - data;
        ++nbFeeds;
    }
    m_nbLines = nbFeeds + 1;
    m_lines.reserve(nbFeeds / kIndexStep + 1);
    m_lines.push_back(0);
    std::size_t entry = 0;
    for (std::size_t pos = 0; pos < size; ++pos)
    {
        const void* feed = memchr(data + pos, '\n', size - pos);
        if (feed == NULL)
            break;
        pos = static_cast<const char*>(feed) - data;
        if (++entry % kIndexStep == 0)
            m_lines.push_back(pos + 1);
    }
    m_bottomSlack = (size > 0 && m_text[size - 1] == '\n') ? 1 : 0;
    return true;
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
        renderRow(m_rows[i], static_cast<Sint16>(kFirstRowY + kRowHeight * i));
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
void CViewer::renderRow(const T_LINE& line, const Sint16 y) const
{
    if (line.length == 0 || m_font == NULL)
        return;
    const char* text = &m_text[line.start];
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
    while (pos < line.length && text[pos] != '\0')
    {
        if (inSlice ? nbSliceChars >= kMaxSliceChars : nbScanned >= kMaxScanChars)
            break;
        Uint16 code = 0;
        bool last = false;
        const std::size_t size = decodeChar(text + pos, line.length - pos, code, last);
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
            sliceEnd = std::min(pos, line.length);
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
    slice.append(kTextPadding, '\0');
    SDL_Surface* image = SDL_utils::renderText(m_font, slice, Globals::g_colorTextNormal);
    if (image == NULL)
        return;
    SDL_Rect clip = m_clip;
    clip.x = static_cast<Sint16>(std::min(std::max(offset - sliceOrigin, -32768), 32767));
    SDL_utils::applySurface(kTextX, y, image, Globals::g_screen, &clip);
    SDL_FreeSurface(image);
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
