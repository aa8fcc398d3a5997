// The sprite batcher: batch membership, animation playing, vertex building and the batch mesh.
#include "engine/sprites/SpriteManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// ---------------------------------------------------------------- Sprite

void SpriteAnimation::describe(RecordFields<SpriteAnimation>& r) {
    r.field("name", &SpriteAnimation::name)
        .field("loopCycles", &SpriteAnimation::loopCycles)
        .field("frameRate", &SpriteAnimation::frameRate)
        .field("frames", &SpriteAnimation::frames);
}

// Only settings are layout fields. The playback state and batch_ are left out, because
// playAnimation and joinBatch set them at run time.
void Sprite::describe(Describe<Sprite>& d) {
    d.field("manager", &Sprite::manager_)
        .field("size", &Sprite::size_)
        .field("color", &Sprite::color_)
        .field("hidden", &Sprite::hidden_)
        .field("uv", &Sprite::uv_)
        .field("animations", &Sprite::animations_)
        .field("animation", &Sprite::startAnimation);
}

// playAnimation refuses a sprite that is not in its batch, so this relies on onEnable having
// joined the batch before start runs.
void Sprite::start() {
    if (startAnimation.empty()) return;
    if (SpriteManager* m = manager_.get()) m->playAnimation(*this, startAnimation);
}

// Leaves by the old link before manager_ changes. A disabled sprite only remembers the new manager
// and joins it later, in onEnable.
void Sprite::setManager(SpriteManager* manager) {
    leaveBatch();
    manager_ = manager;
    if (isActiveAndEnabled()) joinBatch();
}

void Sprite::onEnable() { joinBatch(); }
void Sprite::onDisable() { leaveBatch(); }

void Sprite::joinBatch() {
    SpriteManager* m = manager_.get();
    // batch_ tells whether the sprite is already listed, so a second call cannot add it twice and
    // have it drawn twice.
    if (!m || batch_.get() == m) return;
    leaveBatch();
    m->sprites_.push_back(this);
    batch_ = m;
}

void Sprite::leaveBatch() {
    // Goes by batch_, not manager_, since batch_ names the list that holds this pointer. With no
    // batch this does nothing, so repeated calls are harmless.
    if (SpriteManager* m = batch_.get()) std::erase(m->sprites_, this);
    batch_.reset();
}

void Sprite::addAnimation(SpriteAnimation animation) {
    for (auto& a : animations_)
        if (a.name == animation.name) {
            // Replacing in place keeps the indexes of the other animations, so playing_ still
            // points at the right one. If the replaced animation is playing, it carries on at the
            // same frame number with the new frames.
            a = std::move(animation);
            return;
        }
    animations_.push_back(std::move(animation));
}

// The pointer leads into animations_, so adding an animation can invalidate it; playing_ is kept
// as an index for that reason.
const SpriteAnimation* Sprite::playingAnimation() const {
    return playing_ >= 0 ? &animations_[static_cast<std::size_t>(playing_)] : nullptr;
}

void Sprite::showFrame() {
    const SpriteAnimation* a = playingAnimation();
    // The range check matters when the playing animation was replaced by a shorter one, or has no
    // frames: uv_ then keeps its last rectangle.
    if (a && frame_ < static_cast<int>(a->frames.size())) uv_ = a->frames[static_cast<std::size_t>(frame_)];
}

void Sprite::advanceAnimation(float seconds) {
    const SpriteAnimation* a = playingAnimation();
    // A rate of 0 or less would make the frame time below infinite or negative, and a negative one
    // would keep the loop running.
    if (!a || a->frameRate <= 0 || a->frames.empty()) return;
    const float perFrame = 1.0f / a->frameRate;
    frameClock_ += seconds;
    const int count = static_cast<int>(a->frames.size());
    // Loops so that a long frame skips ahead instead of slowing the animation. At 8 frames per
    // second perFrame is 0.125, so a step of 0.3 s from a zero clock advances two frames and keeps
    // 0.05 s.
    while (frameClock_ >= perFrame) {
        frameClock_ -= perFrame;
        if (frame_ + 1 < count) {
            ++frame_;
        } else if (cyclesLeft_ != 0) {
            // A negative count is never lowered, so it loops for ever. With four frames and
            // loopCycles 1, the count drops to 0 at the first wrap and eight frames are shown in
            // all.
            if (cyclesLeft_ > 0) --cyclesLeft_;
            frame_ = 0;
        } else {
            playing_ = -1; // ends on its last frame
            return;
        }
        showFrame();
    }
}

// ---------------------------------------------------------------- SpriteManager

void SpriteManager::describe(Describe<SpriteManager>& d) { d.field("material", &SpriteManager::material); }

