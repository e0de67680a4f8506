#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CWindow.h"
#include "Globals.h"
#include "SDL_utils.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
// What renderAll drew, in order: window name and focus flag.
std::vector<std::pair<std::string, bool>> g_drawn;

// A window that records what the loop does with it. Frames are counted by
// keyHold calls: a key handled before the n-th keyHold call belongs to
// frame n. Keys listed in the script for frame n are queued at the end of
// that frame's keyHold, so they arrive together in frame n + 1.
//   a: redraw      b: no redraw      RETURN: accept (1)      LALT: cancel (-1)
// DOWN repeats through tick while it is held in SDL's key-state array.
class ScriptedWindow : public CWindow
{
public:
    explicit ScriptedWindow(const std::string& name = "w", bool fullScreen = false)
        : m_name(name), m_fullScreen(fullScreen)
    {
    }

    void render(const bool focus) const override
    {
        g_drawn.push_back(std::make_pair(m_name, focus));
        m_drawnFrames.push_back(m_frames);
    }

    bool isFullScreen() const override { return m_fullScreen; }

    bool keyPress(const SDL_Event& event) override
    {
        CWindow::keyPress(event);
        const SDLKey key = event.key.keysym.sym;
        m_handled.push_back(std::make_pair(m_frames + 1, key));
        switch (key)
        {
        case SDLK_a:
            return true;
        case SDLK_RETURN:
            m_retVal = 1;
            return true;
        case SDLK_LALT:
            m_retVal = -1;
            return false;
        default:
            return false;
        }
    }

    bool keyHold() override
    {
        ++m_frames;
        bool redraw = m_redrawAlways;
        if (m_frames == m_slowFrame)
            SDL_Delay(m_slowMs);
        if (m_lastPressed == SDLK_DOWN && tick(SDL_GetKeyState(NULL)[SDLK_DOWN]))
        {
            m_repeatFrames.push_back(m_frames);
            redraw = true;
        }
        std::map<int, std::vector<SDLKey>>::const_iterator keys = m_script.find(m_frames);
        if (keys != m_script.end())
        {
            for (size_t i = 0; i < keys->second.size(); ++i)
                pushKeyDown(keys->second[i]);
        }
        return redraw;
    }

    bool callTick(unsigned char held) { return tick(held); }

    std::string m_name;
    bool m_fullScreen;
    std::map<int, std::vector<SDLKey>> m_script;
    int m_frames = 0;
    std::vector<std::pair<int, SDLKey>> m_handled;
    std::vector<int> m_repeatFrames;
    // Every frame asks for a redraw; frame m_slowFrame takes m_slowMs.
    bool m_redrawAlways = false;
    int m_slowFrame = 0;
    Uint32 m_slowMs = 0;
    mutable std::vector<int> m_drawnFrames;
};

typedef std::vector<std::pair<int, SDLKey>> Handled;

class CWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Globals::g_windows.empty());
        g_drawn.clear();
    }
    void TearDown() override { EXPECT_TRUE(Globals::g_windows.empty()); }
};

TEST_F(CWindowTest, ConstructionPushesAndDestructionPops)
{
    ScriptedWindow bottom;
    {
        ScriptedWindow middle;
        {
            ScriptedWindow top;
            ASSERT_EQ(3u, Globals::g_windows.size());
            EXPECT_EQ(&bottom, Globals::g_windows[0]);
            EXPECT_EQ(&middle, Globals::g_windows[1]);
            EXPECT_EQ(&top, Globals::g_windows[2]);
        }
        ASSERT_EQ(2u, Globals::g_windows.size());
        EXPECT_EQ(&middle, Globals::g_windows[1]);
    }
    ASSERT_EQ(1u, Globals::g_windows.size());
    EXPECT_EQ(&bottom, Globals::g_windows[0]);
}

TEST_F(CWindowTest, KeysOfOneFrameAreHandledInOrderWithOneRedraw)
{
    ScriptedWindow window;
    window.m_script[2] = {SDLK_a, SDLK_b, SDLK_a};
    window.m_script[4] = {SDLK_b};
    window.m_script[5] = {SDLK_RETURN};
    EXPECT_EQ(1, window.execute());
    const Handled expected = {{3, SDLK_a}, {3, SDLK_b}, {3, SDLK_a}, {5, SDLK_b}, {6, SDLK_RETURN}};
    EXPECT_EQ(expected, window.m_handled);
    // The first frame always draws; frame 3 draws once for its two redraw
    // keys; a key that asks for nothing (frame 5) draws nothing.
    EXPECT_EQ(std::vector<int>({1, 3}), window.m_drawnFrames);
}

