// Cost of the core frame loop, of building a large layout, and of loading a very large one from
// its text (parse, build, wake, unload).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Json.h"
#include "engine/core/Layout.h"
#include "engine/core/Registry.h"

namespace {

// Times the engine's work inside the loops over state and prepares input outside them. The frame
// benchmark keeps one engine for all iterations, while the two load benchmarks make a new one each
// time, so its construction and teardown are timed too. Both loads go through a scene source whose
// callback fills the scene and returns an error text, empty on success. Empty costs a frame no
// more than the update call, and Tuned gives the builder fields to set by name and a reference to
// another object.
class Empty : public engine::Component {
public:
    void update() override {}
};

class Tuned : public engine::Component {
public:
    static void describe(engine::Describe<Tuned>& d) {
        d.field("speed", &Tuned::speed).field("label", &Tuned::label).field("other", &Tuned::other);
    }
    float speed = 0;
    std::string label;
    engine::Ref<engine::GameObject> other;
};

void BM_FrameWithEmptyUpdates(benchmark::State& state) {
    engine::Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) e.createGameObject("o")->addComponent<Empty>();
    e.step(0.016f); // starts run once
    for (auto _ : state) e.step(0.016f);
    state.counters["components"] = n;
}
BENCHMARK(BM_FrameWithEmptyUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BuildLayout(benchmark::State& state) {
    // The layout names the component by this string, so the type is registered before a scene is
    // built from it.
    engine::Registry::add<Tuned>("Tuned");
    const int n = static_cast<int>(state.range(0));
    nlohmann::json objects = nlohmann::json::array();
    // With i = 3 this adds "Obj3" at x = 3; its reference names "Obj0", as does that of Obj0
    // itself.
    for (int i = 0; i < n; ++i)
        objects.push_back({{"name", "Obj" + std::to_string(i)},
                           {"position", {i, 0, 0}},
                           {"components", {{{"type", "Tuned"}, {"speed", 1.5}, {"label", "x"}, {"other", "Obj0"}}}}});
    nlohmann::json doc = {{"objects", objects}};
    for (auto _ : state) {
        engine::Engine e;
        engine::SceneSource src;
        src.buildList = {"Big"};
        src.load = [&](const std::string&, engine::Scene& s) -> std::string {
            engine::Layout::buildScene(doc, "big.json", s);
            return "";
        };
        e.setSceneSource(src);
        benchmark::DoNotOptimize(e.loadSceneNow("Big"));
    }
    state.counters["objects"] = n;
}
BENCHMARK(BM_BuildLayout)->Arg(1000)->Unit(benchmark::kMillisecond);

// A flat layout of n plain objects as text: every step of a load grows with n, none faster.
void BM_LoadLayoutText(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string text = "{\"objects\":[";
    // The comma goes before each object but the first: n = 2 gives
    // {"objects":[{"name":"o0"},{"name":"o1"}]}.
    for (int i = 0; i < n; ++i) text += (i ? ",{\"name\":\"o" : "{\"name\":\"o") + std::to_string(i) + "\"}";
    text += "]}";
    for (auto _ : state) {
        engine::Engine e;
        engine::SceneSource src;
        src.buildList = {"Big"};
        src.load = [&](const std::string&, engine::Scene& s) -> std::string {
            std::string why;
            // Parsing happens inside the callback so that it falls in the timed load; a parse
            // failure becomes the load's error text.
            auto doc = engine::Json::parse(text, &why);
            if (!doc) return why;
            engine::Layout::buildScene(*doc, "big.json", s);
            return "";
        };
        e.setSceneSource(src);
        benchmark::DoNotOptimize(e.loadSceneNow("Big"));
    }
    state.counters["objects"] = n;
}
BENCHMARK(BM_LoadLayoutText)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
