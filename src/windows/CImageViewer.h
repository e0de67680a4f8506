#ifndef CIMAGEVIEWER_H
#define CIMAGEVIEWER_H

#include <SDL.h>
#include <cstddef>
#include <string>
#include <vector>

#include "CWindow.h"
#include "Picture_utils.h"

// Full-screen picture viewer: the picture fitted to the screen keeping its
// shape, centred on black; A shows it at 1:1 (one pixel of the picture as
// decoded on one of the screen) and back, the arrows move over it at 1:1,
// L and R show the previous and next picture of the folder, B closes.
//
// The viewer is given the folder's files in the panel's order and goes
// from picture to picture among them, passing over the files that are not
// pictures (by their first bytes); it stops at the first and the last. One
// picture is held at a time, within the memory bound of Picture_utils, and
// the fitted screen is made once per picture. A picture that cannot be
// shown leaves a black page with its name and the reason.
class CImageViewer : public CWindow
{
public:
    // Distance the arrows move the view at 1:1, in pixels.
    static const int kPanStep = 32;

    // Shows files[first] at once.
    CImageViewer(const std::vector<std::string>& files, const std::size_t first);
    virtual ~CImageViewer();

    virtual void render(const bool focus) const;
    virtual bool isFullScreen() const;
    virtual bool keyPress(const SDL_Event& event);
    virtual bool keyHold();

    // Index in the files of the one shown.
    std::size_t getCurrent() const;
    // What became of decoding it.
    Picture_utils::T_LOAD getLoadResult() const;
    // The picture as decoded; null when it could not be.
    SDL_Surface* getPicture() const;
    // Whether it is shown at 1:1, and then the picture's pixel at the top-left
    // corner of the view (0 across or down where the picture is narrower or
    // lower than the screen and centred).
    bool isActualSize() const;
    int getViewX() const;
    int getViewY() const;

private:
    CImageViewer(const CImageViewer&);
    CImageViewer& operator=(const CImageViewer&);

    // Decodes files[index] in place of the picture shown.
    void show(const std::size_t index);
    void release();
    // The next picture in the direction (-1 or 1); false when there is none.
    bool step(const int direction);
    bool isPicture(const std::size_t index);
    bool toggleSize();
    bool pan(const int dx, const int dy);
    // The black page with the name and the reason, for a picture that
    // cannot be shown.
    void renderMessage() const;

    std::vector<std::string> m_files;
    // Per file: 0 not looked at yet, 1 a picture, 2 something else.
    std::vector<char> m_kinds;
    std::size_t m_current;
    SDL_Surface* m_picture;
    // The screen with the picture fitted on it.
    SDL_Surface* m_fitted;
    Picture_utils::T_LOAD m_result;
    bool m_actualSize;
    int m_viewX;
    int m_viewY;
};

#endif
