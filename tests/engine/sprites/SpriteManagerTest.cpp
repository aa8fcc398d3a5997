// The sprite batcher: batch membership, the vertices it builds and the mesh it draws, the
// animations it plays, removal, and layouts that wire sprites to their batch and animations.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/sprites/SpriteBatcherTypes.h"
#include "engine/sprites/SpriteManager.h"
#include "tests/support/TestContext.h"

using namespace engine;

namespace {

// Shared setup: each test gets its own engine and one empty batch. Members initialise in
// declaration order, so ctx must stay above eng, and eng above batch, since each is built from the
// one before.
class SpriteBatchTest : public ::testing::Test {
protected:
    // Registering the sprite types lets the layout tests name "SpriteManager" and "Sprite" as
    // component types.
    gdtest::TestContext ctx{{.registerTypes = registerSpriteBatcherTypes}};
    Engine& eng = ctx.engine();
    SpriteManager* batch = eng.createGameObject("Batch")->addComponent<SpriteManager>();

    // Puts the sprite on a root object of its own, not under the batch object, so its transform is
    // independent of the batch's. setManager is what enters it in the batch.
    Sprite* sprite(const std::string& name, SpriteManager* manager) {
        auto* s = eng.createGameObject(name)->addComponent<Sprite>();
        s->setManager(manager);
        return s;
    }
};

// loops counts repeats after the first run: 0 plays once, 1 plays twice, -1 never ends. Each frame
// is {x, y, width, height} in texture fractions, here three quarter-wide columns side by side.
SpriteAnimation walk(int loops, float fps) {
    return {"Walk", loops, fps, {{0, 0, 0.25f, 1}, {0.25f, 0, 0.25f, 1}, {0.5f, 0, 0.25f, 1}}};
}

} // namespace

TEST_F(SpriteBatchTest, SpritesAreInTheBatchWhileEnabledOnActiveObjects) {
    Sprite* a = sprite("A", batch);
    Sprite* b = sprite("B", batch);
    // The list keeps the order in which the sprites joined.
    EXPECT_EQ(batch->sprites(), (std::vector<Sprite*>{a, b}));
    a->setEnabled(false);
    EXPECT_EQ(batch->sprites(), std::vector<Sprite*>{b});
    a->setEnabled(true);
    // The sprite component stays enabled here; its inactive object alone takes it out of the
    // batch.
    b->gameObject().setActive(false);
    EXPECT_EQ(batch->sprites(), std::vector<Sprite*>{a});
    destroy(&a->gameObject());
    // Once a is gone the batch is empty, because b's object is still inactive.
    eng.step(0.02f);
    EXPECT_TRUE(batch->sprites().empty());
}

TEST_F(SpriteBatchTest, ChangingManagerMovesTheSprite) {
    auto* other = eng.createGameObject("Other")->addComponent<SpriteManager>();
    Sprite* s = sprite("S", batch);
    s->setManager(other);
    EXPECT_TRUE(batch->sprites().empty());
    EXPECT_EQ(other->sprites(), std::vector<Sprite*>{s});
    // A null manager takes the sprite out of its batch without entering it in another.
    s->setManager(nullptr);
    EXPECT_TRUE(other->sprites().empty());
}

TEST_F(SpriteBatchTest, VerticesFollowPlacementSizeFrameAndColourAndSkipHiddenSprites) {
    Sprite* s = sprite("S", batch);
    s->transform().setPosition({10, 20, 5});
    s->setSize({4, 2});
    s->setUV({0.5f, 0.25f, 0.25f, 0.5f});
    s->setColor(Color(1, 0, 0, 0.5f));
    Sprite* hidden = sprite("H", batch);
    hidden->setHidden(true);
    auto v = batch->vertices();
    ASSERT_EQ(v.size(), 4u);
    // Corners run bottom-left, top-left, top-right, bottom-right around the centre. Size 4 x 2 at
    // (10, 20) spans x 8..12 and y 19..21, and z is kept.
    EXPECT_EQ(v[0].position, (Vector3{8, 19, 5}));
    EXPECT_EQ(v[1].position, (Vector3{8, 21, 5}));
    EXPECT_EQ(v[2].position, (Vector3{12, 21, 5}));
    EXPECT_EQ(v[3].position, (Vector3{12, 19, 5}));
    EXPECT_EQ(v[0].uv, (Vector2{0.5f, 0.25f}));
    // The top-right corner adds the frame's size to its origin: 0.5 + 0.25 and 0.25 + 0.5.
    EXPECT_EQ(v[2].uv, (Vector2{0.75f, 0.75f}));
    for (auto& vertex : v) EXPECT_EQ(vertex.color, Color(1, 0, 0, 0.5f));
    // Hiding leaves a sprite in the batch and only drops its four vertices, so showing it again
    // needs no new setManager call.
    hidden->setHidden(false);
    EXPECT_EQ(batch->vertices().size(), 8u);
}

