// The shared engine test context: one engine stepped by a fixed frame time, with the systems a
// test asks for added in the program's frame order, every process-wide service reset before and
// after the test, and recorders for the log, contacts, host calls and preference writes. It also
// steps until a condition holds, injects pointer input, finds live objects and builds the few
// objects every module's tests need (an image, the main camera, a scene from a document).
//
//   gdtest::TestContext ctx({.render = gdtest::RenderChoice::Null, .input = true, .ui = true,
//                            .registerTypes = gd::registerAllTypes, .content = true});
//   ctx.step(10);
//
// Main thread only. The context owns its engine; restart() replaces it (a new run of the
// program) while the preference store, the recorders and the settings stay.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/input/Input.h"
#include "engine/physics/Collision.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"

namespace engine {
class AudioSystem;
class Camera;
class PhysicsWorld;
class UISystem;
class Collider;
class GameObject;
class Texture;
class Transform;
} // namespace engine

namespace gdtest {

// The render system added: none, the null backend (no pixels), or an offscreen GL context
// (which falls back to null where GL is missing: see TestContext::offscreen()).
enum class RenderChoice { None, Null, Offscreen };
// The audio system added: none, a silent tracked one (play state and positions follow the clock,
// no device), or a loopback device that TestContext::audio()->renderSamples mixes.
enum class AudioChoice { None, Silent, Loopback };

struct ContextOptions {
    // Seconds of one step(); 1/64 or 1/32 keep accumulated times exact in floats.
    float step = 0.02f;
    // The screen's size in pixels (engine::Screen, the input layer, the render system).
    int width = 1280, height = 720;
    // Systems, none by default: the ones asked for come from the program's factory,
    // engine::addSystems, in its frame order (host, render, input, ui, physics, audio).
    bool host = false;
    RenderChoice render = RenderChoice::None;
    bool input = false;
    bool ui = false;
    bool physics = false;
    AudioChoice audio = AudioChoice::None;
    int loopbackRate = 44100, loopbackChannels = 1;
    // Registration run before the engine is built (e.g. gd::registerAllTypes,
    // engine::registerRenderTypes); registering twice is harmless.
    std::function<void()> registerTypes;
    // The content and generated-asset roots at the tree's content/ and the build's assets/
    // (else they stay where they are); the asset cache is cleared either way.
    bool content = false;
    // The settings for the test (engine::Settings::reset); an empty object by default.
    nlohmann::json settings = nlohmann::json::object();
    // Start from the program's settings (content/settings.json, needs `content`), with `settings`
    // set over them; the scenes are then the settings' "buildScenes" unless `scenes` names some.
    bool programSettings = false;
    // engine::Random::seed before the engine is built, when given.
    std::optional<std::uint64_t> seed;
    // Scenes the engine may load by name, from content/scenes (engine::Layout::sceneSource).
    std::vector<std::string> scenes;
    // Resets of process state beyond the engine's (a module's handler, a stand-in service),
    // run before the engine is built, at every restart() and after the engine is gone.
    std::function<void()> reset;
};

// A preference store that remembers every integer written, in order ("KEY=VALUE"), over an
// in-memory store.
class RecordingStore final : public engine::PreferenceStore {
public:
    std::vector<std::string> intWrites;
    std::int32_t getInt(std::string_view k, std::int32_t d = 0) const override { return m_.getInt(k, d); }
    float getFloat(std::string_view k, float d = 0.f) const override { return m_.getFloat(k, d); }
    std::string getString(std::string_view k, std::string_view d = {}) const override { return m_.getString(k, d); }
    void setInt(std::string_view k, std::int32_t v) override;
    void setFloat(std::string_view k, float v) override { m_.setFloat(k, v); }
    void setString(std::string_view k, std::string_view v) override { m_.setString(k, v); }
    bool hasKey(std::string_view k) const override { return m_.hasKey(k); }
    void deleteKey(std::string_view k) override { m_.deleteKey(k); }
    void deleteAll() override { m_.deleteAll(); }

private:
    engine::MemoryPreferenceStore m_;
};

// Records every contact hook its object receives, as "collision TAG" / "trigger TAG", with the
// collisions themselves and optional hooks run from inside the report.
class ContactLog : public engine::Component {
public:
    std::vector<std::string> lines;
    std::vector<engine::Collision> hits;
    std::function<void(const engine::Collision&)> onHit;
    std::function<void(engine::Collider&)> onTrigger;
    void onCollisionEnter(const engine::Collision& c) override;
    void onTriggerEnter(engine::Collider& other) override;
};

// `what` stamped with the engine's frame number, "what@12", for event lists that say when.
std::string atFrame(const std::string& what);

// A solid texture of w x h pixels of one colour, put in the asset cache under `name`.
std::shared_ptr<engine::Texture> putTexture(const std::string& name, int w = 8, int h = 8,
                                            std::array<std::uint8_t, 4> rgba = {255, 255, 255, 255});

class TestContext {
public:
    explicit TestContext(ContextOptions options = {});
    ~TestContext();
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;

