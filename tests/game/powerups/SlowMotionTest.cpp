// The slow-motion icon: when it is created, how it drifts, the swipe that collects it, and the
// slow motion that follows (frame time capped at 0.01 s, music at half pitch) and how that ends.
#include "PowerUpBuilders.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/powerups/PowerUpsCreationManager.h"
#include "tests/support/Fields.h"

using namespace putest;

namespace {

// Plays the slow-motion power-up on the scene built by powerUps(), from the creation of its icon
// to the end of the effect. Frames advance by kDt, so frame counts in the tests stand for fixed
// times. The creator makes the icon once the running time kept by the status object is past 30 s,
// and a swipe that leaves the icon hands over to the slow manager. That manager lowers the
// engine-wide frame time cap, which the tests read to see whether the game is slowed. The constant
// is the cap in normal play and is compared exactly.
constexpr float kNormalCap = 0.3333333f;

class SlowMotionTest : public PowerUpTest {
protected:
    SlowMotionTest() {
        engine::GameObject* root = powerUps();
        creator = root->getComponent<gd::PowerUpsCreationManager>();
        slow = root->getComponent<gd::SlowMotionManager>();
        // The wired components get one frame before a test body begins.
        ctx.step();
    }
    int icons() {
        int n = 0;
        // A collected icon is inactive but still counted, which the collection test relies on.
        eng.forEachObject([&](engine::GameObject& g) { n += g.name() == "SlowMotionIcon(Clone)" ? 1 : 0; });
        return n;
    }
    // Runs until the running time passes `seconds` (RUNNING frames only).
    void runTo(float seconds) {
        while (status->runningTime() < seconds) ctx.step();
    }
    // The icon standing still at `at`, ready to be swiped.
    engine::GameObject* iconAt(Vector3 at) {
        // Creates the icon directly, without the 30 s wait.
        creator->CreatePowerUp();
        engine::GameObject* icon = creator->_mLoadedIcon.get();
        // With its speed left on, the icon would drift off the point that the swipe is aimed at.
        icon->getComponent<gd::SlowMotionIcon>()->_speed = 0;
        icon->transform().setPosition(at);
        ctx.step();
        return icon;
    }
    void collect() {
        engine::GameObject* icon = iconAt({0, 0, 10});
        // The swipe ends 3 units from the centre, twice the icon's radius of 1.5, so it leaves the
        // icon and collects it.
        ctx.swipe(ctx.screenOf({0, 0, 10}), ctx.screenOf({3, 0, 10}));
        // A failed ASSERT leaves this helper but not the calling test, which then goes on without
        // slow motion.
        ASSERT_FALSE(icon->activeSelf());
    }

    gd::PowerUpsCreationManager* creator = nullptr;
    gd::SlowMotionManager* slow = nullptr;
};

// ---------------------------------------------------------------- creation and drift

TEST_F(SlowMotionTest, NoIconInTheFirstThirtySecondsOfPlayNorWhilePaused) {
    runTo(30.0f);
    EXPECT_EQ(icons(), 0);
    ctx.step(); // past 30 s
    status->OnGamePause();
    // 200 frames are 4 s, enough to create the icon if paused time counted.
    ctx.step(200);
    EXPECT_EQ(icons(), 0);
    status->OnGameResume();
    engine::LogCapture cap;
    // Gives the creator up to 100 frames, 2 s of play, and stops at the first icon so that it has
    // hardly drifted when its position is read.
    for (int i = 0; i < 100 && icons() == 0; ++i) ctx.step();
    ASSERT_EQ(icons(), 1);
    EXPECT_TRUE(cap.contains("<---PowerUpIcon--->SlowMotionIcon(Clone)"));
    const Vector3 at = creator->_mLoadedIcon->transform().position();
    EXPECT_NEAR(at.x, -3.0f, 1e-4);
    EXPECT_NEAR(at.y, 4.0f, 1e-4);
    // The wide tolerance on z covers the drift since creation; x and y do not change, so theirs is
    // tight.
    EXPECT_NEAR(at.z, 60.0f, 0.5f);
}

TEST_F(SlowMotionTest, OneIconPerSceneEvenAfterARestart) {
    runTo(32.0f);
    ASSERT_EQ(icons(), 1);
    status->RestartNow();
    EXPECT_EQ(status->runningTime(), 0.0f);
    // The restart set the running time back to 0, so this passes the 30 s mark a second time.
    runTo(35.0f);
    EXPECT_EQ(icons(), 1);
}

TEST_F(SlowMotionTest, TheIconDriftsTowardThePlayerInEveryState) {
    creator->CreatePowerUp();
    engine::GameObject* icon = creator->_mLoadedIcon.get();
    const float speed = icon->getComponent<gd::SlowMotionIcon>()->_speed;
    ctx.step(); // its first run
    const Vector3 start = icon->transform().position();
    ctx.step(50);
    // 50 frames of 0.02 s are 1 s, so z has dropped by exactly one times the speed.
    EXPECT_NEAR(icon->transform().position().z, start.z - speed * 50 * kDt, 1e-3);
    status->OnGamePause();
    ctx.step(50);
    // Measured from the same start: the 50 paused frames count as well, making 2 s of drift.
    EXPECT_NEAR(icon->transform().position().z, start.z - speed * 100 * kDt, 1e-3);
    EXPECT_EQ(icon->transform().position().x, start.x);
}

// ---------------------------------------------------------------- collection

TEST_F(SlowMotionTest, ASwipeThatStaysOnTheIconDoesNotCollectIt) {
    engine::GameObject* icon = iconAt({0, 0, 10});
    ctx.swipe(ctx.screenOf({0, 0, 10}), ctx.screenOf({1, 0, 10})); // inside the icon's 1.5 radius
    EXPECT_TRUE(icon->activeSelf());
    EXPECT_FALSE(slow->mbActive);
    EXPECT_EQ(engine::Time::maximumDeltaTime(), kNormalCap);
}

TEST_F(SlowMotionTest, LeavingTheIconAfterTheSwipeDistanceCollectsIt) {
    engine::GameObject* icon = iconAt({0, 0, 10});
    auto* controls = icon->getComponent<gd::PowerUpCollectControls>();
    // 1.4 is just inside the radius of 1.5, so a short move to the right is enough to leave the
    // icon.
    const Vector2 inside = ctx.screenOf({1.4f, 0, 10});
    engine::LogCapture cap;
    ctx.press(inside);
    ctx.moveTo(inside); // the press frame only arms the swipe; this frame finds the icon
    ctx.moveTo(inside + Vector2{controls->_swipeDistance * 0.5f, 0}); // off the icon, not far enough
    EXPECT_TRUE(icon->activeSelf());
    // One pixel beyond the swipe distance, measured from the press point.
    ctx.moveTo(inside + Vector2{controls->_swipeDistance + 1.0f, 0});
    EXPECT_FALSE(icon->activeSelf());
    EXPECT_TRUE(cap.contains("PowerUp Collected"));
    EXPECT_EQ(engine::Time::maximumDeltaTime(), 0.01f);
    EXPECT_TRUE(slow->mbActive);
    ctx.release(inside);
    // A collected icon still counts as the scene's icon.
    runTo(40.0f);
    EXPECT_EQ(icons(), 1);
}

// ---------------------------------------------------------------- slow motion

TEST_F(SlowMotionTest, SlowMotionCapsTheFrameTimeForItsDurationOfRealRunningTime) {
    collect();
    // The cap set during the collecting swipe shows in the delta time of a following frame.
    ctx.step();
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.01f);
    const float runningBefore = status->runningTime();
    ctx.step(100); // 2 s of real time, 1 s of game time
    // Each 0.02 s frame is cut to 0.01 s, so 100 frames add 1 s to the running time.
    EXPECT_NEAR(status->runningTime() - runningBefore, 1.0f, 1e-3);

