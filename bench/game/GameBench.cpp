// The game benchmark: every figure of ours that scripts/bench.sh compares with the peer engine,
// printed as one JSON object on stdout.
//   peer scene   the peer's bird scene (PeerScene.json + PeerBird) at 20, 100, 300, 1 000 and
//                3 000 birds: CPU of the whole process per frame over the frames after frame 600
//                (as many as kSceneCases says), 1/60 s of game time each
//   bare Bullet  the same bodies, launches and recycling in a btDiscreteDynamicsWorld
//   game         the real program (GD_GAME_BINARY), headless under the autoplay with a fixed
//                seed: CPU per frame and frames per second with the null renderer, ms per frame
//                with offscreen GL at 1280x720, start-up to the first frame (with an existing
//                preference store, and the first start of all), peak memory (RSS and USS)
// Every figure is the median of the runs asked for; ours and bare Bullet alternate.
// Usage: bench_game [--runs N] [--birds N,N,...] [--scene-only] [--layer ours|bare] [--plan]
//   --plan prints the peer's cases (bird count and total frames, one a line) and ends.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "bench/game/PeerBird.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layout.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/runtime/Systems.h"

extern char** environ;

namespace {

constexpr int kMeasureFrom = 600; // first frame of the measured window, as the peer's
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr unsigned kPeerSeed = 20240601;

// The bird counts of the peer scene and the frames each measures after frame 600: enough that the
// peer's CPU clock, read in 10 ms ticks, is under 1 % of what the window costs it.
struct SceneCase {
    int birds;
    int measuredFrames;
};
constexpr SceneCase kSceneCases[] = {{20, 60000}, {100, 15000}, {300, 6000}, {1000, 3000}, {3000, 1500}};

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

nlohmann::json readJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

// ------------------------------------------------------------------ the peer scene, ours

struct SceneFigures {
    double cpuPerFrameUs = 0;
    long long contacts = 0, relaunches = 0;
};

SceneFigures peerSceneInOurEngine(const SceneCase& scene) {
    const int birds = scene.birds;
    const int frames = kMeasureFrom + scene.measuredFrames;
    engine::Engine eng;
    // The peer's frame: drawing (on the null renderer) and physics, nothing else.
    engine::SystemOptions systems;
    systems.systems = engine::SystemSet::none();
    systems.systems.render = true;
    systems.systems.physics = true;
    engine::addSystems(eng, systems);
    const std::filesystem::path dir = GD_BENCH_GAME_DIR;
    eng.setSceneSource({{}, [](const std::string& name, engine::Scene& into) {
                            try {
                                engine::Layout::loadSceneFile(name, into);
                            } catch (const std::exception& e) {
                                return std::string(e.what());
                            }
                            return std::string();
                        }});
    if (std::string err = eng.loadSceneNow((dir / "PeerScene.json").string()); !err.empty()) {
        std::fprintf(stderr, "bench_game: %s\n", err.c_str());
        std::exit(1);
    }
    engine::Template bird = engine::Layout::parseTemplate(readJson(dir / "PeerBird.json"), "PeerBird");
    engine::Transform* parent = &engine::GameObject::find("Birds")->transform();
    engine::Random::seed(kPeerSeed);
    gdbench::PeerBird::counts = {};
    for (int i = 0; i < birds; ++i) engine::instantiate(bird, parent);

    double cpuAtStart = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        if (frame == kMeasureFrom) cpuAtStart = processCpuSeconds();
        eng.step(kFrameTime);
    }
    SceneFigures f;
    f.cpuPerFrameUs = (processCpuSeconds() - cpuAtStart) * 1e6 / scene.measuredFrames;
    f.contacts = gdbench::PeerBird::counts.contacts;
    f.relaunches = gdbench::PeerBird::counts.relaunches;
    return f;
}

// ------------------------------------------------------------------ the same bodies, bare Bullet

