// The shared engine test context: the resets around a test, the systems in frame order and the
// recorders (see TestContext.h).
#include "tests/support/TestContext.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/AudioListener.h"
#include "engine/core/Assets.h"
#include "engine/core/Layout.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Systems.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"

namespace gdtest {

namespace {

// What a test may have moved of the process-wide state, put back before and after it.
void resetProcessState() {
    // With no bridge installed every context starts without a host; hostCalls() installs one on
    // demand.
    engine::Host::install(nullptr);
    engine::HostMessages::clear();
    engine::Input::reset();
    engine::Assets::clearCache();
    engine::RenderSettings::reset();
    engine::AudioListener::setVolume(1.0f);
}

// Where the asset roots were before the first context, put back after every one.
const std::filesystem::path& savedContentRoot() {
    // The static is filled by the first call only, so that call has to come before any context
    // moves the root. Later calls return the same path, whatever the root is by then.
    static const std::filesystem::path root = engine::Assets::contentRoot();
    return root;
}
const std::filesystem::path& savedGeneratedRoot() {
    static const std::filesystem::path root = engine::Assets::generatedRoot();
    return root;
}

} // namespace

std::shared_ptr<engine::Texture> putTexture(const std::string& name, int w, int h, std::array<std::uint8_t, 4> rgba) {
    std::vector<std::uint8_t> px;
    px.reserve(static_cast<std::size_t>(w) * h * 4);
    // One pass per pixel appends its four bytes, so the default 8 x 8 gives 64 passes and 256
    // bytes.
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), rgba.begin(), rgba.end());
    auto t = std::make_shared<engine::Texture>(w, h, std::move(px));
    // Named before it goes in, since put() is handed only the type and the texture. Call
    // putTexture after the context is made: the constructor clears the asset cache.
    t->setName(name);
    engine::Assets::put(typeid(engine::Texture), t);
    return t;
}

std::string atFrame(const std::string& what) { return what + "@" + std::to_string(engine::Time::frameCount()); }

void RecordingStore::setInt(std::string_view k, std::int32_t v) {
    // Writing the same value twice leaves two entries. Float and string writes go to the inner
    // store unrecorded.
    intWrites.push_back(std::string(k) + "=" + std::to_string(v));
    m_.setInt(k, v);
}

void ContactLog::onCollisionEnter(const engine::Collision& c) {
    // The line and the copy are stored before the hook runs, so onHit already finds its own
    // contact last in both lists.
    lines.push_back("collision " + c.collider->tag());
    hits.push_back(c);
    if (onHit) onHit(c);
}

void ContactLog::onTriggerEnter(engine::Collider& other) {
    lines.push_back("trigger " + other.tag());
    if (onTrigger) onTrigger(other);
}

TestContext::TestContext(ContextOptions options) : options_(std::move(options)) {
    // Called for their side effect: both roots are remembered here, before setContentRoot and
    // setGeneratedRoot below can change them.
    savedContentRoot();
    savedGeneratedRoot();
    if (options_.reset) options_.reset();
    resetProcessState();
    auto store = std::make_unique<RecordingStore>();
    // The raw pointer is taken before the move, as Preferences owns the store from then on.
    // prefs() is good only while that store stays installed.
    prefs_ = store.get();
    engine::Preferences::install(std::move(store));
    if (options_.content) {
        // The roots come before the settings, because settings.json is looked up under
        // contentRoot().
        engine::Assets::setContentRoot(GD_CONTENT_DIR);
        engine::Assets::setGeneratedRoot(GD_ASSETS_DIR);
    }
    if (options_.programSettings) {
        std::vector<std::string> warnings;
        settingsError_ = engine::Settings::load(engine::Assets::contentRoot() / "settings.json", "", warnings);
        for (const auto& [key, value] : options_.settings.items()) engine::Settings::set(key, value);
        // Read after the overrides, so a "buildScenes" in options_.settings counts too. Scenes
        // named in the options win over both.
        if (options_.scenes.empty()) options_.scenes = engine::Settings::getStringList("buildScenes");
    } else {
        engine::Settings::reset(options_.settings);
    }
    // Seeded here and not in build(), so restart() does not begin the random sequence again.
    if (options_.seed) engine::Random::seed(*options_.seed);
    if (options_.registerTypes) options_.registerTypes();
    build();
}

