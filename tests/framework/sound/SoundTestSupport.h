// Helpers for the sound tests: the test context with a tracked or a loopback audio system, clips made
// in code, players built on inactive objects so their fields are set before start-up.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "framework/sound/SoundPlayer.h"
#include "framework/sound/SoundTypes.h"
#include "tests/support/Signals.h"
#include "tests/support/TestContext.h"

namespace soundtest {

constexpr int rate = gdtest::kSampleRate;
using gdtest::toneLevel;

inline std::shared_ptr<engine::AudioClip> tone(const std::string& name, double hz = 440, double seconds = 2.0,
                                               float amplitude = 0.4f) {
    return engine::AudioClip::fromSamples(name, gdtest::sine(hz, seconds, amplitude), 1, rate);
}

// The test context with tracked audio (play state and positions follow the real clock, no sound), or
// with a mono loopback device that render() mixes, and an empty preference store.
class SoundTest : public ::testing::Test {
protected:
    explicit SoundTest(bool loopback = false)
        : ctx({.audio = loopback ? gdtest::AudioChoice::Loopback : gdtest::AudioChoice::Silent,
               .loopbackRate = rate,
               .loopbackChannels = 1,
               .registerTypes =
                   [] {
                       engine::registerAudioTypes();
                       gd::registerSoundTypes();
                   }}),
          eng(ctx.engine()), audio(loopback ? ctx.audio() : nullptr) {}

    std::vector<float> render(double seconds) {
        std::vector<float> out(static_cast<std::size_t>(std::lround(seconds * rate)));
        audio->renderSamples(out.data(), static_cast<int>(out.size()));
        return out;
    }

    // A player of type P with an audio source on a new object named `name`; its clips are set
    // before it starts up.
    template <class P>
    P* player(const std::string& name, std::vector<std::shared_ptr<engine::AudioClip>> list = {}) {
        engine::GameObject* obj = eng.createGameObject(name);
        obj->setActive(false);
        obj->addComponent<engine::AudioSource>()->setPlayOnAwake(false);
        P* p = obj->addComponent<P>();
        if constexpr (std::is_same_v<P, gd::MusicPlayer>)
            p->_BGMusicArray = std::move(list);
        else
            p->_SFXArray = std::move(list);
        configure(*p);
        obj->setActive(true);
        return p;
    }
    // Called on every new player before it starts up.
    std::function<void(gd::SoundPlayer&)> configure = [](gd::SoundPlayer&) {};

    gdtest::TestContext ctx;
    engine::Engine& eng;
    engine::AudioSystem* audio = nullptr;
};

class LoopbackSoundTest : public SoundTest {
protected:
    LoopbackSoundTest() : SoundTest(true) {}
};

} // namespace soundtest