SceneFigures peerSceneInBareBullet(const SceneCase& scene) {
    const int birds = scene.birds;
    const int frames = kMeasureFrom + scene.measuredFrames;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.8f, 0});
    constexpr int kStatic = 1, kBird = 2; // birds touch statics, not each other

    btBoxShape groundShape({15, 0.5f, 30});
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 20}));
    // The peer's surfaces: friction 1 everywhere, the birds bounce 0.2. Bullet multiplies two
    // surfaces' bounce where the peer adds them, so the ground and the eggs bounce 1 here: a bird
    // then bounces 0.2 off them in both engines (friction 1 x 1 = min(1, 1) either way).
    ground.setFriction(1);
    ground.setRestitution(1);
    world.addCollisionObject(&ground, kStatic, kBird);
    const float eggX[] = {-8, -4, 0, 4, 8};
    btCapsuleShape eggShape(0.8f, 0.8f); // radius, straight part: 2.4 m tall
    std::vector<btCollisionObject> eggs(5);
    for (int i = 0; i < 5; ++i) {
        eggs[i].setCollisionShape(&eggShape);
        eggs[i].setWorldTransform(btTransform(btQuaternion::getIdentity(), {eggX[i], 1.2f, 0}));
        eggs[i].setFriction(1);
        eggs[i].setRestitution(1);
        world.addCollisionObject(&eggs[i], kStatic, kBird);
    }
    btSphereShape birdShape(0.5f);
    btVector3 inertia;
    birdShape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<float> flight(static_cast<std::size_t>(birds), 0.0f);
    auto launch = [&](int i) {
        using engine::Random::range;
        btVector3 from(range(-10.0f, 10.0f), range(1.5f, 4.0f), 40.0f + range(-2.0f, 2.0f));
        float x = eggX[range(0, 5)];
        btVector3 to(x + range(-1.5f, 1.5f), range(0.5f, 2.5f), 0);
        float t = range(1.2f, 2.0f);
        btRigidBody& b = *bodies[static_cast<std::size_t>(i)];
        b.setWorldTransform(btTransform(btQuaternion::getIdentity(), from));
        b.setLinearVelocity(
            {(to.x() - from.x()) / t, (to.y() - from.y() + 0.5f * 9.8f * t * t) / t, (to.z() - from.z()) / t});
        b.setAngularVelocity({0, 0, 0});
        flight[static_cast<std::size_t>(i)] = 0;
    };
    engine::Random::seed(kPeerSeed);
    for (int i = 0; i < birds; ++i) {
        btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, &birdShape, inertia);
        ci.m_restitution = 0.2f;
        ci.m_friction = 1;
        bodies.push_back(std::make_unique<btRigidBody>(ci));
        bodies.back()->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get(), kBird, kStatic);
        launch(i);
    }

    SceneFigures f;
    std::vector<const btPersistentManifold*> touching, now;
    float accumulator = 0;
    double cpuAtStart = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        if (frame == kMeasureFrom) cpuAtStart = processCpuSeconds();
        accumulator += kFrameTime;
        while (accumulator >= 0.02f * 0.9999f) {
            accumulator -= 0.02f;
            for (int i = 0; i < birds; ++i) {
                flight[static_cast<std::size_t>(i)] += 0.02f;
                const btVector3& p = bodies[static_cast<std::size_t>(i)]->getWorldTransform().getOrigin();
                if (p.z() < -4 || p.y() < -3 || flight[static_cast<std::size_t>(i)] > 5) {
                    ++f.relaunches;
                    launch(i);
                }
            }
            world.stepSimulation(0.02f, 0, 0.02f);
            // Contacts that began in this step: manifolds with points that had none before.
            now.clear();
            for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
                const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
                if (man->getNumContacts() > 0) now.push_back(man);
            }
            std::sort(now.begin(), now.end());
            for (const btPersistentManifold* man : now)
                if (!std::binary_search(touching.begin(), touching.end(), man)) ++f.contacts;
            touching.swap(now);
        }
    }
    f.cpuPerFrameUs = (processCpuSeconds() - cpuAtStart) * 1e6 / scene.measuredFrames;
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& e : eggs) world.removeCollisionObject(&e);
    world.removeCollisionObject(&ground);
    return f;
}

