// Menu item animations stepped by a fixed frame time of 1/32 s: start and end values and the
// frames they are reached in, the instant kind, aspect correction, cancellation by a second
// start, and items that disappear or lack a picture.
#include "GUIBuilders.h"

using namespace guitest;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kTol = 1e-5f;

class MenuItemAnimTest : public GUIFixture {
protected:
    GameObject* item = imageItem("Logo", nullptr, {0.5f, 0.5f}, {0.2f, 0.1f});
    engine::Image* image = item->getComponent<engine::Image>();
    std::vector<std::string> calls; // "enter@frame" / "exit@frame"

    std::function<void(GameObject*)> recorder(const std::string& what) {
        return [this, what](GameObject* obj) {
            EXPECT_EQ(obj, item);
            calls.push_back(gdtest::atFrame(what));
        };
    }
    Vector2 scale() const { return {item->transform().localScale().x, item->transform().localScale().y}; }
    Vector3 pos() const { return item->transform().position(); }
    static bool exists(const std::string& name) { return engine::GameObject::find(name) != nullptr; }
};

// The default entry (linear, delay and duration 1, fade on): for 1 s the image shows unchanged
// at the start scale; then it jumps to _StartPos in transparent black and moves, scales and
// fades to the end; the call-back comes when the 51-frame fade has ended.
TEST_F(MenuItemAnimTest, DefaultEntryTimelineOnAnImage) {
    auto* anim = item->addComponent<gd::MenuItemAnim>();
    anim->_StartPos = {0.1f, 0.2f, 0};
    anim->_EndPos = {0.5f, 0.6f, 0};
    anim->_StartScale = {0.1f, 0.05f};
    anim->_EndScale = {0.3f, 0.15f};
    image->color = {0.5f, 0.5f, 0.5f, 0.5f};
    ctx.step();
    const int t0 = engine::Time::frameCount();
    anim->beginAnimationWithCallBack(recorder("enter"));
    EXPECT_EQ(scale(), (Vector2{0.1f, 0.05f}));
    EXPECT_TRUE(exists("BeginAnim Delay"));

    ctx.step(31); // the delay runs from the next frame: 32 frames of 1/32 s
    EXPECT_EQ(pos(), (Vector3{0.5f, 0.5f, 0}));
    EXPECT_EQ(image->color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(exists("BeginAnimation Logo"));
    ctx.step(); // t0 + 32: the delay ends, the item jumps to its start state
    EXPECT_EQ(pos(), (Vector3{0.1f, 0.2f, 0}));
    EXPECT_EQ(image->color, (Color{0, 0, 0, 0}));
    EXPECT_TRUE(exists("BeginAnimation Logo"));
    EXPECT_EQ(anim->_EndColor, (Color{0.5f, 0.5f, 0.5f, 1}));

    ctx.step(16); // half the 1 s motion
    EXPECT_NEAR(pos().x, 0.3f, kTol);
    EXPECT_NEAR(pos().y, 0.4f, kTol);
    EXPECT_NEAR(scale().x, 0.2f, kTol);
    ctx.step(16); // t0 + 64: motion done
    EXPECT_EQ(pos(), (Vector3{0.5f, 0.6f, 0}));
    EXPECT_EQ(scale(), (Vector2{0.3f, 0.15f}));
    EXPECT_NEAR(image->color.a, 32 * 0.02f, 1e-4f); // the fade runs per frame, not per second
    EXPECT_TRUE(calls.empty());
    ctx.step(18); // t0 + 82
    EXPECT_TRUE(calls.empty());
    ctx.step(); // t0 + 83: the 51st fade frame
    EXPECT_EQ(calls, (std::vector<std::string>{"enter@" + std::to_string(t0 + 83)}));
    EXPECT_EQ(image->color, (Color{0.5f, 0.5f, 0.5f, 1}));
    ctx.step();
    EXPECT_FALSE(exists("BeginAnimation Logo")); // destroyed at the end of the finishing frame
    EXPECT_FALSE(anim->mAnimObj);
    ctx.step(40);
    EXPECT_EQ(calls.size(), 1u);
}

// On a text item the text's material fades to white instead.
TEST_F(MenuItemAnimTest, TextItemFadesItsMaterialToWhite) {
    GameObject* label = e.createGameObject("Label");
    auto* text = label->addComponent<engine::Text>();
    auto shared = std::make_shared<engine::Material>();
    text->setSharedMaterial(shared);
    auto* anim = label->addComponent<gd::MenuItemAnim>();
    anim->_InitialStartDelay = 0;
    anim->_duration = 0.25f;
    ctx.step();
    anim->beginAnimationWithCallBack([this](GameObject*) { calls.push_back("enter"); });
    ctx.step();
    EXPECT_EQ(shared->color, (Color{0, 0, 0, 0}));
    ctx.step(13);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(shared->color, (Color{1, 1, 1, 1}));

    // A text without a material gets one of its own to fade.
    GameObject* bare = e.createGameObject("Bare");
    auto* bareText = bare->addComponent<engine::Text>();
    auto* bareAnim = bare->addComponent<gd::MenuItemAnim>();
    bareAnim->_InitialStartDelay = 0;
    bareAnim->_duration = 0.25f;
    ctx.step();
    bareAnim->beginAnimationWithCallBack(nullptr); // no call-back: runs all the same
    ctx.step(20);
    ASSERT_TRUE(bareText->sharedMaterial());
    EXPECT_EQ(bareText->sharedMaterial()->color, (Color{1, 1, 1, 1}));
    EXPECT_NE(bareText->sharedMaterial(), shared);
}

// EaseNone: the call-back comes in the frame in which the start delay ends, with the end state
// applied at once.
TEST_F(MenuItemAnimTest, InstantKindEndsWhenTheDelayEnds) {
    auto* anim = item->addComponent<gd::MenuItemAnim>();
    anim->_actionType = gd::EaseActionType::EaseNone;
    anim->_InitialStartDelay = 0.25f;
    anim->_EndPos = {0.7f, 0.8f, 0.5f};
    anim->_EndScale = {0.4f, 0.2f};
    ctx.step();
    const int t0 = engine::Time::frameCount();
    anim->beginAnimationWithCallBack(recorder("enter"));
    ctx.step(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter@" + std::to_string(t0 + 8)}));
    EXPECT_EQ(pos(), (Vector3{0.7f, 0.8f, 0.5f}));
    EXPECT_EQ(scale(), (Vector2{0.4f, 0.2f}));
    EXPECT_EQ(image->color, (Color{0.5f, 0.5f, 0.5f, 1}));
}

// The exit plays the entry backwards from the end scale and ends visible at the start.
TEST_F(MenuItemAnimTest, ReverseReturnsToTheStartPlacementAndColour) {
    auto* anim = item->addComponent<gd::MenuItemAnim>();
    anim->_InitialStartDelay = 0;
    anim->_InitialExitDelay = 0.125f;
    anim->_duration = 0.25f;
    anim->_StartPos = {0.2f, 0.2f, 0};
    anim->_EndPos = {0.5f, 0.5f, 0};
    anim->_StartScale = {0.1f, 0.1f};
    anim->_EndScale = {0.2f, 0.2f};
    ctx.step();
    anim->beginAnimationWithCallBack(recorder("enter"));
    ctx.step(20);
    ASSERT_EQ(calls.size(), 1u);
    item->transform().setLocalScale({0.9f, 0.9f, 1});
    anim->beginReverseAnimationWithCallBack(recorder("exit"));
    EXPECT_EQ(scale(), (Vector2{0.2f, 0.2f}));
    ctx.step(3);
    EXPECT_TRUE(exists("ReverseAnim Delay"));
    ctx.step(); // the 4th frame of the 0.125 s delay
    EXPECT_FALSE(exists("ReverseAnim Delay"));
    EXPECT_TRUE(exists("ReverseAnim"));
    ctx.step(20);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].substr(0, 5), "exit@");
    EXPECT_NEAR(pos().x, 0.2f, kTol);
    EXPECT_NEAR(pos().y, 0.2f, kTol);
    EXPECT_NEAR(scale().x, 0.1f, kTol);
    EXPECT_NEAR(scale().y, 0.1f, kTol);
    EXPECT_EQ(image->color, (Color{0, 0, 0, 0}));
    EXPECT_TRUE(image->enabled());
}