TEST_F(CWindowTest, KeysAfterTheClosingKeyReachTheSameWindow)
{
    struct Case
    {
        std::vector<SDLKey> keys;
        int result;
    } cases[] = {
        {{SDLK_RETURN, SDLK_LALT}, -1}, // chosen, then cancelled at once
        {{SDLK_LALT, SDLK_RETURN}, 1},
        {{SDLK_RETURN, SDLK_b}, 1}, // a later key that leaves the result alone
    };
    for (const Case& c : cases)
    {
        ScriptedWindow window;
        window.m_script[1] = c.keys;
        EXPECT_EQ(c.result, window.execute());
        ASSERT_EQ(2u, window.m_handled.size());
        EXPECT_EQ(2, window.m_handled[1].first);
        EXPECT_EQ(c.keys[1], window.m_handled[1].second);
        // The closing frame neither calls keyHold nor draws.
        EXPECT_EQ(1, window.m_frames);
        EXPECT_EQ(std::vector<int>({1}), window.m_drawnFrames);
    }
}

TEST_F(CWindowTest, KeyUpsAndQuitRequestsAreIgnored)
{
    ScriptedWindow window;
    window.m_script[1] = {SDLK_b};
    window.m_script[2] = {};
    window.m_script[3] = {SDLK_RETURN};
    // Queued before the loop starts: they arrive in the first frame.
    pushKeyUp(SDLK_RETURN);
    pushQuit();
    pushKeyUp(SDLK_LALT);
    EXPECT_EQ(1, window.execute());
    const Handled expected = {{2, SDLK_b}, {4, SDLK_RETURN}};
    EXPECT_EQ(expected, window.m_handled);
    EXPECT_EQ(3, window.m_frames);
}

TEST_F(CWindowTest, ExecuteCanRunAgainOnAnOpenWindow)
{
    ScriptedWindow window;
    window.m_script[1] = {SDLK_LALT};
    EXPECT_EQ(-1, window.execute());
    // The second run starts with the result cleared and draws again.
    window.m_script[2] = {SDLK_RETURN};
    EXPECT_EQ(1, window.execute());
    EXPECT_EQ(std::vector<int>({1, 2}), window.m_drawnFrames);
}

TEST_F(CWindowTest, TickArmsRepeatsEveryTwoFramesAndDisarmsOnRelease)
{
    ScriptedWindow window;
    window.keyPress(keyDownEvent(SDLK_DOWN));
    // Frame of the key-down arms, the sixth frame after it repeats, then
    // every second frame.
    std::vector<bool> results;
    for (int frame = 0; frame < 12; ++frame)
        results.push_back(window.callTick(1));
    EXPECT_EQ(std::vector<bool>({false, false, false, false, false, false, true, false, true, false,
                                 true, false}),
              results);
    // One released frame disarms: the countdown starts from the beginning.
    EXPECT_FALSE(window.callTick(0));
    results.clear();
    for (int frame = 0; frame < 7; ++frame)
        results.push_back(window.callTick(1));
    EXPECT_EQ(std::vector<bool>({false, false, false, false, false, false, true}), results);
    // A new key-down in the middle of a run restarts the countdown too.
    window.callTick(1);
    window.keyPress(keyDownEvent(SDLK_DOWN));
    results.clear();
    for (int frame = 0; frame < 7; ++frame)
        results.push_back(window.callTick(1));
    EXPECT_EQ(std::vector<bool>({false, false, false, false, false, false, true}), results);
}

TEST_F(CWindowTest, HeldKeyRepeatsThroughTheLoop)
{
    // Frames counted from the key-down frame (frame 1) to the last frame
    // before the window closes; the key stays held all along.
    struct Case
    {
        int frames;
        std::vector<int> repeatFrames;
    } cases[] = {
        {6, {}},     // held 5 frames after the key-down frame
        {7, {7}},    // held 6 frames: exactly one repeat
        {8, {7}},    //
        {9, {7, 9}}, // held 8 frames: two
    };
    for (const Case& c : cases)
    {
        resetKeys();
        ScriptedWindow window;
        setKeyHeld(SDLK_DOWN, true);
        pushKeyDown(SDLK_DOWN);
        // The closing key is queued in the last counted frame.
        window.m_script[c.frames] = {SDLK_RETURN};
        EXPECT_EQ(1, window.execute());
        EXPECT_EQ(c.frames, window.m_frames);
        EXPECT_EQ(c.repeatFrames, window.m_repeatFrames) << "frames " << c.frames;
        // Every repeat asked for a redraw.
        std::vector<int> drawn(1, 1);
        drawn.insert(drawn.end(), c.repeatFrames.begin(), c.repeatFrames.end());
        EXPECT_EQ(drawn, window.m_drawnFrames);
    }
}

TEST_F(CWindowTest, TappedKeyDoesNotRepeat)
{
    ScriptedWindow window;
    pushKeyDown(SDLK_DOWN);
    window.m_script[12] = {SDLK_RETURN};
    EXPECT_EQ(1, window.execute());
    EXPECT_TRUE(window.m_repeatFrames.empty());
}

