// GUI items: toggle state cycling and renaming, the disabled look, lazy initialisation with the
// viewport scaler, and presses arriving through canvas buttons.
#include "GUIBuilders.h"

#include "engine/ui/Button.h"

using namespace guitest;
using engine::GameObject;

namespace {

class GUIItemTest : public GUIFixture {
protected:
    // A screen root with a recording manager and one toggle item under it.
    GameObject* root = e.createGameObject("Screen");
    RecordingScreen* manager = root->addComponent<RecordingScreen>();

    gd::GUIToggleButton* toggle(const std::string& name, int pictures, std::vector<std::string> names,
                                bool withImage = true) {
        GameObject* item = withImage ? imageItem(name, &root->transform()) : e.createGameObject(name);
        if (!withImage) item->transform().setParent(&root->transform(), false);
        auto* t = item->addComponent<gd::GUIToggleButton>();
        for (int i = 0; i < pictures; ++i)
            t->_TextureForState.push_back(putTexture(name + "_state" + std::to_string(i)));
        if (withImage && pictures > 0) item->getComponent<engine::Image>()->texture = t->_TextureForState[0];
        t->_StateNames = std::move(names);
        t->_guiItemsManager = manager;
        return t;
    }
    static std::string picture(const gd::GUIToggleButton* t) {
        const auto* image = t->gameObject().getComponent<engine::Image>();
        return image && image->texture ? image->texture->name() : "none";
    }
    void press(engine::Vector2 pixel) {
        engine::Input::injectPointer(engine::PointerPhase::Down, pixel);
        ctx.step();
        engine::Input::injectPointer(engine::PointerPhase::Up, pixel);
        ctx.step();
    }
};

// Each press shows, names and reports one state; the manager sees the new name.
TEST_F(GUIItemTest, ToggleCyclesThroughStatePicturesAndNames) {
    struct Step {
        std::string name, picture;
        int index;
    };
    struct Case {
        const char* what;
        int pictures;
        std::vector<std::string> names;
        std::vector<Step> presses;
    };
    const std::vector<Case> cases = {
        {"one picture keeps its state",
         1,
         {"On"},
         {{"T0", "T0_state0", 0}, {"T0", "T0_state0", 0}, {"T0", "T0_state0", 0}}},
        {"three pictures, two names",
         3,
         {"Zero", "One"},
         {{"One", "T1_state1", 1}, {"T1", "T1_state2", 2}, {"Zero", "T1_state0", 0}}},
        {"two pictures, no names", 2, {}, {{"T2", "T2_state1", 1}, {"T2", "T2_state0", 0}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gd::GUIToggleButton* t = toggle("T" + std::to_string(n++), c.pictures, c.names);
        ctx.step(); // start: the default name is taken
        RecordingScreen::log.clear();
        for (const Step& s : c.presses) {
            t->toggleButtonAction();
            EXPECT_EQ(t->gameObject().name(), s.name);
            EXPECT_EQ(picture(t), s.picture);
            EXPECT_EQ(t->miCurrentSelectionIndex, s.index);
            ASSERT_FALSE(RecordingScreen::log.empty());
            EXPECT_EQ(events().back(), "selected " + s.name); // renamed before the report
        }
        EXPECT_EQ(RecordingScreen::log.size(), c.presses.size());
    }
}

TEST_F(GUIItemTest, ToggleWithoutPicturesOrImageDoesNotAdvanceButReports) {
    gd::GUIToggleButton* t = toggle("Bare", 0, {"A", "B"}, false);
    ctx.step();
    RecordingScreen::log.clear(); // the screen, with nothing animated, has settled
    EXPECT_TRUE(t->_TextureForState.empty());
    t->toggleButtonAction();
    t->toggleButtonAction();
    EXPECT_EQ(t->miCurrentSelectionIndex, 0);
    EXPECT_EQ(t->gameObject().name(), "Bare");
    EXPECT_EQ(events(), (std::vector<std::string>{"selected Bare", "selected Bare"}));
}

TEST_F(GUIItemTest, ToggleWithoutConfiguredPicturesTakesTheImagesPicture) {
    gd::GUIToggleButton* t = toggle("Sound", 0, {});
    t->gameObject().getComponent<engine::Image>()->texture = putTexture("btn_sound_on");
    ctx.step();
    ASSERT_EQ(t->_TextureForState.size(), 1u);
    EXPECT_EQ(t->_TextureForState[0]->name(), "btn_sound_on");
    EXPECT_EQ(t->mstrDefaultName, "Sound");
}

TEST_F(GUIItemTest, ShowNextThenBackToNormalLeavesTheToggleAsBefore) {
    gd::GUIToggleButton* t = toggle("Help", 3, {"HelpOn", "HelpOff"});
    ctx.step();
    t->toggleButtonAction(); // state 1
    RecordingScreen::log.clear();
    t->showNextToggleIndex();
    EXPECT_EQ(picture(t), "Help_state2");
    EXPECT_EQ(t->gameObject().name(), "HelpOff"); // not renamed
    EXPECT_EQ(t->miCurrentSelectionIndex, 1);
    t->toggleBackToNormalAction();
    EXPECT_EQ(picture(t), "Help_state1");
    EXPECT_EQ(t->gameObject().name(), "HelpOff");
    EXPECT_EQ(t->miCurrentSelectionIndex, 1);
    EXPECT_TRUE(RecordingScreen::log.empty());
}

// An index set out of range in a layout lands on a real state instead of reading past the
// arrays.
TEST_F(GUIItemTest, ToggleIndexOutOfRangeLandsOnAState) {
    gd::GUIToggleButton* t = toggle("Odd", 2, {"A", "B"});
    t->miCurrentSelectionIndex = -3;
    ctx.step();
    t->toggleBackToNormalAction(); // nothing to show for -3; the name falls back to the default
    EXPECT_EQ(t->gameObject().name(), "Odd");
    t->toggleButtonAction();
    EXPECT_EQ(t->miCurrentSelectionIndex, 0);
    EXPECT_EQ(t->gameObject().name(), "A");
}

// With no manager linked and no viewport scaler, a press still reaches the screen it is on.
TEST_F(GUIItemTest, UnlinkedTogglePressReachesTheParentsManager) {
    gd::GUIToggleButton* t = toggle("Music", 2, {"MusicOff", "MusicOn"});
    t->_guiItemsManager.reset();
    ctx.step();
    RecordingScreen::log.clear(); // the screen, with nothing animated, has settled
    t->toggleButtonAction();
    EXPECT_EQ(events(), (std::vector<std::string>{"selected MusicOn"}));
    EXPECT_EQ(t->_guiItemsManager.get(), manager);

    GameObject* loose = imageItem("Loose");
    auto* orphan = loose->addComponent<gd::GUIToggleButton>();
    ctx.step();
    engine::LogCapture cap;
    orphan->toggleButtonAction();
    EXPECT_TRUE(cap.contains("GUIToggleButton '/Loose': no item manager to report the press to"));
}

TEST_F(GUIItemTest, SetDisabledShowsDisabledThenNormalPicture) {
    GameObject* item = imageItem("Play", &root->transform());
    auto* button = item->addComponent<gd::GUIItemButton>();
    button->_texNormalState = putTexture("btn_play");
    button->_texDisabledState = putTexture("btn_play_disabled");
    auto* image = item->getComponent<engine::Image>();
    image->texture = putTexture("something_else");
    ctx.step();
    EXPECT_EQ(button->meGUIItemType, gd::eGUI_ITEM_TYPE::Button);
    button->setDisabled(true);
    EXPECT_TRUE(button->mbDisabled);
    EXPECT_EQ(image->texture->name(), "btn_play_disabled");
    button->setDisabled(false);
    EXPECT_FALSE(button->mbDisabled);
    EXPECT_EQ(image->texture->name(), "btn_play");
    // Without a disabled picture the present one stays (rather than a blank rectangle).
    button->_texDisabledState.reset();
    button->setDisabled(true);
    EXPECT_EQ(image->texture->name(), "btn_play");
}

TEST_F(GUIItemTest, ItemTypesAreSetWhenTheyStart) {
    auto* img = imageItem("I", &root->transform())->addComponent<gd::GUIItemImage>();
    auto* txt = imageItem("T", &root->transform())->addComponent<gd::GUIItemText>();
    auto* btn = imageItem("B", &root->transform())->addComponent<gd::GUIItemButton>();
    auto* tog = imageItem("G", &root->transform())->addComponent<gd::GUIToggleButton>();
    txt->meGUIItemType = gd::eGUI_ITEM_TYPE::Button;
    ctx.step();
    EXPECT_EQ(img->meGUIItemType, gd::eGUI_ITEM_TYPE::Image);
    EXPECT_EQ(txt->meGUIItemType, gd::eGUI_ITEM_TYPE::Text);
    EXPECT_EQ(btn->meGUIItemType, gd::eGUI_ITEM_TYPE::Button);
    EXPECT_EQ(tog->meGUIItemType, gd::eGUI_ITEM_TYPE::Image);
}

// Items initialise on the first frame on which the viewport scaler exists, and only when they
// resize with the screen; text items have no per-frame step.
TEST_F(GUIItemTest, LazyInitWaitsForTheViewportScaler) {
    auto* resizing = imageItem("R", &root->transform())->addComponent<gd::GUIItemImage>();
    resizing->pi_X = 100;
    resizing->pi_Y = 50;
    resizing->pi_Width = 147;
    resizing->pi_Height = 110;
    auto* fixed = imageItem("F", &root->transform())->addComponent<gd::GUIItemImage>();
    fixed->_bResizeRelativelyWithScreen = false;
    GameObject* label = e.createGameObject("L");
    label->transform().setParent(&root->transform(), false);
    auto* text = label->addComponent<gd::GUIItemText>();
    ctx.step(3);
    EXPECT_FALSE(resizing->mbInitialized);
    EXPECT_FALSE(resizing->_guiItemsManager);

    GameObject* camera = e.createGameObject("Main Camera");
    auto* viewport = camera->addComponent<gd::ResizingViewport>();
    ctx.step(2);
    ASSERT_TRUE(gd::ResizingViewport::instance);
    EXPECT_TRUE(resizing->mbInitialized);
    EXPECT_EQ(resizing->_guiItemsManager.get(), manager);
    EXPECT_EQ(resizing->mGUITexture.get(), resizing->gameObject().getComponent<engine::Image>());
    // The designed size is scaled once by design / screen; the position follows the ratio.
    EXPECT_FLOAT_EQ(resizing->pi_Width, 147.0f * 735.0f / 800.0f);
    EXPECT_FLOAT_EQ(resizing->pi_Height, 110.0f * 550.0f / 600.0f);
    EXPECT_FLOAT_EQ(resizing->tempRect.x, 100.0f * viewport->ratio);
    EXPECT_FLOAT_EQ(resizing->tempRect.y, 50.0f * viewport->ratio);
    ctx.step(2);
    EXPECT_FLOAT_EQ(resizing->pi_Width, 147.0f * 735.0f / 800.0f); // once only

    EXPECT_FALSE(fixed->mbInitialized);
    EXPECT_FALSE(fixed->_guiItemsManager);
    EXPECT_FALSE(text->mbInitialized);
    // Init can always be run explicitly.
    fixed->Init();
    EXPECT_EQ(fixed->_guiItemsManager.get(), manager);
}

// A press on an item's canvas button reaches the manager with exactly that item; a toggle's
// binding advances it first.
TEST_F(GUIItemTest, ButtonClicksDeliverThePressedItem) {
    GameObject* play = imageItem("PlayButton", &root->transform(), {0.3f, 0.5f});
    auto* playItem = play->addComponent<gd::GUIItemButton>();
    playItem->_guiItemsManager = manager;
    auto* playButton = play->addComponent<engine::Button>();
    playButton->onClick.push_back({engine::Ref<GameObject>(root), "OnSelectedEvent", true});

    gd::GUIToggleButton* sound = toggle("SoundButton", 2, {"SoundOn", "SoundOff"});
    sound->transform().setPosition({0.7f, 0.5f, 0});
    auto* soundButton = sound->gameObject().addComponent<engine::Button>();
    soundButton->onClick.push_back({engine::Ref<GameObject>(&sound->gameObject()), "toggleButtonAction", false});
    ctx.step();
    RecordingScreen::log.clear();

    press({240, 300});
    press({560, 300});
    press({560, 300});
    EXPECT_EQ(events(), (std::vector<std::string>{"selected PlayButton", "selected SoundOff", "selected SoundOn"}));
}

} // namespace