TEST_F(MenuItemAnimTest, HiddenDuringTheDelayUnlessVisibleOnStart) {
    auto* anim = item->addComponent<gd::MenuItemEntryAnim>();
    anim->_VisibleOnStart = false;
    anim->_InitialStartDelay = 0.25f;
    anim->_duration = 0.25f;
    anim->_EndPos = {0.5f, 0.5f, 0};
    anim->_StartScale = anim->_EndScale = {0.2f, 0.1f};
    ctx.step();
    anim->beginAnimationWithCallBack(recorder("enter"));
    ctx.step(7);
    EXPECT_FALSE(image->enabled());
    ctx.step();
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(image->color, (Color{0, 0, 0, 0}));
    ctx.step(20);
    EXPECT_EQ(image->color, (Color{1, 1, 1, 1})); // _textColor is the end colour
}

// An exit started during the entry's delay cancels the entry: only the exit's call-back comes,
// also when the entry's delay would have ended in the very next frame.
TEST_F(MenuItemAnimTest, SecondStartCancelsTheFirst) {
    auto* anim = item->addComponent<gd::MenuItemAnim>();
    anim->_InitialStartDelay = 0.25f;
    anim->_InitialExitDelay = 0.25f;
    anim->_duration = 0.25f;
    ctx.step();
    anim->beginAnimationWithCallBack(recorder("enter"));
    ctx.step(7); // the entry's delay ends in the next frame
    anim->beginReverseAnimationWithCallBack(recorder("exit"));
    ctx.step(60);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].substr(0, 5), "exit@");
    EXPECT_FALSE(exists("BeginAnimation Logo"));
    EXPECT_FALSE(exists("BeginAnim Delay"));
}

