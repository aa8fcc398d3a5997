// Scoring: points under the multiplier, the attempt threshold, the score and multiplier
// pop-ups, the score event, and the pop-up's growth, rise, fade and removal.
#include "tests/game/GameBuilders.h"

#include "game/powerups/SuperFlickManager.h"
#include "tests/support/Fields.h"

namespace gdtest {
namespace {

// Checks the score manager by writing its private fields to a chosen start, making a call and
// comparing the score, the threshold, the super-flick stock and the pop-ups shown. The fixture
// connects a super-flick manager to it, since crossing a threshold grants an attempt there, and
// steps one frame before a test touches the fields. The pop-up tests build on the same fixture and
// follow single pop-ups frame by frame through delay, growth, rise, fade and removal.
class ScoreTest : public GameTest {
protected:
    ScoreTest() {
        makeSession();
        superFlick = e.createGameObject("SuperFlick")->addComponent<gd::SuperFlickManager>();
        score->_superFlickManager = superFlick;
        ctx.step(1);
    }
    gd::SuperFlickManager* superFlick = nullptr;
};

// Holds the start values, the two arguments of one AddScore call and the outcome. attemptsGranted
// is the change in the super-flick stock, not its total.
struct AddScoreCase {
    const char* name;
    int score, multiplier;
    float threshold;
    int points, bonus;
    int expectedScore;
    float expectedThreshold;
    int attemptsGranted;
};

// The new score is score + points * multiplier + bonus: 100 points and a bonus of 50 at multiplier
// 4 give 450, not 600. Reaching the threshold counts as crossing it, so 9900 + 100 moves it from
// 10000 to 20000. One call moves it by 10000 at most: 30000 points from 0 leave it at 20000, below
// the score.
TEST_F(ScoreTest, AddScoreMultipliesThePointsNotTheBonusAndMovesTheThresholdOneStepAtMost) {
    const AddScoreCase cases[] = {
        {"plain flick", 0, 1, 10000, 100, 0, 100, 10000, 0},
        {"close flick across the first threshold", 9950, 1, 10000, 100, 50, 10100, 20000, 1},
        {"landing exactly on the threshold", 9900, 1, 10000, 100, 0, 10000, 20000, 1},
        {"just below", 9850, 1, 10000, 100, 0, 9950, 10000, 0},
        {"bonus is not multiplied", 0, 4, 10000, 100, 50, 450, 10000, 0},
        {"multiplier 3, second threshold", 19800, 3, 20000, 100, 0, 20100, 30000, 1},
        {"several thresholds in one call grant one step", 0, 1, 10000, 30000, 0, 30000, 20000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gdtest::field<std::int32_t>(*score, "_currentScore") = c.score;
        gdtest::field<std::int32_t>(*score, "_scoreMultiplier") = c.multiplier;
        gdtest::field<float>(*score, "_mCheckValue") = c.threshold;
        // The stock carries over from case to case, so it is read again just before each call.
        int stock = gd::SuperFlickManager::stock();
        score->AddScore(c.points, c.bonus);
        EXPECT_EQ(stock + c.attemptsGranted, gd::SuperFlickManager::stock()) << "super-flick attempts";
        EXPECT_EQ(c.expectedScore, score->GetScore());
        EXPECT_EQ(static_cast<float>(c.expectedScore), score->tempCurrentScore());
        EXPECT_EQ(c.expectedThreshold, score->checkValue());
    }
}

TEST_F(ScoreTest, EveryScoreChangeIsToldOnceWithTheNewScore) {
    std::vector<int> told;
    engine::Connection c = score->scoreChanged.connect([&](int s) {
        EXPECT_EQ(s, score->GetScore()) << "told after the change";
        told.push_back(s);
    });
    score->AddScore(100, 0);
    score->AddScore(100, 50);
    score->AddScore(0, 0); // no change: nothing told
    // At multiplier 3 the next 100 points add 300, which takes the score from 250 to 550.
    gdtest::field<std::int32_t>(*score, "_scoreMultiplier") = 3;
    score->AddScore(100, 0);
    score->Init();
    score->Init(); // already 0
    EXPECT_EQ((std::vector<int>{100, 250, 550, 0}), told);
}

TEST_F(ScoreTest, InitStartsANewGameAndRereadsTheBestScore) {
    // These are the values of a game far under way. None of them equals what Init has to set, so
    // each check below shows a real reset.
    gdtest::field<std::int32_t>(*score, "_currentScore") = 45000;
    gdtest::field<float>(*score, "_mCheckValue") = 50000;
    gdtest::field<std::int32_t>(*score, "_scoreMultiplier") = 4;
    // Stored after the manager's first frame, so bestScore can only become 7200 if Init reads the
    // preference again.
    engine::Preferences::setInt("DB_BestScore", 7200);
    score->Init();
    EXPECT_EQ(0, score->GetScore());
    EXPECT_EQ(10000.0f, score->checkValue());
    EXPECT_EQ(1, score->scoreMultiplier());
    EXPECT_EQ(7200, score->bestScore());
}

TEST_F(ScoreTest, TheBestScoreIsReadWhenTheManagerFirstRuns) {
    engine::Preferences::setInt("DB_BestScore", 900);
    auto* fresh = e.createGameObject("ScoreManager2")->addComponent<gd::ScoreManager>();
    // The newest manager becomes the shared instance as soon as it is added, before a frame has
    // run, while the best score is checked after its first step.
    EXPECT_EQ(fresh, gd::ScoreManager::instance.get());
    ctx.step(1);
    EXPECT_EQ(900, fresh->bestScore());
}

TEST_F(ScoreTest, DisplayScorePicksThePopUpByMultiplierAndBonusAtTheNormalisedPoint) {
    // The number in the name is 100 times the multiplier, plus 50 with the bonus: multiplier 3
    // with the bonus picks Score350.
    const struct {
        int multiplier;
        bool bonus;
        const char* popUp;
    } cases[] = {{1, false, "Score100"}, {1, true, "Score150"}, {2, false, "Score200"}, {2, true, "Score250"},
                 {3, false, "Score300"}, {3, true, "Score350"}, {4, false, "Score400"}, {4, true, "Score450"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popUp);
        gdtest::field<std::int32_t>(*score, "_scoreMultiplier") = c.multiplier;
        score->DisplayScore({200, 450, 0}, c.bonus);
        GameObject* p = ctx.first(std::string(c.popUp) + "(Clone)");
        ASSERT_NE(nullptr, p);
        expectNear({200.0f / kScreenW, 450.0f / kScreenH, 0}, p->transform().position(), 1e-6f);
        EXPECT_EQ(engine::Quaternion::identity(), p->transform().rotation());
        // All cases use the same pixel, and a pop-up still alive there could push the next one
        // aside. The step lets the destroy take effect first.
        engine::destroy(p);
        ctx.step(1);
    }
    // There are pop-ups for multipliers 1 to 4 alone, so 5 has none to pick. Counting all objects
    // before and after would catch an extra one under whatever name.
    gdtest::field<std::int32_t>(*score, "_scoreMultiplier") = 5;
    int before = 0;
    e.forEachObject([&](GameObject&) { ++before; });
    score->DisplayScore({200, 450, 0}, true);
    int after = 0;
    e.forEachObject([&](GameObject&) { ++after; });
    EXPECT_EQ(before, after) << "no pop-up for a multiplier outside 1..4";
}

TEST_F(ScoreTest, FiveStrikesRaiseTheMultiplierToFourAndTheLastTwoShowNothing) {
    const char* expected[] = {"MultiplierX2", "MultiplierX3", "MultiplierX4", nullptr, nullptr};
    const int multiplier[] = {2, 3, 4, 4, 4};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("strike " + std::to_string(i + 1));
        score->SetMultiplier(99, {400, 300, 0});
        EXPECT_EQ(multiplier[i], score->scoreMultiplier());
        int popUps =
            ctx.count("MultiplierX2(Clone)") + ctx.count("MultiplierX3(Clone)") + ctx.count("MultiplierX4(Clone)");
        // No frame is stepped in this loop, so the earlier pop-ups are still there and the count
        // climbs 1, 2, 3 and then stays.
        EXPECT_EQ(std::min(i + 1, 3), popUps);
        if (expected[i]) {
            GameObject* p = ctx.first(std::string(expected[i]) + "(Clone)");
            ASSERT_NE(nullptr, p);
            expectNear({0.5f, 0.5f, 0}, p->transform().position(), 1e-6f);
        }
    }
}

// --- The pop-up's motion ---

class PopUpTest : public ScoreTest {
protected:
    // Places a pop-up halfway across the screen at height y, both as fractions of the screen.
    // speed is in screen heights a second: 0.5 gives a rise of 1/128 per frame of 1/64 s.
    GameObject* spawn(float y, float speed) {
        engine::Template t = popUp("Pop", 1.0f, true, speed);
        GameObject* p = engine::instantiate(t, {0.5f, y, 0}, engine::Quaternion::identity());
        return p;
    }
};

TEST_F(PopUpTest, GrowsAfterAFifthOfASecondThenRisesAndFadesPerFrame) {
    GameObject* p = spawn(0.5f, 0.5f);
    auto* image = p->getComponent<engine::Image>();
    // p must not be read once the pop-up is removed; the Ref turns false at that point and can
    // still be asked.
    engine::Ref<GameObject> ref(p);
    ctx.step(1);
    EXPECT_EQ(Vector3::zero(), p->transform().localScale()) << "invisible at first";
    // Nothing moves for 0.2 s of game time (12.8 frames of 1/64 s).
    ctx.step(12);
    EXPECT_EQ(Vector3::zero(), p->transform().localScale());
    EXPECT_EQ(1.0f, image->color.a);
    // The scale grows at 2 per second toward (0.2, 0.1, 1), about half a second away.
    ctx.step(2);
    float grown = p->transform().localScale().magnitude();
    EXPECT_GT(grown, 0.0f);
    // Two frames have passed since the last check, and each may add 2 * 1/64 to the scale's
    // length, which makes 0.0625 at most. The small extra absorbs rounding.
    EXPECT_LE(grown, 2.0f * 2 * kDt + 1e-6f);
    EXPECT_EQ(0.5f, p->transform().position().y) << "no rise before the full size";
    int framesToFull = 0;
    // The distance is squared, so 1e-10 means 1e-5. The full scale has a length of about 1.025,
    // which at 2 per second takes some 33 frames, so the cap of 100 is met only if the growth
    // stalls.
    while ((p->transform().localScale() - Vector3{0.2f, 0.1f, 1}).sqrMagnitude() >= 1e-10f && framesToFull < 100) {
        ctx.step(1);
        ++framesToFull;
    }
    ASSERT_LT(framesToFull, 100);
    // The frame that reaches the full size already rises and fades once.
    float alpha = image->color.a;
    float y = p->transform().position().y;
    EXPECT_NEAR(1.0f - 0.015f, alpha, 1e-6f);
    EXPECT_NEAR(0.5f + 0.5f * kDt, y, 1e-6f);
    // The fade counts frames while the rise follows the frame time: ten frames take 0.15 off the
    // opacity and add 10/128 to the height.
    ctx.step(10);
    EXPECT_NEAR(alpha - 10 * 0.015f, image->color.a, 1e-5f) << "0.015 per frame";
    EXPECT_NEAR(y + 10 * 0.5f * kDt, p->transform().position().y, 1e-5f);
    EXPECT_EQ(0.5f, image->color.r) << "only the opacity changes";
    // From 0.5 it passes 1.2 on its 90th rise (steps of 1/128), its opacity long below 0.
    ctx.step(78);
    // It has now risen 1 + 10 + 78 = 89 times and stands at 0.5 + 89/128, about 1.195. The next
    // rise reaches about 1.203 and removes it.
    EXPECT_TRUE(ref);
    EXPECT_LT(image->color.a, 0.0f) << "the fade is not clamped";
    ctx.step(1);
    EXPECT_FALSE(ref);
}

TEST_F(PopUpTest, AtTheTopEdgeItGoesOnceAboveOnePointTwoButNeverWithoutSpeed) {
    // From 1.19 the first rise gives about 1.198 and the second about 1.206, so it goes on the
    // second. Both come after the delay and the growth, which is what the 200 frames allow for.
    GameObject* rising = spawn(1.19f, 0.5f);
    GameObject* still = spawn(1.19f, 0.0f);
    GameObject* above = spawn(1.21f, 0.0f);
    engine::Ref<GameObject> risingRef(rising), stillRef(still), aboveRef(above);
    ctx.step(1);
    EXPECT_FALSE(aboveRef) << "above 1.2 on its first frame";
    EXPECT_TRUE(risingRef);
    int n = 0;
    while (risingRef && n < 200) {
        // Read before the step, because the object may be gone after it. One more rise from this
        // height tells where it was removed.
        float y = rising->transform().position().y;
        ctx.step(1);
        ++n;
        if (!risingRef) {
            EXPECT_GT(y + 0.5f * kDt, 1.2f) << "removed on the frame it passed 1.2";
        } else {
            EXPECT_LE(rising->transform().position().y, 1.2f);
        }
    }
    EXPECT_FALSE(risingRef);
    // 600 frames are more than 9 seconds, so this shows that a pop-up with this layout is removed
    // for its height and not for its age.
    ctx.step(600);
    ASSERT_TRUE(stillRef) << "with _speed 0 it never rises";
    EXPECT_EQ(1.19f, still->transform().position().y);
}

TEST_F(PopUpTest, PlaysItsClipOnceAtTheWorldOrigin) {
    nlohmann::json layout = popUpLayout("Loud", 1.0f, true);
    engine::Template t = engine::Layout::parseTemplate(layout, "Loud");
    GameObject* p = engine::instantiate(t, {0.5f, 0.5f, 0}, engine::Quaternion::identity());
    // The clip has to be set before the first step, because that is the frame that plays it.
    p->getComponent<gd::ScoreTextureMovement>()->_onLoadClip = flickClip;
    ctx.step(1);
    EXPECT_EQ(std::vector<std::string>{"flick"}, oneShots());
    GameObject* shot = ctx.first("One shot audio");
    ASSERT_NE(nullptr, shot);
    // The pop-up's own position is a fraction of the screen, here {0.5, 0.5, 0}, and the sound
    // isn't placed there.
    EXPECT_EQ(Vector3::zero(), shot->transform().position());
    ctx.step(2);
    EXPECT_EQ(std::vector<std::string>{"flick"}, oneShots()) << "not again";
}

} // namespace
} // namespace gdtest
