// Input: the queue of device and injected events and the per-frame latched pointer and key
// state. See Input.h for the frame semantics.
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/ScreenSize.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

using Source = InputSource;

// An event waiting in the queue.
struct Event : InputEvent {
    Event(Kind k, Source s) {
        kind = k;
        source = s;
    }
    // An event that is not timed is due at the next latch, whatever `at` holds.
    bool timed = false;
    float at = 0; // realtimeSinceStartup, when timed
};

// KeyCode values index the key array directly, so the enumerators must stay consecutive with Count
// last.
constexpr std::size_t kKeyCount = static_cast<std::size_t>(KeyCode::Count);

struct Flags {
    bool held = false, down = false, up = false;
};

struct State {
    float scaleX = 1, scaleY = 1;

    std::vector<Event> queue;                // arrival order
    std::vector<PointerSample> frameSamples; // pointer events applied this frame

    Flags pointer;
    // Means something only while `pointer.held` is true; apply() sets it with each accepted press.
    Source pointerOwner = Source::Mouse;
    Vector2 position;
    std::array<Flags, kKeyCount> keys{};

    // The finger that drives the pointer, while it touches.
    bool fingerTracked = false;
    SDL_TouchID touchId = 0;
    SDL_FingerID fingerId = 0;

    bool windowLeft = false; // this frame applied the window's taking the pointer away
    // Text typed while text input is on: what arrived since the last frame, and this frame's.
    bool textOn = false;
    std::string pendingText, frameText;

    std::function<void(const InputEvent&)> recorder;
    bool playing = false;
    std::vector<InputEvent> playback;
    // Index of the first playback event not yet consumed. It only moves forward within one
    // playback, which is why the events must come in frame order.
    std::size_t playbackNext = 0;
};

// One per engine, in its context.
State& state() { return Context::current().get<State>(); }

// Only a change from up to down counts, so a second press with no release between does not raise
// `down` again. A release in the same frame leaves `down` set, which is how a quick click shows
// both flags.
void press(Flags& f) {
    if (f.held) return;
    f.held = true;
    f.down = true;
}

void release(Flags& f) {
    if (!f.held) return;
    f.held = false;
    f.up = true;
}

bool validKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }

// Turns one event into latched state. Live input and playback share it, so the rules on who owns
// the pointer run again in a replay. A pointer event refused here changes neither the position nor
// the samples.
void apply(const InputEvent& e) {
    State& s = state();
    switch (e.kind) {
    case Event::Kind::Key:
        if (!validKey(e.key)) break;
        if (e.keyDown)
            press(s.keys[static_cast<std::size_t>(e.key)]);
        else
            release(s.keys[static_cast<std::size_t>(e.key)]);
        break;
    case Event::Kind::PointerCancel:
        if (e.source == Source::Window) s.windowLeft = true;
        // Only a device's press is ended here; an injected one stays held, since its release does
        // not depend on the window. The sample repeats the last position because a cancel event
        // brings none of its own.
        if (s.pointer.held && s.pointerOwner != Source::Injected) {
            release(s.pointer);
            s.frameSamples.push_back({PointerPhase::Up, s.position, true});
        }
        break;
    case Event::Kind::Pointer:
        if (s.pointer.held && s.pointerOwner != e.source) break; // another device holds it
        if (e.phase == PointerPhase::Down) {
            if (s.pointer.held) break;
            press(s.pointer);
            s.pointerOwner = e.source;
        } else if (e.phase == PointerPhase::Up) {
            // Drops the Up of a press that never got the pointer or was already cancelled, so no
            // stray Up sample or jump of the position follows.
            if (!s.pointer.held) break;
            release(s.pointer);
        } else if (e.source == Source::Touch && !s.pointer.held) {
            break; // a finger that never got the pointer
        }
        s.position = e.position;
        s.frameSamples.push_back({e.phase, e.position, false});
        break;
    }
}

void enqueue(Event e) { state().queue.push_back(e); }

void enqueuePointer(PointerPhase phase, Vector2 position, Source source) {
    Event e(Event::Kind::Pointer, source);
    e.phase = phase;
    e.position = position;
    enqueue(e);
}

// Window points count y down from the top, so the scaled y is taken from the drawable height: with
// scale 2 and height 1440, point (100, 200) gives (200, 1040).
Vector2 fromWindowPoint(float x, float y) {
    const State& s = state();
    return {x * s.scaleX, static_cast<float>(ScreenSize::current().height) - y * s.scaleY};
}

// SDL gives finger positions as fractions of the window with y down. At 1280 x 720, (0.25, 0.25)
// gives (320, 540).
Vector2 fromNormalized(float x, float y) {
    const ScreenSize& size = ScreenSize::current();
    return {x * static_cast<float>(size.width), (1.0f - y) * static_cast<float>(size.height)};
}

