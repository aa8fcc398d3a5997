// The player's settings on the real game scene: the settings card from the home and pause
// screens sets the volumes, the switches and the language; each setting changes what it says:
// reduced motion (no shake, no hit-stop, gentler pop-ups), vibration (a pulse at a flick and a
// longer one at a crack, none when off), the colour-blind aid's marks, the left hand's layout.
#include "tests/game/ScreenDriver.h"

#include "engine/audio/AudioSource.h"
#include "engine/host/HostBridge.h"
#include "engine/ui/Overlay.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/host/desktop/DesktopInterfaceHandler.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundPlayer.h"
#include "framework/strings/Strings.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/screens/SettingsCard.h"
#include "game/session/GameManager.h"
#include "game/session/ImpactFeedback.h"
#include "game/session/ScoreTextureMovement.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/birds/AIGenerationManager.h"
#include "game/session/PlayerSettings.h"

namespace screentest {
namespace {

// Changes the player's settings and looks for their effect in the running scene. Some tests work
// the settings card with taps and drags, which proves the way from control to stored value; the
// others call PlayerSettings::set and read the eggs' marks, the impact feedback, the host's calls
// or the button's place. Settings are meant to act at once, so several tests switch them in the
// middle of a game. The host handler's state belongs to the process, so it is reset before and
// after each test, and again wherever a test restarts the context.
class PlayerSettingsTest : public ScreensTest {
protected:
    PlayerSettingsTest() {
        gd::ExternalInterfaceHandler::resetProcessState();
        gd::installDesktopVariant();
    }
    ~PlayerSettingsTest() override { gd::ExternalInterfaceHandler::resetProcessState(); }

