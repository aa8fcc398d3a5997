// The achievements: the game's events earn them, once, kept in the preference store across runs
// of the program, sent to the host (the Android variant unlocks them in the game service) and
// shown with a toast; the list and every name and description; the card from the home screen.
#include "tests/game/ScreenDriver.h"

#include <functional>

#include "engine/host/HostBridge.h"
#include "engine/ui/Overlay.h"
#include "framework/ads/HostRequestButtons.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/host/desktop/DesktopInterfaceHandler.h"
#include "framework/social/Achievements.h"
#include "framework/strings/Strings.h"
#include "game/achievements/AchievementTracker.h"
#include "game/birds/AIGenerationManager.h"
#include "game/powerups/PowerUpsCreationManager.h"
#include "game/powerups/SuperFlickManager.h"
#include "tests/support/Fields.h"

namespace screentest {
namespace {

// Extends the shared screen fixture with a known host variant and a game in play. Tests change
// counters and fields directly, step the engine so that the change is noticed, then read the
// result from earned(), the log or the recorded host calls.
class AchievementsTest : public ScreensTest {
protected:
    // The base constructor has already built the context, so the preference store exists here. The
    // reset comes before the install, the same order that is repeated after a restart.
    AchievementsTest() {
        gd::ExternalInterfaceHandler::resetProcessState();
        gd::installDesktopVariant();
        engine::Preferences::setInt("Help", 1);
    }
    // Runs before the base class destroys the context, and leaves no host interface state behind
    // for the next test in the process.
    ~AchievementsTest() override { gd::ExternalInterfaceHandler::resetProcessState(); }

