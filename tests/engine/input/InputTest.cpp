// Tests of the input service: per-frame latching, injected and timed events, SDL mouse, touch
// and key events converted to the one pointer and the keys, the back key, and reset.
#include <gtest/gtest.h>

#include <cstdio>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "tests/support/TestContext.h"

using namespace engine;

namespace {

// Pointer flags of the current frame as a short string: D(own), H(eld), U(p).
std::string flags() {
    std::string s;
    if (Input::getMouseButtonDown(0)) s += 'D';
    if (Input::getMouseButton(0)) s += 'H';
    if (Input::getMouseButtonUp(0)) s += 'U';
    return s;
}

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event windowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

void send(const SDL_Event& e) { Input::handleSdlEvent(e); }

// Records what components see of the pointer during update().
struct PointerRecorder : Component {
    std::vector<std::string> seen;
    void update() override { seen.push_back(flags()); }
};

class InputTest : public ::testing::Test {
protected:
    // Quarter-second frames: the real clock stays exact in binary floating point.
    void frame() { ctx.step(); }
    void expectPosition(float x, float y) {
        EXPECT_EQ(Input::mousePosition(), Vector3(x, y, 0)) << "at frame " << Time::frameCount();
    }

    gdtest::TestContext ctx{{.step = 0.25f, .width = 800, .height = 600, .input = true}};
    Engine& engine_ = ctx.engine();
};

TEST_F(InputTest, InjectedPressHoldAndReleaseLandOnTheirFrames) {
    Input::injectPointer(PointerPhase::Down, {10, 20});
    EXPECT_EQ(flags(), "") << "nothing changes before the next frame";
    EXPECT_EQ(Input::pendingInjected(), 1);

    frame();
    EXPECT_EQ(flags(), "DH");
    expectPosition(10, 20);
    EXPECT_EQ(Input::pendingInjected(), 0);

    frame();
    EXPECT_EQ(flags(), "H");

    Input::injectPointer(PointerPhase::Move, {30, 40});
    frame();
    EXPECT_EQ(flags(), "H");
    expectPosition(30, 40);

    Input::injectPointer(PointerPhase::Up, {50, 60});
    frame();
    EXPECT_EQ(flags(), "U");
    expectPosition(50, 60);

    frame();
    EXPECT_EQ(flags(), "");
    expectPosition(50, 60);
}

TEST_F(InputTest, EverythingBetweenTwoFramesCountsInTheNextFrame) {
    struct Case {
        const char* name;
        bool heldBefore;
        std::vector<PointerPhase> events;
        std::string thatFrame, nextFrame;
    };
    using P = PointerPhase;
    const std::vector<Case> cases = {
        {"quick click", false, {P::Down, P::Up}, "DU", ""},
        {"release and press again", true, {P::Up, P::Down}, "DHU", "H"},
        {"two clicks", false, {P::Down, P::Up, P::Down, P::Up}, "DU", ""},
        {"press while held", true, {P::Down}, "H", "H"},
        {"release while up", false, {P::Up}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::reset();
        if (c.heldBefore) {
            Input::injectPointer(P::Down, {1, 1});
            frame();
        }
        for (P p : c.events) Input::injectPointer(p, {5, 5});
        frame();
        EXPECT_EQ(flags(), c.thatFrame);
        frame();
        EXPECT_EQ(flags(), c.nextFrame);
    }
}

TEST_F(InputTest, UpdateSeesTheStateLatchedAtTheStartOfItsFrame) {
    auto* rec = engine_.createGameObject("rec")->addComponent<PointerRecorder>();
    frame(); // start() runs; the recorder updates from this frame on
    Input::injectPointer(PointerPhase::Down, {1, 1});
    Input::injectPointer(PointerPhase::Up, {1, 1});
    frame();
    frame();
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"", "DU", ""}));
}

TEST_F(InputTest, TimedEventsApplyInTheFirstFrameStartingAtOrAfterTheirTime) {
    // Injected out of order: applied by time, not by arrival.
    Input::injectPointer(PointerPhase::Up, {3, 3}, 0.75f);
    Input::injectPointer(PointerPhase::Down, {2, 2}, 0.5f);
    // Frames start at 0, 0.25, 0.5, 0.75.
    const std::vector<std::string> expected = {"", "", "DH", "U"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        frame();
        EXPECT_EQ(flags(), expected[i]) << "frame " << i + 1;
    }
    EXPECT_EQ(Input::pendingInjected(), 0);
    expectPosition(3, 3);

    // Both due in the same frame (the one starting at 1.25), injected release first: the
    // press still comes first, so the frame sees a click rather than a stuck press.
    Input::injectPointer(PointerPhase::Up, {6, 6}, 1.2f);
    Input::injectPointer(PointerPhase::Down, {5, 5}, 1.1f);
    frame();
    EXPECT_EQ(flags(), "") << "the frame starting at 1.0 is too early";
    frame();
    EXPECT_EQ(flags(), "DU");
    expectPosition(6, 6);

    // A NaN time means the next frame, like a negative one (it would otherwise never be due).
    Input::injectPointer(PointerPhase::Down, {4, 4}, std::nanf(""));
    frame();
    EXPECT_EQ(flags(), "DH");
}

