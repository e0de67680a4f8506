#ifndef CFALLBACKLAYOUT_H
#define CFALLBACKLAYOUT_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <string>
#include <vector>

#include "Shape_utils.h"
#include "TextImage_utils.h"

class CFontSet;

// The layout of a text with the fallback fonts of its main font, in five
// steps, each its own unit:
// 1. itemize: the text's characters (Unicode_utils::decodeText);
// 2. bidi: their levels by the bidirectional algorithm with a left-to-right
//    base (Bidi_utils);
// 3. choose fonts: each character from the first font of the set that has
//    it, marks with their base where its font has them, and the runs of one
//    font, level and script (Itemize_utils);
// 4. shape: each run, in visual order (Bidi_utils::visualOrder), Arabic
//    joined and marks placed (Shape_utils);
// 5. place: every glyph on the main font's baseline, cut to the part shown
//    on whole clusters: a character with its marks is drawn whole or not at
//    all (layout).
class CFallbackLayout
{
public:
    CFallbackLayout();

    // Steps 1 to 4 into placed(); false when the text has no character.
    bool shape(CFontSet& fonts, const std::string& text);
    // The glyphs of the last text shaped, left to right.
    const std::vector<Shape_utils::T_PLACED>& placed() const;

    // The part of the text shown, laid out into image, the clusters that
    // lie whole in it drawn; false when nothing can be drawn.
    bool layout(CFontSet& fonts, TTF_Font* font, const std::string& text,
                const TextImage_utils::T_SHOW show, const int room, const int first,
                TextImage_utils::T_IMAGE& image);

private:
    CFallbackLayout(const CFallbackLayout&);
    CFallbackLayout& operator=(const CFallbackLayout&);

    // The image's size and the columns each cluster's pixels take (from
    // its pen's course when it has none) into m_from and m_to.
    bool measure(CFontSet& fonts, TextImage_utils::T_IMAGE& image);
    // ORs the pixels of the glyphs of the clusters shown into m_canvas.
    void paint(CFontSet& fonts, const int baseline, const TextImage_utils::T_SHOW show,
               const int room, const int first, TextImage_utils::T_IMAGE& image);

    // Work space: the characters, the font of each, the glyphs, the columns
    // of each cluster and the 8-bit pixels.
    std::vector<Uint32> m_codes;
    std::vector<std::size_t> m_fonts;
    std::vector<Shape_utils::T_PLACED> m_placed;
    std::vector<int> m_from;
    std::vector<int> m_to;
    std::vector<Uint8> m_canvas;
};

#endif