TEST_F(CWindowTest, KeyReleasedForOneFrameStartsTheCountdownAgain)
{
    // Releases the key in frame 4 only, as a quick release and press again
    // would, without a new key-down event.
    class Releasing : public ScriptedWindow
    {
    public:
        bool keyHold() override
        {
            setKeyHeld(SDLK_DOWN, m_frames + 1 != 4);
            return ScriptedWindow::keyHold();
        }
    };
    Releasing window;
    setKeyHeld(SDLK_DOWN, true);
    pushKeyDown(SDLK_DOWN);
    window.m_script[14] = {SDLK_RETURN};
    EXPECT_EQ(1, window.execute());
    // The timer arms again in frame 5: repeats in frames 11 and 13.
    EXPECT_EQ(std::vector<int>({11, 13}), window.m_repeatFrames);
}

TEST_F(CWindowTest, RenderAllStartsAtTheTopmostFullScreenWindow)
{
    {
        ScriptedWindow main("main", true);
        ScriptedWindow keyboard("keyboard");
        ScriptedWindow dialog("dialog");
        SDL_utils::renderAll();
        const std::vector<std::pair<std::string, bool>> expected = {
            {"main", false}, {"keyboard", false}, {"dialog", true}};
        EXPECT_EQ(expected, g_drawn);
    }
    g_drawn.clear();
    {
        ScriptedWindow main("main", true);
        ScriptedWindow viewer("viewer", true);
        ScriptedWindow dialog("dialog");
        SDL_utils::renderAll();
        const std::vector<std::pair<std::string, bool>> expected = {{"viewer", false},
                                                                    {"dialog", true}};
        EXPECT_EQ(expected, g_drawn);
    }
    g_drawn.clear();
    {
        ScriptedWindow main("main", true);
        SDL_utils::renderAll();
        const std::vector<std::pair<std::string, bool>> expected = {{"main", true}};
        EXPECT_EQ(expected, g_drawn);
    }
}

TEST_F(CWindowTest, RenderAllDrawsAStackWithoutFullScreenWindow)
{
    {
        ScriptedWindow alone("alone");
        SDL_utils::renderAll();
        const std::vector<std::pair<std::string, bool>> expected = {{"alone", true}};
        EXPECT_EQ(expected, g_drawn);
    }
    g_drawn.clear();
    {
        ScriptedWindow bottom("bottom");
        ScriptedWindow top("top");
        SDL_utils::renderAll();
        const std::vector<std::pair<std::string, bool>> expected = {{"bottom", false},
                                                                    {"top", true}};
        EXPECT_EQ(expected, g_drawn);
    }
    g_drawn.clear();
    SDL_utils::renderAll();
    EXPECT_TRUE(g_drawn.empty());
}

TEST_F(CWindowTest, ExecuteDrawsTheWholeStackOnRedraw)
{
    ScriptedWindow main("main", true);
    ScriptedWindow dialog("dialog");
    dialog.m_script[1] = {SDLK_RETURN};
    EXPECT_EQ(1, dialog.execute());
    const std::vector<std::pair<std::string, bool>> expected = {{"main", false}, {"dialog", true}};
    EXPECT_EQ(expected, g_drawn);
}

// Frame pacing, measured on SDL's own clock. Each frame lasts at least 33 ms
// from its start, whatever happened in it, so a run of frames cannot take
// less than their number times 33 ms (the tolerance covers the clock's
// rounding, 1 ms a frame). A slower machine only makes the run longer: only
// the lower bound is checked.
TEST_F(CWindowTest, EveryFrameLastsAtLeastItsShare)
{
    const int kFrames = 30;
    const Uint32 kHandlerMs = 100;
    struct Case
    {
        const char* what;
        bool redraw;   // keyHold asks for a redraw in every frame
        int slowFrame; // a frame whose keyHold works kHandlerMs, or 0
    } cases[] = {
        {"idle frames", false, 0},
        {"a redraw in every frame", true, 0},
        // The frames after a long one are not shortened to catch up.
        {"one long frame", false, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptedWindow window;
        window.m_script[kFrames] = {SDLK_RETURN};
        window.m_redrawAlways = c.redraw;
        window.m_slowFrame = c.slowFrame;
        window.m_slowMs = kHandlerMs;
        const Uint32 start = SDL_GetTicks();
        EXPECT_EQ(1, window.execute());
        const Uint32 elapsed = SDL_GetTicks() - start;
        ASSERT_EQ(kFrames, window.m_frames);
        // kFrames frames, and the one that reads the closing key.
        const Uint32 nbFrames = kFrames + 1;
        Uint32 least = nbFrames * (33 - 1);
        if (c.slowFrame)
            least = (nbFrames - 1) * (33 - 1) + kHandlerMs;
        EXPECT_GE(elapsed, least);
        if (c.redraw)
        {
            EXPECT_EQ(static_cast<size_t>(kFrames), window.m_drawnFrames.size());
        }
    }
}
} // namespace
