// Input: the pointer (primary mouse button and first touch as one pointer), keys, and injected
// input for tests and the autoplay player, latched once per frame by InputSystem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

union SDL_Event;

namespace engine {

// Keys the engine tracks. AndroidBack is the Android back button; reading Escape also reads
// it, so "the back key" is one check on every platform.
enum class KeyCode {
    None,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    AndroidBack,
    Count
};

enum class PointerPhase { Down, Move, Up };

// Where an event came from; the pointer remembers which source pressed it.
enum class InputSource : std::uint8_t { Mouse, Touch, Keyboard, Window, Injected };

// One event as the frame applies it: what replays record and play back. `frame` is the
// Time::frameCount() of the frame that applied it (set when applied, ignored otherwise).
struct InputEvent {
    enum class Kind : std::uint8_t { Pointer, Key, PointerCancel };
    Kind kind = Kind::Pointer;
    InputSource source = InputSource::Injected;
    PointerPhase phase = PointerPhase::Move; // Pointer
    Vector2 position;                        // Pointer: drawable pixels, origin bottom-left
    KeyCode key = KeyCode::None;             // Key
    bool keyDown = false;                    // Key
    int frame = 0;
};

// One pointer event as the frame applied it. A pointer taken away by the window (focus lost,
// application sent to the background) reads as an Up with `cancelled` set.
struct PointerSample {
    PointerPhase phase = PointerPhase::Move;
    Vector2 position; // pixels, origin bottom-left
    bool cancelled = false;
};

// The current engine's input state (each engine has its own, in its context), read by game code
// and fed by the window's event pump and by injection. Main thread only.
//
// Frame semantics: events are queued as they arrive (SDL events, injected events) and applied,
// in order, at the start of the next frame by InputSystem::beginFrame. The "Down" and "Up"
// flags are true only during the frame that applied the press or release; "held" is the
// state after every event of that frame. A press and a release that both arrive between two
// frames give Down and Up true in the same frame and held false, so a quick click is never
// lost. While the pointer is held, only the device that pressed it (mouse, the first touch, or
// injection) moves and releases it; other presses are ignored until it is released. With the
// pointer up, mouse and injected moves still move the reported position.
namespace Input {

// --- Pointer. Button 0 is the pointer; the engine tracks no other buttons (they read false).
bool getMouseButtonDown(int button); // pressed this frame
bool getMouseButton(int button);     // held after this frame's events
bool getMouseButtonUp(int button);   // released this frame
// Pixels of the drawable, origin bottom-left, +y up; z is 0.
Vector3 mousePosition();
// Every pointer event this frame applied, in arrival order: the press, each move and the
// release that reached the pointer (events another device sent while the pointer was held are
// not in it). A fast swipe shows its whole path here even when it fits inside one frame. Valid
// until the next frame starts.
const std::vector<PointerSample>& pointerEvents();

// The window took the pointer away this frame (focus lost, hidden, sent to the background): an
// event of the input like the others, so a replay holds it where it came.
bool windowLeftThisFrame();

// --- Keys
bool getKeyDown(KeyCode key);
bool getKey(KeyCode key);
bool getKeyUp(KeyCode key);
// Escape or the Android back button went down this frame.
bool backKeyDown();
// Uses up this frame's back-key press for one handler (an overlay): returns backKeyDown(), and
// from then on backKeyDown() and getKeyDown() of Escape and AndroidBack read false until the
// next frame's input (held and released states are kept).
bool useBackKey();

// --- Device side (the window and the headless runner)
// The drawable size in pixels; touch positions are scaled to it and mouse y is flipped with
// its height. Sizes below 1 are taken as 1. 1280 x 720 until set. It is the engine's one screen
// size (engine/core/ScreenSize.h), the same that Screen::setSize sets.
void setScreenSize(int width, int height);
// Drawable pixels per window point (2 on a typical high-DPI display): SDL mouse coordinates
// are in window points. A factor that is not a positive finite number is taken as 1.
void setPixelScale(float scaleX, float scaleY);
// Queues what an SDL event means for input: left mouse button and motion, the first finger of
// a touch (later fingers are ignored for as long as they touch), key presses (key repeats are
// ignored), and focus loss or going to the background, which releases a pointer held by a
// device (its release would never arrive). Mouse events SDL synthesises from touches, and
// touches synthesised from the mouse, are ignored so one contact never counts twice.
void handleSdlEvent(const SDL_Event& event);

// --- Injection: queued and applied by the same path as device events.
// atTime is in realtimeSinceStartup seconds; a negative (or NaN) time means the next frame.
// A frame samples input at its start, before its time advances: an event at atTime is applied
// in the first frame that starts at or after atTime, that is the first frame whose
// realtimeSinceStartup read before the frame (during the previous frame's update) is >= atTime.
// Due events are applied in time order; events with equal times in the order injected.
void injectPointer(PointerPhase phase, Vector2 pixelsBottomLeft, float atTime = -1.0f);
void injectKey(KeyCode key, bool down, float atTime = -1.0f);
// A straight swipe: Down at `from` at startTime, `steps` evenly spaced moves ending at `to`
// at startTime + duration, then Up at `to`. A negative startTime means now (the swipe begins
// with the next frame). steps below 1 count as 1; a negative duration as 0.
void injectSwipe(Vector2 from, Vector2 to, float startTime, float duration, int steps);
// Injected events not yet applied.
int pendingInjected();

// --- Text: what the keyboard types (letters with their accents, dead keys and input methods
// composed, as UTF-8), taken only while text input is on and latched once a frame like the rest.
// Each press of Backspace (and each of its repeats) is a '\b' in the text, where it was typed.
// It is never recorded or played back: a replay holds the game's input, not a name being typed.
// The text typed since the previous frame; valid until the next frame starts.
const std::string& typedText();
// Turns text input on (a phone shows its on-screen keyboard) or off; off at first.
void setTextInput(bool on);
bool textInputOn();
// Queues text as if typed (tests), while text input is on.
void injectText(std::string_view utf8);

// --- Recording and playback (replays). Both sit where a frame applies its events, so every
// reader of the latched state sees the same input whichever way the events came.
// Hands every event applied from now on to `sink`, in the order applied; empty stops.
void setRecorder(std::function<void(const InputEvent&)> sink);
// From now on each frame applies the given events whose `frame` is that frame's number, in the
// given order, instead of the queue: device and injected events are dropped. Events must come
// in non-decreasing frame order. Ends with reset() or another call (an empty list plays nothing).
void startPlayback(std::vector<InputEvent> events);

// Forgets all state, queued events, the pixel scale, the recorder and the playback (tests call
// it). The screen size is the screen's and stays.
void reset();

} // namespace Input

// Applies the queued input at the start of every frame. Add one per engine.
class InputSystem : public EngineSystem {
public:
    void beginFrame() override;
};

} // namespace engine
