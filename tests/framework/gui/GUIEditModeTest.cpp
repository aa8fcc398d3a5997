// The menu item edit mode: one command per frame in a fixed order, saving and showing the
// animations' conditions, aspect corrections from the picture, and the fade flags.
#include "GUIBuilders.h"

#include "framework/gui/GUIEditMode.h"

using namespace guitest;
using engine::Vector2;
using engine::Vector3;
using gd::eFadeConditions;

namespace {

class EditModeTest : public GUIFixture {
protected:
    engine::GameObject* item = imageItem("Item", nullptr, {0.3f, 0.4f}, {0.4f, 0.5f});
    Vector2 scale() const { return {item->transform().localScale().x, item->transform().localScale().y}; }
};

TEST_F(EditModeTest, TwoCommandsRunOnConsecutiveFramesHeightFirst) {
    item->getComponent<engine::Image>()->texture = putTexture("wide", 16, 8);
    auto* edit = item->addComponent<gd::GUIEditMode>();
    edit->_CorrectWidth = true;
    edit->_CorrectHeight = true;
    ctx.step();
    EXPECT_EQ(scale(), (Vector2{0.4f, 0.2f})); // y = x / (16 / 8)
    EXPECT_FALSE(edit->_CorrectHeight);
    EXPECT_TRUE(edit->_CorrectWidth);
    item->transform().setLocalScale({0.1f, 0.3f, 7});
    ctx.step();
    EXPECT_EQ(scale(), (Vector2{0.6f, 0.3f})); // x = (16 / 8) * y
    EXPECT_FLOAT_EQ(item->transform().localScale().z, 7);
    EXPECT_FALSE(edit->_CorrectWidth);

    // Without a picture the corrections do nothing.
    item->getComponent<engine::Image>()->texture.reset();
    edit->_CorrectHeight = true;
    ctx.step();
    EXPECT_EQ(scale(), (Vector2{0.6f, 0.3f}));
}

// Save start, move the item, show start: it returns to the saved placement; the table of which
// field each animation kind takes holds for each.
TEST_F(EditModeTest, SaveAndShowConditionsPerAnimationKind) {
    auto* anim = item->addComponent<gd::MenuItemAnim>();
    auto* entry = item->addComponent<gd::MenuItemEntryAnim>();
    auto* exitAnim = item->addComponent<gd::MenuItemExitAnim>();
    auto* edit = item->addComponent<gd::GUIEditMode>();
    ctx.step();
    const Vector3 startPos{0.3f, 0.4f, 0};
    const Vector2 startScale{0.4f, 0.5f};
    edit->_SaveStartCondition = true;
    ctx.step();
    EXPECT_EQ(anim->_StartPos, startPos);
    EXPECT_EQ(anim->_StartScale, startScale);
    EXPECT_EQ(entry->_StartScale, startScale);
    EXPECT_EQ(exitAnim->_EndPos, startPos);
    EXPECT_EQ(exitAnim->_EndScale, startScale);

    const Vector3 endPos{0.7f, 0.8f, 0};
    item->transform().setPosition(endPos);
    item->transform().setLocalScale({0.2f, 0.1f, 1});
    edit->_SaveEndCondition = true;
    ctx.step();
    EXPECT_EQ(anim->_EndPos, endPos);
    EXPECT_EQ(entry->_EndPos, endPos);
    EXPECT_EQ(entry->_EndScale, (Vector2{0.2f, 0.1f}));
    EXPECT_EQ(exitAnim->_StartScale, (Vector2{0.2f, 0.1f}));

    edit->_ShowStartConditions = true;
    ctx.step();
    // The exit-only animation is applied last: its end is this item's start condition.
    EXPECT_EQ(item->transform().position(), startPos);
    EXPECT_EQ(scale(), startScale);
    edit->_ShowEndConditions = true;
    ctx.step();
    EXPECT_EQ(item->transform().position(), endPos);
    EXPECT_EQ(scale(), (Vector2{0.2f, 0.1f}));
}

TEST_F(EditModeTest, CommandsWithoutAnimationsChangeNothing) {
    auto* edit = item->addComponent<gd::GUIEditMode>();
    ctx.step();
    edit->_SaveStartCondition = true;
    edit->_ShowEndConditions = true;
    ctx.step(2);
    EXPECT_EQ(item->transform().position(), (Vector3{0.3f, 0.4f, 0}));
    EXPECT_EQ(scale(), (Vector2{0.4f, 0.5f}));
    EXPECT_FALSE(edit->_ShowEndConditions);
}

// The animations' own flags give the condition at start; it is applied on the first frame and
// again on every change.
TEST_F(EditModeTest, FadeConditionDrivesTheAnimationsFlags) {
    auto* entry = item->addComponent<gd::MenuItemEntryAnim>();
    auto* exitAnim = item->addComponent<gd::MenuItemExitAnim>();
    entry->_FadeIn = true;
    exitAnim->_FadeOut = false;
    exitAnim->_VisibleOnStart = false;
    auto* edit = item->addComponent<gd::GUIEditMode>();
    ctx.step();
    EXPECT_EQ(edit->_fadeCondition, eFadeConditions::FadeInOnly);
    EXPECT_EQ(edit->_CurFadeCondition, eFadeConditions::FadeInOnly);
    EXPECT_TRUE(entry->_FadeIn);
    EXPECT_FALSE(entry->_VisibleOnStart);
    EXPECT_FALSE(exitAnim->_FadeOut);
    EXPECT_TRUE(exitAnim->_VisibleOnStart);

    struct Case {
        eFadeConditions condition;
        bool in, out;
    };
    for (Case c : {Case{eFadeConditions::NoFade, false, false}, Case{eFadeConditions::FadeOutOnly, false, true},
                   Case{eFadeConditions::FadeInAndOut, true, true}}) {
        edit->_fadeCondition = c.condition;
        ctx.step();
        EXPECT_EQ(entry->_FadeIn, c.in);
        EXPECT_EQ(entry->_VisibleOnStart, !c.in);
        EXPECT_EQ(exitAnim->_FadeOut, c.out);
    }

    // A MenuItemAnim has one flag for both ways: the exit setting is applied last.
    engine::GameObject* other = imageItem("Other");
    auto* anim = other->addComponent<gd::MenuItemAnim>();
    auto* otherEdit = other->addComponent<gd::GUIEditMode>();
    ctx.step();
    EXPECT_EQ(otherEdit->_fadeCondition, eFadeConditions::FadeInAndOut);
    EXPECT_TRUE(anim->_FadeIn);
    EXPECT_FALSE(anim->_VisibleOnStart);
    otherEdit->_fadeCondition = eFadeConditions::FadeInOnly;
    ctx.step();
    EXPECT_FALSE(anim->_FadeIn);
    EXPECT_FALSE(anim->_VisibleOnStart);
}

} // namespace
