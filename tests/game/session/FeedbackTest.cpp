// What a player feels around a flick: feathers, a short hit-stop, the camera shake at a crack
// (the picture only, never the rays), score pop-ups that stay clear of each other, of the
// feathers of their flick and of the screen edges and go within 0.8 s, the trail along a fast swipe, and the birds
// leaving the field at game over. (The new-best banner, a screen's, is tested in tests/game/screens.)
#include "tests/game/GameBuilders.h"

#include "engine/render/TrailRenderer.h"
#include "game/session/ImpactFeedback.h"
#include "game/session/MultiplierBadge.h"

namespace gdtest {
namespace {

class FeedbackTest : public GameTest {
protected:
    // The session comes first, since the feedback object joins a running set of managers. The
    // feather template is a small stand-alone layout whose burst lives 0.5 s, so these tests need
    // no scene file.
    FeedbackTest() {
        makeSession();
        backdrop();
        feel = e.createGameObject("ImpactFeedback")->addComponent<gd::ImpactFeedback>();
        feel->_featherBurst = engine::Layout::parseTemplate(nlohmann::json::parse(R"({
          "name": "Feathers", "components": [ { "type": "FeatherBurst", "_lifeTime": 0.5 } ],
          "children": [ { "name": "F1", "position": [0.3, 0, 0] } ] })"),
                                                            "Feathers");
    }
    // Starts a game with one bird in the air at the given point and returns it. The bird waits out
    // of the way until the game has begun, and the long delay keeps the launcher from throwing.
    // Its speed of 0.01 units a second hardly moves it, but callers still aim at its position
    // after the call, not at the point they passed in.
    GameObject* hoveringBird(Vector3 at) {
        GameObject* b = bird("Bird", {0, -30, -40});
        ctx.step(1);
        status->InitializeGame();
        launcher->_delay = 1e9f;
        fly(b, at, {0.01f, 0, 0});
        ctx.step(1);
        return b;
    }
    gd::ImpactFeedback* feel = nullptr;
};

class HitStopTest : public FeedbackTest, public ::testing::WithParamInterface<int> {};

// Runs at several frame rates because the hold is judged in frames, not in seconds: the same
// bounds have to fit a step of 1/15 s and one of 1/60 s.
TEST_P(HitStopTest, AFlickAnswersInItsFrameThenHoldsTheGameAFewFramesAtMost) {
    const float dt = 1.0f / static_cast<float>(GetParam());
    GameObject* b = hoveringBird({0, 0, 20});
    const Vector2 on = ctx.screenOf(b->transform().position());
    // The press, three moves and release are all queued before a single step, so the whole swipe,
    // 100 pixels to each side of the bird, is handled in one frame.
    engine::Input::injectSwipe(on - Vector2{100, 0}, on + Vector2{100, 0}, -1, 0.0f, 3);
    e.step(dt);
    ASSERT_TRUE(ai(b)->_isFlicked);
    // The same frame: the sound, the pop-up and the feathers at the bird.
    EXPECT_EQ(std::vector<std::string>{"flick"}, oneShots());
    EXPECT_EQ(1, ctx.count("Score150(Clone)"));
    GameObject* feathers = ctx.first("Feathers(Clone)");
    ASSERT_NE(nullptr, feathers);
    expectNear(b->transform().position(), feathers->transform().position(), 1e-4f, "at the bird");
    EXPECT_TRUE(feel->holding());
    int held = 0;
    // Read after the flick's own frame. Each step adds to this clock unless the game is held, so
    // an unchanged value means a frozen frame and exact comparison is right. A count of 3 means
    // two frozen frames and one that ran; the cap of 10 ends the loop if the clock never restarts.
    const float clock = engine::Time::time();
    while (engine::Time::time() == clock && held < 10) {
        e.step(dt);
        ++held;
    }
    // Counted: the frames the clock stood still, and the first that runs again.
    EXPECT_GE(held, 2);
    EXPECT_LE(held, 4) << "a few frames at most";
    EXPECT_FALSE(feel->holding());
    // The hold has to give the time scale back in full, or the game would go on in slow motion.
    EXPECT_EQ(1.0f, engine::Time::timeScale());
}

INSTANTIATE_TEST_SUITE_P(FrameRates, HitStopTest, ::testing::Values(15, 30, 60));

TEST_F(FeedbackTest, AHitStopEndsAtOnceWhenTheGameLeavesPlay) {
    hoveringBird({0, 0, 20});
    // Called directly, without a swipe, so the hold is known to be under way when the pause
    // arrives.
    feel->OnFlick({0, 0, 20});
    EXPECT_TRUE(feel->holding());
    status->OnGamePause();
    ctx.step(1);
    EXPECT_FALSE(feel->holding());
    EXPECT_EQ(1.0f, engine::Time::timeScale());
}

// Takes a ray and a projected point before the shake and again during it, and compares them with
// zero tolerance. Swipes are aimed through these rays, so even a small change would make a flick
// miss while the picture shakes.
TEST_F(FeedbackTest, AnEggCrackShakesThePictureButNeverTheRays) {
    const engine::Ray before = camera->screenPointToRay({300, 200, 0});
    const Vector3 projected = camera->worldToScreenPoint({1, 2, 20});
    feel->OnEggCracked();
    ctx.step(2);
    const Vector2 shift = camera->pictureShift;
    EXPECT_GT(shift.magnitude(), 0.5f) << "pixels";
    // The bound grows with the screen: 2 % of a height of 600 would be 12 pixels.
    EXPECT_LT(shift.magnitude(), 0.02f * kScreenH);
    const engine::Ray during = camera->screenPointToRay({300, 200, 0});
    expectNear(before.origin, during.origin, 0.0f, "ray origin");
    expectNear(before.direction, during.direction, 0.0f, "ray direction");
    expectNear(projected, camera->worldToScreenPoint({1, 2, 20}), 0.0f, "projection");
    // The drawing moves by the shift: a point's clip position, converted to pixels.
    const engine::Matrix4x4 view = camera->worldToCameraMatrix();
    // Dividing by w gives -1 to 1 across the screen, which is then mapped to pixels: 0 lands at
    // half the width, 0.5 at three quarters. The same point goes through both projections, so
    // their difference is the shift alone.
    auto pixelX = [&](const engine::Matrix4x4& proj) {
        Vector3 v = view.multiplyPoint3x4({1, 2, 20});
        engine::Vector4 c = proj * engine::Vector4{v.x, v.y, v.z, 1};
        return (c.x / c.w + 1) * 0.5f * kScreenW;
    };
    EXPECT_NEAR(pixelX(camera->projectionMatrix()) + shift.x, pixelX(camera->drawnProjectionMatrix()), 1e-2f);
    ctx.step(40); // past the shake
    // Exactly zero, so no offset is left behind to build up over later cracks.
    EXPECT_EQ(Vector2(0, 0), camera->pictureShift);
}

TEST_F(FeedbackTest, ScorePopUpsStayClearOfEachOtherAndOnTheScreenForTheirWholeLife) {
    GameObject* layer = e.createGameObject("PopUps");
    (void)layer;
    // Builds a pop-up template with its timing set here: no delay, so it is visible from the first
    // step, a start at 0.6 of its size and a life of 0.8 s.
    auto moving = [&](const std::string& name) {
        nlohmann::json o = popUpLayout(name, 1.0f, true, 0.12f);
        o["components"][1]["_appearDelay"] = 0;
        o["components"][1]["_startScale"] = 0.6;
        o["components"][1]["_lifeTime"] = 0.8;
        return engine::Layout::parseTemplate(o, name);
    };
    score->_normalScoreTexture = {moving("Pop100"), moving("Pop150")};
    // The first three spots nearly coincide and force the pop-ups apart; the other three lie
    // within two pixels of an edge and force them inwards.
    struct Where {
        const char* name;
        Vector3 pixel;
    } spots[] = {{"middle", {400, 300, 0}},   {"same spot", {400, 300, 0}}, {"same spot again", {402, 298, 0}},
                 {"top edge", {400, 598, 0}}, {"left edge", {1, 300, 0}},   {"bottom right", {799, 1, 0}}};
    // All six are shown with no step between them, so each has to find room among those already
    // placed.
    for (const Where& w : spots) score->DisplayScore(w.pixel, true);
    std::vector<engine::Rect> rects;
    // Held as Ref because they are looked at again after their life is over, when the objects may
    // be gone.
    std::vector<engine::Ref<GameObject>> popUps;
    e.forEachObject([&](GameObject& g) {
        if (g.name() != "Pop150(Clone)") return;
        popUps.emplace_back(&g);
        auto* m = g.getComponent<gd::ScoreTextureMovement>();
        engine::Rect r = m->pictureRect(kScreenW, kScreenH);
        // The whole rise stays on the screen.
        EXPECT_GE(r.x, 0.0f);
        EXPECT_LE(r.xMax(), static_cast<float>(kScreenW));
        EXPECT_GE(r.y, 0.0f);
        // The top edge is tested with the rise still to come added, so a pop-up that fits now but
        // would climb off the screen fails. The 0.01 allows for rounding.
        EXPECT_LE(r.yMax() + m->riseLeft(kScreenH), static_cast<float>(kScreenH) + 0.01f);
        rects.push_back(r);
    });
    ASSERT_EQ(6u, rects.size());
    // Compares each pair once, 15 for six pop-ups. Two rectangles overlap when they do so on both
    // axes; the strict signs let them touch.
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            const auto& a = rects[i];
            const auto& b = rects[j];
            EXPECT_FALSE(a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax())
                << spots[i].name << " and " << spots[j].name;
        }
    // Seen at once (60 % of its size), gone within 0.8 s.
    ctx.step(1);
    EXPECT_GT(popUps[0]->transform().localScale().x, 0.0f);
    // Just past the 0.8 s life; the extra step lets the removal take effect.
    runUntil(engine::Time::time() + 0.81f);
    ctx.step(1);
    for (auto& p : popUps) EXPECT_FALSE(p && !p->destroyPending());
}

