// SpriteData over the sprite batcher: start-up one step after creation, the fixed log lines,
// and the operations on a bound sprite.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/sprites/SpriteManager.h"
#include "framework/sprites/SpriteData.h"
#include "framework/sprites/SpriteTypes.h"
#include "tests/support/TestContext.h"

using namespace engine;

namespace {

// Checks a SpriteData that sits beside a Sprite on one object, both before and after the engine
// step in which it initialises. The fixture creates the batcher, atlas, sprite and data
// unconnected; tests that need them joined call wired() before stepping, since start-up reads the
// references then. Calls on the data are then checked on the sprite, the batcher and the captured
// log. The last two tests go through a layout document instead.
class SpriteDataTest : public ::testing::Test {
protected:
    gdtest::TestContext ctx{{.registerTypes = gd::registerSpriteTypes}};
    Engine& eng = ctx.engine();
    LogCapture& log = ctx.log();
    SpriteManager* batch = eng.createGameObject("Batch")->addComponent<SpriteManager>();
    gd::SpriteAtlasDataHandler* atlas = eng.createGameObject("Atlas")->addComponent<gd::SpriteAtlasDataHandler>();
    GameObject* hero = eng.createGameObject("Hero");
    Sprite* sprite = hero->addComponent<Sprite>();
    gd::SpriteData* data = hero->addComponent<gd::SpriteData>();

    // Kept out of the set-up so that tests can also see the data with no sprite bound. The atlas
    // gets no frames, so initialising logs the frame as unavailable.
    SpriteDataTest* wired() {
        sprite->setManager(batch);
        data->_SpriteManager = batch;
        data->_SpriteAtlasDataHandler = atlas;
        data->_SpriteFrameName = "hero_idle";
        data->_Sprite = sprite;
        return this;
    }
    long count(const std::string& line) const {
        auto texts = log.texts();
        return std::count(texts.begin(), texts.end(), line);
    }
};

} // namespace

TEST_F(SpriteDataTest, InitialisesInTheFirstStepThroughItsStartUpComponent) {
    wired();
    EXPECT_FALSE(data->mbInitialized);
    eng.step(0.02f);
    EXPECT_TRUE(data->mbInitialized);
    EXPECT_EQ(count("Sprite frame named hero_idle unavailable"), 1);
    EXPECT_FALSE(data->tStartupScript); // destroyed at the end of that frame
    EXPECT_EQ(hero->getComponent<gd::SpriteStartUpScript>(), nullptr);
    // A second step leaves the count at 1: the lookup belongs to start-up and is not repeated.
    eng.step(0.02f);
    EXPECT_EQ(count("Sprite frame named hero_idle unavailable"), 1);
}

TEST_F(SpriteDataTest, WithoutAtlasOrBatcherItLogsOnceAndNeverInitialises) {
    struct Case {
        bool batcher, atlasHandler;
    };
    for (Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        // A fresh engine and log capture per case, so one case's line cannot be counted in the
        // next.
        Engine local;
        LogCapture cap;
        auto* d = local.createGameObject("S")->addComponent<gd::SpriteData>();
        if (c.batcher) d->_SpriteManager = local.createGameObject("B")->addComponent<SpriteManager>();
        if (c.atlasHandler)
            d->_SpriteAtlasDataHandler = local.createGameObject("A")->addComponent<gd::SpriteAtlasDataHandler>();
        EXPECT_TRUE(cap.texts().empty());
        // Five steps but one line: a failed initialisation is not tried again in later steps, so
        // the references must be set before start-up.
        for (int i = 0; i < 5; ++i) local.step(0.02f);
        EXPECT_EQ(cap.texts(), std::vector<std::string>{"Sprite manager or atlas not available"});
        EXPECT_FALSE(d->mbInitialized);
    }
}

TEST_F(SpriteDataTest, InitTwiceLogsAndChangesNothing) {
    wired();
    eng.step(0.02f);
    // Drops the frame line from start-up, so the whole log can be compared with the one line of
    // the second call.
    log.clear();
    data->Init();
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Initiailization more than once"});
    EXPECT_TRUE(data->mbInitialized);
}

TEST_F(SpriteDataTest, AtlasLookupFindsOnlyAnExactName) {
    atlas->marrLoadedSpriteDataParams.push_back({"coin", 1, 2, 3, 4});
    EXPECT_NE(atlas->getLoadedSpriteData("coin"), nullptr);
    // The four numbers differ, so 3 also shows which place the width holds in the entry.
    EXPECT_EQ(atlas->getLoadedSpriteData("coin")->_iWidth, 3);
    EXPECT_EQ(atlas->getLoadedSpriteData("Coin"), nullptr);
    EXPECT_EQ(atlas->getLoadedSpriteData("coin "), nullptr);
}

TEST_F(SpriteDataTest, SetScaleSizesTheSpriteFromTheFramePixels) {
    wired();
    struct Case {
        Vector2 originalSize, scale, expectedSize;
    };
    // The expected size is the frame's pixels divided by 32, times the scale: 64 x 32 at (2, 1)
    // gives 64 / 32 * 2 = 4 and 32 / 32 * 1 = 1, and 32 x 96 at (0.5, 1) gives 0.5 and 3. An
    // original size of zero gives zero at both scales tried.
    for (Case c : {Case{{0, 0}, {2, 1}, {0, 0}}, Case{{0, 0}, {5, 7}, {0, 0}}, Case{{64, 32}, {2, 1}, {4, 1}},
                   Case{{32, 96}, {0.5f, 1}, {0.5f, 3}}}) {
        data->mvSpriteOriginalSize = c.originalSize;
        data->setScale(c.scale);
        EXPECT_EQ(sprite->size(), c.expectedSize);
        EXPECT_EQ(data->mfScale, c.scale);
    }
}

