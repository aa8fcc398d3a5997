// Achievements: the list of what a player can earn, what they have earned, and the card that
// shows it. The list is content (content/achievements.json: each achievement's id and the number
// the game service knows it by); its names and descriptions are the string tables' keys
// "achievement.ID.title" and "achievement.ID.text". What earns one is the game's to decide; it
// calls Achievements::earn(id), which keeps it in the preference store ("Achievement_ID" = 1),
// sends Send_Achievement with its number to the host through the request interface (an Android
// host unlocks it in the game service; the desktop's stand-in logs it), and shows a short toast.
// An achievement is earned once: later calls change nothing.
//
// AchievementsCard is the desktop's stand-in for the game service's achievements page: the
// desktop request variant opens it on Show_Achievement. It lists every achievement, the earned
// ones marked, as an overlay card (engine/ui/Overlay.h) until its close button or the back key.
// It also draws the toasts. Main thread only.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Signal.h"
#include "engine/render/Texture.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Rect.h"

namespace gd {

struct Achievement {
    std::string id;
    int number = 0; // the game service's number for it (Send_Achievement)
};

namespace Achievements {

// The list, in the order the card shows it; empty (logged once) when the file is missing or bad.
std::vector<Achievement> list();
// Whether the player has earned it (kept in the preference store).
bool earned(const std::string& id);
// Earns it: stored, sent to the host, toasted, announced. False when it was earned already or is
// not on the list (logged).
bool earn(const std::string& id);
// How many of the list the player has earned.
int earnedCount();
// Emitted with the id after an achievement is earned.
engine::Signal<const std::string&>& earnedSignal();

} // namespace Achievements

class AchievementsCard final : public engine::Component {
public:
    static void describe(engine::Describe<AchievementsCard>& d);

    // Made on first use on the persistent object "AchievementsCard".
    static AchievementsCard* Instance();

    bool isOpen() const { return open_; }
    void Open();
    void Close();
    // Queues the toast of an earned achievement (shown one after another, 3 s each).
    void toast(const std::string& id);
    // The toast's text now ("" when none shows).
    std::string toastShown() const;

    void update() override;
    void onGUI() override;

    // The card and its close button (GUI pixels, origin top-left) on the current screen.
    static engine::Rect cardRect();
    static engine::Rect closeButtonRect();

    static constexpr float kToastSeconds = 3.0f;

    // The labels of the last frame it was drawn in.
    const std::vector<engine::GUI::PlacedLabel>& labels() const { return labels_; }

private:
    void drawCard();
    void label(const engine::Rect& box, const std::string& text, int fontSize, engine::TextAnchor anchor,
               const engine::GUI::LabelStyle& style);
    bool open_ = false;
    int scroll_ = 0, scrollAtPress_ = 0; // rows scrolled off the top
    std::vector<engine::GUI::PlacedLabel> labels_;
    std::deque<std::string> toasts_;
    float toastLeft_ = 0;
    std::shared_ptr<engine::Texture> tallPanel_, widePanel_, close_, closePressed_, badge_, badgeOff_;
    static inline engine::ContextRef<AchievementsCard> instance;
};

} // namespace gd