// ------------------------------------------------------------------ the real game

struct ProcessFigures {
    double wallS = 0, cpuS = 0, rssMiB = 0, ussMiB = 0;
    int status = -1;
};

// Private memory of a running process (Private_Clean + Private_Dirty of its smaps_rollup), in
// KiB; 0 once it is gone. Most of the game's resident memory is shared library code.
long privateKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    long total = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
            total += std::atol(line.c_str() + line.find(':') + 1);
    return total;
}

// Runs the game binary with `args`, its output thrown away; wall time, CPU and peak memory of
// the whole process. Each run gets a fresh preference store, so runs replay alike.
ProcessFigures runGame(const std::vector<std::string>& args, bool sampleMemory = true) {
    static int runIndex = 0;
    std::filesystem::path prefs = std::filesystem::temp_directory_path() /
                                  ("bench_game_" + std::to_string(getpid()) + "_" + std::to_string(runIndex++) + ".db");
    std::vector<std::string> all = {GD_GAME_BINARY};
    if (std::find(args.begin(), args.end(), "--prefs") == args.end())
        all.insert(all.end(), {"--prefs", prefs.string()});
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessFigures f;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "bench_game: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    // Waits, sampling the private memory for its peak as the game runs (not for runs whose wall
    // time is the figure: the samples would round it to their interval).
    int status = 0;
    rusage use{};
    long peakPrivate = 0;
    if (sampleMemory) {
        while (wait4(pid, &status, WNOHANG, &use) == 0) {
            peakPrivate = std::max(peakPrivate, privateKiB(pid));
            timespec pause{0, 20'000'000};
            nanosleep(&pause, nullptr);
        }
    } else {
        wait4(pid, &status, 0, &use);
    }
    f.ussMiB = static_cast<double>(peakPrivate) / 1024.0;
    f.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    f.cpuS = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
             static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
    f.rssMiB = static_cast<double>(use.ru_maxrss) / 1024.0;
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::error_code ec;
    std::filesystem::remove(prefs, ec);
    if (f.status != 0) {
        std::fprintf(stderr, "bench_game: the game exited with %d\n", f.status);
        std::exit(1);
    }
    return f;
}

std::vector<std::string> autoplay(const std::string& render, long long frames) {
    return {"--headless", "--render", render, "--size",    "1280x720", "--autoplay",
            "--seed",     "5",        "--dt", "0.0166667", "--frames", std::to_string(frames)};
}

} // namespace

