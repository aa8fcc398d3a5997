// The 2D sprite batcher: a SpriteManager gathers Sprites (quads with a size, a colour, a hidden
// flag and named frame animations) into one batch drawn with one material. Each frame, after
// every update, it builds the batch's vertices into one mesh drawn by the MeshRenderer on its
// own object (added when there is none), so a whole batch is one draw. Main thread only.
//
// Layout example (a batch over a sheet of four 64-pixel cells, one sprite spinning through them):
//   { "name": "Batch", "components": [ { "type": "SpriteManager", "material": "sprite_sheet" } ],
//     "children": [ { "name": "Star", "position": [0, 1, 0],
//       "components": [ { "type": "Sprite", "manager": "..", "size": [1, 1], "uv": [0, 0, 0.25, 1],
//         "color": [1, 0.8, 0.2, 1], "animation": "Spin",
//         "animations": [ { "name": "Spin", "loopCycles": -1, "frameRate": 8,
//           "frames": [[0, 0, 0.25, 1], [0.25, 0, 0.25, 1], [0.5, 0, 0.25, 1], [0.75, 0, 0.25, 1]] } ] } ] } ] }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

// A flip-book animation of one sprite. A frame is a rectangle of the batch texture:
// x, y = offset (u, v), z, w = size (u, v), in fractions of the texture.
struct SpriteAnimation {
    std::string name;
    std::int32_t loopCycles = 0; // extra cycles after the first; negative: for ever
    float frameRate = 0;         // frames per second; 0 or less: the first frame stays
    std::vector<Vector4> frames;

    // Layout fields "name", "loopCycles", "frameRate", "frames".
    static void describe(RecordFields<SpriteAnimation>& r);
};

class SpriteManager;

// A quad centred on its object, in the object's x-y plane; placed, turned and scaled with the
// object. It is in its manager's batch while it is enabled on an active object. Destroyed with
// its object, or by SpriteManager::removeSprite.
class Sprite final : public Component {
public:
    static void describe(Describe<Sprite>& d);

    SpriteManager* manager() const { return manager_.get(); }
    // Leaves the present batch and joins the new one (when enabled); nullptr: no batch.
    void setManager(SpriteManager* manager);

    Vector2 size() const { return size_; } // in the object's units (world units when unscaled)
    void setSize(Vector2 size) { size_ = size; }
    Color color() const { return color_; }
    // Stores the colour; the batch's vertex colours follow from it.
    void setColor(Color c) { color_ = c; }
    bool hidden() const { return hidden_; } // a hidden sprite stays in the batch but is not drawn
    void setHidden(bool hidden) { hidden_ = hidden; }
    Vector4 uv() const { return uv_; } // the texture rectangle shown (see SpriteAnimation)
    void setUV(Vector4 rect) { uv_ = rect; }

    // The sprite's named animations. Adding one with a name already present replaces it.
    const std::vector<SpriteAnimation>& animations() const { return animations_; }
    void addAnimation(SpriteAnimation animation);
    // The animation playing now, or nullptr; the index of its frame shown.
    const SpriteAnimation* playingAnimation() const;
    int animationFrame() const { return frame_; }

    // The animation its manager plays when the sprite starts (layout field "animation"; empty:
    // none). A name the sprite does not have is a warning then, as for playAnimation.
    std::string startAnimation;

    void onEnable() override;
    void onDisable() override;
    void start() override;

private:
    friend class SpriteManager;
    void joinBatch();
    void leaveBatch();
    void showFrame();
    void advanceAnimation(float seconds);

    Ref<SpriteManager> manager_;
    Vector2 size_{1, 1};
    Color color_ = Color::white();
    bool hidden_ = false;
    Vector4 uv_{0, 0, 1, 1};
    std::vector<SpriteAnimation> animations_;
    int playing_ = -1; // index into animations_, or -1
    int frame_ = 0;
    int cyclesLeft_ = 0;
    float frameClock_ = 0;     // seconds into the frame shown
    Ref<SpriteManager> batch_; // the manager whose list holds this sprite
};

// One vertex of the batch.
struct SpriteVertex {
    Vector3 position; // world
    Vector2 uv;
    Color color;
};

// The batcher: its sprites in the order they joined, the material they are drawn with, and
// the animations it plays on them (advanced by the frame time in its update).
class SpriteManager final : public Component {
public:
    static void describe(Describe<SpriteManager>& d);

    std::shared_ptr<Material> material; // the batch's material (texture of every frame)

    const std::vector<Sprite*>& sprites() const { return sprites_; }

    // Plays the sprite's animation of that name from its first frame. Returns false, with a
    // warning, when the sprite has no such animation or is not in this batch.
    bool playAnimation(Sprite& sprite, const std::string& name);
    // Takes the sprite out of the batch and destroys it (at the end of the frame). A sprite of
    // another batch is left alone, with a warning.
    void removeSprite(Sprite* sprite);

    // Four vertices per shown sprite, in batch order: bottom-left, top-left, top-right,
    // bottom-right. Hidden sprites are left out.
    std::vector<SpriteVertex> vertices() const;

    // The batch as a mesh in this object's local space: two triangles per shown sprite, facing
    // -z of each sprite (towards a camera looking along +z), vertex colours the sprites' colours.
    void buildMesh(Mesh& out) const;

    void update() override;
    // Rebuilds the drawn mesh from the sprites as they are after this frame's updates.
    void lateUpdate() override;

private:
    friend class Sprite;
    std::vector<Sprite*> sprites_; // not owned; each removes itself when it leaves
    std::shared_ptr<Mesh> mesh_;   // what the renderer draws
    Ref<MeshRenderer> renderer_;   // on this object
};

} // namespace engine