TEST_F(FeedbackTest, AFlicksPopUpShowsBesideItsFeathersNotOverThem) {
    e.createGameObject("PopUps");
    score->_normalScoreTexture = {engine::Layout::parseTemplate(popUpLayout("Pop100", 1.0f, true, 0.12f), "Pop100"),
                                  engine::Layout::parseTemplate(popUpLayout("Pop150", 1.0f, true, 0.12f), "Pop150")};
    GameObject* b = hoveringBird({0, 0, 20});
    const Vector2 on = ctx.screenOf(b->transform().position());
    engine::Input::injectSwipe(on - Vector2{60, 0}, on + Vector2{60, 0}, -1, 0.0f, 3);
    ctx.step(1);
    ASSERT_TRUE(ai(b)->_isFlicked);
    GameObject* feathers = ctx.first("Feathers(Clone)");
    GameObject* popUp = ctx.first("Pop150(Clone)");
    ASSERT_TRUE(feathers && popUp);
    // Where the feathers spread: a disc of the burst's radius round the bird, on the screen.
    const Vector2 centre = ctx.screenOf(feathers->transform().position());
    // Projects a point one burst radius to the side of the centre, which turns the world radius
    // into pixels at the bird's depth.
    const float r = std::fabs(
        ctx.screenOf(feathers->transform().position() + engine::Vector3{feel->_burstRadius, 0, 0}).x - centre.x);
    // Guards the check below, which a burst of almost no size would pass without proving anything.
    ASSERT_GT(r, 4.0f);
    auto* m = popUp->getComponent<gd::ScoreTextureMovement>();
    engine::Rect swept = m->pictureRect(kScreenW, kScreenH);
    // Stretched upwards by the remaining rise, the rectangle covers the pop-up's whole path. It is
    // tested against the square round the feather disc, which is a little stricter than the disc
    // itself.
    swept.height += m->riseLeft(kScreenH);
    EXPECT_FALSE(swept.x < centre.x + r && centre.x - r < swept.xMax() && swept.y < centre.y + r &&
                 centre.y - r < swept.yMax())
        << "the pop-up and its rise keep clear of the feathers";
}