bool SpriteManager::playAnimation(Sprite& sprite, const std::string& name) {
    // Tests batch_, so a disabled sprite is refused too, even when this is its manager.
    if (sprite.batch_.get() != this) {
        Log::warning("SpriteManager '" + gameObject().name() + "': sprite of '" + sprite.gameObject().name() +
                     "' is not in this batch; animation '" + name + "' not played");
        return false;
    }
    for (std::size_t i = 0; i < sprite.animations_.size(); ++i) {
        // Should two animations share a name, the first is played.
        if (sprite.animations_[i].name != name) continue;
        sprite.playing_ = static_cast<int>(i);
        sprite.frame_ = 0;
        sprite.cyclesLeft_ = sprite.animations_[i].loopCycles;
        sprite.frameClock_ = 0;
        // Shows frame 0 at once; advanceAnimation would only change uv_ after a full frame time.
        sprite.showFrame();
        return true;
    }
    Log::warning("SpriteManager '" + gameObject().name() + "': sprite of '" + sprite.gameObject().name() +
                 "' has no animation '" + name + "'");
    return false;
}

void SpriteManager::removeSprite(Sprite* sprite) {
    if (!sprite) return;
    // Either link is enough: a disabled sprite is in no batch but still names its manager, and can
    // be removed.
    if (sprite->batch_.get() != this && sprite->manager() != this) {
        Log::warning("SpriteManager '" + gameObject().name() + "': sprite of '" + sprite->gameObject().name() +
                     "' belongs to another batch; not removed");
        return;
    }
    // Destruction waits for the end of the frame, so the sprite leaves the list now to stay out of
    // this frame's mesh. Clearing manager_ keeps joinBatch from adding it again meanwhile.
    sprite->leaveBatch();
    sprite->manager_.reset();
    destroy(sprite);
}

std::vector<SpriteVertex> SpriteManager::vertices() const {
    std::vector<SpriteVertex> out;
    out.reserve(sprites_.size() * 4);
    for (const Sprite* s : sprites_) {
        if (s->hidden_) continue;
        const Transform& t = s->transform();
        const float hx = s->size_.x * 0.5f, hy = s->size_.y * 0.5f;
        // The rectangle is offset and size: {0.25, 0, 0.25, 1} spans u from 0.25 to 0.5 and v from
        // 0 to 1.
        const Vector4 r = s->uv_;
        out.push_back({t.transformPoint({-hx, -hy, 0}), {r.x, r.y}, s->color_});
        out.push_back({t.transformPoint({-hx, hy, 0}), {r.x, r.y + r.w}, s->color_});
        out.push_back({t.transformPoint({hx, hy, 0}), {r.x + r.z, r.y + r.w}, s->color_});
        out.push_back({t.transformPoint({hx, -hy, 0}), {r.x + r.z, r.y}, s->color_});
    }
    return out;
}

void SpriteManager::buildMesh(Mesh& out) const {
    const std::vector<SpriteVertex> corners = vertices();
    const Transform& own = transform();
    std::vector<Vertex> vs;
    vs.reserve(corners.size());
    std::vector<std::uint32_t> indices;
    indices.reserve(corners.size() / 4 * 6);
    // Takes the corners four at a time, relying on the order in which vertices() writes them.
    for (std::size_t q = 0; q + 3 < corners.size(); q += 4) {
        const Vector3 a = own.inverseTransformPoint(corners[q].position);
        const Vector3 b = own.inverseTransformPoint(corners[q + 1].position);
        const Vector3 c = own.inverseTransformPoint(corners[q + 2].position);
        // Bottom-left, top-left, top-right turn towards -z: the side a camera looking along
        // +z sees.
        const Vector3 normal = Vector3::cross(b - a, c - a).normalized();
        // Read before this quad's vertices are added. For the second quad it is 4, giving the
        // triangles 4, 5, 6 and 4, 6, 7.
        const auto base = static_cast<std::uint32_t>(vs.size());
        for (std::size_t i = 0; i < 4; ++i) {
            const SpriteVertex& v = corners[q + i];
            vs.push_back({own.inverseTransformPoint(v.position), normal, v.uv, v.color});
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    out.set(std::move(vs), std::move(indices));
}

void SpriteManager::lateUpdate() {
    MeshRenderer* r = renderer_.get();
    // The renderer is looked up only while the reference is empty, and an existing one on the
    // object is preferred to adding another.
    if (!r) {
        r = gameObject().getComponent<MeshRenderer>();
        if (!r) r = gameObject().addComponent<MeshRenderer>();
        renderer_ = r;
    }
    if (r->sharedMaterial() != material) r->setSharedMaterial(material);
    if (!mesh_) mesh_ = std::make_shared<Mesh>();
    buildMesh(*mesh_);
    r->setCustomMesh(mesh_);
}

void SpriteManager::update() {
    const float dt = Time::deltaTime();
    // advanceAnimation changes only the sprite's own fields, never sprites_, so the list stays
    // valid during the loop.
    for (Sprite* s : sprites_) s->advanceAnimation(dt);
}

} // namespace engine