    // Paused: normal speed, the remaining time kept.
    // Paused: normal speed from the next frame on, the remaining time kept.
    const float remaining = slow->mfRemaining;
    status->OnGamePause();
    // Two frames, because the pause first has to lift the cap and the next frame then runs at full
    // length.
    ctx.step(2);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), kDt);
    ctx.step(100);
    EXPECT_EQ(slow->mfRemaining, remaining);
    status->OnGameResume();
    ctx.step(2);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.01f);

    int frames = 0;
    // The frame limit keeps the loop finite if the effect does not end.
    while (slow->mbActive && frames < 1000) {
        ctx.step();
        ++frames;
    }
    // The remaining time is used up in uncapped time, 0.02 s a frame, and the two frames after the
    // resume have already taken their share. With 3 s remaining, about 2.96 s or 148 frames would
    // be left.
    EXPECT_NEAR(frames * kDt, remaining - 2 * kDt, 2 * kDt);
    EXPECT_EQ(engine::Time::maximumDeltaTime(), kNormalCap);
    ctx.step();
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), kDt);
}

struct EndCase {
    const char* label;
    bool gameOver; // else a restart
};

class SlowMotionEndTest : public SlowMotionTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SlowMotionEndTest, EndsAtOnce) {
    collect();
    ctx.step(10);
    ASSERT_TRUE(slow->mbActive);
    if (GetParam().gameOver) {
        status->OnGameOver();
    } else {
        // The pause alone brings the cap back to normal, so in this case the check of mbActive is
        // what shows that the restart ended the effect.
        status->OnGamePause();
        ctx.step();
        status->RestartNow();
    }
    ctx.step();
    EXPECT_FALSE(slow->mbActive);
    EXPECT_EQ(engine::Time::maximumDeltaTime(), kNormalCap);
    // The raised cap reaches the delta time one frame later.
    ctx.step();
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), kDt);
}

INSTANTIATE_TEST_SUITE_P(Ends, SlowMotionEndTest,
                         ::testing::Values(EndCase{"gameOver", true}, EndCase{"restart", false}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(SlowMotionTest, TheMusicPlaysAtHalfPitchWhileTheGameIsSlowed) {
    engine::GameObject* sound = engine::instantiate(engine::Layout::loadTemplate("SoundManager"));
    // The lookup by path below needs the plain name, without the "(Clone)" that an instance
    // carries.
    sound->setName("SoundManager");
    ctx.step();
    auto* music = engine::GameObject::find("/SoundManager/BackGroungSound2")->getComponent<engine::AudioSource>();
    ASSERT_NE(music, nullptr);
    collect();
    EXPECT_EQ(music->pitch(), 0.5f);
    status->OnGamePause();
    ctx.step();
    EXPECT_EQ(music->pitch(), 1.0f);
    status->OnGameResume();
    ctx.step();
    EXPECT_EQ(music->pitch(), 0.5f);
    // Ending the effect directly restores the pitch at once, with no frame in between.
    slow->End();
    EXPECT_EQ(music->pitch(), 1.0f);
}

TEST_F(SlowMotionTest, TheCapIsLiftedWhenTheSceneGoes) {
    collect();
    ASSERT_EQ(engine::Time::maximumDeltaTime(), 0.01f);
    // The cap belongs to the engine and outlives the manager, so a destroyed manager has to put it
    // back or the next scene would run slowed.
    engine::destroy(&slow->gameObject());
    ctx.step();
    EXPECT_EQ(engine::Time::maximumDeltaTime(), kNormalCap);
}

} // namespace
