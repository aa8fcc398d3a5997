// LocalLeaderboard: the desktop's stand-in for the game service's leaderboard. Scores sent with
// Send_Score are kept in the preference store ("LocalBestScores": the ten best with their
// dates; games that scored nothing are not kept), and Show_Score opens a card listing them, an
// overlay (engine/ui/Overlay.h) drawn over the game until closed by its close button or the back
// key; while it is open no press reaches anything under it.
//
// With online play (an OnlineClient) the card has tabs: this device (the list above), today's
// board and the all-time board of the game's server, each the top 10 with names and, when the
// player is further down, the scores around the player's own; "loading" until a board comes and
// "offline" when it cannot, neither of which holds the card open; and the player's name with a
// button that changes it (NamePrompt).
#pragma once

#include <string>
#include <vector>

#include "framework/online/OnlineClient.h"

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

    // With online play: the tabs, and the online board each shows ("" for this device).
    enum class Tab { Device, Today, AllTime };
    static constexpr Tab kTabs[] = {Tab::Device, Tab::Today, Tab::AllTime};
    static const char* boardOf(Tab tab);
    Tab tab() const { return tab_; }
    void showTab(Tab tab) { tab_ = tab; }
    static engine::Rect tabRect(Tab tab);
    static engine::Rect nameButtonRect();

    // One row of an online board as the card lists it: an entry (the player's own marked), or
    // the gap between the top and the scores around the player.
    struct Row {
        BoardEntry entry;
        bool mine = false;
        bool gap = false;
    };
    // At most 11 rows: the top 10 when the player is among them (or not on the board), else the
    // top 7, a gap and the player's entry with its neighbours.
    static std::vector<Row> rowsOf(const Board& board, const std::string& playerId);

private:
    void drawDevice(float top, float rowH);
    void drawBoard(const std::string& name, float top);
    bool open_ = false;
    int openedFrame_ = -1;
    Tab tab_ = Tab::Device;
    std::shared_ptr<engine::Texture> white_, panel_, close_, closePressed_;
    static inline engine::ContextRef<LocalLeaderboard> instance;
};

} // namespace gd
