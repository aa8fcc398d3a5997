// The super flick's timer on the real game scene: while it runs its ring stands where the attempt
// icon was, as large as the icon, and a label above it names it and counts the seconds down; when
// it ends the label goes and the icon comes back.
#include "tests/game/ScreenDriver.h"

#include "engine/render/Camera.h"
#include "framework/strings/Strings.h"
#include "game/birds/AIGenerationManager.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/powerups/SuperFlickTimerView.h"

namespace screentest {
namespace {

struct Shape {
    int width, height;
};

class SuperFlickTimerTest : public ScreensTest, public ::testing::WithParamInterface<Shape> {
protected:
    // The parameter's window size goes to the base constructor, so the scene is loaded, laid out
    // and measured at that size from the start.
    SuperFlickTimerTest() : ScreensTest(GetParam().width, GetParam().height) {}
};

TEST_P(SuperFlickTimerTest, TheRingTakesTheIconsPlaceAndItsLabelCountsTheSecondsDown) {
    engine::Preferences::setInt("Help", 1);
    gd::SuperFlickManager::setStock(1);
    loadGame();
    press("PlayButton");
    ASSERT_TRUE(settle());
    // A delay this long keeps the launcher quiet for the ten or so seconds that the test plays
    // through.
    status()->_aiGenerationManager->_delay = 1e9f;
    ctx.step(2);
    GameObject* icon = GameObject::find("SuperFlick/AttemptIcon");
    ASSERT_TRUE(icon && icon->activeInHierarchy());
    // Measured before the press, because the running super flick hides the icon; the ring and
    // label checks below compare with this rectangle.
    const engine::Rect place = icon->getComponent<engine::Image>()->screenRect();
    ctx.press(place.center());
    ctx.release(place.center());
    ctx.step(2);
    ASSERT_FALSE(icon->activeInHierarchy()) << "the super flick runs";

    GameObject* ring = GameObject::find("TimerRing/Ring");
    auto* label = GameObject::find("SuperFlick/TimerLabel")->getComponent<engine::Text>();
    ASSERT_TRUE(label->gameObject().activeInHierarchy());
    EXPECT_EQ(gd::Strings::format("superflick.timer", {{"seconds", "10"}}), label->text);
    engine::Camera* camera = engine::Camera::main();
    const engine::Vector3 seen = camera->worldToScreenPoint(ring->transform().position());
    EXPECT_NEAR(place.center().x, seen.x, 1.0f) << "the ring stands where the icon was";
    EXPECT_NEAR(place.center().y, seen.y, 1.0f);
    // Half the ring's world width along the camera's right axis stays level on the screen, so
    // twice the pixel distance from centre to edge is the width as drawn.
    const engine::Vector3 edge = camera->worldToScreenPoint(
        ring->transform().position() + camera->transform().right() * (ring->transform().lossyScale().x / 2));
    EXPECT_NEAR(std::min(place.width, place.height) * 1.15f, 2 * (edge.x - seen.x), 2.0f) << "as large as the icon";
    const engine::Rect text = label->screenRect();
    EXPECT_GE(text.y, place.yMax()) << "the label sits above the ring";
    EXPECT_GE(text.x, 0.0f) << "and shows whole";
    EXPECT_LE(text.xMax(), static_cast<float>(GetParam().width));

    // With ten seconds on the label at the start, about 6.5 are left here and it must read 7: a
    // part second counts as a whole one.
    ctx.step(static_cast<int>(3.5f / kDt));
    EXPECT_EQ(gd::Strings::format("superflick.timer", {{"seconds", "7"}}), label->text);
    // 3.5 and 7 seconds make 10.5, half a second past the end.
    ctx.step(static_cast<int>(7.0f / kDt));
    EXPECT_FALSE(label->gameObject().activeInHierarchy()) << "the timer is over";
}

// The narrow shape is the hard one for the label, which has to fit between both screen edges.
INSTANTIATE_TEST_SUITE_P(Shapes, SuperFlickTimerTest, ::testing::Values(Shape{1280, 720}, Shape{390, 844}),
                         [](const ::testing::TestParamInfo<Shape>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

} // namespace
} // namespace screentest