    // Pointer input at GUI pixels (origin top-left).
    Vector2 screenAt(Vector2 gui) const { return {gui.x, static_cast<float>(engine::Screen::height()) - gui.y}; }
    // Press and release go to the same point, and the frame after them lets the card's change
    // reach the rest of the scene.
    void tap(const engine::Rect& r) {
        ctx.press(screenAt(r.center()));
        ctx.release(screenAt(r.center()));
        ctx.step(1);
    }
    // `from` and `to` are fractions of the track's width. The pointer passes through the midpoint,
    // so 1.0 to 0.25 goes by way of 0.625 and the card sees a movement, not a jump.
    void drag(const engine::Rect& track, float from, float to) {
        const float y = track.center().y;
        ctx.press(screenAt({track.x + track.width * from, y}));
        ctx.moveTo(screenAt({track.x + track.width * (from + to) / 2, y}));
        ctx.moveTo(screenAt({track.x + track.width * to, y}));
        ctx.release(screenAt({track.x + track.width * to, y}));
        ctx.step(1);
    }
    // The slider's own track: the control less a knob's half at each end.
    static engine::Rect track(gd::SettingsCard::Row row) {
        const engine::Rect c = gd::SettingsCard::controlRect(row);
        // 0.4 of the height comes off each end: a control 300 by 50 at x 100 has a track from 120,
        // 260 wide. This has to agree with the card's own slider, or a drag to 0.25 would set some
        // other volume.
        return {c.x + c.height * 0.4f, c.y, c.width - c.height * 0.8f, c.height};
    }
    void play() {
        engine::Preferences::setInt("Help", 1);
        loadGame();
        press("PlayButton");
        ASSERT_EQ(gd::RUNNING, state());
        // Puts the generation manager's delay far beyond the length of a test, so that nothing new
        // is generated while the settings are measured.
        status()->_aiGenerationManager->_delay = 1e9f;
        ctx.step(2);
    }
};

TEST_F(PlayerSettingsTest, TheColourBlindAidMarksEveryEggWithItsOwnShapeFacingTheCamera) {
    play();
    const char* eggs[] = {"Eggs/EggRed", "Eggs/EggBlue", "Eggs/EggWhite", "Eggs/EggGreen", "Eggs/EggPink"};
    // The marks must exist while the aid is off, because the result of find is dereferenced; off
    // means only that the renderer is disabled.
    auto mark = [](const char* egg) {
        return GameObject::find(std::string(egg) + "/Mark")->getComponent<engine::MeshRenderer>();
    };
    for (const char* egg : eggs) EXPECT_FALSE(mark(egg)->enabled()) << egg << ": off by default";
    gd::PlayerSettings::set(gd::PlayerSetting::ColourAid, true);
    ctx.step(1);
    std::set<std::string> shapes;
    engine::Camera* camera = engine::Camera::main();
    for (const char* egg : eggs) {
        engine::MeshRenderer* r = mark(egg);
        EXPECT_TRUE(r->enabled()) << egg;
        // The material's name stands for the shape, so five different names in the set mean that
        // no two eggs share a mark.
        shapes.insert(r->sharedMaterial()->name());
        // worldToScreenPoint gives pixels in x and y and the distance from the camera in z. Close
        // x values put the mark on the egg, and a smaller z puts it nearer to the camera.
        const engine::Vector3 eggAt = camera->worldToScreenPoint(GameObject::find(egg)->transform().position());
        const engine::Vector3 markAt = camera->worldToScreenPoint(r->transform().position());
        EXPECT_NEAR(eggAt.x, markAt.x, 2.0f) << egg << ": on the egg";
        EXPECT_LT(markAt.z, eggAt.z) << egg << ": in front of it";
    }
    EXPECT_EQ(5u, shapes.size()) << "a shape of its own for each egg";
}

TEST_F(PlayerSettingsTest, TheCardFromTheHomeScreenSetsTheVolumesTheSwitchesAndTheLanguage) {
    using Row = gd::SettingsCard::Row;
    loadGame();
    press("SettingsButton");
    gd::SettingsCard* card = gd::SettingsCard::Instance();
    ASSERT_TRUE(card->isOpen());
    // A tap in its first half second changes nothing.
    tap(gd::SettingsCard::controlRect(Row::ReducedMotion));
    EXPECT_FALSE(gd::PlayerSettings::reducedMotion());
    // The cast drops a fraction of a frame, and the added one makes up for it, so the wait isn't
    // cut short.
    ctx.step(static_cast<int>(engine::Overlay::kSettleSeconds / kDt) + 1);

    gd::SoundManagerImplementation* sound = gd::SoundManager::Instance();
    ASSERT_TRUE(sound && sound->mBGMusicPlayer && sound->mSoundFXPlayer);
    // The value is followed through three places: the player's volume, the stored preference and
    // the source that sounds. The tolerance of 0.02 allows for the drag ending on a pixel.
    drag(track(Row::Music), 1.0f, 0.25f);
    EXPECT_NEAR(0.25f, sound->mBGMusicPlayer->Volume(), 0.02f);
    EXPECT_NEAR(0.25f, engine::Preferences::getFloat("BGVolume", 1), 0.02f) << "kept";
    EXPECT_NEAR(0.25f, sound->mBGMusicPlayer->source()->volume(), 0.02f) << "the music plays at it";
    drag(track(Row::Effects), 1.0f, 0.6f);
    EXPECT_NEAR(0.6f, engine::Preferences::getFloat("SFXVolume", 1), 0.02f);
    EXPECT_NEAR(0.6f, engine::AudioSource::oneShotVolume(), 0.02f) << "the game's effects play at it";
    // A source created after the change must carry the volume too, not just the shared value.
    EXPECT_NEAR(0.6f, engine::AudioSource::playClipAtPoint(gd::GameManager::instance->_ButtonClick, {})->volume(),
                0.02f);

    struct Switch {
        Row row;
        gd::PlayerSetting setting;
        bool before;
    };
    // `before` is the default of each switch: vibration starts on, the other three off. One tap
    // must flip it.
    for (const Switch& s : {Switch{Row::Vibration, gd::PlayerSetting::Vibration, true},
                            Switch{Row::ReducedMotion, gd::PlayerSetting::ReducedMotion, false},
                            Switch{Row::ColourAid, gd::PlayerSetting::ColourAid, false},
                            Switch{Row::LeftHanded, gd::PlayerSetting::LeftHanded, false}}) {
        EXPECT_EQ(s.before, gd::PlayerSettings::get(s.setting));
        tap(gd::SettingsCard::controlRect(s.row));
        EXPECT_EQ(!s.before, gd::PlayerSettings::get(s.setting)) << gd::PlayerSettings::key(s.setting);
        // The stored number is the new state, so vibration, on before, is kept as 0 and the others
        // as 1. The fallback of -1 shows up if the tap stored nothing.
        EXPECT_EQ(s.before ? 0 : 1, engine::Preferences::getInt(gd::PlayerSettings::key(s.setting), -1));
    }
    // The language: the device's, then each in turn.
    EXPECT_EQ("", gd::Strings::chosen());
    tap(gd::SettingsCard::controlRect(Row::Language));
    EXPECT_EQ("en", gd::Strings::chosen());
    tap(gd::SettingsCard::controlRect(Row::Language));
    EXPECT_EQ("de", gd::Strings::language());
    EXPECT_EQ(gd::Strings::text("home.best_score"), textOf("BestLabel")) << "the screen under it follows";
    for (const engine::Rect& r : {gd::SettingsCard::controlRect(Row::Music),
                                  gd::SettingsCard::controlRect(Row::Vibration), gd::SettingsCard::closeButtonRect()})
        EXPECT_GE(std::min(r.width, r.height), 44.0f) << "a finger's size";
    backKey();
    EXPECT_FALSE(card->isOpen());
    EXPECT_EQ("MyMainPage(Clone)", screenName());
}

TEST_F(PlayerSettingsTest, ThePauseScreenOpensTheCardToo) {
    play();
    press("PauseButton");
    ASSERT_TRUE(settle());
    ASSERT_EQ("PauseScreen(Clone)", screenName());
    press("SettingsButton");
    EXPECT_TRUE(gd::SettingsCard::Instance()->isOpen());
    // Opening the card must not resume the game under it.
    EXPECT_EQ(gd::PAUSED, state());
}

TEST_F(PlayerSettingsTest, ReducedMotionShakesNothingHoldsNothingAndPopsUpGently) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        // Each pass starts afresh, so the shake and pop-ups of full motion can't leak into the
        // reduced pass. The restart is followed by the same host set-up as in the constructor, and
        // the setting is in place before play() loads the scene.
        ctx.restart();
        gd::ExternalInterfaceHandler::resetProcessState();
        gd::installDesktopVariant();
        gd::PlayerSettings::set(gd::PlayerSetting::ReducedMotion, reduced);
        play();
        gd::ImpactFeedback* feel = gd::ImpactFeedback::instance.get();
        ASSERT_NE(nullptr, feel);
        feel->OnEggCracked();
        ctx.step(3);
        // One line serves both passes: the shake must be above zero with full motion and exactly
        // zero with reduced motion.
        EXPECT_EQ(!reduced, feel->shake().magnitude() > 0.0f) << "the camera shake";
        feel->OnFlick({0, 2, 20});
        // Read straight after the flick, with no frame between, as the hold begins at once and is
        // short.
        EXPECT_EQ(!reduced, feel->holding()) << "the hit-stop";
        // Frames for the hold to pass, so that it can't delay the pop-up measured next.
        ctx.step(10);
        status()->_scoreManager->DisplayScore({640, 360, 0}, false);
        ctx.step(1);
        GameObject* popUp = ctx.first("Score100(Clone)");
        ASSERT_NE(nullptr, popUp);
        auto* m = popUp->getComponent<gd::ScoreTextureMovement>();
        // A start scale of 1 means that the pop-up doesn't grow into its size; with full motion it
        // must start at another scale.
        EXPECT_EQ(reduced, m->_startScale == 1.0f) << "shown at its size at once";
        EXPECT_NEAR(reduced ? 0.06f : 0.12f, m->_speed, 1e-4f) << "rising at half the speed";
    }
}

