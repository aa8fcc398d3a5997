// The render system: what each camera draws and in which order, the frame's screen quads, the
// window's size and events, and the choice of backend with its fallbacks.
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Screen.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Window.h"
#include "engine/render/detail/EnabledList.h"
#include "engine/render/detail/GLApi.h"

namespace engine {

namespace {

// Each frame starts with beginFrame, which takes window events and publishes the size; renderScene
// then opens the backend's frame and sends it one RenderPass per camera, endGUI draws the queued
// quads and present closes the frame. The flag frameOpen_ ties these steps together: renderScene
// sets it when it really draws, present clears it, and quads that meet a closed frame are dropped.
// Renderers are gathered and sorted once, while the transparent list and the trail ribbons are
// rebuilt for each camera because they depend on its position. Backend and window are built
// together by createRenderSystem, which steps down to a simpler mode when a constructor throws.
constexpr int kMaxFrameSide = 16384;

// Keeps each side between 1 and kMaxFrameSide, so 0 becomes 1 and 20000 becomes 16384; later code
// can rely on a frame that is never empty.
int clampSide(int v) { return std::clamp(v, 1, kMaxFrameSide); }

// Reads a colour setting already checked by the layout loader.
Color colorFromJson(const nlohmann::json& j) {
    // Starts as opaque black, so an array of three numbers keeps alpha 1; elements after the
    // fourth are ignored.
    Color c{0, 0, 0, 1};
    float* out[4] = {&c.r, &c.g, &c.b, &c.a};
    for (std::size_t i = 0; i < j.size() && i < 4; ++i) *out[i] = j[i].get<float>();
    return c;
}

struct Candidate {
    DrawItem item;
    Vector3 position;     // for sorting transparent items by distance
    Vector3 boundsCenter; // world space
    float boundsRadius = 0;
};

// The six planes of a view-projection's clip volume (a x + b y + c z + d >= 0 inside), not
// normalised: a sphere is outside when its centre is further out than its radius times the
// plane normal's length.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& viewProjection) {
        auto row = [&](int r) {
            return Vector4{viewProjection.m[0][r], viewProjection.m[1][r], viewProjection.m[2][r],
                           viewProjection.m[3][r]};
        };
        const Vector4 x = row(0), y = row(1), z = row(2), w = row(3);
        auto add = [](Vector4 a, Vector4 b, float sign) {
            return Vector4{a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
        };
        planes[0] = add(w, x, 1);
        planes[1] = add(w, x, -1);
        planes[2] = add(w, y, 1);
        planes[3] = add(w, y, -1);
        planes[4] = add(w, z, 1);
        planes[5] = add(w, z, -1);
    }
    bool sees(Vector3 c, float radius) const {
        for (const Vector4& p : planes) {
            const float distance = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
            if (distance < -radius * std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z)) return false;
        }
        return true;
    }
};

// A mesh's bounding sphere placed by a model matrix (the radius grows with its largest scale).
void placeBounds(const Mesh& mesh, const Matrix4x4& model, Candidate& c) {
    c.boundsCenter = model.multiplyPoint3x4(mesh.boundsCenter());
    float scale = 0;
    for (int col = 0; col < 3; ++col)
        scale = std::max(scale, std::sqrt(model.m[col][0] * model.m[col][0] + model.m[col][1] * model.m[col][1] +
                                          model.m[col][2] * model.m[col][2]));
    c.boundsRadius = mesh.boundsRadius() * scale;
}

} // namespace

RenderSystem::RenderSystem(RenderMode mode, std::unique_ptr<Window> window, std::unique_ptr<RenderBackend> backend,
                           int width, int height)
    : mode_(mode), window_(std::move(window)), backend_(std::move(backend)), width_(clampSide(width)),
      height_(clampSide(height)), defaultMaterial_(std::make_shared<Material>()) {
    defaultMaterial_->setName("Default");
    publishSize();
}

RenderSystem::~RenderSystem() {
    if (resting_ && framesPresented_ + framesRested_ > 0)
        Log::debug("render: " + std::to_string(framesPresented_) + " frames drawn, " + std::to_string(framesRested_) +
                   " rested on an unchanged screen");
    backend_.reset(); // its GL objects go while the window's context is still alive
}

void RenderSystem::setResting(bool on) {
    resting_ = on;
    presentedValid_ = false;
}

void RenderSystem::pumpEvents() {
    if (window_) window_->pumpEvents();
}