TEST_F(InputTest, SwipeIsAPressMovesAndReleaseOverTime) {
    Input::injectSwipe({100, 100}, {300, 200}, 0.25f, 0.5f, 2);
    EXPECT_EQ(Input::pendingInjected(), 4); // down, two moves, up

    struct Expect {
        std::string flags;
        Vector2 position;
    };
    const std::vector<Expect> frames = {
        {"", {0, 0}},       // starts at 0
        {"DH", {100, 100}}, // 0.25: press
        {"H", {200, 150}},  // 0.5: halfway
        {"U", {300, 200}},  // 0.75: last move and release
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frame();
        EXPECT_EQ(flags(), frames[i].flags) << "frame " << i + 1;
        expectPosition(frames[i].position.x, frames[i].position.y);
    }

    // A negative start means "now": the swipe starts with the next frame.
    Input::injectSwipe({10, 10}, {20, 10}, -1.0f, 0.25f, 1);
    frame();
    EXPECT_EQ(flags(), "DH");
    expectPosition(10, 10);
    frame();
    EXPECT_EQ(flags(), "U");
    expectPosition(20, 10);
}

TEST_F(InputTest, MouseAndFirstTouchDriveOnePointerAndLaterFingersAreIgnored) {
    send(finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f));
    frame();
    EXPECT_EQ(flags(), "DH");
    expectPosition(200, 450); // normalised, top-left origin -> pixels, bottom-left origin

    send(finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f));
    send(finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f));
    frame();
    EXPECT_EQ(flags(), "H");
    expectPosition(200, 450);

    send(finger(SDL_FINGERMOTION, 1, 1.0f, 1.0f));
    send(finger(SDL_FINGERUP, 2, 0.8f, 0.8f));
    frame();
    EXPECT_EQ(flags(), "H");
    expectPosition(800, 0);

    send(finger(SDL_FINGERUP, 1, 0.0f, 0.0f));
    frame();
    EXPECT_EQ(flags(), "U");
    expectPosition(0, 600);

    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    frame();
    EXPECT_EQ(flags(), "DH");
    expectPosition(100, 500);
    send(mouseButton(SDL_MOUSEBUTTONUP, 120, 100));
    frame();
    EXPECT_EQ(flags(), "U");
    expectPosition(120, 500);

    // After the first finger lifted, the next finger down is the first touch again.
    send(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    frame();
    EXPECT_EQ(flags(), "DH");
    expectPosition(400, 300);
}

TEST_F(InputTest, OnlyTheDeviceThatPressedMovesAndReleasesThePointer) {
    // The mouse holds it: a finger and injected input change nothing.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    frame();
    send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    send(finger(SDL_FINGERMOTION, 1, 0.6f, 0.6f));
    Input::injectPointer(PointerPhase::Move, {7, 7});
    Input::injectPointer(PointerPhase::Up, {7, 7});
    frame();
    EXPECT_EQ(flags(), "H");
    expectPosition(100, 500);
    send(finger(SDL_FINGERUP, 1, 0.6f, 0.6f));
    send(mouseMotion(150, 100));
    frame();
    EXPECT_EQ(flags(), "H");
    expectPosition(150, 500);
    send(mouseButton(SDL_MOUSEBUTTONUP, 150, 100));
    frame();
    EXPECT_EQ(flags(), "U");

    // An injected swipe holds it: the real mouse neither moves nor releases it.
    Input::injectPointer(PointerPhase::Down, {10, 10});
    frame();
    send(mouseMotion(300, 300));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 300, 300));
    send(mouseButton(SDL_MOUSEBUTTONUP, 300, 300));
    frame();
    EXPECT_EQ(flags(), "H");
    expectPosition(10, 10);
    Input::injectPointer(PointerPhase::Up, {20, 10});
    frame();
    EXPECT_EQ(flags(), "U");

    // With the pointer up, the mouse moves the reported position (hover).
    send(mouseMotion(40, 100));
    frame();
    EXPECT_EQ(flags(), "");
    expectPosition(40, 500);
}

TEST_F(InputTest, SynthesisedAndOtherButtonEventsAreIgnored) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    send(mouseMotion(20, 20, SDL_TOUCH_MOUSEID));
    send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    frame();
    EXPECT_EQ(flags(), "");
    expectPosition(0, 0);
    EXPECT_FALSE(Input::getMouseButton(1));
}