KeyCode keyFromSdl(const SDL_Keysym& k) {
    switch (k.scancode) {
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_AC_BACK: return KeyCode::AndroidBack;
    default: break;
    }
    // Works by offset, so F1 to F12 must be consecutive in KeyCode as they are in SDL: F5 lies 4
    // past F1 in both.
    if (k.scancode >= SDL_SCANCODE_F1 && k.scancode <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k.scancode - SDL_SCANCODE_F1));
    // Some Android devices report the back button by key code only.
    if (k.sym == SDLK_AC_BACK) return KeyCode::AndroidBack;
    return KeyCode::None;
}

// Escape also reads the Android back button (the back key of both platforms).
bool keyFlag(KeyCode key, bool Flags::*flag) {
    if (!validKey(key)) return false;
    const State& s = state();
    bool v = s.keys[static_cast<std::size_t>(key)].*flag;
    if (key == KeyCode::Escape) v = v || s.keys[static_cast<std::size_t>(KeyCode::AndroidBack)].*flag;
    return v;
}

// Stamps a copy with the frame that applies the event, so a replay can apply it on the same frame
// number.
void record(const InputEvent& e, int frame) {
    State& s = state();
    if (!s.recorder) return;
    InputEvent r = e;
    r.frame = frame;
    s.recorder(r);
}

// Builds one frame's input: clears what lasts a single frame, then applies either the playback
// events or the due queued ones. The `held` flags, the pointer's owner and its position carry over
// from the frame before.
void latch(float frameStart, int frame) {
    State& s = state();
    s.pointer.down = s.pointer.up = false;
    s.frameSamples.clear();
    s.windowLeft = false;
    for (Flags& k : s.keys) k.down = k.up = false;
    // The swap hands the text over and leaves the previous frame's text in pendingText, which must
    // then be cleared or it would come back a frame later.
    s.frameText.swap(s.pendingText);
    s.pendingText.clear();

    if (s.playing) {
        s.queue.clear();
        while (s.playbackNext < s.playback.size() && s.playback[s.playbackNext].frame <= frame) {
            const InputEvent& e = s.playback[s.playbackNext++];
            // With events for frames 3, 5 and 9 and a first latch at frame 5, the first event is
            // skipped, the second applied and the third left for later.
            if (e.frame < frame) continue; // a frame that never ran
            apply(e);
            record(e, frame);
        }
        return;
    }

    std::vector<Event> due, waiting;
    for (const Event& e : s.queue) {
        if (!e.timed || e.at <= frameStart)
            due.push_back(e);
        else
            waiting.push_back(e);
    }
    s.queue = std::move(waiting);
    // Events since the previous frame first, then due timed events by time; ties keep
    // arrival order.
    auto key = [](const Event& e) { return e.timed ? e.at : -std::numeric_limits<float>::infinity(); };
    // Untimed events share the key minus infinity, so they stay together at the front. With
    // arrivals A (untimed), B (at 2.0), C (untimed), D (at 1.5) and a frame start of 2.0, the
    // order applied is A, C, D, B. A sort that is not stable could put a release before its press.
    std::stable_sort(due.begin(), due.end(), [&](const Event& a, const Event& b) { return key(a) < key(b); });
    for (const Event& e : due) {
        apply(e);
        record(e, frame);
    }
}

float nowOrZero() { return Engine::hasCurrent() ? Time::realtimeSinceStartup() : 0.0f; }

} // namespace

