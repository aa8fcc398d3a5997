// The item manager: entry/settle/exit counting (driven by hand and by real animations), closing
// while entering, the back key only on a settled screen, and exits that could never report.
#include "GUIBuilders.h"

using namespace guitest;
using gd::eGUI_ITEMS_MANAGER_STATE;
using State = gd::eGUI_ITEMS_MANAGER_STATE;

namespace {

class ItemsManagerTest : public GUIFixture {
protected:
    // A screen whose animations wait so long that only the test's own reports count.
    RecordingScreen* frozenScreen(int items) {
        RecordingScreen* s = screenWithItems(items);
        for (auto* anim : s->gameObject().getComponentsInChildren<gd::MenuItemAnim>()) {
            anim->_InitialStartDelay = 1000;
            anim->_InitialExitDelay = 1000;
        }
        return s;
    }
    void pressBack() {
        engine::Input::injectKey(engine::KeyCode::Escape, true);
        ctx.step();
        engine::Input::injectKey(engine::KeyCode::Escape, false);
        ctx.step();
    }
};

// Entry reports count up, exit reports count down; 'E' an entry report, 'C' closing (State set
// to Exiting), 'X' an exit report.
TEST_F(ItemsManagerTest, EntryAndExitReportsShareOneCount) {
    struct Case {
        const char* ops;
        std::vector<State> after;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"EEE", {State::Enter, State::Enter, State::Settled}, {"entered"}},
        {"ECX", {State::Enter, State::Exiting, State::ExitComplete}, {"exited"}},
        {"CX", {State::Exiting, State::ExitComplete}, {"exited"}},
        {"EECXX", {State::Enter, State::Enter, State::Exiting, State::Exiting, State::ExitComplete}, {"exited"}},
        {"EEECXXX",
         {State::Enter, State::Enter, State::Settled, State::Exiting, State::Exiting, State::Exiting,
          State::ExitComplete},
         {"entered", "exited"}},
        // Reports after the exit completed change the count but notify nobody again.
        {"CXX", {State::Exiting, State::ExitComplete, State::ExitComplete}, {"exited"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        RecordingScreen* s = frozenScreen(3);
        int exitNotices = 0;
        s->onExitCompleteCallBack = [&] { ++exitNotices; };
        ctx.step(); // start: Init
        ASSERT_EQ(s->State(), State::Enter);
        ASSERT_EQ(s->_menuItems.size(), 3u);
        RecordingScreen::log.clear();
        engine::GameObject* item = s->_menuItems[0].get();
        for (std::size_t i = 0; c.ops[i]; ++i) {
            switch (c.ops[i]) {
            case 'E': s->OnEnterCallBack(item); break;
            case 'X': s->OnExitComplete(item); break;
            case 'C': s->State(State::Exiting); break;
            }
            EXPECT_EQ(s->State(), c.after[i]) << "after op " << i;
        }
        EXPECT_EQ(events(), c.notes);
        EXPECT_EQ(exitNotices, c.notes.back() == "exited" ? 1 : 0);
        engine::destroy(&s->gameObject());
        ctx.step();
    }
}

// With real animations: the third report settles the screen, the settled handler runs before
// the screen manager's notification, and nothing is reported twice.
TEST_F(ItemsManagerTest, ThreeItemsSettleOnTheThirdReport) {
    RecordingScreen* s = screenWithItems(3);
    auto items = s->gameObject().getComponentsInChildren<gd::MenuItemAnim>();
    items[0]->_duration = 0.125f;
    items[1]->_duration = 0.25f;
    items[2]->_duration = 0.5f;
    s->onEnterCompleteCallBack = [] { RecordingScreen::note("manager notified"); };
    int settledAt = 0;
    for (int i = 0; i < 60 && !settledAt; ++i) {
        ctx.step();
        if (s->State() == State::Settled) settledAt = engine::Time::frameCount();
        if (!settledAt) {
            EXPECT_LT(s->numberOfActiveItems, 3);
        }
    }
    ASSERT_GT(settledAt, 0);
    EXPECT_EQ(s->numberOfActiveItems, 3);
    // The slowest item's 0.5 s fade takes 25 frames after the frame its delay ended in (1).
    EXPECT_EQ(settledAt, 1 + 25);
    ctx.step(40);
    EXPECT_EQ(RecordingScreen::log, (std::vector<std::string>{"entered@" + std::to_string(settledAt),
                                                              "manager notified@" + std::to_string(settledAt)}));
}

// Closing while the screen is still entering: the exits cancel the entries, and the exit is
// complete once the exit reports have caught up with the one entry report received so far.
TEST_F(ItemsManagerTest, ClosingMidEntryCompletesWhenExitsCatchUp) {
    RecordingScreen* s = screenWithItems(3);
    auto items = s->gameObject().getComponentsInChildren<gd::MenuItemAnim>();
    items[0]->_duration = 0.125f;
    items[1]->_duration = 2;
    items[2]->_duration = 2;
    items[2]->_InitialExitDelay = 0.5f; // reports last
    while (s->numberOfActiveItems < 1) ctx.step();
    ASSERT_EQ(s->State(), State::Enter);
    s->State(State::Exiting);
    ctx.step(60);
    EXPECT_EQ(events(), (std::vector<std::string>{"exited"}));
    EXPECT_EQ(s->State(), State::ExitComplete);
    EXPECT_LE(s->numberOfActiveItems, 0);
}

// A screen whose items have no exit animation (entry-only items) completes its exit at once
// instead of never; an entry-only component still running is stopped so it cannot report into
// the exit.
TEST_F(ItemsManagerTest, ExitWithoutExitAnimationsCompletesAtOnce) {
    engine::GameObject* root = e.createGameObject("Screen");
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* item = imageItem("Entry" + std::to_string(i), &root->transform());
        auto* entry = item->addComponent<gd::MenuItemEntryAnim>();
        entry->_InitialStartDelay = 0.25f;
        entry->_EndPos = {0.5f, 0.5f, 0};
    }
    auto* s = root->addComponent<RecordingScreen>();
    ctx.step();
    s->State(State::Exiting);
    EXPECT_EQ(s->State(), State::ExitComplete);
    ctx.step(80);
    EXPECT_EQ(events(), (std::vector<std::string>{"exited"}));
    for (auto* entry : root->getComponentsInChildren<gd::MenuItemEntryAnim>()) EXPECT_FALSE(entry->mAnimObj);
}

// A settled handler that starts the exit at once: the finishing entry must not stop the exit
// it just started.
TEST_F(ItemsManagerTest, ExitStartedFromTheSettledHandlerRuns) {
    RecordingScreen* s = screenWithItems(2);
    s->whenEntered = [s] { s->State(State::Exiting); };
    ctx.step(80);
    EXPECT_EQ(events(), (std::vector<std::string>{"entered", "exited"}));
    EXPECT_EQ(s->State(), State::ExitComplete);
}

TEST_F(ItemsManagerTest, BackKeyOnlyOnTheSettledScreen) {
    RecordingScreen* s = screenWithItems(2, 0.5f);
    ctx.step();
    pressBack(); // entering
    EXPECT_EQ(s->State(), State::Enter);
    EXPECT_TRUE(RecordingScreen::log.empty());
    ctx.step(40);
    ASSERT_EQ(s->State(), State::Settled);
    RecordingScreen::log.clear();
    pressBack();
    pressBack();
    EXPECT_EQ(events(), (std::vector<std::string>{"back", "back"}));
    s->mbItemManagerInteractionDisabled = true;
    pressBack();
    EXPECT_EQ(RecordingScreen::log.size(), 2u);
    s->mbItemManagerInteractionDisabled = false;
    engine::Input::injectKey(engine::KeyCode::AndroidBack, true);
    ctx.step();
    EXPECT_EQ(events().back(), "back");
}

// Only the items whose entry was started are waited for: a child without an animation does not
// hold the screen back, an animated child without image or text still reports, and a screen
// with nothing to animate settles as soon as it starts.
TEST_F(ItemsManagerTest, SettlesOnTheEntriesStartedAndAtOnceWhenThereAreNone) {
    RecordingScreen* s = screenWithItems(2);
    engine::GameObject* plain = imageItem("Plain", &s->transform());
    plain->setActive(false);
    engine::GameObject* bare = e.createGameObject("Bare");
    bare->transform().setParent(&s->transform(), false);
    bare->addComponent<gd::MenuItemEntryAnim>()->_InitialStartDelay = 0;
    ctx.step();
    ASSERT_EQ(s->_menuItems.size(), 4u);
    EXPECT_EQ(s->_menuItems[0]->name(), "Item0");
    EXPECT_EQ(s->_menuItems[2]->name(), "Plain"); // inactive children are items too
    EXPECT_TRUE(ctx.stepUntil([&] { return s->State() == State::Settled; }, 120));
    EXPECT_EQ(s->numberOfActiveItems, 3);
    EXPECT_EQ(events(), (std::vector<std::string>{"entered"}));

    RecordingScreen::log.clear();
    auto* empty = e.createGameObject("Empty")->addComponent<RecordingScreen>();
    int notified = 0;
    empty->onEnterCompleteCallBack = [&] { ++notified; };
    ctx.step();
    EXPECT_EQ(empty->State(), State::Settled);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(events(), (std::vector<std::string>{"entered"}));
    pressBack();
    EXPECT_EQ(events().back(), "back") << "a settled screen takes the back key";
}

} // namespace
