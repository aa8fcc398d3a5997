// The render tests' builders: scratch content folders with materials and textures, cameras and
// shapes on the test context's engine (render types registered), and pixel probes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layout.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screen.h"
#include "tests/support/AssetRoots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestContext.h"

namespace rendertest {

// A fresh folder (gdtest::TempFolder) with writers of text files and PNGs inside it.
class ScratchDir {
public:
    const std::filesystem::path& path() const { return dir_.path(); }
    void write(const std::string& relative, const std::string& text) const {
        auto p = path() / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // An RGBA PNG, top row first.
    void writePng(const std::string& relative, int w, int h, const std::vector<std::uint8_t>& rgba) const {
        auto p = path() / relative;
        std::filesystem::create_directories(p.parent_path());
        ASSERT_NE(0, stbi_write_png(p.string().c_str(), w, h, 4, rgba.data(), w * 4));
    }

private:
    gdtest::TempFolder dir_;
};

// A scratch folder as both asset roots (content/ and generated/) for the test's life, with
// writers of materials and textures into it.
class ScratchRoots {
public:
    void material(const std::string& name, const std::string& json) const {
        dir.write("content/materials/" + name + ".json", json);
    }
    void texture(const std::string& name, int w, int h, const std::vector<std::uint8_t>& rgba) const {
        dir.writePng("generated/textures/" + name + ".png", w, h, rgba);
    }

    ScratchDir dir;

private:
    gdtest::AssetRoots roots_{dir.path() / "content", dir.path() / "generated"};
};

// The test context with the render types registered and the screen at a known size.
class RenderFixture : public ::testing::Test {
protected:
    engine::Camera* addCamera(engine::Vector3 position, engine::Vector3 lookAt, const std::string& tag = "MainCamera") {
        engine::GameObject* o = e.createGameObject("Camera");
        o->setTag(tag);
        o->transform().setPosition(position);
        o->transform().lookAt(lookAt);
        return o->addComponent<engine::Camera>();
    }
    engine::MeshRenderer* addShape(const std::string& name, engine::PrimitiveMesh mesh, engine::Vector3 position,
                                   engine::Color color, std::shared_ptr<engine::Material> material = nullptr) {
        engine::GameObject* o = e.createGameObject(name);
        o->transform().setPosition(position);
        auto* r = o->addComponent<engine::MeshRenderer>();
        r->mesh = mesh;
        r->color = color;
        r->setSharedMaterial(std::move(material));
        return r;
    }
    static std::shared_ptr<engine::Material> unlit(engine::Color c = engine::Color::white()) {
        auto m = std::make_shared<engine::Material>();
        m->shading = engine::Shading::Unlit;
        m->color = c;
        return m;
    }

    gdtest::TestContext ctx{{.width = 640, .height = 480, .registerTypes = engine::registerRenderTypes}};
    engine::Engine& e = ctx.engine();
};

struct Rgb {
    int r, g, b;
};

// The pixel at (x, y) in screen pixels (origin bottom-left) of a top-row-first RGB picture.
inline Rgb pixelAt(const std::vector<std::uint8_t>& rgb, int w, int h, int x, int y) {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(h - 1 - y) * w + x) * 3];
    return {p[0], p[1], p[2]};
}

inline bool near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string str(Rgb c) {
    std::ostringstream out;
    out << '(' << c.r << ", " << c.g << ", " << c.b << ')';
    return out.str();
}

} // namespace rendertest
