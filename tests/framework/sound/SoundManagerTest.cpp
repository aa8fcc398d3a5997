// The sound facade (created on demand, forwarding to the players it found, emptied when its
// object goes) and the game-over jingle.
#include "SoundBuilders.h"

#include "engine/core/Log.h"
#include "framework/sound/GameOverSoundManager.h"
#include "framework/sound/SoundManager.h"

using namespace soundtest;

namespace {

using FacadeTest = SoundTest;

// Counts the engine's objects with a given name, which lets the tests tell one object from a
// duplicate or a leftover. The facade tests create players first and then call
// SoundManager::Instance(), which builds the implementation and binds the players it finds. The
// jingle test needs no facade and watches for the object that carries the one-shot sound.
int objectsNamed(engine::Engine& e, const std::string& name) {
    int n = 0;
    e.forEachObject([&](engine::GameObject& g) { n += g.name() == name ? 1 : 0; });
    return n;
}

TEST_F(FacadeTest, InstanceIsCreatedOnceAndFindsBothPlayers) {
    auto* music = player<gd::MusicPlayer>("MusicBox", {tone("music_game")});
    auto* sfx = player<gd::SFXPlayer>("SoundFXBox", {tone("click")});
    gd::SoundManagerImplementation* impl = gd::SoundManager::Instance();
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->gameObject().name(), "SoundManagerImplementation");
    // A second call must return the same component and, by the count below, add no second object.
    EXPECT_EQ(gd::SoundManager::Instance(), impl);
    EXPECT_EQ(objectsNamed(eng, "SoundManagerImplementation"), 1);
    EXPECT_EQ(impl->mBGMusicPlayer.get(), music);
    EXPECT_EQ(impl->mSoundFXPlayer.get(), sfx);
}

TEST_F(FacadeTest, ForwardsPlayByNameAndTheSwitches) {
    // 0.8 differs from the 0.1 passed to PlayBGMusic, so the volume check shows which one counts.
    // Multiplying the two would give 0.08.
    configure = [](gd::SoundPlayer& p) { p._Volume = 0.8f; };
    auto* music = player<gd::MusicPlayer>("MusicBox", {tone("music_menu"), tone("music_game")});
    player<gd::SFXPlayer>("SoundFXBox", {tone("click")});
    auto* impl = gd::SoundManager::Instance();
    impl->PlayBGMusic("music_game", 0.1f);
    EXPECT_EQ(music->source()->clip()->name(), "music_game");
    EXPECT_TRUE(music->source()->isPlaying());
    EXPECT_FLOAT_EQ(music->source()->volume(), 0.8f); // the given volume is not used for music
    impl->OnPause();
    EXPECT_FALSE(music->source()->isPlaying());
    impl->OnResume();
    EXPECT_TRUE(music->source()->isPlaying());
    impl->OnSlowDown(true);
    EXPECT_EQ(music->source()->pitch(), 0.5f);
    // The pause puts the pitch back to 1 but keeps the slow-down switch, so GameResumed returns to
    // 0.5.
    impl->GamePaused();
    EXPECT_EQ(music->source()->pitch(), 1.0f);
    impl->GameResumed();
    EXPECT_EQ(music->source()->pitch(), 0.5f);
    impl->OnStop();
    EXPECT_FALSE(music->source()->isPlaying());
}

TEST_F(FacadeTest, WithoutPlayersEveryCallDoesNothing) {
    auto* impl = gd::SoundManager::Instance();
    EXPECT_FALSE(impl->mBGMusicPlayer);
    EXPECT_FALSE(impl->mSoundFXPlayer);
    impl->PlaySFX("click", 1.0f);
    impl->PlayBGMusic("music_game", 1.0f);
    impl->OnPause();
    impl->OnResume();
    impl->OnStop();
    impl->OnSlowDown(true);
    impl->GamePaused();
    impl->GameResumed();
    SUCCEED();
}

TEST_F(FacadeTest, DestroyingTheImplementationEmptiesTheFacade) {
    auto* first = gd::SoundManager::Instance();
    bool called = false;
    // The callback already installed is wrapped and still called, so the test observes the
    // destruction without replacing what happens then.
    auto previous = first->_DestroyCallBack;
    first->_DestroyCallBack = [&] {
        called = true;
        previous();
    };
    engine::destroy(&first->gameObject());
    // The callback is checked after a frame has run, once the requested destruction has been
    // carried out.
    eng.step(0.02f);
    EXPECT_TRUE(called);
    player<gd::MusicPlayer>("MusicBox");
    auto* second = gd::SoundManager::Instance();
    ASSERT_NE(second, nullptr);
    // A count of one means that the first object is gone and the second stands alone.
    EXPECT_EQ(objectsNamed(eng, "SoundManagerImplementation"), 1);
    EXPECT_TRUE(second->mBGMusicPlayer); // found by the new implementation
}

// ---------------------------------------------------------------- game-over jingle

TEST_F(FacadeTest, JinglePlaysOnceAfterItsDelay) {
    engine::GameObject* obj = eng.createGameObject("GameOverSound");
    auto* jingle = obj->addComponent<gd::GameOverSoundManager>();
    // The 30 second tone outlasts the 5 seconds stepped at the end, so its object is still there
    // to be counted and a second play would make the count 2.
    jingle->_gameOverSound = tone("game_over", 440, 30.0);
    jingle->delay = 0.5f;
    eng.step(0.1f); // first run: loadTime is taken now
    const float start = jingle->loadTime;
    int frames = 0;
    // The frame limit ends the loop after about 10 seconds if the jingle never plays.
    while (!jingle->played && frames < 100) {
        eng.step(0.1f);
        ++frames;
        EXPECT_EQ(objectsNamed(eng, "One shot audio"), jingle->played ? 1 : 0);
    }
    ASSERT_TRUE(jingle->played);
    // Together these two checks pin the frame: the delay has passed now, less a rounding margin,
    // and had not passed one 0.1 step earlier. At 0.5 elapsed, for example, the previous frame
    // stood at 0.4.
    EXPECT_GE(engine::Time::time() - start, 0.5f - 1e-5f);
    EXPECT_LT(engine::Time::time() - start - 0.1f, 0.5f);
    for (int i = 0; i < 50; ++i) eng.step(0.1f);
    EXPECT_EQ(objectsNamed(eng, "One shot audio"), 1);
}

} // namespace