// On a 16:9 screen (m = 0.75) the entry and exit pull x towards the centre and narrow the
// item; a second start does not correct again, and a start after a resize applies the change.
TEST_F(MenuItemAnimTest, AspectCorrectionOnceAndFollowingTheScreen) {
    engine::Screen::setSize(1280, 720);
    auto* entry = item->addComponent<gd::MenuItemEntryAnim>();
    entry->_EndPos = {0.9f, 0.4f, 0};
    entry->_StartScale = {1, 1};
    entry->_EndScale = {0.4f, 0.2f};
    entry->_InitialStartDelay = 0;
    entry->_duration = 0.125f;
    item->transform().setPosition({0.1f, 0.3f, 0});
    GameObject* other = imageItem("Centre", nullptr, {0.5f, 0.5f});
    auto* exitAnim = other->addComponent<gd::MenuItemExitAnim>();
    exitAnim->_EndPos = {0.5f, 0.1f, 0};
    exitAnim->_InitialStartDelay = 0;
    exitAnim->_duration = 0.125f;
    ctx.step();

    entry->beginAnimationWithCallBack(recorder("enter"));
    exitAnim->beginAnimationWithCallBack(nullptr);
    EXPECT_NEAR(entry->mfResMultiplier, 0.75f, kTol);
    EXPECT_NEAR(entry->_EndPos.x, 0.8f, kTol);
    EXPECT_NEAR(pos().x, 0.2f, kTol); // the item's own x is aligned too
    EXPECT_NEAR(entry->_StartScale.x, 0.75f, kTol);
    EXPECT_NEAR(entry->_EndScale.x, 0.3f, kTol);
    EXPECT_NEAR(exitAnim->_EndPos.x, 0.5f, kTol);
    EXPECT_NEAR(other->transform().position().x, 0.5f, kTol); // the exit does not move the item
    ctx.step(20);
    EXPECT_NEAR(pos().x, 0.8f, kTol);

    entry->beginAnimationWithCallBack(recorder("enter"));
    EXPECT_NEAR(entry->_EndPos.x, 0.8f, kTol);
    EXPECT_NEAR(entry->_EndScale.x, 0.3f, kTol);

    engine::Screen::setSize(800, 600);
    entry->beginAnimationWithCallBack(recorder("enter"));
    EXPECT_NEAR(entry->mfResMultiplier, 1.0f, kTol);
    EXPECT_NEAR(entry->_EndPos.x, 0.9f, kTol);
    EXPECT_NEAR(entry->_EndScale.x, 0.4f, kTol);
}

