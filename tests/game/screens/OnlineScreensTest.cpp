// The screens of online play on the real game scene, with an online client against the fake game
// server: the Daily button without the challenge's run, Return on the home screen, the game-over
// screen's status line and the one-time name card, the leaderboard card's tabs (loading, a board,
// offline, never holding the card open), and the name card's text field.
#include "tests/game/ScreenDriver.h"

#include "FakeGameServer.h"
#include "engine/net/Http.h"
#include "engine/ui/Overlay.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/host/desktop/DesktopInterfaceHandler.h"
#include "framework/online/OnlineClient.h"
#include "framework/social/LocalLeaderboard.h"
#include "framework/social/NamePrompt.h"
#include "game/screens/MyGameOverScreen.h"
#include "tests/support/TempFolder.h"

namespace screentest {
namespace {

using gdtest::FakeGameServer;
using Tab = gd::LocalLeaderboard::Tab;

// Plays the home, game-over, leaderboard and name cards' parts through injected pointer, key and
// text input, with an online client talking to a fake server. A test mostly alternates between
// changing the server (a fault, a board, a stop), running frames with online() until the client
// has caught up, and reading what the screens then show. The installed client is state shared by
// the whole process, so the fixture installs one for each test and removes it afterwards. The rows
// of a board are checked at the end without any scene.
class OnlineScreensTest : public ScreensTest {
protected:
    OnlineScreensTest() {
        gd::ExternalInterfaceHandler::resetProcessState();
        gd::installDesktopVariant();
        engine::Preferences::setInt("Help", 1);
        // Requests to a stalled or stopped server end after half a second, far inside the 20
        // seconds that waitIdle is given.
        engine::Settings::set("httpTotalTimeoutSeconds", 0.5);
        engine::Settings::set("httpConnectTimeoutSeconds", 0.5);
        gd::OnlineClient::Config c;
        c.baseUrl = server.baseUrl();
        c.dataFolder = dir.path();
        c.deviceId = "0123456789abcdef0123456789abcdef";
        c.program = "0.1.0";
        c.content = std::string(64, '0');
        // The client reads its time from the fixture's member, so it must be gone before the
        // fixture is. The time moves in online() and nowhere else: plain ctx.step calls leave it
        // standing.
        c.steadySeconds = [this] { return clock; };
        gd::OnlineClient::install(std::make_unique<gd::OnlineClient>(c));
    }
    ~OnlineScreensTest() override {
        // The client goes first, and then the requests under way are waited for. Members are
        // destroyed after this body, so the server and the folder still exist while those requests
        // end.
        gd::OnlineClient::install(nullptr);
        engine::Http::waitIdle(std::chrono::seconds(20));
        gd::ExternalInterfaceHandler::resetProcessState();
    }
    gd::OnlineClient& client() { return *gd::OnlineClient::instance(); }
    // Frames with the client's update, letting its requests end between them, until `done`.
    bool online(const std::function<bool()>& done, int frames = 60) {
        // The condition is tested after the update and before the wait, so one that already holds
        // costs no frame. The default 60 frames move the client's clock 6 seconds.
        for (int i = 0; i < frames; ++i) {
            client().update();
            if (done()) return true;
            engine::Http::waitIdle(std::chrono::seconds(20));
            ctx.step(1);
            clock += 0.1;
        }
        // The last round's requests may have ended after its test, so the condition gets one more
        // look.
        return done();
    }
    // Past a card's first half second, in which it takes no press (engine/ui/Overlay.h).
    void settleCard() { ctx.step(static_cast<int>(engine::Overlay::kSettleSeconds / kDt) + 1); }
    void pressGui(const engine::Rect& r) {
        // GUI rectangles count y from the top and the pointer counts it from the bottom: on a
        // screen 720 high, a centre at 100 is pressed at 620.
        const Vector2 at{r.center().x, static_cast<float>(engine::Screen::height()) - r.center().y};
        engine::Input::injectPointer(engine::PointerPhase::Down, at);
        ctx.step(1);
        engine::Input::injectPointer(engine::PointerPhase::Up, at);
        ctx.step(2);
    }
    std::string status() const {
        // The placeholder turns a missing screen or line into a readable mismatch instead of a
        // null access.
        auto* over = screenAs<gd::MyGameOverScreen>();
        return over && over->_OnlineStatus ? over->_OnlineStatus->text : std::string("(no status line)");
    }
    gdtest::TempFolder dir;
    FakeGameServer server;
    double clock = 0; // the client's steady clock, 0.1 s a frame of online()
};

TEST_F(OnlineScreensTest, TheDailyButtonSaysWhenItsRunIsMissingAndReturnPlays) {
    // Stopped before the scene loads, so the client can't fetch a daily run in the meantime.
    server.stop();
    loadGame();
    press("DailyButton");
    EXPECT_EQ(textOf("DailyNote"), "The daily challenge needs the server");
    EXPECT_EQ(gd::NOT_STARTED, state()) << "no game starts without the challenge's run";
    ctx.step(200);
    EXPECT_EQ(textOf("DailyNote"), "") << "the note goes after a few seconds";

    // No program here answers the screens' question: Return plays as the Play button does.
    engine::Input::injectKey(engine::KeyCode::Return, true);
    engine::Input::injectKey(engine::KeyCode::Return, false);
    ctx.step(2);
    EXPECT_EQ(gd::RUNNING, state());
}

TEST_F(OnlineScreensTest, TheGameOverScreenFollowsTheScoreAndAsksTheNameOnce) {
    loadGame();
    client().setScreenSize(1280, 720);
    // The ticket is fetched now, while the server answers, and spent on the submission further
    // down, where takeTicket's result is dereferenced without a check.
    ASSERT_TRUE(online([&] { return client().hasTicket(gd::RunKind::Normal); }));
    client().noteUnranked("played without a run from the server");
    show("GameOverScreen2");
    ctx.step(1);
    EXPECT_EQ(status(), "not ranked");
    EXPECT_FALSE(gd::NamePrompt::instance && gd::NamePrompt::instance->isOpen()) << "a score kept off the boards";

    // The stall holds back the answer to the submission, so the line can be seen at "sent" before
    // any rank arrives.
    server.setFault(FakeGameServer::Route::Submission, FakeGameServer::Fault::Stall);
    client().submit(*client().takeTicket(gd::RunKind::Normal), 450, "replay\n", 0);
    ctx.step(1);
    EXPECT_EQ(status(), "sent");
    ctx.step(70); // the buttons come up after a second
    ASSERT_TRUE(gd::NamePrompt::instance && gd::NamePrompt::instance->isOpen()) << "the first score online";
    EXPECT_EQ(gd::NamePrompt::instance->text(), "Player 0042") << "the server's default, to keep";
    pressGui(gd::NamePrompt::okButtonRect());
    EXPECT_FALSE(gd::NamePrompt::instance->isOpen());

    server.setFault(FakeGameServer::Route::Submission, FakeGameServer::Fault::None);
    // The two ranks differ on purpose: 4 of all and 2 of the day, so "ranked #2 today" proves that
    // the day's rank is the one shown.
    server.setRunStatus({{"status", "ranked"}, {"ranks", {{"all", 4}, {"day", 2}}}});
    // 400 frames give the client's clock 40 seconds instead of 6, room for a submission whose
    // first answer was stalled.
    ASSERT_TRUE(online([&] { return status() == "ranked #2 today"; }, 400));
    show("GameOverScreen2");
    // Longer than the 70-odd frames after which the card had opened the first time, so a second
    // question would be up by now.
    ctx.step(90);
    EXPECT_FALSE(gd::NamePrompt::instance->isOpen()) << "asked once";
}

TEST_F(OnlineScreensTest, TheCardsTabsLoadShowAndGoOfflineWithoutHoldingTheCard) {
    nlohmann::json top = nlohmann::json::array();
    for (int i = 1; i <= 3; ++i) top.push_back({{"rank", i}, {"name", "P" + std::to_string(i)}, {"score", 900 - i}});
    server.setBoard({{"board", "day/2027-01-03"}, {"total", 3}, {"top", top}});
    loadGame();
    gd::LocalLeaderboard* card = gd::LocalLeaderboard::Instance();
    press("StatsButton");
    ASSERT_TRUE(card->isOpen());
    EXPECT_EQ(card->tab(), Tab::Device) << "this device first, as without online play";
    settleCard();
    pressGui(gd::LocalLeaderboard::tabRect(Tab::Today));
    EXPECT_EQ(card->tab(), Tab::Today);
    // The client's key stays "day/today", although the server names the board by its date.
    ASSERT_TRUE(online([&] { return client().board("day/today").state == gd::BoardView::State::Ready; }));
    EXPECT_EQ(client().board("day/today").board->top.size(), 3u);

    // Today's board has loaded by now; the all-time tab is first opened with the server gone.
    server.stop();
    pressGui(gd::LocalLeaderboard::tabRect(Tab::AllTime));
    EXPECT_EQ(card->tab(), Tab::AllTime);
    ASSERT_TRUE(online([&] { return client().board("all").state == gd::BoardView::State::Offline; }));
    pressGui(gd::LocalLeaderboard::closeButtonRect());
    EXPECT_FALSE(card->isOpen()) << "an offline board never holds the card";

    // The release that opens the card never presses what lies under it on the card.
    press("StatsButton");
    ASSERT_TRUE(card->isOpen());
    EXPECT_FALSE(gd::NamePrompt::instance && gd::NamePrompt::instance->isOpen());
    settleCard();
    pressGui(gd::LocalLeaderboard::nameButtonRect());
    ASSERT_TRUE(gd::NamePrompt::instance && gd::NamePrompt::instance->isOpen());
    backKey();
    EXPECT_FALSE(gd::NamePrompt::instance->isOpen()) << "the back key closes the name card first";
    EXPECT_TRUE(card->isOpen());
}

TEST_F(OnlineScreensTest, TheNameCardTakesTypedTextWithinTheRule) {
    loadGame();
    ASSERT_TRUE(online([&] { return client().registered(); }));
    gd::NamePrompt* prompt = gd::NamePrompt::Instance();
    prompt->Open();
    ctx.step(1);
    auto type = [&](const std::string& text) {
        engine::Input::injectText(text);
        ctx.step(1);
    };
    // One backspace for each character of a default name such as "Player 0042": six letters, a
    // space and four digits.
    type(std::string(11, '\b'));
    EXPECT_EQ(prompt->text(), "");
    // The bytes c3 ab are one UTF-8 character, ë; 01 and 1b are the control characters that must
    // be dropped.
    type("Zo\xc3\xab\x01\x1b_");
    EXPECT_EQ(prompt->text(), "Zoë_") << "control characters never join";
    // Four characters are there already, so twelve letters fit, a to l. The limit counts
    // characters: the result has 16 of them in 17 bytes.
    type("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(prompt->text(), "Zoë_abcdefghijkl") << "at most 16 characters";
    // Fourteen backspaces take the twelve letters, the underscore and ë, which goes whole although
    // it is two bytes. "Zo" is left and x joins it.
    type("\b\b\b\b\b\b\b\b\b\b\b\b\b\bx");
    EXPECT_EQ(prompt->text(), "Zox");
    engine::Input::injectKey(engine::KeyCode::Return, true);
    ctx.step(1);
    EXPECT_FALSE(prompt->isOpen());
    EXPECT_EQ(client().name(), "Zox");

    prompt->Open();
    ctx.step(1);
    // Sixteen backspaces on three characters: the surplus ones find an empty text and do nothing,
    // which leaves "a" alone.
    type(std::string(16, '\b') + "a");
    // Return is still down from the first confirmation; it has to come up for a frame before it
    // can count as pressed again.
    engine::Input::injectKey(engine::KeyCode::Return, false);
    ctx.step(1);
    engine::Input::injectKey(engine::KeyCode::Return, true);
    ctx.step(1);
    EXPECT_TRUE(prompt->isOpen()) << "a name the server would refuse stays in the card";
    EXPECT_EQ(prompt->problem(), "name: at least 2 characters");
    EXPECT_EQ(client().name(), "Zox");
}

TEST(OnlineBoardRows, TheTopTenOrTheTopSevenAndThePlayersPlace) {
    gd::Board b;
    for (int i = 1; i <= 10; ++i)
        b.top.push_back({i, "P" + std::to_string(i), 1000 - i, i == 4 ? std::string("000000000000000a") : ""});
    // The id belongs to the fourth entry, so the player is within the top ten: all ten rows come
    // back without a gap, and row index 3 is the player's.
    auto rows = gd::LocalLeaderboard::rowsOf(b, "000000000000000a");
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_TRUE(rows[3].mine);

    b.top[3].playerId.clear();
    b.me = gd::BoardEntry{57, "Me", 12, "000000000000000a"};
    b.around = {{55, "A", 14, ""}, {56, "B", 13, ""}, {57, "Me", 12, "000000000000000a"}, {58, "C", 11, ""}};
    // With the player at 57, the top is cut to seven rows (0 to 6), the gap is row 7, and 56, 57
    // and 58 follow. Rank 55 is supplied but left out, as only the nearest neighbour on each side
    // is kept.
    rows = gd::LocalLeaderboard::rowsOf(b, "000000000000000a");
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_TRUE(rows[7].gap);
    EXPECT_EQ(rows[8].entry.rank, 56);
    EXPECT_TRUE(rows[9].mine);
    EXPECT_EQ(rows[10].entry.rank, 58);

    b.around.clear();
    rows = gd::LocalLeaderboard::rowsOf(b, "000000000000000a");
    // Seven top rows, the gap and the entry from `me` make nine.
    ASSERT_EQ(rows.size(), 9u) << "without neighbours, the player's own entry";
    EXPECT_TRUE(rows.back().mine);
    EXPECT_TRUE(gd::LocalLeaderboard::rowsOf(gd::Board{}, "x").empty());
}

} // namespace
} // namespace screentest