TestContext::~TestContext() {
    // The engine goes first, while the preferences, settings and roots it ran with are still in
    // place. Left to the member's own destruction it would go after all the resets below.
    engine_.reset();
    if (options_.reset) options_.reset();
    resetProcessState();
    engine::Assets::setContentRoot(savedContentRoot());
    engine::Assets::setGeneratedRoot(savedGeneratedRoot());
    engine::Settings::reset(nlohmann::json::object());
    engine::Preferences::reset();
    // The same size as the ContextOptions defaults.
    engine::Screen::setSize(1280, 720);
}

void TestContext::restart() {
    // The old engine is gone before the new one is built, so two never exist together. The
    // pointers cleared below led to its systems and camera; camera_ stays null until the test
    // calls mainCamera() again.
    engine_.reset();
    render_ = nullptr;
    ui_ = nullptr;
    physics_ = nullptr;
    audio_ = nullptr;
    camera_ = nullptr;
    // Only the caller's reset runs here, not resetProcessState(), so the asset cache and the
    // installed host bridge carry over into the new run.
    if (options_.reset) options_.reset();
    build();
}

// The engine and its systems, from the program's factory (engine::addSystems): the ones asked for,
// in the program's frame order.
void TestContext::build() {
    engine::Screen::setSize(options_.width, options_.height);
    engine_ = std::make_unique<engine::Engine>();
    engine::SystemOptions systems;
    systems.systems = {.host = options_.host,
                       .render = options_.render != RenderChoice::None,
                       .input = options_.input,
                       .ui = options_.ui,
                       .physics = options_.physics,
                       .audio = options_.audio != AudioChoice::None};
    // RenderChoice::None gives Null here as well, which has no effect because the set above leaves
    // the render system out.
    systems.render =
        options_.render == RenderChoice::Offscreen ? engine::RenderMode::Offscreen : engine::RenderMode::Null;
    systems.width = options_.width;
    systems.height = options_.height;
    // Silent audio leaves the loopback format unset; it differs from Loopback in nothing else
    // here.
    if (options_.audio == AudioChoice::Loopback)
        systems.loopback = engine::LoopbackFormat{options_.loopbackRate, options_.loopbackChannels};
    const engine::Systems made = engine::addSystems(*engine_, systems);
    render_ = made.render;
    // Tests look at what a frame would have drawn.
    if (auto* null = render_ ? dynamic_cast<engine::NullBackend*>(&render_->backend()) : nullptr)
        null->setRecording(true);
    ui_ = made.ui;
    physics_ = made.physics;
    audio_ = made.audio;
    if (!options_.scenes.empty()) engine_->setSceneSource(engine::Layout::sceneSource(options_.scenes));
}

void TestContext::step(int frames) { step(frames, options_.step); }

void TestContext::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine_->step(dt);
}

bool TestContext::stepUntil(const std::function<bool()>& done, int maxFrames) {
    return stepUntil(done, maxFrames, options_.step);
}

bool TestContext::stepUntil(const std::function<bool()>& done, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        // The condition is asked once more after the last frame: with maxFrames 3 there are up to
        // four checks and three steps, and with 0 one check and no step.
        if (done()) return true;
        engine_->step(dt);
    }
    return done();
}

std::string TestContext::loadScene(const std::string& name) { return engine_->loadSceneNow(name); }

std::string TestContext::loadSceneDoc(const nlohmann::json& doc, const std::string& name, std::string fileName) {
    if (fileName.empty()) fileName = name + ".json";
    engine::SceneSource src;
    src.buildList = {name};
    // The document and file name are captured by value, because the engine keeps the source after
    // this call returns. The requested name is ignored: whatever is asked for builds this
    // document.
    src.load = [doc, fileName](const std::string&, engine::Scene& into) -> std::string {
        try {
            engine::Layout::buildScene(doc, fileName, into);
        } catch (const engine::LayoutError& err) {
            return err.what();
        }
        return "";
    };
    // Takes over from the source build() made out of options_.scenes; restart() goes back to that
    // one.
    engine_->setSceneSource(src);
    return engine_->loadSceneNow(name);
}

