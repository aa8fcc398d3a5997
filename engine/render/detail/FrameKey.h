// Internal: everything a frame's draw list says about its pixels, as a list of words, so that the
// render system can tell a frame that would look exactly like the one on screen (and need not be
// drawn again) from one that would not. It holds what the backends read: the frame's size, each
// pass's viewport, clear, matrices and lighting, each item's mesh (by identity and version), its
// material's drawn values, placement, tint and flags, and each screen quad's corners, texture
// coordinates, colour and texture (identity and version).
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture.h"

namespace engine::detail {

class FrameKey {
public:
    void clear() { words_.clear(); }
    bool operator==(const FrameKey& o) const { return words_ == o.words_; }

    void add(std::uint64_t v) { words_.push_back(v); }
    void add(float v) { words_.push_back(std::bit_cast<std::uint32_t>(v)); }
    void add(Vector2 v) {
        add(v.x);
        add(v.y);
    }
    void add(Vector3 v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    void add(Color c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
    void add(const Matrix4x4& m) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) add(m.m[c][r]);
    }
    void add(const Texture* t) {
        add(t ? t->id() : 0);
        add(t ? t->version() : 0);
    }

    void addFrame(int width, int height, float sceneScale) {
        add(static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
        add(sceneScale);
    }

    void addPass(const RenderPass& p) {
        add(static_cast<std::uint64_t>(p.x) << 32 | static_cast<std::uint32_t>(p.y));
        add(static_cast<std::uint64_t>(p.width) << 32 | static_cast<std::uint32_t>(p.height));
        add(static_cast<std::uint64_t>(p.clear));
        add(p.clearColor);
        add(p.view);
        add(p.projection);
        add(p.cameraPosition);
        add(static_cast<std::uint64_t>(p.lighting.hasLight));
        add(p.lighting.ambient);
        add(p.lighting.lightDirection);
        add(p.lighting.lightColor);
        add(static_cast<std::uint64_t>(p.opaque.size()) << 32 | p.transparent.size());
        for (const auto* list : {&p.opaque, &p.transparent})
            for (const DrawItem& item : *list) addItem(item);
    }

    void addQuad(const ScreenQuad& q) {
        for (const Vector2& c : q.corners) add(c);
        add(q.uvMin);
        add(q.uvMax);
        add(q.color);
        add(q.texture.get());
    }

private:
    void addItem(const DrawItem& item) {
        add(item.mesh ? item.mesh->id() : 0);
        add(item.mesh ? item.mesh->version() : 0);
        const Material& m = *item.material;
        add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&m))); // 32 bits in the browser
        add(m.color);
        add(m.mainTexture.get());
        add(m.mainTextureOffset);
        add(m.mainTextureScale);
        add(static_cast<std::uint64_t>(m.shading) << 8 | static_cast<std::uint64_t>(m.transparent) << 1 |
            static_cast<std::uint64_t>(m.hasFloat("_Cutoff")));
        if (m.hasFloat("_Cutoff")) add(m.getFloat("_Cutoff"));
        add(item.model);
        add(item.tint);
        add(static_cast<std::uint64_t>(item.twoSided) << 1 | static_cast<std::uint64_t>(item.clampTexture));
    }

    std::vector<std::uint64_t> words_;
};

} // namespace engine::detail
