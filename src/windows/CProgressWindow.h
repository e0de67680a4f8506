#ifndef CPROGRESSWINDOW_H
#define CPROGRESSWINDOW_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <functional>
#include <string>

#include "COperation.h"
#include "CRateMeter.h"
#include "CShowPacing.h"
#include "CWindow.h"
#include "Clock_utils.h"

// Modal window that drives an operation frame by frame and shows its
// progress: what runs ("Copying", "Moving", "Deleting", "Measuring"...), the
// item number of the total, the current name cut to fit, a bar and the
// amounts done of the total, sizes written as the panels write them. The
// box of a copy or a move also shows, at the right end of its title band,
// the rate and the time left once they can be told (CRateMeter).
//
// The window stays invisible for the first 300 ms, so a short operation
// never shows it; a disk-usage measurement shows the "Please wait..."
// notice meanwhile. Once shown it is redrawn at least four times a second.
// Button B asks "Stop?" with "Yes" and "No"; no new command starts while
// the question is open, the running one goes on; "Yes" stops the operation.
// While the changes are written to the device the operation cannot be
// stopped: B asks nothing and the box says so.
//
// When the operation waits for the answer to an overwrite question, the
// window calls its owner's answerQuestion from within its own loop, at the
// next frame (askPending); the question is drawn over the progress once
// that shows.
// execute() returns 1 when the operation is done.
class CProgressWindow : public CWindow
{
public:
    // The clock gives the milliseconds of a monotonic clock, by which the
    // rate of a copy or a move is measured.
    CProgressWindow(COperation& operation, const std::function<void()>& answerQuestion,
                    const std::function<long long()>& clock = Clock_utils::nowMs);
    virtual ~CProgressWindow();

    // Draws nothing while the overwrite question is open: the question is
    // about the next item, and the box still shows the one before.
    virtual void render(const bool focus) const;
    // The keyboard of a rename has done its work: the box is drawn over
    // the main screen.
    virtual bool hidesEndedWindows() const;
    virtual bool keyPress(const SDL_Event& event);
    // Asks the overwrite question the operation waits for, if any.
    virtual bool askPending();
    virtual bool update();
    // Waits on the running command: the next one starts as soon as one
    // ends, not at the next frame.
    virtual void waitFrame(const Uint32 ms);
    // Stops the operation as "Stop?" "Yes" does and goes on until it is
    // done; a rename (one quick mv) is let finish.
    virtual void shutDown();

    // True once the progress box has been drawn.
    bool isShown() const;

    // What the title band shows at its right end: the rate and the time
    // left of a copy or a move, once they can be told; empty otherwise.
    std::string getTimeLeft() const;

    // The label of what runs, for an operation kind.
    static std::string verbOf(const COperation::T_KIND kind);
    // The box's title: what runs, "Cleaning up" while what a stopped or
    // failed command cut is removed, "Writing to the card..." while the
    // changes are written to the device.
    static std::string titleOf(const COperation::T_KIND kind, const COperation::T_PHASE phase);

private:
    CProgressWindow(const CProgressWindow&);
    CProgressWindow& operator=(const CProgressWindow&);

    COperation& m_operation;
    const std::function<void()> m_answerQuestion;
    CShowPacing m_pacing;
    const std::function<long long()> m_clock;
    CRateMeter m_rate;
    TTF_Font* m_font;
    // The operation was stopped for the program's end.
    bool m_stoppedForShutdown;
};

#endif