TEST_F(SpriteBatchTest, AnimationStepsAtItsFrameRateLoopsAndEndsOnItsLastFrame) {
    Sprite* s = sprite("S", batch);
    s->addAnimation(walk(1, 4)); // two cycles of three frames, a frame every 0.25 s
    ASSERT_TRUE(batch->playAnimation(*s, "Walk"));
    // Playing shows frame 0 at once, before any time has passed.
    EXPECT_EQ(s->uv(), (Vector4{0, 0, 0.25f, 1}));
    std::vector<int> shown;
    for (int i = 0; i < 7; ++i) {
        eng.step(0.25f);
        shown.push_back(s->animationFrame());
    }
    // The third step wraps to frame 0 for the second cycle, and the fifth reaches its last frame.
    // The sixth has no cycle left, so the index stays at 2 instead of wrapping.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2, 2, 2}));
    EXPECT_EQ(s->playingAnimation(), nullptr);
    // The ended animation leaves its last frame's uv on the sprite rather than restoring the
    // first.
    EXPECT_EQ(s->uv(), (Vector4{0.5f, 0, 0.25f, 1}));
}

TEST_F(SpriteBatchTest, EndlessAnimationKeepsPlaying) {
    Sprite* s = sprite("S", batch);
    s->addAnimation(walk(-1, 4));
    batch->playAnimation(*s, "Walk");
    for (int i = 0; i < 30; ++i) eng.step(0.25f);
    EXPECT_NE(s->playingAnimation(), nullptr);
    EXPECT_EQ(s->animationFrame(), 0); // 30 steps = 10 whole cycles
}

TEST_F(SpriteBatchTest, PlayingAnUnknownAnimationOrASpriteOfAnotherBatchIsRefused) {
    LogCapture cap;
    Sprite* s = sprite("S", batch);
    EXPECT_FALSE(batch->playAnimation(*s, "Fly"));
    EXPECT_TRUE(cap.containsPart("has no animation 'Fly'"));
    auto* other = eng.createGameObject("Other")->addComponent<SpriteManager>();
    // Now the sprite does have "Walk", so the next refusal can only come from the batch check.
    s->addAnimation(walk(0, 4));
    EXPECT_FALSE(other->playAnimation(*s, "Walk"));
    EXPECT_TRUE(cap.containsPart("is not in this batch"));
    EXPECT_EQ(s->playingAnimation(), nullptr);
}

TEST_F(SpriteBatchTest, RemoveSpriteLeavesTheBatchAndDestroysItAtTheEndOfTheFrame) {
    Sprite* s = sprite("S", batch);
    // The Ref turns false when the sprite is destroyed, so it can still be tested when s no longer
    // points to a live object.
    Ref<Sprite> ref(s);
    batch->removeSprite(s);
    EXPECT_TRUE(batch->sprites().empty());
    EXPECT_TRUE(ref);
    eng.step(0.02f);
    EXPECT_FALSE(ref);
}

TEST_F(SpriteBatchTest, RemovingASpriteOfAnotherBatchLeavesItAlone) {
    LogCapture cap;
    auto* other = eng.createGameObject("Other")->addComponent<SpriteManager>();
    Sprite* s = sprite("S", other);
    batch->removeSprite(s);
    // Destruction waits for the end of a frame, so a sprite wrongly marked for it would only
    // disappear after this step.
    eng.step(0.02f);
    EXPECT_EQ(other->sprites(), std::vector<Sprite*>{s});
    EXPECT_TRUE(cap.containsPart("belongs to another batch"));
}

TEST_F(SpriteBatchTest, SpritesOutliveTheirManagerSafely) {
    Sprite* s = sprite("S", batch);
    destroy(&batch->gameObject());
    eng.step(0.02f);
    EXPECT_EQ(s->manager(), nullptr);
    // Disabling and destroying both make a sprite leave its batch, which would touch the dead
    // manager if the pointer had not been cleared.
    s->setEnabled(false);
    destroy(&s->gameObject());
    eng.step(0.02f);
}

