// The new-best banner at game over: it shows, pops in and sounds only when the best score rose,
// on a small session scene stepped by a fixed dt.
#include "tests/game/GameBuilders.h"

#include "engine/prefs/Preferences.h"
#include "engine/ui/Text.h"
#include "game/screens/NewBestMoment.h"
#include "tests/support/Fields.h"

namespace gdtest {
namespace {

class FeedbackTest : public GameTest {
protected:
    FeedbackTest() {
        makeSession();
        backdrop();
    }
};

TEST_F(FeedbackTest, TheNewBestBannerShowsOnlyWhenTheBestRose) {
    struct Case {
        const char* name;
        int bestBefore, score;
        bool shown;
    } cases[] = {{"beat it", 500, 800, true},
                 {"first game", 0, 150, true},
                 {"equal", 800, 800, false},
                 {"below", 800, 300, false},
                 {"nothing scored", 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The best stored when the game began, as Init reads it.
        engine::Preferences::setInt("DB_BestScore", c.bestBefore);
        score->Init();
        gdtest::field<std::int32_t>(*score, "_currentScore") = c.score;
        GameObject* banner = e.createGameObject("NewBest");
        auto* text = banner->addComponent<engine::Text>();
        text->fontSize = 30;
        auto* moment = banner->addComponent<gd::NewBestMoment>();
        moment->_newBestClip = flickClip;
        ctx.step(1);
        EXPECT_EQ(c.shown, moment->mbShown);
        EXPECT_EQ(c.shown, text->isShown());
        EXPECT_EQ(c.shown ? std::vector<std::string>{"flick"} : std::vector<std::string>{}, oneShots());
        if (c.shown) {
            EXPECT_GT(text->fontSize, 30) << "it pops in";
        }
        engine::destroy(banner);
        ctx.step(40);
    }
}

} // namespace
} // namespace gdtest