TEST_F(InputTest, MouseCoordinatesFlipYAndScaleToDrawablePixels) {
    struct Case {
        int width, height;
        float scaleX, scaleY;
        int x, y;
        Vector2 expected;
    };
    const std::vector<Case> cases = {
        {800, 600, 1, 1, 100, 50, {100, 550}},
        {1600, 1200, 2, 2, 100, 50, {200, 1100}}, // high-DPI: window points are 2 pixels
        {1500, 1000, 1.5f, 2, 10, 20, {15, 960}},
        {800, 600, 0, std::nanf(""), 100, 50, {100, 550}}, // bad factors count as 1
        {800, 600, 1, 1, 0, 0, {0, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " scale " << c.scaleX << "," << c.scaleY
                                        << " at " << c.x << "," << c.y);
        Input::reset();
        Input::setScreenSize(c.width, c.height);
        Input::setPixelScale(c.scaleX, c.scaleY);
        send(mouseMotion(c.x, c.y));
        frame();
        expectPosition(c.expected.x, c.expected.y);
        send(mouseButton(SDL_MOUSEBUTTONDOWN, c.x, c.y));
        frame();
        EXPECT_EQ(flags(), "DH");
        expectPosition(c.expected.x, c.expected.y);
    }
}

TEST_F(InputTest, EscapeAndTheAndroidBackButtonAreBothTheBackKey) {
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        bool isAndroidBack;
    };
    const std::vector<Case> cases = {
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false},
        {"Android back", SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, true},
        {"Android back by key code only", SDL_SCANCODE_UNKNOWN, SDLK_AC_BACK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::reset();
        send(keyEvent(SDL_KEYDOWN, c.scancode, c.sym));
        frame();
        EXPECT_TRUE(Input::backKeyDown());
        EXPECT_TRUE(Input::getKeyDown(KeyCode::Escape));
        EXPECT_TRUE(Input::getKey(KeyCode::Escape));
        EXPECT_EQ(Input::getKeyDown(KeyCode::AndroidBack), c.isAndroidBack);

        // Held, with key repeats: one press is one back key.
        send(keyEvent(SDL_KEYDOWN, c.scancode, c.sym, 1));
        frame();
        EXPECT_FALSE(Input::backKeyDown());
        EXPECT_TRUE(Input::getKey(KeyCode::Escape));

        send(keyEvent(SDL_KEYUP, c.scancode, c.sym));
        frame();
        EXPECT_TRUE(Input::getKeyUp(KeyCode::Escape));
        EXPECT_FALSE(Input::getKey(KeyCode::Escape));
        frame();
        EXPECT_FALSE(Input::getKeyUp(KeyCode::Escape));
    }
}

TEST_F(InputTest, KeysMapToTheirCodesAndInjectedKeysFollowTheSamePath) {
    struct Case {
        SDL_Scancode scancode;
        KeyCode key;
    };
    const std::vector<Case> cases = {
        {SDL_SCANCODE_SPACE, KeyCode::Space},     {SDL_SCANCODE_RETURN, KeyCode::Return},
        {SDL_SCANCODE_KP_ENTER, KeyCode::Return}, {SDL_SCANCODE_F1, KeyCode::F1},
        {SDL_SCANCODE_F11, KeyCode::F11},         {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        Input::reset();
        send(keyEvent(SDL_KEYDOWN, c.scancode, SDLK_UNKNOWN));
        frame();
        for (int k = static_cast<int>(KeyCode::None) + 1; k < static_cast<int>(KeyCode::Count); ++k)
            EXPECT_EQ(Input::getKeyDown(static_cast<KeyCode>(k)), static_cast<KeyCode>(k) == c.key) << "key " << k;
        EXPECT_FALSE(Input::backKeyDown());
    }

    Input::reset();
    send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q)); // not tracked
    const float t0 = Time::realtimeSinceStartup();       // the next frame starts here
    Input::injectKey(KeyCode::F11, true, t0 + 0.75f);
    Input::injectKey(KeyCode::F11, false, t0 + 0.75f);
    EXPECT_EQ(Input::pendingInjected(), 2);
    std::vector<bool> downs, ups;
    for (int i = 0; i < 4; ++i) {
        frame();
        downs.push_back(Input::getKeyDown(KeyCode::F11));
        ups.push_back(Input::getKeyUp(KeyCode::F11));
        EXPECT_FALSE(Input::getKey(KeyCode::F11));
    }
    EXPECT_EQ(downs, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(ups, downs);
}

