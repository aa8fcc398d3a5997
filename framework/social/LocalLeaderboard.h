// LocalLeaderboard: the desktop's stand-in for the game service's leaderboard. Scores sent with
// Send_Score are kept in the preference store ("LocalBestScores": the ten best with their
// dates; games that scored nothing are not kept), and Show_Score opens a card listing them, an
// overlay (engine/ui/Overlay.h) drawn over the game until closed by its close button or the back
// key; while it is open no press reaches anything under it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

namespace gd {

class LocalLeaderboard : public engine::Component {
public:
    static void describe(engine::Describe<LocalLeaderboard>& d);

    struct Entry {
        double score = 0;
        std::string date; // ISO 8601 UTC
        bool operator==(const Entry&) const = default;
    };
    static constexpr std::size_t kKept = 10;

    // Made on first use on the persistent object "LocalLeaderboard".
    static LocalLeaderboard* Instance();

    // Records a Send_Score text ("board_score" or "score", an integer or decimal score); a text
    // without a valid score is logged and ignored, and a score not above 0 is not kept. Keeps the
    // ten best, best first; a tie keeps the earlier game above.
    static void recordScoreText(const std::string& text);
    static void record(double score);
    // The stored list, best first (empty, with a log line, when the stored text is damaged);
    // entries not above 0 stored by earlier versions are left out.
    static std::vector<Entry> entries();

    bool isOpen() const { return open_; }
    void Open();
    void Close();
    void onGUI() override;

    // The card's close button (GUI pixels, origin top-left) on the current screen.
    static engine::Rect closeButtonRect();

private:
    bool open_ = false;
    std::shared_ptr<engine::Texture> white_, panel_, close_, closePressed_;
    static inline engine::ContextRef<LocalLeaderboard> instance_;
};

} // namespace gd