TEST_F(FeedbackTest, TheTrailFollowsTheWholePathOfASwipeInsideOneFrame) {
    GameObject* trailObject = e.createGameObject("FingerTrail");
    auto* renderer = trailObject->addComponent<engine::TrailRenderer>();
    renderer->minVertexDistance = 0.05f;
    auto* trail = trailObject->addComponent<gd::TrailTest>();
    trail->_myTrail = renderer;
    hoveringBird({0, 0, 60});
    // Six moves of 100 pixels each arrive in one frame. A trail that looked only at the pointer's
    // last position would get a single point from them.
    engine::Input::injectSwipe({100, 300}, {700, 300}, -1, 0.0f, 6);
    ctx.step(1);
    // The press and six moves, one frame.
    EXPECT_GE(renderer->pointCount(), 7);
    // The trail object ends ten units along the ray through the last pointer position.
    expectNear(camera->screenPointToRay({700, 300, 0}).getPoint(10), trailObject->transform().position(), 1e-4f);
}

// Pitch starts at 1 for a multiplier of 2, rises with each step and stays under 2, which would be
// a full octave up.
TEST_F(FeedbackTest, TheComboSoundClimbsWithTheMultiplier) {
    EXPECT_FLOAT_EQ(1.0f, gd::MultiplierBadge::comboPitch(2));
    EXPECT_GT(gd::MultiplierBadge::comboPitch(3), gd::MultiplierBadge::comboPitch(2));
    EXPECT_GT(gd::MultiplierBadge::comboPitch(4), gd::MultiplierBadge::comboPitch(3));
    EXPECT_LT(gd::MultiplierBadge::comboPitch(4), 2.0f);
}

TEST_F(FeedbackTest, AtGameOverBirdsStillInFlightLeaveTheField) {
    GameObject* b = hoveringBird({0, 5, 40});
    ASSERT_FALSE(launcher->isLoaded(b));
    // No step follows, so the bird must be parked, kinematic and back at its start position by the
    // time the call returns.
    status->OnGameOver();
    EXPECT_TRUE(launcher->isLoaded(b));
    EXPECT_TRUE(body(b)->isKinematic());
    expectNear(ai(b)->_myStartPosition, b->transform().position(), 1e-5f, "parked");
}

} // namespace
} // namespace gdtest