namespace Input {

bool getMouseButtonDown(int button) { return button == 0 && state().pointer.down; }
bool getMouseButton(int button) { return button == 0 && state().pointer.held; }
bool getMouseButtonUp(int button) { return button == 0 && state().pointer.up; }
Vector3 mousePosition() { return {state().position.x, state().position.y, 0.0f}; }
const std::vector<PointerSample>& pointerEvents() { return state().frameSamples; }

bool getKeyDown(KeyCode key) { return keyFlag(key, &Flags::down); }
bool getKey(KeyCode key) { return keyFlag(key, &Flags::held); }
bool getKeyUp(KeyCode key) { return keyFlag(key, &Flags::up); }
bool backKeyDown() { return getKeyDown(KeyCode::Escape); }

bool useBackKey() {
    const bool down = backKeyDown();
    // Both slots are cleared because a read of Escape combines them; clearing one could leave the
    // press visible to the next handler.
    state().keys[static_cast<std::size_t>(KeyCode::Escape)].down = false;
    state().keys[static_cast<std::size_t>(KeyCode::AndroidBack)].down = false;
    return down;
}

void setScreenSize(int width, int height) { ScreenSize::current().set(width, height); }

void setPixelScale(float scaleX, float scaleY) {
    auto valid = [](float f) { return std::isfinite(f) && f > 0.0f ? f : 1.0f; };
    state().scaleX = valid(scaleX);
    state().scaleY = valid(scaleY);
}

// Translates and queues: pointer and key state change later, in latch(). Finger tracking and the
// pending text are the exceptions, as they follow the events on arrival.
void handleSdlEvent(const SDL_Event& ev) {
    State& s = state();
    switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return;
        enqueuePointer(ev.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                       fromWindowPoint(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)),
                       Source::Mouse);
        return;
    case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
        enqueuePointer(PointerPhase::Move,
                       fromWindowPoint(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)),
                       Source::Mouse);
        return;
    case SDL_FINGERDOWN:
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || s.fingerTracked) return;
        s.fingerTracked = true;
        s.touchId = ev.tfinger.touchId;
        s.fingerId = ev.tfinger.fingerId;
        enqueuePointer(PointerPhase::Down, fromNormalized(ev.tfinger.x, ev.tfinger.y), Source::Touch);
        return;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        if (!s.fingerTracked || ev.tfinger.touchId != s.touchId || ev.tfinger.fingerId != s.fingerId) return;
        // Freed at once rather than at the next latch, so a new finger that lands before the next
        // frame is tracked and its Down is queued after this Up.
        if (ev.type == SDL_FINGERUP) s.fingerTracked = false;
        enqueuePointer(ev.type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move,
                       fromNormalized(ev.tfinger.x, ev.tfinger.y), Source::Touch);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Backspace edits typed text in the order it was typed, held down it repeats.
        if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_BACKSPACE && s.textOn && !s.playing)
            s.pendingText += '\b';
        // Must come after the Backspace step above, which needs the repeats.
        if (ev.key.repeat) return;
        KeyCode key = keyFromSdl(ev.key.keysym);
        if (key == KeyCode::None) return;
        Event e(Event::Kind::Key, Source::Keyboard);
        e.key = key;
        e.keyDown = ev.type == SDL_KEYDOWN;
        enqueue(e);
        return;
    }
    case SDL_TEXTINPUT:
        if (s.textOn && !s.playing) s.pendingText += ev.text.text;
        return;
    case SDL_WINDOWEVENT:
        if (ev.window.event != SDL_WINDOWEVENT_FOCUS_LOST && ev.window.event != SDL_WINDOWEVENT_HIDDEN) return;
        [[fallthrough]];
    case SDL_APP_WILLENTERBACKGROUND:
        // The finger's up event may not come, and waiting for it would shut out later fingers. If
        // it does come, it no longer matches and is ignored.
        s.fingerTracked = false;
        enqueue(Event(Event::Kind::PointerCancel, Source::Window));
        return;
    default: return;
    }
}

void injectPointer(PointerPhase phase, Vector2 pixelsBottomLeft, float atTime) {
    Event e(Event::Kind::Pointer, Source::Injected);
    e.phase = phase;
    e.position = pixelsBottomLeft;
    e.timed = atTime >= 0.0f; // false for NaN too
    e.at = atTime;
    enqueue(e);
}

void injectKey(KeyCode key, bool down, float atTime) {
    if (!validKey(key)) return;
    Event e(Event::Kind::Key, Source::Injected);
    e.key = key;
    e.keyDown = down;
    e.timed = atTime >= 0.0f;
    e.at = atTime;
    enqueue(e);
}

// Queues all its events in one go. From (0, 0) to (100, 0) with start 1.0, duration 0.4 and 4
// steps: Down at 1.0, moves to x 25, 50, 75 and 100 at 1.1, 1.2, 1.3 and 1.4, then Up at 1.4. The
// last move and the Up share a time, so their order rests on the stable sort in latch().
void injectSwipe(Vector2 from, Vector2 to, float startTime, float duration, int steps) {
    if (!(startTime >= 0.0f)) startTime = nowOrZero();
    if (!(duration >= 0.0f)) duration = 0.0f;
    steps = std::max(steps, 1);
    injectPointer(PointerPhase::Down, from, startTime);
    for (int i = 1; i <= steps; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(steps);
        // The last step uses `to` itself, so rounding cannot leave the swipe short of its end.
        Vector2 p = i == steps ? to : from + (to - from) * f;
        injectPointer(PointerPhase::Move, p, startTime + duration * f);
    }
    injectPointer(PointerPhase::Up, to, startTime + duration);
}

int pendingInjected() {
    const auto& q = state().queue;
    return static_cast<int>(
        std::count_if(q.begin(), q.end(), [](const Event& e) { return e.source == Source::Injected; }));
}

void setRecorder(std::function<void(const InputEvent&)> sink) { state().recorder = std::move(sink); }

void startPlayback(std::vector<InputEvent> events) {
    State& s = state();
    // Stays true after the last event has been applied, so device and injected events go on being
    // dropped until reset().
    s.playing = true;
    s.playback = std::move(events);
    s.playbackNext = 0;
    s.queue.clear();
}

bool windowLeftThisFrame() { return state().windowLeft; }

const std::string& typedText() { return state().frameText; }

void setTextInput(bool on) {
    State& s = state();
    // Returns early when nothing changes, so a repeated call does not discard text waiting for the
    // next frame.
    if (s.textOn == on) return;
    s.textOn = on;
    s.pendingText.clear();
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

bool textInputOn() { return state().textOn; }

void injectText(std::string_view utf8) {
    State& s = state();
    if (s.textOn) s.pendingText += utf8;
}

// Assigning a fresh State puts each field back to its initializer, so a new field needs only a
// default there.
void reset() { state() = State{}; }

} // namespace Input

void InputSystem::beginFrame() { latch(Time::realtimeSinceStartup(), Time::frameCount()); }

} // namespace engine