TEST_F(MenuItemAnimTest, ExitFadesOutFromTheNeutralColour) {
    auto* exitAnim = item->addComponent<gd::MenuItemExitAnim>();
    exitAnim->_InitialStartDelay = 0;
    exitAnim->_duration = 0.25f;
    exitAnim->_EndPos = {0.5f, 0.5f, 0};
    GameObject* label = e.createGameObject("Label");
    auto* text = label->addComponent<engine::Text>();
    auto* textExit = label->addComponent<gd::MenuItemExitAnim>();
    textExit->_InitialStartDelay = 0;
    textExit->_duration = 0.25f;
    ctx.step();
    exitAnim->beginAnimationWithCallBack(recorder("exit"));
    textExit->beginAnimationWithCallBack(nullptr);
    ctx.step();
    EXPECT_EQ(image->color, (Color{0.5f, 0.5f, 0.5f, 1}));
    // A text's material is 1:1: its unchanged look is white, not grey.
    EXPECT_EQ(text->sharedMaterial()->color, (Color{1, 1, 1, 1}));
    ctx.step(14);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(image->color, (Color{0, 0, 0, 0}));
    EXPECT_EQ(text->sharedMaterial()->color, (Color{0, 0, 0, 0}));
}

// An item without image or text still animates its placement and calls back.
TEST_F(MenuItemAnimTest, ItemWithoutPictureStillCallsBack) {
    GameObject* bare = e.createGameObject("Bare");
    auto* anim = bare->addComponent<gd::MenuItemEntryAnim>();
    anim->_InitialStartDelay = 0;
    anim->_duration = 0.25f;
    anim->_EndPos = {0.6f, 0.4f, 0};
    ctx.step();
    engine::LogCapture cap;
    int called = 0;
    anim->beginAnimationWithCallBack([&](GameObject*) { ++called; });
    ctx.step(12);
    EXPECT_EQ(called, 1);
    EXPECT_NEAR(bare->transform().position().x, 0.6f, kTol);
    EXPECT_TRUE(cap.contains("menu item '/Bare' has neither an Image nor a Text: only its placement is animated"));
}

TEST_F(MenuItemAnimTest, NegativeTimesAreTakenAsZero) {
    auto* anim = item->addComponent<gd::MenuItemAnim>();
    anim->_InitialStartDelay = -2;
    anim->_duration = -1;
    ctx.step();
    engine::LogCapture cap;
    anim->beginAnimationWithCallBack(recorder("enter"));
    ctx.step(3);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(cap.contains("menu item '/Logo': _InitialStartDelay -2.000000 is negative; 0 is used"));
}

// An item destroyed while it animates takes its script with it (awake item: at once; an item
// that never awoke: its script removes itself at its next step); nothing calls back.
TEST_F(MenuItemAnimTest, DestroyedItemEndsItsScript) {
    auto* anim = item->addComponent<gd::MenuItemAnim>();
    anim->_InitialStartDelay = 0.25f;
    ctx.step();
    anim->beginAnimationWithCallBack(recorder("enter"));
    ctx.step();
    engine::destroy(item);
    ctx.step();
    EXPECT_FALSE(exists("BeginAnim Delay"));

    GameObject* sleeper = e.createGameObject("Sleeper");
    sleeper->setActive(false);
    auto* sleeping = sleeper->addComponent<gd::MenuItemAnim>();
    sleeping->_InitialStartDelay = 0.25f;
    int called = 0;
    sleeping->beginAnimationWithCallBack([&](GameObject*) { ++called; });
    ctx.step();
    engine::destroy(sleeper);
    ctx.step(12);
    EXPECT_EQ(called, 0);
    int hosts = 0;
    e.forEachObject([&](GameObject& g) { hosts += g.name().find("Anim") != std::string::npos; });
    EXPECT_EQ(hosts, 0);
}