void RenderSystem::publishSize() {
    if (window_ && !window_->offscreen()) {
        width_ = clampSide(window_->drawableWidth());
        height_ = clampSide(window_->drawableHeight());
        if (auto* gl = dynamic_cast<GLBackend*>(backend_.get())) gl->setPresentSize(width_, height_);
        // Pointer positions come in window units; input scales them to drawable pixels.
        float sx = static_cast<float>(width_) / static_cast<float>(std::max(1, window_->width()));
        float sy = static_cast<float>(height_) / static_cast<float>(std::max(1, window_->height()));
        Input::setPixelScale(sx, sy);
        // A point is a window unit (a CSS pixel in the browser): sizes meant for a finger follow it.
        Screen::setPixelsPerPoint(sx);
    }
    Screen::setSize(width_, height_);
}

void RenderSystem::setFrameSize(int width, int height) {
    if (window_ && !window_->offscreen()) return;
    width_ = clampSide(width);
    height_ = clampSide(height);
    publishSize();
}

void RenderSystem::beginFrame() {
    pumpEvents();
    publishSize();
    if (resolution_) {
        previousFrameStart_ = frameStart_;
        frameStart_ = Clock::now();
    }
}

void RenderSystem::setDynamicResolution(bool on) {
    if (on && backend_->scalesScene()) {
#if defined(__EMSCRIPTEN__)
        const auto measure = DynamicResolution::Measure::FrameInterval;
#else
        const auto measure = DynamicResolution::Measure::WorkTime;
#endif
        if (!resolution_) resolution_ = std::make_unique<DynamicResolution>(measure);
    } else {
        resolution_.reset();
    }
    sceneScale_ = resolution_ ? resolution_->scale() : 1.0f;
    backend_->setSceneScale(sceneScale_);
}

void RenderSystem::adaptResolution() {
    const bool intervalKnown = previousFrameDrawn_;
    previousFrameDrawn_ = true;
    double ms = 0;
    if (resolution_->measure() == DynamicResolution::Measure::WorkTime) {
        ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart_).count();
    } else {
        if (!intervalKnown) return;
        ms = std::chrono::duration<double, std::milli>(frameStart_ - previousFrameStart_).count();
    }
    resolution_->setFloor(DynamicResolution::floorFor(width_, height_));
    const float next = resolution_->update(ms);
    if (next == sceneScale_) return;
    Log::debug("render: the 3D is drawn at " + std::to_string(static_cast<int>(std::lround(next * 100))) +
               " % of the frame (frames took " + std::to_string(static_cast<int>(std::lround(ms))) + " ms)");
    sceneScale_ = next;
    backend_->setSceneScale(next);
}

void RenderSystem::drawScreenQuad(const ScreenQuad& quad) { quads_.push_back(quad); }