TEST_F(SpriteDataTest, OperationsWithoutASpriteDoNothing) {
    data->setScale({3, 3});
    EXPECT_EQ(data->mfScale, (Vector2{3, 3}));
    data->setColor(Color(0, 0, 0, 0));
    data->setVisible(false);
    data->removeSprite();
    // The sprite shares its object with the data, yet stays white and shown because _Sprite was
    // not set; the data does not search for it.
    EXPECT_EQ(sprite->color(), Color::white());
    EXPECT_FALSE(sprite->hidden());
}

TEST_F(SpriteDataTest, ColourAndVisibilityGoToTheBoundSprite) {
    wired();
    data->setColor(Color(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(sprite->color(), Color(0.5f, 0.25f, 1, 1));
    data->setVisible(false);
    EXPECT_TRUE(sprite->hidden());
    EXPECT_TRUE(batch->vertices().empty());
    data->setVisible(true);
    EXPECT_FALSE(sprite->hidden());
}

TEST_F(SpriteDataTest, AnimationRequestedBeforeInitialisationIsOnlyRemembered) {
    wired();
    // The sprite knows "Walk", so the absence of playback after initialisation cannot be put down
    // to a missing animation.
    sprite->addAnimation({"Walk", 0, 10, {{0, 0, 1, 1}, {0, 0, 1, 1}}});
    data->runAnimationWithAnimationName("Jump");
    data->runAnimationWithAnimationName("Walk");
    EXPECT_EQ(data->mdefaultAnimation, "Walk");
    eng.step(0.02f);
    EXPECT_TRUE(data->mbInitialized);
    EXPECT_EQ(sprite->playingAnimation(), nullptr); // not played afterwards
    data->runAnimationWithAnimationName("Walk");
    ASSERT_NE(sprite->playingAnimation(), nullptr);
    EXPECT_EQ(sprite->playingAnimation()->name, "Walk");
}

TEST_F(SpriteDataTest, RemoveSpriteTakesItOutOfTheBatchAndClearsTheBinding) {
    wired();
    Ref<Sprite> ref(sprite);
    data->removeSprite();
    EXPECT_FALSE(data->_Sprite);
    // The batcher lets go at once, while the sprite itself is destroyed by the next step, which
    // empties the Ref.
    EXPECT_TRUE(batch->sprites().empty());
    eng.step(0.02f);
    EXPECT_FALSE(ref);
}

TEST_F(SpriteDataTest, AnimationCompletedRaisesTheCallBack) {
    int calls = 0;
    data->onAnimationCompleted(); // empty: skipped
    data->animationCompleteCallBack = [&] { ++calls; };
    data->onAnimationCompleted();
    EXPECT_EQ(calls, 1);
}

TEST_F(SpriteDataTest, LayoutBindsTheSpriteTheBatcherAndTheAtlas) {
    // In these references "." is the layout's root, where the batcher and atlas sit, and "Coin" is
    // its child.
    nlohmann::json doc = {
        {"name", "Stage"},
        {"components", {{{"type", "SpriteManager"}}, {{"type", "SpriteAtlasDataHandler"}}}},
        {"children",
         {{{"name", "Coin"},
           {"components",
            {{{"type", "Sprite"}, {"manager", "."}},
             {{"type", "SpriteData"},
              {"_SpriteManager", "."},
              {"_SpriteAtlasDataHandler", "."},
              {"_SpriteFrameName", "coin_01"},
              {"_Sprite", "Coin"},
              {"_ZOrder", 3},
              {"_ArrAnimationdata",
               {{{"_name", "Spin"}, {"_frameNames", {"c1", "c2"}}, {"_fps", 30}, {"_loopCycles", -1}}}}}}}}}},
    };
    Template t = Layout::parseTemplate(doc, "Stage");
    GameObject* stage = instantiate(t);
    ASSERT_NE(stage, nullptr);
    auto* d = stage->getComponentInChildren<gd::SpriteData>();
    ASSERT_NE(d, nullptr);
    // The references must reach the new stage's own components, not the batcher and sprite that
    // the fixture already made.
    EXPECT_EQ(d->_SpriteManager.get(), stage->getComponent<SpriteManager>());
    EXPECT_EQ(d->_Sprite.get(), stage->getComponentInChildren<Sprite>());
    EXPECT_EQ(d->_ZOrder, 3);
    ASSERT_EQ(d->_ArrAnimationdata.size(), 1u);
    EXPECT_EQ(d->_ArrAnimationdata[0]._frameNames, (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(d->_ArrAnimationdata[0]._loopCycles, -1);
    eng.step(0.02f);
    EXPECT_TRUE(d->mbInitialized);
    EXPECT_TRUE(log.contains("Sprite frame named coin_01 unavailable"));
}

TEST_F(SpriteDataTest, LayoutWithAnUnknownAnimationKeyFails) {
    nlohmann::json doc = {
        {"name", "Bad"},
        {"components", {{{"type", "SpriteData"}, {"_ArrAnimationdata", {{{"_name", "Spin"}, {"_speed", 2}}}}}}},
    };
    try {
        Layout::parseTemplate(doc, "Bad");
        FAIL() << "the layout loaded";
    } catch (const LayoutError& e) {
        // The error must name the rejected key, and it comes from parsing, before anything is
        // instantiated.
        EXPECT_NE(std::string(e.what()).find("_speed"), std::string::npos) << e.what();
    }
}