TEST_F(SpriteBatchTest, LayoutWiresSpritesToTheirBatch) {
    // In these nested braces a list of string-keyed pairs becomes a JSON object and other lists
    // become arrays. The "." given as Tile's manager resolves to the one on Board, the layout's
    // root.
    nlohmann::json doc = {
        {"name", "Board"},
        {"components", {{{"type", "SpriteManager"}}}},
        {"children",
         {{{"name", "Tile"},
           {"components",
            {{{"type", "Sprite"}, {"manager", "."}, {"size", {2, 3}}, {"color", {0, 1, 0}}, {"hidden", true}}}}}}},
    };
    Template t = Layout::parseTemplate(doc, "Board");
    GameObject* board = instantiate(t);
    ASSERT_NE(board, nullptr);
    auto* manager = board->getComponent<SpriteManager>();
    auto* tile = board->getComponentInChildren<Sprite>();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(manager->sprites(), std::vector<Sprite*>{tile});
    EXPECT_EQ(tile->size(), (Vector2{2, 3}));
    // Three colour numbers in the layout leave alpha at 1.
    EXPECT_EQ(tile->color(), Color(0, 1, 0, 1));
    EXPECT_TRUE(tile->hidden());
}

// The drawn batch: after a frame the batch object's renderer draws one mesh of the shown
// sprites, in the batch object's own space (here moved and scaled), with the batch material.
TEST_F(SpriteBatchTest, TheBatchIsDrawnAsOneMeshInItsOwnSpace) {
    batch->transform().setPosition({10, 0, 0});
    batch->transform().setLocalScale({2, 2, 1});
    batch->material = std::make_shared<Material>();
    Sprite* a = sprite("A", batch);
    // This is a world position: the sprite is not a child of the batch object, so the batch's move
    // and scale do not affect where it stands.
    a->transform().setPosition({12, 4, 0});
    a->setSize({2, 4});
    a->setColor({1, 0, 0, 1});
    Sprite* hidden = sprite("Hidden", batch);
    hidden->setHidden(true);
    // The mesh is built during the step, so it must run before the renderer is read.
    eng.step(0.02f);

    auto* renderer = batch->gameObject().getComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr) << "added when the batch object has none";
    EXPECT_EQ(renderer->sharedMaterial(), batch->material);
    const Mesh& mesh = renderer->drawnMesh();
    ASSERT_EQ(mesh.vertices().size(), 4u);
    // Two triangles share the diagonal from corner 0 to corner 2; a further sprite brings four
    // more vertices.
    EXPECT_EQ(mesh.indices(), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    // World corners (11, 2) .. (13, 6) in the batch's space: ((x - 10) / 2, y / 2).
    EXPECT_EQ(mesh.vertices()[0].position, (Vector3{0.5f, 1, 0}));
    EXPECT_EQ(mesh.vertices()[2].position, (Vector3{1.5f, 3, 0}));
    // No uv was set on this sprite, so it shows the whole texture.
    EXPECT_EQ(mesh.vertices()[2].uv, (Vector2{1, 1}));
    EXPECT_EQ(mesh.vertices()[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(mesh.vertices()[0].normal, (Vector3{0, 0, -1}));

    // It follows the sprites frame by frame.
    hidden->setHidden(false);
    eng.step(0.02f);
    EXPECT_EQ(renderer->drawnMesh().vertices().size(), 8u);
}

// Layouts give a sprite its animations and the one its batch plays when it starts.
TEST_F(SpriteBatchTest, LayoutAnimationsPlayFromTheStart) {
    nlohmann::json doc = {
        {"name", "Board"},
        {"components", {{{"type", "SpriteManager"}}}},
        {"children",
         {{{"name", "Coin"},
           {"components",
            {{{"type", "Sprite"},
              {"manager", "."},
              {"animation", "Spin"},
              {"animations",
               {{{"name", "Spin"},
                 {"loopCycles", -1},
                 {"frameRate", 4},
                 {"frames", {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}}}}}}}}}}},
    };
    GameObject* board = instantiate(Layout::parseTemplate(doc, "Board"));
    ASSERT_NE(board, nullptr);
    // 0.02 s is shorter than the 0.25 s frame, so the animation has started but still shows frame
    // 0.
    eng.step(0.02f);
    auto* coin = board->getComponentInChildren<Sprite>();
    ASSERT_NE(coin->playingAnimation(), nullptr);
    EXPECT_EQ(coin->playingAnimation()->name, "Spin");
    EXPECT_EQ(coin->uv(), (Vector4{0, 0, 0.5f, 1}));
    // The total is now at most 0.27 s, past the first frame change at 0.25 s and well short of the
    // second at 0.5 s.
    eng.step(0.25f);
    EXPECT_EQ(coin->uv(), (Vector4{0.5f, 0, 0.5f, 1}));
}