int main(int argc, char** argv) {
    int runs = 3;
    bool sceneOnly = false;
    bool withOurs = true, withBare = true; // --layer ours|bare: one of the two (to profile it)
    std::vector<int> only;                 // bird counts asked for; all of them when empty
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--birds" && i + 1 < argc) {
            for (std::string list = argv[++i]; !list.empty();) {
                std::size_t comma = list.find(',');
                only.push_back(std::atoi(list.substr(0, comma).c_str()));
                list = comma == std::string::npos ? "" : list.substr(comma + 1);
            }
        } else if (a == "--scene-only") {
            sceneOnly = true;
        } else if (a == "--layer" && i + 1 < argc) {
            std::string which = argv[++i];
            withOurs = which == "ours";
            withBare = which == "bare";
        } else if (a == "--plan") {
            // What the peer runs: bird count and total frames, one case a line.
            for (const SceneCase& c : kSceneCases) std::printf("%d %d\n", c.birds, kMeasureFrom + c.measuredFrames);
            return 0;
        } else {
            std::fprintf(
                stderr, "usage: bench_game [--runs N] [--birds N,N,...] [--scene-only] [--layer ours|bare] [--plan]\n");
            return 2;
        }
    }
    engine::registerPhysicsTypes();
    engine::registerRenderTypes();
    engine::Registry::add<gdbench::PeerBird>("PeerBird");

    nlohmann::json out;
    for (const SceneCase& scene : kSceneCases) {
        if (!only.empty() && std::find(only.begin(), only.end(), scene.birds) == only.end()) continue;
        // Ours and bare Bullet alternate, so both see the same moments of a busy machine.
        std::vector<double> ours, bare;
        SceneFigures o, b;
        for (int r = 0; r < runs; ++r) {
            if (withOurs) ours.push_back((o = peerSceneInOurEngine(scene)).cpuPerFrameUs);
            if (withBare) bare.push_back((b = peerSceneInBareBullet(scene)).cpuPerFrameUs);
        }
        std::string k = "birds" + std::to_string(scene.birds);
        out[k + "_cpu_per_frame_us"] = median(ours);
        out[k + "_bare_bullet_cpu_per_frame_us"] = median(bare);
        out[k + "_measured_frames"] = scene.measuredFrames;
        out[k + "_contacts"] = o.contacts;
        out[k + "_relaunches"] = o.relaunches;
        out[k + "_bare_bullet_contacts"] = b.contacts;
        out[k + "_bare_bullet_relaunches"] = b.relaunches;
        std::fprintf(stderr, "bench_game: %d birds: ours %.1f us, bare Bullet %.1f us per frame (%.3f)\n", scene.birds,
                     median(ours), median(bare), median(ours) / median(bare));
    }
    if (sceneOnly) {
        out["runs"] = runs;
        std::printf("%s\n", out.dump().c_str());
        return 0;
    }

    // The game mid-game: the difference of a long and a short run of the same seed, so start-up
    // and the first 600 frames fall out.
    constexpr long long kShort = 600, kLong = 6600, kGlShort = 60, kGlLong = 300;
    std::vector<double> cpu, fps, rss, uss, glMs, glRss, glUss, startup;
    for (int r = 0; r < runs; ++r) {
        ProcessFigures a = runGame(autoplay("null", kShort)), b = runGame(autoplay("null", kLong));
        cpu.push_back((b.cpuS - a.cpuS) * 1e6 / (kLong - kShort));
        fps.push_back((kLong - kShort) / std::max(1e-9, b.wallS - a.wallS));
        rss.push_back(b.rssMiB);
        uss.push_back(b.ussMiB);
        ProcessFigures g = runGame(autoplay("gl", kGlShort)), h = runGame(autoplay("gl", kGlLong));
        glMs.push_back((h.wallS - g.wallS) * 1e3 / (kGlLong - kGlShort));
        glRss.push_back(h.rssMiB);
        glUss.push_back(h.ussMiB);
    }
    // Start-up as a player sees it every day: the preference store exists (a first start also
    // writes the first-open keys, each durably; that start is reported on its own).
    const std::filesystem::path prefs =
        std::filesystem::temp_directory_path() / ("bench_game_" + std::to_string(getpid()) + "_startup.db");
    const std::vector<std::string> firstFrame = {"--prefs", prefs.string(), "--headless", "--render",
                                                 "null",    "--frames",     "1"};
    std::vector<double> firstStart;
    for (int r = 0; r < std::max(runs, 5); ++r) {
        std::filesystem::remove(prefs);
        firstStart.push_back(runGame(firstFrame, false).wallS * 1e3);
        startup.push_back(runGame(firstFrame, false).wallS * 1e3);
    }
    std::filesystem::remove(prefs);
    out["game_null_cpu_per_frame_us"] = median(cpu);
    out["game_null_frames_per_second"] = median(fps);
    out["game_null_rss_mib"] = median(rss);
    out["game_null_uss_mib"] = median(uss);
    out["game_gl_ms_per_frame"] = median(glMs);
    out["game_gl_rss_mib"] = median(glRss);
    out["game_gl_uss_mib"] = median(glUss);
    out["startup_to_first_frame_ms"] = median(startup);
    out["first_start_to_first_frame_ms"] = median(firstStart);
    out["runs"] = runs;
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
