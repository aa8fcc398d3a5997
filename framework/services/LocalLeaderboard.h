// LocalLeaderboard: the desktop's stand-in for the game service's leaderboard. Scores sent with
// Send_Score are kept in the preference store ("LocalBestScores": the ten best with their
// dates), and Show_Score opens a card listing them, drawn over the game until closed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"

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
    // without a valid score is logged and ignored. Keeps the ten best, best first; a tie keeps
    // the earlier game above.
    static void recordScoreText(const std::string& text);
    static void record(double score);
    // The stored list, best first (empty, with a log line, when the stored text is damaged).
    static std::vector<Entry> entries();

    bool isOpen() const { return open_; }
    void Open() { open_ = true; }
    void Close() { open_ = false; }
    void onGUI() override;

private:
    bool open_ = false;
    std::shared_ptr<engine::Texture> white_;
    static inline engine::Ref<LocalLeaderboard> instance_;
};

} // namespace gd