TEST_F(PlayerSettingsTest, APulseAtAFlickALongerOneAtACrackAndNoneWhenVibrationIsOff) {
    play();
    gd::ImpactFeedback* feel = gd::ImpactFeedback::instance.get();
    // The desktop has no motor, so the log line is the evidence of a pulse: 15 ms for the flick
    // and 60 ms for the crack.
    engine::LogCapture log;
    feel->OnFlick({0, 2, 20});
    feel->OnEggCracked();
    EXPECT_TRUE(log.contains("Device: no vibration motor here; would vibrate for 15 ms"));
    EXPECT_TRUE(log.contains("Device: no vibration motor here; would vibrate for 60 ms"));
    // Drops the lines of the first two pulses, which would otherwise make the check for "vibrate"
    // fail.
    log.clear();
    gd::PlayerSettings::set(gd::PlayerSetting::Vibration, false);
    feel->OnFlick({0, 2, 20});
    feel->OnEggCracked();
    EXPECT_FALSE(log.containsPart("vibrate"));
    // On Android the host vibrates.
    gd::PlayerSettings::set(gd::PlayerSetting::Vibration, true);
    engine::RecordingHostBridge& host = ctx.hostCalls();
    ctx.restart();
    gd::ExternalInterfaceHandler::resetProcessState();
    gd::installDesktopVariant();
    play();
    // Empties the record of calls made while the game loaded, so the comparison below sees the
    // crack's pulse alone and would also catch a second call.
    host.take();
    gd::ImpactFeedback::instance->OnEggCracked();
    EXPECT_EQ(std::vector<std::string>{"vibrate(int 60)"}, host.take());
}

TEST_F(PlayerSettingsTest, LeftHandedThePowerUpButtonIsInTheLowerLeftCorner) {
    // One in stock before the game starts, so that the power-up's button is active and has a place
    // to measure.
    gd::SuperFlickManager::setStock(1);
    play();
    GameObject* icon = GameObject::find("SuperFlick/AttemptIcon");
    ASSERT_TRUE(icon && icon->activeInHierarchy());
    const engine::Rect right = icon->getComponent<engine::Image>()->screenRect();
    gd::PlayerSettings::set(gd::PlayerSetting::LeftHanded, true);
    ctx.step(1);
    const engine::Rect left = icon->getComponent<engine::Image>()->screenRect();
    // The button is mirrored about the middle of the screen: on a width of 1280, a centre at 1200
    // moves to 80. Its height stays the same.
    EXPECT_NEAR(static_cast<float>(engine::Screen::width()) - right.center().x, left.center().x, 1.0f);
    EXPECT_NEAR(right.center().y, left.center().y, 1.0f);
    // Switching back must restore the first place exactly, so the mirroring can't build up from
    // one change to the next.
    gd::PlayerSettings::set(gd::PlayerSetting::LeftHanded, false);
    ctx.step(1);
    EXPECT_NEAR(right.center().x, icon->getComponent<engine::Image>()->screenRect().center().x, 1.0f);
}

} // namespace
} // namespace screentest
