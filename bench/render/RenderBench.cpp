// Frame cost of the renderer: 200 lit meshes under one camera and a directional light at
// 1280x720, drawn offscreen through GL (waiting for the GPU to finish) or on the null backend,
// and the cost of reading a frame back as RGB.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/runtime/Systems.h"

namespace {

using namespace engine;

// The render system alone, added by the program's factory: what these frames measure.
RenderSystem& addRenderAlone(Engine& e, RenderMode mode, RenderOptions options = {}) {
    SystemOptions o;
    o.systems = SystemSet::none();
    o.systems.render = true;
    o.render = mode;
    o.renderOptions = options;
    return *addSystems(e, o).render;
}

// A 20 x 10 field of boxes, spheres and eggs in front of the camera, in five colours.
void buildScene(Engine& e) {
    GameObject* camObj = e.createGameObject("Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 6, -14});
    camObj->transform().lookAt({0, 0, 6});
    camObj->addComponent<Camera>();
    GameObject* sun = e.createGameObject("Sun");
    sun->transform().setEulerAngles({50, -30, 0});
    sun->addComponent<Light>()->intensity = 0.8f;
    const PrimitiveMesh kinds[] = {PrimitiveMesh::Box, PrimitiveMesh::Sphere, PrimitiveMesh::Egg};
    const Color colours[] = {{0.9f, 0.3f, 0.3f, 1},
                             {0.3f, 0.5f, 0.9f, 1},
                             {0.95f, 0.95f, 0.9f, 1},
                             {0.3f, 0.8f, 0.4f, 1},
                             {0.95f, 0.55f, 0.75f, 1}};
    for (int i = 0; i < 200; ++i) {
        GameObject* o = e.createGameObject("Shape");
        o->transform().setPosition({-9.5f + static_cast<float>(i % 20), 0.5f, static_cast<float>(i / 20) * 1.5f});
        o->transform().setEulerAngles({0, static_cast<float>(i * 17 % 360), 0});
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh = kinds[i % 3];
        r->color = colours[i % 5];
    }
}

void offscreenFrame(benchmark::State& state) {
    registerRenderTypes();
    Engine e;
    RenderOptions o;
    o.msaaSamples = static_cast<int>(state.range(0));
    if (addRenderAlone(e, RenderMode::Offscreen, o).mode() != RenderMode::Offscreen) {
        state.SkipWithError("offscreen OpenGL is not available");
        return;
    }
    buildScene(e);
    // Uploads, and the driver compiling its shader variants, happen in the first frames.
    for (int i = 0; i < 10; ++i) e.step(0.016f);
    glFinish();
    for (auto _ : state) {
        e.step(0.016f);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(offscreenFrame)->ArgName("msaa")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void nullFrame(benchmark::State& state) {
    registerRenderTypes();
    Engine e;
    addRenderAlone(e, RenderMode::Null);
    buildScene(e);
    e.step(0.016f);
    for (auto _ : state) e.step(0.016f);
}
BENCHMARK(nullFrame)->Unit(benchmark::kMicrosecond);

void readBack(benchmark::State& state) {
    Engine e;
    RenderSystem& rs = addRenderAlone(e, RenderMode::Offscreen);
    if (rs.mode() != RenderMode::Offscreen) {
        state.SkipWithError("offscreen OpenGL is not available");
        return;
    }
    e.step(0.016f);
    for (auto _ : state) {
        int w = 0, h = 0;
        benchmark::DoNotOptimize(rs.captureRGB(w, h));
    }
}
BENCHMARK(readBack)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
