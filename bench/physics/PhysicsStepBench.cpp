// One physics step of 20 moving spheres over a ground box: through our layer (engine objects,
// transform sync, contact scan, write-back) and in a bare Bullet world set up the same way.
// Prints both and the ratio layer / bare at the end of the run.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr int kBodies = 20;
constexpr float kDt = 0.02f;
constexpr int kRelaunchEvery = 100; // steps; bodies are put back and thrown again

// Columns of five 2 m apart, rows stacked 1 m up: body 7 starts at x = 0, y = 3. Spheres of radius
// 0.5 therefore start touching at most, not overlapping.
engine::Vector3 startPosition(int i) {
    return {static_cast<float>(i % 5) * 2.0f - 4.0f, 2.0f + static_cast<float>(i / 5), 0};
}
// Depends on the index alone, so both benchmarks throw the same bodies the same way: 3 m/s
// horizontally in a direction that turns by one radian per body, and 6 to 8 m/s upward.
engine::Vector3 launchVelocity(int i) {
    float a = static_cast<float>(i);
    return {std::sin(a) * 3.0f, 6.0f + static_cast<float>(i % 3), std::cos(a) * 3.0f};
}

void BM_StepThroughLayer(benchmark::State& state) {
    engine::registerPhysicsTypes();
    engine::Engine eng;
    engine::PhysicsWorld& world = engine::PhysicsWorld::install(eng);
    engine::GameObject* ground = eng.createGameObject("Ground");
    ground->addComponent<engine::BoxCollider>()->setSize({40, 1, 40});
    std::vector<engine::Rigidbody*> bodies;
    for (int i = 0; i < kBodies; ++i) {
        engine::GameObject* g = eng.createGameObject("Body");
        g->addComponent<engine::SphereCollider>()->setRadius(0.5f);
        bodies.push_back(g->addComponent<engine::Rigidbody>());
    }
    int step = 0;
    for (auto _ : state) {
        // True on the first iteration too, so the bodies are thrown before the first step and then
        // after every 100 steps, 2 s of simulated time. The relaunch is part of the timed work in
        // both benchmarks.
        if (step++ % kRelaunchEvery == 0)
            for (int i = 0; i < kBodies; ++i) {
                bodies[static_cast<std::size_t>(i)]->transform().setPosition(startPosition(i));
                bodies[static_cast<std::size_t>(i)]->setVelocity(launchVelocity(i));
            }
        world.fixedStep(kDt);
    }
}

void BM_StepBareBullet(benchmark::State& state) {
    // The world keeps pointers to these four objects, so they are declared before it and destroyed
    // after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));

    // Bullet takes half extents: this is the 40 x 1 x 40 box of the layer's scene.
    btBoxShape groundShape(btVector3(20, 0.5f, 20));
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    world.addCollisionObject(&ground);

    btSphereShape sphere(0.5f);
    btVector3 inertia;
    // One shape and one inertia serve all bodies, as they share mass and radius.
    sphere.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kBodies; ++i) {
        auto b =
            std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &sphere, inertia));
        // Bullet scales the spin by (1 - damping)^dt, so this value gives exp(-0.05 * dt), about
        // 0.999 per 0.02 s step.
        b->setDamping(0, 1.0f - std::exp(-0.05f)); // the layer's default angular drag
        // Resting bodies would otherwise fall asleep and make the later steps cheaper.
        b->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(b.get());
        bodies.push_back(std::move(b));
    }
    int step = 0;
    for (auto _ : state) {
        if (step++ % kRelaunchEvery == 0)
            for (int i = 0; i < kBodies; ++i) {
                engine::Vector3 p = startPosition(i), v = launchVelocity(i);
                btTransform t(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
                btRigidBody& b = *bodies[static_cast<std::size_t>(i)];
                b.setWorldTransform(t);
                // Bullet holds this transform separately from the world transform; both are moved
                // so that no pose of the previous flight is left behind.
                b.setInterpolationWorldTransform(t);
                b.setLinearVelocity(btVector3(v.x, v.y, v.z));
                b.setAngularVelocity(btVector3(0, 0, 0));
            }
        // Zero substeps makes Bullet advance once by exactly kDt. With substeps it would go
        // through its time accumulator, and an iteration might not equal one step.
        world.stepSimulation(kDt, 0, kDt);
    }
    // The bodies are destroyed before the world, whose destructor still visits the objects it
    // holds, so they have to be taken out first.
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&ground);
}

BENCHMARK(BM_StepThroughLayer);
BENCHMARK(BM_StepBareBullet);

// Console output plus the ratio of the two (of the medians when repetitions are asked for,
// which shrugs off a noisy repetition).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour codes are used on a terminal only, which keeps them out of redirected output.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string& name = r.run_name.function_name;
            // A median replaces a single run's time and is not overwritten by later runs; without
            // medians the last run reported counts.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                // Nanoseconds only while the benchmarks keep the default time unit; the division
                // by 1000 in Finalize() relies on that.
                nanos_[name] = r.GetAdjustedRealTime();
                fromMedian_[name] = true;
            } else if (r.run_type == Run::RT_Iteration && !fromMedian_[name]) {
                nanos_[name] = r.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto layer = nanos_.find("BM_StepThroughLayer"), bare = nanos_.find("BM_StepBareBullet");
        // Nothing is printed when a filter left one of the two out.
        if (layer != nanos_.end() && bare != nanos_.end() && bare->second > 0)
            std::printf("ratio layer / bare Bullet: %.3f (%.2f us vs %.2f us per step of %d bodies)\n",
                        layer->second / bare->second, layer->second / 1000.0, bare->second / 1000.0, kBodies);
    }

private:
    std::map<std::string, double> nanos_; // real time per step, ns
    std::map<std::string, bool> fromMedian_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