void TestContext::pointer(engine::PointerPhase phase, engine::Vector2 at) {
    // Injected before the step, so the frame that follows is the one that sees the event.
    engine::Input::injectPointer(phase, at);
    step();
}

void TestContext::swipe(engine::Vector2 from, engine::Vector2 to, float stepPixels, bool up) {
    press(from);
    const float length = engine::Vector2::distance(from, to);
    // Rounded up so no move exceeds stepPixels, which must be above zero: 100 pixels at 15 make 7
    // moves of about 14.3, or 9 frames with press and release. A swipe of no length still makes
    // one move.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / stepPixels)));
    for (int i = 1; i <= steps; ++i) moveTo(from + (to - from) * (static_cast<float>(i) / steps));
    if (up) release(to);
}

int TestContext::count(const std::string& name) const {
    int n = 0;
    // The bool adds 1 for a match and 0 otherwise.
    engine_->forEachObject([&](engine::GameObject& g) { n += g.name() == name && !g.destroyPending(); });
    return n;
}

engine::GameObject* TestContext::first(const std::string& name) const {
    engine::GameObject* found = nullptr;
    engine_->forEachObject([&](engine::GameObject& g) {
        // The walk goes on to the end, so !found is what keeps the first match.
        if (!found && g.name() == name && !g.destroyPending()) found = &g;
    });
    return found;
}

engine::GameObject* TestContext::image(const std::string& name, engine::Vector2 centre, engine::Vector2 size,
                                       engine::Transform* parent) {
    engine::GameObject* g = engine_->createGameObject(name);
    // Attached before the position and scale are written, so those writes have the last word.
    if (parent) g->transform().setParent(parent, false);
    g->transform().setPosition({centre.x, centre.y, 0});
    g->transform().setLocalScale({size.x, size.y, 1});
    g->addComponent<engine::Image>();
    return g;
}

engine::Camera* TestContext::mainCamera(engine::Vector3 position) {
    engine::GameObject* cam = engine_->createGameObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition(position);
    // Remembered for screenOf(), which needs this call first. A second call makes another camera
    // and screenOf() then uses that one.
    camera_ = cam->addComponent<engine::Camera>();
    return camera_;
}

engine::Vector2 TestContext::screenOf(engine::Vector3 world) const {
    const engine::Vector3 p = camera_->worldToScreenPoint(world);
    return {p.x, p.y};
}

std::vector<float> TestContext::renderAudio(double seconds) {
    const int channels = options_.loopbackChannels;
    // Rounded to whole frames before multiplying by the channels: 0.5 seconds at 44100 in stereo
    // is 22050 frames and 44100 floats. renderSamples is given the frame count, not the float
    // count.
    std::vector<float> out(static_cast<std::size_t>(std::lround(seconds * options_.loopbackRate)) * channels);
    audio_->renderSamples(out.data(), static_cast<int>(out.size() / channels));
    return out;
}

engine::RenderSystem* TestContext::addOffscreenRender(int width, int height, const engine::RenderOptions& options) {
    engine::SystemOptions systems;
    // Starts from an empty set so that the running engine gains a render system and nothing else.
    systems.systems = engine::SystemSet::none();
    systems.systems.render = true;
    systems.render = engine::RenderMode::Offscreen;
    systems.width = width;
    systems.height = height;
    systems.renderOptions = options;
    engine::RenderSystem* made = engine::addSystems(*engine_, systems).render;
    // Without GL the factory hands back a system in another mode. It is taken out again, and
    // render_ keeps what it had.
    if (made->mode() != engine::RenderMode::Offscreen) {
        engine_->removeSystem(made);
        return nullptr;
    }
    render_ = made;
    return render_;
}

bool TestContext::offscreen() const { return render_ && render_->mode() == engine::RenderMode::Offscreen; }

engine::RecordingHostBridge& TestContext::hostCalls() {
    // Installed again when the test replaced or removed it.
    if (!host_ || engine::Host::bridge() != host_) {
        auto bridge = std::make_unique<engine::RecordingHostBridge>();
        host_ = bridge.get();
        engine::Host::install(std::move(bridge));
    }
    return *host_;
}

} // namespace gdtest
