// The flick input: which swipes flick which bird and when, what a flick scores, shows and
// plays, the birds it leaves alone, and the finger trail.
#include "tests/game/GameBuilders.h"

#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/Fields.h"

namespace gdtest {
namespace {

constexpr Vector2 kOff{80, 0}; // pixels beside a bird: off it at every depth used here

// A test places its birds with hovering, then calls begin, which starts the game and puts them in
// flight. A bird added after begin has to be flown by the test itself.
class FlickTest : public GameTest {
protected:
    // The backdrop gives the ray something to hit once the finger is off the bird; a flung bird
    // heads for that point.
    FlickTest() {
        makeSession();
        backdrop();
    }
    // A bird hanging almost still in front of the camera, in flight.
    GameObject* hovering(const std::string& name, Vector3 at) {
        // The bird is created at a parking place away from the play area; the wanted position
        // waits in the list until begin. A bird created without a list entry stays loaded in the
        // launcher.
        GameObject* b = bird(name, {0, -30, -40});
        flying.push_back({b, at});
        return b;
    }
    void begin() {
        startGame();
        // The speed is tiny but not zero, because the tests check that a flick doubles it, and
        // twice zero would prove nothing.
        for (auto& [b, at] : flying) fly(b, at, {0.01f, 0, 0});
        ctx.step(1);
    }
    // Worked out anew at each call, so it follows a bird that has drifted or been flung. Tests
    // that need a fixed pixel store the result first.
    Vector2 over(GameObject* b) const { return ctx.screenOf(b->transform().position()); }
    // Press beside the bird, cross it, leave it on the other side.
    void swipeAcross(GameObject* b) {
        // There is no release: leaving the bird is what completes the flick. The two moves cover
        // 160 pixels, with one sample right on the bird.
        ctx.press(over(b) - kOff);
        ctx.moveTo(over(b));
        ctx.moveTo(over(b) + kOff);
    }
    std::vector<std::pair<GameObject*, Vector3>> flying;
};

TEST_F(FlickTest, ASwipeFromTheSkyAcrossABirdFlicksItOnceWhenItLeavesTheBird) {
    GameObject* b = hovering("Bird", {0, 0, 20});
    begin();
    // The three points are taken before the flick, since the bird changes course afterwards.
    Vector2 start = over(b) - kOff, on = over(b), off = over(b) + kOff;
    ctx.press(start);
    EXPECT_EQ(gd::ACTIVE, flick->_mCurrentState);
    ctx.moveTo(on);
    EXPECT_TRUE(flick->_mbAiTouch);
    EXPECT_EQ(b, flick->_mgHitAI.get());
    EXPECT_FALSE(ai(b)->_isFlicked) << "still over the bird";
    // Speed and position are read just before the move that flicks, as the reference for the new
    // speed and direction.
    Vector3 before = body(b)->velocity();
    Vector3 birdAt = b->transform().position();
    ctx.moveTo(off);

    auto* m = ai(b);
    EXPECT_TRUE(m->_isFlicked);
    EXPECT_EQ(1, m->counter);
    EXPECT_EQ(gd::IDLE, flick->_mCurrentState);
    EXPECT_FALSE(flick->_mbAiTouch);
    // Flung at twice its speed toward the backdrop, where the path first came off the bird:
    // between the bird and where the finger ended, not past it.
    const Vector3 flickedAt = flick->hit.point;
    const Vector2 flickedOn = ctx.screenOf(flickedAt);
    EXPECT_EQ("Backdrop", flick->hit.gameObject->name());
    // The last two pointer samples are 80 pixels apart, so a point strictly between them shows
    // that the path is examined between samples, not just at its ends.
    EXPECT_GT(flickedOn.x, on.x);
    EXPECT_LE(flickedOn.x, off.x + 0.01f);
    EXPECT_NEAR(on.y, flickedOn.y, 0.01f);
    Vector3 v = body(b)->velocity();
    // The drift of 0.01 units a second becomes 0.02.
    EXPECT_NEAR(2 * before.magnitude(), v.magnitude(), 1e-4f);
    // Both vectors are brought to length one, so this compares direction alone.
    expectNear((flickedAt - birdAt).normalized(), v.normalized(), 2e-3f, "toward the finger");
    // A close bird brings 100 points plus a bonus of 50.
    EXPECT_EQ(150, score->GetScore());
    // The pop-up stands where the path last passed over the bird.
    GameObject* p = ctx.first("Score150(Clone)");
    ASSERT_NE(nullptr, p);
    const Vector3 lastOver = flick->_mAiHitScreenPosition;
    // The pop-up is placed in fractions of the screen, so the pixel position is divided by width
    // and height; the middle of the screen would be 0.5, 0.5.
    expectNear({lastOver.x / kScreenW, lastOver.y / kScreenH, 0}, p->transform().position(), 1e-5f, "on the bird");
    engine::RaycastHit overBird;
    // The flung bird has hardly moved yet, so a new ray through the stored pixel must still hit
    // it.
    ASSERT_TRUE(engine::Physics::raycast(camera->screenPointToRay(lastOver), overBird));
    EXPECT_EQ("AI", overBird.collider->tag());
    EXPECT_GE(lastOver.x, on.x);
    EXPECT_EQ(std::vector<std::string>{"flick"}, oneShots());

    // Going on with the same press flicks nothing more.
    ctx.moveTo(off + kOff);
    ctx.moveTo(over(b));
    ctx.moveTo(off);
    // The state went back to idle with the first flick, so crossing the bird again needs a new
    // press to count.
    EXPECT_EQ(1, gd::PlayStats::current().flicks);
    EXPECT_EQ(150, score->GetScore());
}

TEST_F(FlickTest, AFingerThatStaysOnBirdsNeverFlicksUntilNoBirdIsUnderIt) {
    // The birds stand 1.6 units apart at a depth of 5, close enough that the path from one to the
    // other shows no sky. A gap would flick A on the way.
    GameObject* a = hovering("A", {-0.8f, 0, 5});
    GameObject* b = hovering("B", {0.8f, 0, 5});
    begin();
    Vector2 onA = over(a), onB = over(b);
    // The path must be long enough for a swipe, so that the missing flick is due to the birds
    // under the finger and not to a short move.
    ASSERT_GE(Vector2::distance(onA, onB), 30.0f);
    ctx.press(onA);
    ctx.moveTo((onA + onB) * 0.5f);
    ctx.moveTo(onB);
    // Holding still for 30 frames shows that time alone does not set off the flick.
    ctx.step(30);
    EXPECT_EQ(gd::ACTIVE, flick->_mCurrentState) << "held on the birds";
    EXPECT_FALSE(ai(a)->_isFlicked);
    EXPECT_FALSE(ai(b)->_isFlicked);
    EXPECT_EQ(0, score->GetScore());

    // The bird flies out from under the resting finger: now the last bird crossed is flicked.
    b->transform().setPosition({6, 0, 5});
    // The pointer has not moved, so the flick must come from looking under the finger in every
    // frame, not just when it moves.
    ctx.step(1);
    EXPECT_TRUE(ai(b)->_isFlicked);
    // One swipe flicks one bird. A was touched first, but B replaced it as the bird to flick.
    EXPECT_FALSE(ai(a)->_isFlicked);
    EXPECT_EQ(gd::IDLE, flick->_mCurrentState);
    EXPECT_EQ(150, score->GetScore());
}

TEST_F(FlickTest, AReleaseOverABirdAfterTheSwipeDistanceFlingsItAsIfTheFingerHadGoneOn) {
    GameObject* b = hovering("Bird", {0, 0, 5});
    begin();
    const Vector3 birdAt = b->transform().position();
    const Vector3 before = body(b)->velocity();
    const Vector2 on = over(b);
    ctx.press(on - kOff);
    ctx.moveTo(on);
    EXPECT_FALSE(ai(b)->_isFlicked) << "still held over the bird";
    // Released at the pixel of the last move, 80 pixels from the press, with the bird still under
    // the finger.
    ctx.release(on);
    EXPECT_TRUE(ai(b)->_isFlicked);
    EXPECT_EQ(gd::IDLE, flick->_mCurrentState);
    EXPECT_EQ(150, score->GetScore());
    EXPECT_EQ(1, ctx.count("Score150(Clone)"));
    EXPECT_EQ(std::vector<std::string>{"flick"}, oneShots());
    // Toward the backdrop under the finger, behind the bird, at twice its speed.
    const auto all = engine::Physics::raycastAll(camera->screenPointToRay({on.x, on.y, 0}));
    ASSERT_FALSE(all.empty());
    // The ray passes through the bird before it reaches the backdrop, so the last hit is taken;
    // the name check confirms that the farthest one comes last.
    const Vector3 backdropPoint = all.back().point;
    ASSERT_EQ("Backdrop", all.back().gameObject->name());
    expectNear((backdropPoint - birdAt).normalized(), body(b)->velocity().normalized(), 2e-3f, "behind the bird");
    EXPECT_NEAR(2 * before.magnitude(), body(b)->velocity().magnitude(), 1e-4f);

    // Released over a bird before the swipe distance: nothing, and the swipe is over.
    GameObject* c = hovering("Other", {0, 0, 20});
    // begin has already run and will not read the new list entry, so the bird is flown by hand.
    fly(c, {0, 0, 20}, {0.01f, 0, 0});
    ctx.step(1);
    // Ten pixels is too short for a swipe, although the release lands on the bird.
    ctx.press(over(c) - Vector2{10, 0});
    ctx.release(over(c));
    EXPECT_FALSE(ai(c)->_isFlicked);
    EXPECT_EQ(gd::IDLE, flick->_mCurrentState);
    // The 150 points are still those of the first bird.
    EXPECT_EQ(150, score->GetScore());
}

TEST_F(FlickTest, AnInnerBodyUnderTheFingerCountsAsABirdToo) {
    GameObject* b = hovering("Bird", {0, 0, 20});
    // Touching the bird's side, so the path goes from one straight onto the other.
    GameObject* inner = box("LooseInnerBody", "AIInnerBody", {2, 0, 20}, {2.5f, 1.5f, 1.5f});
    // The loose body is a plain box that stays where it was built; begin flies just the bird.
    begin();
    ctx.press(over(b) - kOff);
    ctx.moveTo(over(b));
    ctx.moveTo(ctx.screenOf(inner->transform().position()));
    // With no bird under the finger, the flick would come within these frames.
    ctx.step(5);
    EXPECT_FALSE(ai(b)->_isFlicked) << "still over a bird's body";
    EXPECT_EQ(gd::ACTIVE, flick->_mCurrentState);
    // This point lies 3 units above the inner body, clear of both shapes.
    ctx.moveTo(ctx.screenOf({2, 3, 20}));
    // The bird is flicked although the inner body was the last thing under the finger.
    EXPECT_TRUE(ai(b)->_isFlicked);
}

TEST_F(FlickTest, APressAndReleaseOnABirdWithoutMovingFarEnoughDoesNothing) {
    GameObject* b = hovering("Bird", {0, 0, 20});
    begin();
    Vector3 v = body(b)->velocity();
    ctx.press(over(b));
    ctx.release(over(b) + Vector2{10, 0});
    EXPECT_EQ(gd::IDLE, flick->_mCurrentState);
    ctx.moveTo(over(b) + kOff); // moving without a press
    ctx.step(5);
    EXPECT_FALSE(ai(b)->_isFlicked);
    // A tap does not even count as an attempt, unlike a full swipe over a bird that cannot be
    // flung, which raises the counter to 1.
    EXPECT_EQ(0, ai(b)->counter);
    expectNear(v, body(b)->velocity(), 1e-6f);
    EXPECT_EQ(0, score->GetScore());
    EXPECT_TRUE(oneShots().empty());
}

TEST_F(FlickTest, ASwipeThatNeverTouchesABirdDoesNothing) {
    GameObject* b = hovering("Bird", {0, 0, 20});
    begin();
    // The same length and speed as a swipe that flicks, but 100 pixels lower, so the missing bird
    // is the one difference.
    Vector2 below = over(b) - Vector2{0, 100};
    ctx.press(below - kOff);
    ctx.moveTo(below);
    ctx.moveTo(below + kOff);
    ctx.release(below + kOff);
    EXPECT_EQ(gd::IDLE, flick->_mCurrentState);
    EXPECT_FALSE(ai(b)->_isFlicked);
    EXPECT_EQ(0, score->GetScore());
}

// A swipe as a real mouse sends it: a press, a few moves and a release within `duration`,
// arriving while frames of 1/fps seconds go by.
struct QuickCase {
    const char* name;
    int fps;
    const char* path; // "across": over the middle of the bird; "below": misses it; "tap": on it
    float duration;   // seconds
    bool flicks;
};

class QuickFlickTest : public FlickTest, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(QuickFlickTest, TheWholePathOfTheSwipeCountsWhateverTheFrameRate) {
    const QuickCase& c = GetParam();
    GameObject* b = hovering("Bird", {0, 0, 20});
    begin();
    const Vector2 on = over(b);
    // Copied into a string so that == compares the text; on the bare pointers it would compare
    // addresses.
    const std::string path = c.path;
    // The path is 240 pixels long with the bird in its middle. A tap shrinks it to a single point.
    Vector2 from = on - Vector2{120, 0}, to = on + Vector2{120, 0};
    if (path == "below") from.y = to.y = on.y - 60;
    if (path == "tap") from = to = on;
    const float frame = 1.0f / static_cast<float>(c.fps);
    // Starts a little after the next frame begins, so it falls between frames.
    const float start = engine::Time::realtimeSinceStartup() + frame * 0.3f;
    // At 15 fps a frame lasts about 67 ms: a 25 ms swipe starts at 20 ms and is over at 45 ms, so
    // press, moves and release all arrive in one frame. At 60 fps it runs from 5 to 30 ms and
    // spreads over two.
    engine::Input::injectSwipe(from, to, start, c.duration, 3);
    // The limit of 100 frames turns a queue that never empties into a failed check below instead
    // of an endless loop.
    for (int i = 0; i < 100 && engine::Input::pendingInjected() > 0; ++i) e.step(frame);
    e.step(frame);
    EXPECT_EQ(0, engine::Input::pendingInjected());
    EXPECT_EQ(c.flicks, ai(b)->_isFlicked);
    EXPECT_EQ(c.flicks ? 150 : 0, score->GetScore());
    EXPECT_EQ(c.flicks ? 1 : 0, ctx.count("Score150(Clone)"));
    EXPECT_EQ(gd::IDLE, flick->_mCurrentState);
}

// The fast swipes are run at several frame rates with the same expected result. The misses and
// taps guard against flicking a bird merely because a press and a release came close together.
INSTANTIATE_TEST_SUITE_P(Cases, QuickFlickTest,
                         ::testing::Values(QuickCase{"across_25ms_15fps", 15, "across", 0.025f, true},
                                           QuickCase{"across_25ms_30fps", 30, "across", 0.025f, true},
                                           QuickCase{"across_25ms_60fps", 60, "across", 0.025f, true},
                                           QuickCase{"across_200ms_60fps", 60, "across", 0.2f, true},
                                           QuickCase{"missesTheBird_15fps", 15, "below", 0.025f, false},
                                           QuickCase{"missesTheBird_60fps", 60, "below", 0.025f, false},
                                           QuickCase{"tapOnTheBird_15fps", 15, "tap", 0.02f, false},
                                           QuickCase{"tapOnTheBird_60fps", 60, "tap", 0.02f, false}),
                         [](const auto& c) { return std::string(c.param.name); });

struct ScoreCase {
    const char* name;
    float z;
    int multiplier;
    const char* birdName;
    int points;
    const char* popUp; // nullptr: none
    const char* sound;
};

class FlickScoreTest : public FlickTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(FlickScoreTest, AFlickScoresByDepthAndMultiplier) {
    const auto& c = GetParam();
    GameObject* b = hovering(c.birdName, {0, 0, c.z});
    begin();
    // Set after begin, so that starting the game cannot put the multiplier back.
    gdtest::field<std::int32_t>(*score, "_scoreMultiplier") = c.multiplier;
    swipeAcross(b);
    EXPECT_TRUE(ai(b)->_isFlicked) << "flung in every case";
    EXPECT_EQ(c.points, score->GetScore());
    int popUps = 0;
    // Every size of pop-up is counted, so a wrong one, or a second one beside the right one, fails
    // the test too.
    for (const char* n :
         {"Score100", "Score150", "Score200", "Score250", "Score300", "Score350", "Score400", "Score450"})
        popUps += ctx.count(std::string(n) + "(Clone)");
    EXPECT_EQ(c.popUp ? 1 : 0, popUps);
    if (c.popUp) {
        EXPECT_EQ(1, ctx.count(std::string(c.popUp) + "(Clone)"));
    }
    // The list stays empty when no sound is expected, and the comparison then demands silence.
    std::vector<std::string> sounds;
    if (c.sound) sounds.push_back(c.sound);
    EXPECT_EQ(sounds, oneShots());
}

// Points are 100 times the multiplier, plus 50 for a close bird: x2 at depth 20 gives 250, x3 at
// 34 still gets the bonus with 350, and x4 at 40 gives 400. A bird at 1.5 is flung without points,
// pop-up or sound, while one at 2 scores as usual.
INSTANTIATE_TEST_SUITE_P(Cases, FlickScoreTest,
                         ::testing::Values(ScoreCase{"close_x1", 20, 1, "Bird", 150, "Score150", "flick"},
                                           ScoreCase{"close_x2", 20, 2, "Bird", 250, "Score250", "flick"},
                                           ScoreCase{"atTheBonusEdge_x3", 34, 3, "Bird", 350, "Score350", "flick"},
                                           ScoreCase{"far_x1", 40, 1, "Bird", 100, "Score100", "flick"},
                                           ScoreCase{"far_x4", 40, 4, "Bird", 400, "Score400", "flick"},
                                           ScoreCase{"blackBird", 20, 1, "Black1", 150, "Score150", "flick_black"},
                                           ScoreCase{"otherBlackBird", 40, 2, "Black2", 200, "Score200", "flick_black"},
                                           ScoreCase{"justPastTheEggs", 2, 1, "Bird", 150, "Score150", "flick"},
                                           ScoreCase{"atTheEggs_noScore", 1.5f, 1, "Bird", 0, nullptr, nullptr}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(FlickTest, ABirdThatHasJustCrackedAnEggIsNeitherFlungNorScored) {
    GameObject* b = hovering("Bird", {0, 0, 5});
    begin();
    // Set by hand after begin, in place of a real collision with an egg.
    ai(b)->isCollided = true;
    Vector3 v = body(b)->velocity();
    swipeAcross(b);
    EXPECT_FALSE(ai(b)->_isFlicked);
    expectNear(v, body(b)->velocity(), 1e-6f);
    EXPECT_EQ(1, ai(b)->counter) << "the attempt is counted";
    EXPECT_EQ(0, score->GetScore());
    // A refused flick still ends the swipe, so the next bird needs a fresh press.
    EXPECT_EQ(gd::IDLE, flick->_mCurrentState);
    EXPECT_TRUE(oneShots().empty());
}

TEST_F(FlickTest, AParkedBirdIsNeitherFlungNorScored) {
    // Made with bird instead of hovering, so begin does not fly it and it remains in the
    // launcher's pool.
    GameObject* b = bird("Bird", {0, -30, -40});
    begin();
    ASSERT_TRUE(launcher->isLoaded(b));
    b->transform().setPosition({0, 0, 20}); // still in the launcher's pool, in front of the camera
    ctx.step(1);
    swipeAcross(b);
    EXPECT_EQ(1, ai(b)->counter) << "the finger went over it";
    EXPECT_FALSE(ai(b)->_isFlicked);
    // A parked body must stay kinematic; a fling would have set it moving while the launcher still
    // holds it.
    EXPECT_TRUE(body(b)->isKinematic());
    EXPECT_EQ(0, score->GetScore());
    EXPECT_EQ(0, ctx.count("Score150(Clone)"));
    EXPECT_TRUE(oneShots().empty());
    EXPECT_EQ(gd::IDLE, flick->_mCurrentState) << "the swipe still ends";
}

TEST_F(FlickTest, ABirdWhoseCounterIsAlreadyUpIsFlungButNotScored) {
    GameObject* b = hovering("Bird", {0, 0, 20});
    begin();
    // A flick scores when it raises the counter from 0 to 1. Here it goes from 1 to 2, so the bird
    // is flung without points.
    ai(b)->counter = 1;
    ai(b)->_collisionTime = engine::Time::time(); // a crack a moment ago keeps the counter
    swipeAcross(b);
    EXPECT_TRUE(ai(b)->_isFlicked);
    EXPECT_EQ(2, ai(b)->counter);
    EXPECT_EQ(0, score->GetScore());
    EXPECT_EQ(0, ctx.count("Score150(Clone)"));
}

TEST_F(FlickTest, ASwipeBegunBeforeAPauseGoesOnAfterIt) {
    GameObject* b = hovering("Bird", {0, 0, 20});
    begin();
    ctx.press(over(b) - kOff);
    ctx.moveTo(over(b));
    status->OnGamePause();
    // The finger leaves the bird during the pause; the swipe must remember the bird and stay
    // active.
    ctx.moveTo(over(b) + kOff);
    ctx.step(10);
    EXPECT_FALSE(ai(b)->_isFlicked) << "nothing while paused";
    EXPECT_EQ(gd::ACTIVE, flick->_mCurrentState);
    status->OnGameResume();
    // No new move is sent: the first frame after the pause finds the pointer already off the bird
    // and flicks it.
    ctx.step(1);
    EXPECT_TRUE(ai(b)->_isFlicked);
    EXPECT_EQ(150, score->GetScore());
}

TEST_F(FlickTest, NothingIsAcceptedOutsidePlayOrWhileTheInputIsSwitchedOff) {
    GameObject* b = hovering("Bird", {0, 0, 20});
    begin();
    // The first two rounds leave the input switched on with the game over or not started. The
    // third has the game running with the input off, so each round has a single reason to refuse.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        gdtest::field<gd::_gameStates>(*status, "_currentState") = mode == 0   ? gd::GAMEOVER
                                                                   : mode == 1 ? gd::NOT_STARTED
                                                                               : gd::RUNNING;
        flick->setEnabled(mode != 2);
        swipeAcross(b);
        // Lifting the finger keeps a held press from reaching into the next round.
        ctx.release(over(b) + kOff);
        EXPECT_FALSE(ai(b)->_isFlicked);
        EXPECT_EQ(gd::IDLE, flick->_mCurrentState);
    }
    EXPECT_EQ(0, score->GetScore());
}

TEST_F(FlickTest, TheTrailFollowsAHeldPointerTenUnitsDownTheRayAndSwapsTextures) {
    GameObject* trailObject = e.createGameObject("FingerTrail");
    auto* renderer = trailObject->addComponent<engine::TrailRenderer>();
    auto* trail = trailObject->addComponent<gd::TrailTest>();
    trail->mainCamera = &camera->gameObject();
    trail->_myTrail = renderer;
    trail->_defaultTrail = engine::Assets::load<engine::Texture>("trail_default");
    trail->_powerUpTrail = engine::Assets::load<engine::Texture>("trail_powerup");
    ASSERT_TRUE(trail->_defaultTrail && trail->_powerUpTrail);
    begin();
    EXPECT_FLOAT_EQ(10.0f, trail->distance) << "from the camera when it first ran";
    // Moving the object after its first run must not change the stored distance, as the check at
    // 10 units along the ray shows. It also gives a place to tell staying from following.
    trailObject->transform().setPosition({1, 2, 3});
    ctx.step(3);
    EXPECT_EQ((Vector3{1, 2, 3}), trailObject->transform().position()) << "pointer up: stays";
    ctx.press({600, 200});
    // The expected ray goes through the pressed pixel, and the same ray serves again below to show
    // that the trail has not moved.
    engine::Ray ray = camera->screenPointToRay({600, 200, 0});
    expectNear(ray.getPoint(10), trailObject->transform().position(), 1e-4f);
    gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::PAUSED;
    // The pointer is still held and moves far away, so a trail that ignored the pause would leave
    // the old ray.
    ctx.moveTo({100, 100});
    expectNear(ray.getPoint(10), trailObject->transform().position(), 1e-4f, "not while paused");

    trail->SetPowerUpTrail();
    EXPECT_EQ(trail->_powerUpTrail, renderer->material().mainTexture);
    trail->SetDefaultTrail();
    EXPECT_EQ(trail->_defaultTrail, renderer->material().mainTexture);
}

TEST_F(FlickTest, TwoDProjectionTracksItsObjectOnTheScreen) {
    GameObject* g = e.createGameObject("Tracked");
    g->transform().setPosition({2, 1, 10});
    auto* p = g->addComponent<gd::twoDprojection>();
    // A marker value: the component writes x and y each time it runs and must leave the width
    // alone.
    p->pos.width = 7;
    ctx.step(1);
    Vector2 s = ctx.screenOf({2, 1, 10});
    // Position is compared in pixels with the test's own projection of the same world point.
    EXPECT_FLOAT_EQ(s.x, p->pos.x);
    EXPECT_FLOAT_EQ(s.y, p->pos.y);
    EXPECT_EQ(7, p->pos.width);
}

} // namespace
} // namespace gdtest