void RenderSystem::renderScene() {
    publishSize();
    if (!drawing_) {
        stats_ = {};
        return;
    }
    stats_ = {};
    passes_.clear();
    quadsDrawn_ = 0;
    if (!backend_->wantsDrawList()) {
        // Nothing is gathered; the frame still begins and ends (a capture sees its size).
        backend_->beginFrame(width_, height_);
        frameOpen_ = true;
        return;
    }
    frameGathered_ = true;

    // Everything that draws, gathered once for all cameras.
    std::vector<Candidate> opaque, transparent;
    for (MeshRenderer* r : detail::enabledList<MeshRenderer>()) {
        if (!detail::inCurrentEngine(*r)) continue;
        const Mesh& mesh = r->drawnMesh();
        if (mesh.indices().empty()) continue;
        const Material* m = r->sharedMaterial() ? r->sharedMaterial().get() : defaultMaterial_.get();
        const Transform& t = r->transform();
        std::vector<Candidate>& into = m->transparent ? transparent : opaque;
        into.push_back({{&mesh, m, t.localToWorldMatrix(), r->color, false}, t.position(), {}, 0});
        placeBounds(mesh, into.back().item.model, into.back());
    }
    // Fewer state changes: like materials and meshes together, otherwise in gathering order.
    // The small keys are sorted, not the draw items.
    struct OpaqueKey {
        const Material* material;
        std::uint64_t mesh;
        std::size_t index;
        bool operator<(const OpaqueKey& o) const {
            if (material != o.material) return material < o.material;
            if (mesh != o.mesh) return mesh < o.mesh;
            return index < o.index;
        }
    };
    std::vector<OpaqueKey> opaqueOrder;
    opaqueOrder.reserve(opaque.size());
    for (std::size_t i = 0; i < opaque.size(); ++i)
        opaqueOrder.push_back({opaque[i].item.material, opaque[i].item.mesh->id(), i});
    std::sort(opaqueOrder.begin(), opaqueOrder.end());
    std::vector<TrailRenderer*> trails;
    for (TrailRenderer* t : detail::enabledList<TrailRenderer>())
        if (detail::inCurrentEngine(*t)) trails.push_back(t);

    Lighting lighting;
    lighting.ambient = RenderSettings::ambientLight();
    if (Light* light = Light::active()) {
        lighting.hasLight = true;
        lighting.lightDirection = light->direction();
        lighting.lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                               light->color.b * light->intensity, light->color.a};
    }

    const float now = Time::time();
    std::size_t scratch = 0; // each pass keeps its own ribbons: passes may be drawn later
    for (Camera* cam : Camera::allCameras()) {
        Vector4 r = cam->drawnPixelRect();
        RenderPass pass;
        pass.x = static_cast<int>(std::lround(r.x));
        pass.y = static_cast<int>(std::lround(r.y));
        pass.width = std::min(static_cast<int>(std::lround(r.x + r.z)), width_) - pass.x;
        pass.height = std::min(static_cast<int>(std::lround(r.y + r.w)), height_) - pass.y;
        if (pass.width <= 0 || pass.height <= 0) continue;
        pass.clear = cam->clearFlags;
        pass.clearColor = cam->backgroundColor;
        pass.view = cam->worldToCameraMatrix();
        pass.projection = cam->drawnProjectionMatrix();
        pass.cameraPosition = cam->transform().position();
        pass.lighting = lighting;
        const Vector3 eye = pass.cameraPosition;
        const Vector3 forward = cam->transform().forward();
        // What this camera cannot see is not drawn (a pool of birds parked out of view).
        const Frustum frustum(pass.projection * pass.view);

        pass.opaque.reserve(opaque.size());
        for (const OpaqueKey& k : opaqueOrder)
            if (const Candidate& c = opaque[k.index]; frustum.sees(c.boundsCenter, c.boundsRadius))
                pass.opaque.push_back(c.item);

        std::vector<std::pair<float, DrawItem>> blended;
        blended.reserve(transparent.size() + trails.size());
        for (const Candidate& c : transparent)
            if (frustum.sees(c.boundsCenter, c.boundsRadius))
                blended.emplace_back(Vector3::dot(c.position - eye, forward), c.item);
        for (TrailRenderer* t : trails) {
            if (scratch == trailMeshes_.size()) trailMeshes_.push_back(std::make_unique<Mesh>());
            Mesh& ribbon = *trailMeshes_[scratch];
            t->buildMesh(eye, now, ribbon);
            if (ribbon.indices().empty()) continue;
            ++scratch;
            const Material* m = t->sharedMaterial() ? t->sharedMaterial().get() : defaultMaterial_.get();
            blended.emplace_back(Vector3::dot(t->transform().position() - eye, forward),
                                 DrawItem{&ribbon, m, Matrix4x4::identity(), Color::white(), true, true});
        }
        std::stable_sort(blended.begin(), blended.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        pass.transparent.reserve(blended.size());
        for (auto& [depth, item] : blended) pass.transparent.push_back(item);

        ++stats_.cameras;
        for (const auto* list : {&pass.opaque, &pass.transparent})
            for (const DrawItem& item : *list) {
                ++stats_.drawCalls;
                stats_.triangles += item.mesh->triangleCount();
            }
        passes_.push_back(std::move(pass));
    }
    // Without resting the frame is drawn as it is gathered; a resting one waits for present().
    if (!resting_) openFrame();
}

void RenderSystem::openFrame() {
    if (frameOpen_ || !frameGathered_) return;
    backend_->beginFrame(width_, height_);
    frameOpen_ = true;
    for (const RenderPass& pass : passes_) backend_->drawPass(pass);
    drawQueuedQuads();
}

void RenderSystem::drawQueuedQuads() {
    if (!frameOpen_ || !frameGathered_ || quadsDrawn_ == quads_.size()) return;
    if (quadsDrawn_ == 0) {
        backend_->drawScreenQuads(quads_);
    } else {
        const std::vector<ScreenQuad> later(quads_.begin() + static_cast<std::ptrdiff_t>(quadsDrawn_), quads_.end());
        backend_->drawScreenQuads(later);
    }
    quadsDrawn_ = quads_.size();
}

void RenderSystem::drawFrameNow() {
    if (!frameGathered_) return;
    openFrame();
    drawQueuedQuads();
    // Something else draws into this frame next: the frame after it cannot rest on it.
    presentedValid_ = false;
    extraDrawing_ = true;
}

void RenderSystem::endGUI() { drawQueuedQuads(); }

