#ifndef CVIEWER_H
#define CVIEWER_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CWindow.h"

// Full-screen text viewer: a title bar with the file's path over 17 rows of
// the file, scrolled by line, by page of 16 lines and sideways by 32 pixels.
// The file is read whole when the viewer is built; button B closes it.
//
// The file's bytes are kept once; the entries (the pieces between line
// feeds) are found through a sparse index of their starting positions, so
// a file of short lines costs little more than its own size. Only the part
// of a line that the horizontal offset shows is ever rendered, so a line of
// millions of characters is as cheap to draw as a short one.
class CViewer : public CWindow
{
public:
    // Largest file the viewer reads, in bytes: 16 MiB.
    static constexpr std::size_t kMaxFileSize = 16777216;

    // What became of reading the file.
    enum T_READ
    {
        T_READ_OK = 0,
        // It could not be opened or read: an empty page.
        T_READ_UNREADABLE,
        // Not a regular file (a pipe, a device, a directory): not opened, or
        // closed unread.
        T_READ_NOT_REGULAR,
        // Larger than kMaxFileSize, whatever size it reported: nothing kept.
        T_READ_TOO_BIG
    };

    explicit CViewer(const std::string& fileName);
    virtual ~CViewer();

    virtual void render(const bool focus) const;
    virtual bool isFullScreen() const;
    virtual bool keyPress(const SDL_Event& event);
    virtual bool keyHold();

    // Number of entries: the pieces of the file between line feeds; 0 when
    // the file could not be read.
    std::size_t getNbLines() const;
    // The entry at an index below getNbLines(), without its line feed.
    std::string getLine(const std::size_t index) const;
    T_READ getReadResult() const;
    // Index of the entry on the first text row.
    Uint32 getFirstLine() const;
    // Horizontal scroll offset in pixels.
    Sint16 getOffset() const;

private:
    CViewer(const CViewer&);
    CViewer& operator=(const CViewer&);

    // Allocates bytes without setting them: the file's bytes are read over
    // them, and zeroing 16 MiB first would cost as much again.
    template <typename T> struct T_RAW_ALLOCATOR : std::allocator<T>
    {
        template <typename U> struct rebind
        {
            typedef T_RAW_ALLOCATOR<U> other;
        };
        T_RAW_ALLOCATOR() {}
        template <typename U> T_RAW_ALLOCATOR(const T_RAW_ALLOCATOR<U>&) {}
        template <typename U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
        template <typename U, typename... A> void construct(U* p, A&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
        }
    };
    typedef std::vector<char, T_RAW_ALLOCATOR<char>> T_BYTES;

    // Where an entry lies in m_text.
    struct T_LINE
    {
        std::size_t start;
        std::size_t length;
    };

    // Layout of one glyph as SDL_ttf reports it.
    struct T_GLYPH
    {
        // Character the slot holds; above 0xFFFF while the slot is empty.
        Uint32 code;
        int minx;
        int maxx;
        int advance;
        // Index of the glyph in the font; 0 when the font lacks it.
        int index;
    };

    // Each returns true when the view changed.
    bool moveUp(const unsigned int step);
    bool moveDown(const unsigned int step);
    bool moveLeft();
    bool moveRight();

    // Reads the file into m_text and indexes its entries; false when it
    // cannot be opened or read, is not a regular file or is too big
    // (m_readResult tells which).
    bool readFile();
    // Counts the entries of m_text and indexes every kIndexStep-th one.
    void indexLines();
    // Position and length of an entry.
    T_LINE lineAt(const std::size_t index) const;
    // Finds the entries on the text rows after the first row changed.
    void locateRows();
    // Layout of a character's glyph; false when the font cannot give it.
    bool glyphLayout(const Uint16 code, T_GLYPH& glyph) const;
    // Draws the part of a row's text that the horizontal offset shows, with
    // its top edge at y.
    void renderRow(const char* text, const std::size_t length, const Sint16 y) const;
    // Draws a piece of a row rendered whole, its columns from the given one
    // on, at the left edge of the row.
    void drawSlice(const std::string& slice, const int from, const Sint16 y) const;
    // Draws it when it needs the fallback fonts or reordering.
    void renderFullRow(const char* text, const std::size_t length, const Sint16 y) const;

    std::string m_fileName;
    Uint32 m_firstLine;
    // x: horizontal offset; width: 318; height: one line of the font.
    SDL_Rect m_clip;
    // White page with the title bar and the title; owned.
    SDL_Surface* m_image;
    // Start of every kIndexStep-th entry in m_text, the first entry's first.
    std::vector<std::size_t> m_lines;
    TTF_Font* m_font;
    // The file's bytes.
    T_BYTES m_text;
    std::size_t m_nbLines;
    // Entries kept below the bottom row at the lowest position: 1 when the
    // file ends with a line feed (its final entry is empty), else 0.
    std::size_t m_bottomSlack;
    // The entries on the text rows, top first.
    std::vector<T_LINE> m_rows;
    T_READ m_readResult;
    // Layouts of recently used glyphs, indexed by the character's low bits.
    // Laying a row out asks for every glyph before the offset, and SDL_ttf's
    // own cache reloads glyphs from the font file when a row uses many
    // different ones, as binary files do.
    mutable std::vector<T_GLYPH> m_glyphs;
};

#endif