    // A game under way, the launcher held back.
    void play() {
        loadGame();
        press("PlayButton");
        ASSERT_EQ(gd::RUNNING, state());
        // A delay of a billion seconds outlasts any test, so flick counts and eggs change through
        // the test's own actions and not through thrown birds.
        status()->_aiGenerationManager->_delay = 1e9f;
        ctx.step(2);
    }
    gd::ScoreManager& score() { return *status()->_scoreManager; }
    // The result follows the order of list(), not the order of earning. Expected vectors compared
    // with it must be written in list order.
    std::vector<std::string> earned() const {
        std::vector<std::string> out;
        for (const gd::Achievement& a : gd::Achievements::list())
            if (gd::Achievements::earned(a.id)) out.push_back(a.id);
        return out;
    }
};

TEST_F(AchievementsTest, EveryAchievementHasANumberANameAndADescriptionInEveryLanguage) {
    const auto all = gd::Achievements::list();
    EXPECT_GE(all.size(), 12u);
    std::set<int> numbers;
    for (const gd::Achievement& a : all) {
        // insert() reports false in second when the number is already in the set, which catches
        // two achievements sharing one.
        EXPECT_TRUE(numbers.insert(a.number).second) << a.id << " shares its number";
        for (const std::string& language : gd::Strings::languages()) {
            std::string error;
            const auto table = gd::StringTable::load(language, error);
            ASSERT_TRUE(table) << error;
            // For first_flick the keys looked up are achievement.first_flick.title and
            // achievement.first_flick.text.
            for (const char* part : {".title", ".text"})
                EXPECT_TRUE(table->texts.count("achievement." + a.id + part)) << language << " lacks " << a.id << part;
        }
    }
}

// A game's event, and the achievements it earns.
class AchievementEventTest : public AchievementsTest, public ::testing::WithParamInterface<int> {
public:
    // The case lambdas are not members of the fixture, so they reach its protected helpers through
    // these public wrappers.
    gd::ScoreManager& scoreOf() { return score(); }
    gd::StatusOfGame& game() { return *status(); }
    void gameOver() { status()->OnGameOver(); }
    // The division is truncated and one frame added, so rounding cannot cut the wait short: 0.1 s
    // is about six frames, which gives six or seven.
    void stepFor(float seconds) { ctx.step(static_cast<int>(seconds / kDt) + 1); }
};

// The event may run up to three times in one test, so it must be repeatable. earns is the complete
// expected list, in list order and never empty, because its first entry is also checked for its
// number and toast.
struct EventCase {
    const char* name;
    std::function<void(AchievementEventTest&)> event;
    std::vector<std::string> earns;
};

const std::vector<EventCase>& cases() {
    static const std::vector<EventCase> all = {
        {"a flick", [](AchievementEventTest&) { ++gd::PlayStats::current().flicks; }, {"first_flick"}},
        {"a flick by the eggs", [](AchievementEventTest&) { ++gd::PlayStats::current().closeFlicks; }, {"close_call"}},
        {"1 000 points",
         [](AchievementEventTest& t) { gdtest::field<std::int32_t>(t.scoreOf(), "_currentScore") = 1000; },
         {"score_1000"}},
        {"10 000 points",
         [](AchievementEventTest& t) { gdtest::field<std::int32_t>(t.scoreOf(), "_currentScore") = 10000; },
         {"score_1000", "score_10000"}},
        {"a multiplier of 4",
         [](AchievementEventTest& t) { gdtest::field<std::int32_t>(t.scoreOf(), "_scoreMultiplier") = 4; },
         {"multiplier_4"}},
        {"three birds in one super flick",
         [](AchievementEventTest& t) {
             // The power-up is on for a few frames before the counter rises by three, so the
             // flicks fall inside it. They also earn first_flick.
             t.game()._superFlickManager->EnablePowerUp();
             t.stepFor(0.05f);
             gd::PlayStats::current().flicks += 3;
         },
         {"first_flick", "super_sweep"}},
        {"the slow-motion icon",
         [](AchievementEventTest&) { gd::SlowMotionManager::instance->Begin(); },
         {"slow_motion"}},
        {"a minute without a crack",
         [](AchievementEventTest& t) { gdtest::field<float>(t.game(), "_runningTime") = 61; },
         {"untouched"}},
        {"five minutes",
         [](AchievementEventTest& t) {
             auto& game = t.game();
             // A target is removed first because 301 seconds with none lost would also pass the
             // minute that earns untouched.
             game._aiGenerationManager->RemoveTarget(game._aiGenerationManager->_aiTargets[0].get());
             gdtest::field<float>(game, "_runningTime") = 301;
         },
         {"five_minutes"}},
        {"a new best",
         [](AchievementEventTest& t) {
             auto& test = t;
             // 500 beats the empty store's best yet stays below 1000, so no score achievement
             // joins in.
             gdtest::field<std::int32_t>(test.scoreOf(), "_currentScore") = 500;
             test.gameOver();
         },
         {"new_best"}},
        {"100 birds over the games",
         [](AchievementEventTest& t) {
             // The stored 99 and this game's single flick make 100 when the game ends.
             engine::Preferences::setInt(gd::AchievementTracker::kBirdsKey, 99);
             ++gd::PlayStats::current().flicks;
             t.stepFor(0.05f);
             t.gameOver();
         },
         {"first_flick", "birds_100"}},
        {"10 games",
         [](AchievementEventTest& t) {
             // Nine stored games and the one ended here make ten.
             engine::Preferences::setInt(gd::AchievementTracker::kGamesKey, 9);
             t.gameOver();
         },
         {"games_10"}},
        {"a daily challenge",
         [](AchievementEventTest&) { gd::AchievementTracker::dailyChallengePlayed(); },
         {"daily_played"}},
    };
    return all;
}

TEST_P(AchievementEventTest, TheEventEarnsItsAchievementOnceKeptAcrossRestarts) {
    const EventCase& c = cases()[static_cast<std::size_t>(GetParam())];
    play();
    // Capture starts once the game is running, so lines logged by the menus are not counted.
    engine::LogCapture sent;
    c.event(*this);
    stepFor(0.1f);
    EXPECT_EQ(c.earns, earned()) << c.name;
    // Sent to the host once each, with the achievement's number.
    auto sends = [&] {
        int n = 0;
        // rfind with position 0 matches only at the start of the line, and each match adds one.
        for (const std::string& line : sent.texts()) n += line.rfind(".....Editor Mode....Send_Achievement ", 0) == 0;
        return n;
    };
    EXPECT_EQ(static_cast<int>(c.earns.size()), sends()) << c.name;
    const std::string& first = c.earns.front();
    int number = 0;
    for (const gd::Achievement& a : gd::Achievements::list())
        if (a.id == first) number = a.number;
    EXPECT_TRUE(sent.contains(".....Editor Mode....Send_Achievement " + std::to_string(number))) << c.name;
    // A toast names the first one.
    EXPECT_NE(std::string::npos,
              gd::AchievementsCard::Instance()->toastShown().find(gd::Strings::text("achievement." + first + ".title")))
        << c.name;

    // Again in the same run: nothing new.
    if (state() == gd::RUNNING) c.event(*this);
    stepFor(0.1f);
    EXPECT_EQ(static_cast<int>(c.earns.size()), sends()) << c.name << ": once only";

    // A new run of the program with the same preference store: still earned, not sent again.
    ctx.restart();
    gd::ExternalInterfaceHandler::resetProcessState();
    gd::installDesktopVariant();
    // Drops the first run's lines, so the final count covers the new run alone.
    sent.clear();
    play();
    EXPECT_EQ(c.earns, earned()) << c.name << " after a restart";
    if (state() == gd::RUNNING) c.event(*this);
    stepFor(0.1f);
    EXPECT_EQ(0, sends()) << c.name << " after a restart";
}

// The range excludes its end, so a case added to the table is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Events, AchievementEventTest, ::testing::Range(0, static_cast<int>(cases().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             std::string name = cases()[static_cast<std::size_t>(i.param)].name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names: "1 000 points" becomes 1_000_points. The cast avoids passing
                             // a negative char to isalnum.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(AchievementsTest, OnAndroidAnAchievementUnlocksInTheGameServiceAndTheButtonOpensItsPage) {
    engine::RecordingHostBridge& host = ctx.hostCalls();
    play();
    // Empties the calls recorded while the game started, so the next take() shows only what the
    // flick caused.
    host.take();
    ++gd::PlayStats::current().flicks;
    ctx.step(2);
    // Comparing the whole list also proves that no other host call was made.
    EXPECT_EQ(std::vector<std::string>{"unlockAchievement(int 1)"}, host.take());
    ++gd::PlayStats::current().flicks;
    ctx.step(2);
    EXPECT_TRUE(host.take().empty()) << "once";
    // The achievements button asks the host for the game service's page.
    e.createGameObject("Button")->addComponent<gd::AchievementsButton>()->ShowAchievements();
    EXPECT_EQ(std::vector<std::string>{"showAchievements()"}, host.take());
    EXPECT_FALSE(gd::AchievementsCard::Instance()->isOpen()) << "no local card on Android";
}

TEST_F(AchievementsTest, TheHomeScreensButtonOpensTheCardThatListsThemAndItsCloseButtonClosesIt) {
    loadGame();
    gd::Achievements::earn("first_flick");
    press("AchievementsButton");
    gd::AchievementsCard* card = gd::AchievementsCard::Instance();
    ASSERT_TRUE(card->isOpen());
    // Waits out the overlay's settling time, rounded up by a frame, before pressing the button.
    ctx.step(static_cast<int>(engine::Overlay::kSettleSeconds / kDt) + 1);
    const engine::Rect close = gd::AchievementsCard::closeButtonRect();
    EXPECT_GE(std::min(close.width, close.height), 44.0f);
    // The card's rectangle and the pointer measure height from opposite edges, so y is flipped: on
    // the 720 high screen, 100 becomes 620.
    const Vector2 at{close.center().x, static_cast<float>(engine::Screen::height()) - close.center().y};
    ctx.press(at);
    ctx.release(at);
    ctx.step(1);
    EXPECT_FALSE(card->isOpen());
    press("AchievementsButton");
    ASSERT_TRUE(card->isOpen());
    backKey();
    EXPECT_FALSE(card->isOpen()) << "the back key closes it";
    // The back key was used up by the card and did not leave the home screen beneath it.
    EXPECT_EQ("MyMainPage(Clone)", screenName());
}

} // namespace
} // namespace screentest