void RenderSystem::present() {
    if (!frameGathered_) {
        quads_.clear(); // a frame not drawn (or one the backend wants no list for)
        if (frameOpen_) backend_->endFrame();
        frameOpen_ = false;
        return;
    }
    stats_.screenQuads = static_cast<int>(quads_.size());
    bool rest = false;
    if (resting_) {
        key_.clear();
        key_.addFrame(width_, height_, sceneScale_);
        for (const RenderPass& pass : passes_) key_.addPass(pass);
        for (const ScreenQuad& q : quads_) key_.addQuad(q);
        const bool exposed = window_ && window_->takeExposed();
        rest = !frameOpen_ && presentedValid_ && !exposed && key_ == presentedKey_;
    }
    if (rest) {
        ++framesRested_;
        previousFrameDrawn_ = false;
    } else {
        openFrame();
        drawQueuedQuads();
        backend_->endFrame();
        ++framesPresented_;
        if (resolution_) adaptResolution();
        if (resting_) {
            std::swap(presentedKey_, key_);
            presentedValid_ = !extraDrawing_;
        }
    }
    lastFrameRested_ = rest;
    extraDrawing_ = false;
    frameOpen_ = false;
    frameGathered_ = false;
    quads_.clear();
}

std::vector<std::uint8_t> RenderSystem::captureRGB(int& width, int& height) {
    // A frame that was going to rest is drawn, so that what is read is this frame.
    openFrame();
    drawQueuedQuads();
    return backend_->readPixelsRGB(width, height);
}

void RenderSystem::sceneLoaded(Scene& scene) {
    const auto& s = scene.settings();
    auto it = s.find("ambientLight");
    // A scene without the setting gets the default, not the ambient light left by the scene before
    // it.
    RenderSettings::setAmbientLight(it != s.end() ? colorFromJson(*it) : RenderSettings::defaultAmbientLight());
}

const char* renderModeName(RenderMode mode) {
    switch (mode) {
    case RenderMode::Window: return "window";
    case RenderMode::Offscreen: return "offscreen";
    case RenderMode::Null: return "null";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

std::unique_ptr<RenderSystem> createRenderSystem(RenderMode mode, int width, int height, const RenderOptions& options) {
    width = clampSide(width);
    height = clampSide(height);
    auto makeGL = [&](bool offscreen) {
        Window::Options wo;
        wo.width = width;
        wo.height = height;
        wo.title = options.title;
        wo.offscreen = offscreen;
        wo.vsync = options.vsync;
        wo.gles = options.gles || detail::kOnlyGLES;
        const bool direct = !offscreen && !options.keepLastFrame;
        wo.depthBuffer = direct;
        auto window = std::make_unique<Window>(wo);
        GLBackend::Options bo;
        bo.gles = options.gles || detail::kOnlyGLES;
        bo.msaaSamples = options.msaaSamples;
        // A window on a software rasteriser keeps its frame rate without multisampling; offscreen
        // frames (screenshots) are few and keep their smooth edges.
        bo.msaaInSoftware = offscreen;
        bo.drawToWindow = direct;
        Window* raw = window.get();
        if (!offscreen) bo.swap = [raw] { raw->swap(); };
        int fw = offscreen ? width : raw->drawableWidth();
        int fh = offscreen ? height : raw->drawableHeight();
        auto backend = std::make_unique<GLBackend>(fw, fh, bo);
        Log::debug(std::string("render: ") + backend->name() + " on '" + backend->rendererName() + "', " +
                   std::to_string(fw) + "x" + std::to_string(fh) +
                   (backend->msaaSamples() ? ", " + std::to_string(backend->msaaSamples()) + "x multisampling" : "") +
                   (backend->drawsToWindow() ? ", straight into the window" : ""));
        auto system = std::make_unique<RenderSystem>(offscreen ? RenderMode::Offscreen : RenderMode::Window,
                                                     std::move(window), std::move(backend), fw, fh);
        // A window shows a settled screen without drawing it again, and on a software
        // rasteriser draws its 3D smaller when frames run late; offscreen frames are read.
        system->setResting(!offscreen);
        system->setDynamicResolution(!offscreen);
        return system;
    };

    if (mode == RenderMode::Window) {
        try {
            return makeGL(false);
        } catch (const std::exception& e) {
            Log::warning(std::string("render: no window (") + e.what() + "); rendering offscreen instead");
            mode = RenderMode::Offscreen;
        }
    }
    if (mode == RenderMode::Offscreen) {
        try {
            return makeGL(true);
        } catch (const std::exception& e) {
            Log::warning(std::string("render: offscreen OpenGL is not available (") + e.what() +
                         "); using the null renderer, nothing is drawn");
        }
    }
    Log::debug("render: null, " + std::to_string(width) + "x" + std::to_string(height) + " (nothing is drawn)");
    return std::make_unique<RenderSystem>(RenderMode::Null, nullptr, std::make_unique<NullBackend>(width, height),
                                          width, height);
}

} // namespace engine