// The entry-only and exit-only components play one motion: given the same placement, scales,
// colours, times and kind (fades off, the entry's _textColor as the exit's _EndColor), both
// items show the same thing in every frame and call back in the same frame.
TEST_F(MenuItemAnimTest, EntryAndExitPlayTheSameMotion) {
    struct Case {
        gd::EaseActionType kind;
        gd::EaseType ease;
        bool visibleOnStart;
        bool text; // a text item instead of an image item
    };
    const Case cases[] = {
        {gd::EaseActionType::EaseNormal, gd::EaseType::EaseIn, true, false},
        {gd::EaseActionType::EaseCubic, gd::EaseType::EaseOut, false, false},
        {gd::EaseActionType::EaseElastic, gd::EaseType::EaseInOut, true, true},
        {gd::EaseActionType::EaseNone, gd::EaseType::EaseIn, false, false},
    };
    const Color from{0.1f, 0.2f, 0.3f, 0.4f}, to{0.9f, 0.6f, 0.3f, 1};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n));
        GameObject* items[2];
        for (GameObject*& g : items) {
            g = c.text ? e.createGameObject("Label" + std::to_string(n)) : imageItem("Item" + std::to_string(n));
            if (c.text) g->addComponent<engine::Text>();
            g->transform().setPosition({0.3f, 0.4f, 0.5f});
            ++n;
        }
        auto setUp = [&](auto* a) {
            a->_EndPos = {0.7f, 0.9f, 0.25f};
            a->_StartScale = {0.1f, 0.3f};
            a->_EndScale = {0.4f, 0.2f};
            a->_StartColor = from;
            a->_InitialStartDelay = 0.125f;
            a->_duration = 0.25f;
            a->_VisibleOnStart = c.visibleOnStart;
            a->_actionType = c.kind;
            a->_easeType = c.ease;
        };
        auto* entry = items[0]->addComponent<gd::MenuItemEntryAnim>();
        setUp(entry);
        entry->_FadeIn = false;
        entry->_textColor = to;
        auto* exitAnim = items[1]->addComponent<gd::MenuItemExitAnim>();
        setUp(exitAnim);
        exitAnim->_FadeOut = false;
        exitAnim->_EndColor = to;
        ctx.step();
        std::vector<std::string> ends[2];
        entry->beginAnimationWithCallBack(
            [&](GameObject*) { ends[0].push_back(std::to_string(engine::Time::frameCount())); });
        exitAnim->beginAnimationWithCallBack(
            [&](GameObject*) { ends[1].push_back(std::to_string(engine::Time::frameCount())); });
        struct Shown {
            Vector3 position, scale;
            bool visible;
            Color color;
        };
        auto shown = [](GameObject* g) {
            Shown s{g->transform().position(), g->transform().localScale(), false, {}};
            if (auto* picture = g->getComponent<engine::Image>()) {
                s.visible = picture->enabled();
                s.color = picture->color;
            } else if (auto* text = g->getComponent<engine::Text>()) {
                s.visible = text->enabled();
                s.color = text->sharedMaterial() ? text->sharedMaterial()->color : Color{};
            }
            return s;
        };
        for (int f = 0; f < 70; ++f) {
            ctx.step();
            const Shown a = shown(items[0]), b = shown(items[1]);
            EXPECT_EQ(a.position, b.position) << "frame " << f;
            EXPECT_EQ(a.scale, b.scale) << "frame " << f;
            EXPECT_EQ(a.visible, b.visible) << "frame " << f;
            EXPECT_EQ(a.color, b.color) << "frame " << f;
        }
        ASSERT_EQ(ends[0].size(), 1u);
        EXPECT_EQ(ends[0], ends[1]);
        const Shown end = shown(items[0]);
        EXPECT_NEAR(end.position.x, 0.7f, kTol);
        EXPECT_NEAR(end.position.y, 0.9f, kTol);
        EXPECT_NEAR(end.scale.x, 0.4f, kTol);
        EXPECT_NEAR(end.scale.y, 0.2f, kTol);
        EXPECT_TRUE(end.visible);
        EXPECT_EQ(end.color, to);
        for (GameObject* g : items) engine::destroy(g);
        ctx.step();
    }
}

} // namespace
