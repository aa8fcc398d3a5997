// SettingsCard: the player's settings, a card over the home or pause screen (an overlay,
// engine/ui/Overlay.h, until its close button or the back key): the music and effects volumes
// (the sound players' stored volumes; the sound button stays the quick mute), vibration, reduced
// motion, the colour-blind aid, the power-up button for the left hand (PlayerSettings) and the
// language (the string tables' choice; "system" follows the device). Each change is kept and takes
// effect at once. SettingsButton opens it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Rect.h"
#include "game/session/PlayerSettings.h"

namespace gd {

class SettingsCard final : public engine::Component {
public:
    static void describe(engine::Describe<SettingsCard>& d);

    // Made on first use on the persistent object "SettingsCard".
    static SettingsCard* Instance();

    bool isOpen() const { return open_; }
    void Open();
    void Close();
    void onGUI() override;

    // The rows, in the card's order.
    enum class Row { Music, Effects, Vibration, ReducedMotion, ColourAid, LeftHanded, Language };
    static constexpr int kRows = 7;
    // Where a row's control is (GUI pixels, origin top-left) on the current screen, and the card's
    // close button.
    static engine::Rect controlRect(Row row);
    static engine::Rect closeButtonRect();
    static engine::Rect cardRect();

    // The volumes the sliders show and set (0..1): the sound players' when the scene has them,
    // else the stored ones.
    static float volume(Row row);
    static void setVolume(Row row, float value);
    // The next language the language button offers after `code` ("" is the device's).
    static std::string nextLanguage(const std::string& code);
    // The labels of the last frame it was drawn in.
    const std::vector<engine::GUI::PlacedLabel>& labels() const { return labels_; }

private:
    void drawRow(Row row, const engine::Rect& r, float u, bool takes);
    void label(const engine::Rect& box, const std::string& text, int fontSize, engine::TextAnchor anchor,
               const engine::GUI::LabelStyle& style);
    bool open_ = false;
    std::vector<engine::GUI::PlacedLabel> labels_;
    std::shared_ptr<engine::Texture> tallPanel_, widePanel_, close_, closePressed_, on_, off_, knob_, wide_,
        widePressed_;
    static inline engine::ContextRef<SettingsCard> instance;
};

// The settings button of the home and pause screens: bind a Button's click to OpenSettings.
class SettingsButton final : public engine::Component {
public:
    static void describe(engine::Describe<SettingsButton>& d);
    void OpenSettings();
};

} // namespace gd