    engine::Engine& engine() { return *engine_; }
    const engine::Engine& engine() const { return *engine_; }
    const ContextOptions& options() const { return options_; }

    // A new run of the program: the engine and its systems are made again (the resets run);
    // the preference store, the settings and the recorders stay.
    void restart();

    // Steps `frames` frames of the fixed step (or of `dt`).
    void step(int frames = 1);
    void step(int frames, float dt);
    // Steps until `done` holds, asking before every frame; false when it still does not after
    // `maxFrames` frames of the fixed step (or of `dt`).
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 100000);
    bool stepUntil(const std::function<bool()>& done, int maxFrames, float dt);
    // Loads a scene of options().scenes now; the layout error, or "".
    std::string loadScene(const std::string& name);
    // Loads a scene document held in memory as the scene `name`, read as the file `fileName`
    // (default: name + ".json"); the layout error, or "".
    std::string loadSceneDoc(const nlohmann::json& doc, const std::string& name = "Test", std::string fileName = "");

    // --- Pointer input, one frame per event (screen pixels, origin bottom-left) ---
    void pointer(engine::PointerPhase phase, engine::Vector2 at);
    void press(engine::Vector2 at) { pointer(engine::PointerPhase::Down, at); }
    void moveTo(engine::Vector2 at) { pointer(engine::PointerPhase::Move, at); }
    void release(engine::Vector2 at) { pointer(engine::PointerPhase::Up, at); }
    void click(engine::Vector2 at) {
        press(at);
        release(at);
    }
    // Press at `from`, move in steps of at most `stepPixels` to `to`, one frame each, and
    // release there (unless `up` is false).
    void swipe(engine::Vector2 from, engine::Vector2 to, float stepPixels = 15.0f, bool up = true);

    // --- The scene ---
    // Live objects (not waiting to be destroyed) named `name`: how many, and the first.
    int count(const std::string& name) const;
    engine::GameObject* first(const std::string& name) const;
    // An object with an Image centred at `centre` with size `size` (screen fractions), under
    // `parent` when given.
    engine::GameObject* image(const std::string& name, engine::Vector2 centre, engine::Vector2 size,
                              engine::Transform* parent = nullptr);
    // The game's camera: "Main Camera", tagged "MainCamera", at `position` looking along +z.
    engine::Camera* mainCamera(engine::Vector3 position);
    // Screen pixels (origin bottom-left) of a world point, through the camera mainCamera() made.
    engine::Vector2 screenOf(engine::Vector3 world) const;
    // The next `seconds` of the loopback device's output, interleaved (AudioChoice::Loopback).
    std::vector<float> renderAudio(double seconds);

    // The systems added (nullptr when not asked for).
    engine::RenderSystem* render() const { return render_; }
    engine::UISystem* ui() const { return ui_; }
    engine::PhysicsWorld* physics() const { return physics_; }
    engine::AudioSystem* audio() const { return audio_; }
    // An offscreen GL render system of w x h pixels added to the engine now, as render(); nullptr
    // (and nothing added) where GL is missing, for a test of pixels to skip.
    engine::RenderSystem* addOffscreenRender(int width, int height, const engine::RenderOptions& options = {});
    // Why content/settings.json did not load, or "" (with programSettings).
    const std::string& settingsError() const { return settingsError_; }
    // Whether the offscreen GL renderer asked for is there (false: a test of pixels skips).
    bool offscreen() const;

    // --- Recorders ---
    // Every log line written since the context was made.
    engine::LogCapture& log() { return log_; }
    // The installed preference store, which records the integers written.
    RecordingStore& prefs() { return *prefs_; }
    // A recording host bridge, installed on first use and whenever another bridge (or none) has
    // replaced it since (without it there is no host).
    engine::RecordingHostBridge& hostCalls();

private:
    void build();

    ContextOptions options_;
    std::string settingsError_;
    engine::LogCapture log_;
    RecordingStore* prefs_ = nullptr;
    engine::RecordingHostBridge* host_ = nullptr;
    std::unique_ptr<engine::Engine> engine_;
    engine::RenderSystem* render_ = nullptr;
    engine::UISystem* ui_ = nullptr;
    engine::PhysicsWorld* physics_ = nullptr;
    engine::AudioSystem* audio_ = nullptr;
    engine::Camera* camera_ = nullptr;
};

} // namespace gdtest