TEST_F(InputTest, LosingFocusReleasesAPointerHeldByADevice) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    frame();
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)); // no effect
    frame();
    EXPECT_EQ(flags(), "H");
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    frame();
    EXPECT_EQ(flags(), "U");

    // Going to the background ends the touch; that finger no longer drives the pointer and
    // the next finger down does.
    send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    frame();
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    send(bg);
    frame();
    EXPECT_EQ(flags(), "U");
    send(finger(SDL_FINGERMOTION, 1, 0.1f, 0.1f));
    send(finger(SDL_FINGERDOWN, 2, 0.25f, 0.25f));
    frame();
    EXPECT_EQ(flags(), "DH");
    expectPosition(200, 450);
    send(finger(SDL_FINGERUP, 2, 0.25f, 0.25f));
    frame();

    // An injected press is not a device's and survives focus changes.
    Input::injectPointer(PointerPhase::Down, {5, 5});
    frame();
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    frame();
    EXPECT_EQ(flags(), "H");
}

// The frame's pointer events as "D10,20 M30,40 U50,60 X" (X: cancelled by the window).
std::string frameEvents() {
    std::string s;
    for (const PointerSample& p : Input::pointerEvents()) {
        if (!s.empty()) s += ' ';
        s += p.phase == PointerPhase::Down ? 'D' : p.phase == PointerPhase::Up ? 'U' : 'M';
        s += std::to_string(static_cast<int>(p.position.x)) + "," + std::to_string(static_cast<int>(p.position.y));
        if (p.cancelled) s += 'X';
    }
    return s;
}

TEST_F(InputTest, EachFrameListsThePointerEventsItAppliedInArrivalOrder) {
    // A whole swipe between two frames: every sample, not only where it ended.
    Input::injectSwipe({0, 10}, {40, 10}, -1, 0.0f, 4);
    frame();
    EXPECT_EQ(frameEvents(), "D0,10 M10,10 M20,10 M30,10 M40,10 U40,10");
    EXPECT_EQ(flags(), "DU");
    frame();
    EXPECT_EQ(frameEvents(), "") << "the list is the frame's own";

    // Events the pointer ignores are left out: another device while the mouse holds it.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    Input::injectPointer(PointerPhase::Move, {7, 7});
    send(mouseMotion(120, 100));
    frame();
    EXPECT_EQ(frameEvents(), "D100,500 M120,500");
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    frame();
    EXPECT_EQ(frameEvents(), "U120,500X");
    EXPECT_EQ(flags(), "U");
}

TEST_F(InputTest, ResetForgetsStateQueueAndTrackedFingerButNotTheScreen) {
    send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    Input::injectKey(KeyCode::Space, true);
    frame();
    Input::injectPointer(PointerPhase::Up, {1, 1}, 100.0f);
    send(keyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE));
    ASSERT_EQ(flags(), "DH");
    ASSERT_TRUE(Input::getKeyDown(KeyCode::Space));

    Input::reset();
    EXPECT_EQ(flags(), "");
    EXPECT_FALSE(Input::getKey(KeyCode::Space));
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Space));
    expectPosition(0, 0);
    EXPECT_EQ(Input::pendingInjected(), 0);
    frame();
    EXPECT_EQ(flags(), "");
    EXPECT_FALSE(Input::getKeyUp(KeyCode::Space)) << "the queued key release was dropped";

    // The old finger is forgotten; the screen size is the screen's and stays 800 x 600.
    send(finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f));
    frame();
    EXPECT_EQ(flags(), "DH");
    expectPosition(400, 300);
}

} // namespace

// Typed text: taken only while text input is on, latched a frame at a time, Backspace (and its
// repeats) in its place, never recorded into a replay.
TEST_F(InputTest, TypedTextComesOnlyWhileAskedForAFrameAtATimeAndIsNeverRecorded) {
    auto typed = [](const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        send(e);
    };
    std::vector<InputEvent> recorded;
    Input::setRecorder([&](const InputEvent& e) { recorded.push_back(e); });
    typed("x");
    frame();
    EXPECT_EQ(Input::typedText(), "") << "text input is off";

    Input::setTextInput(true);
    typed("Zo");
    typed("\xc3\xab");
    send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
    send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 1));
    typed("e");
    EXPECT_EQ(Input::typedText(), "") << "nothing before the frame takes it";
    frame();
    EXPECT_EQ(Input::typedText(), "Zo\xc3\xab\b\be");
    frame();
    EXPECT_EQ(Input::typedText(), "") << "each text is one frame's";
    Input::setTextInput(false);
    typed("late");
    frame();
    EXPECT_EQ(Input::typedText(), "");
    for (const InputEvent& e : recorded) EXPECT_EQ(e.kind, InputEvent::Kind::Key) << "only the Backspace key itself";
    Input::setRecorder({});
}
