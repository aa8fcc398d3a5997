// APIData: the analytics layer's configuration asset (thresholds, event names, tokens, ad unit
// identifiers, share link), loaded by name from content/config/NAME.json; and ServerData, the
// server document that replaces part of it in memory at start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"

namespace gd {

class APIData final : public engine::Asset {
public:
    bool isAdEnabled = true;
    std::int32_t SingularTime = 0, SingularAdCount = 0;
    std::string SingularAPIKey, SingularSecretKey;
    std::int32_t TenjinTime = 0, TenjinAdCount = 0;
    std::string TenjinId;
    std::int32_t KochavaTime = 0, KochavaAdCount = 0;
    std::string KochavaId;
    std::int32_t AdjustTime = 0, AdjustAdCount = 0;
    std::string AdjustId;
    std::int32_t Sandbox = 0;
    std::int32_t TestingTime = 0, TestingAdCount = 0;
    std::vector<std::int32_t> kochavaTriggerLevelReached;
    std::vector<std::string> kochavaTriggerLevelReachedEventname;
    std::vector<std::int32_t> SingularTriggerLevelReached;
    std::vector<std::string> SingularTriggerLevelReachedEventname;
    std::vector<std::int32_t> FirebaseTriggeredLevelReached;
    std::vector<std::string> FirebaseTriggeredLevelReachedEventname;
    std::vector<std::int32_t> AdjustTriggeredLevelReached;
    std::vector<std::string> AdjustTriggeredLevelReachedEventname;
    std::vector<std::int32_t> TenjinTriggeredLevelReached;
    std::vector<std::string> TenjinTriggeredLevelReachedEventname;
    std::vector<std::int32_t> SingularTriggerSessionReached;
    std::vector<std::string> SingularTriggerSessionReachedEventname;
    std::vector<std::int32_t> kochavaTriggerSessionReached;
    std::vector<std::string> kochavaTriggerSessionReachedEventname;
    std::vector<std::int32_t> FirebaseTriggeredSessionReached;
    std::vector<std::string> FirebaseTriggeredSessionReachedEventname;
    std::vector<std::int32_t> AdjustTriggeredSessionReached;
    std::vector<std::string> AdjustTriggeredSessionReachedEventname;
    std::vector<std::int32_t> TenjinSessionLevelReached;
    std::vector<std::string> TenjinTriggeredSessionReachedEventname;
    std::vector<std::int32_t> AdCount;
    std::vector<std::string> AdCountEventName;
    std::string interstitialAndroidAdID, rewardedAndroidAdID, appOpenAndroidAdID;
    std::string shareURL;

    // Reads a configuration document. Every member must be a known field of the right type;
    // the arrays read together must be of equal length. Returns "" or what was wrong (with the
    // member's name); `label` starts the message.
    std::string read(const nlohmann::json& doc, const std::string& label);
    // Registers the "api data" asset kind: NAME loads content/config/NAME.json.
    static void registerLoader();
};

// The server document's members, read by name (a member that is absent gives 0 or "").
struct ServerData {
    std::string SingularAPIKey, SingularSecretKey;
    std::int32_t Time = 0, SingularAdCount = 0;
    std::int32_t TenjinTime = 0, TenjinAdCount = 0;
    std::string TenjinId;
    std::int32_t AdjustTime = 0, AdjustAdCount = 0;
    std::string AdjustId;
    std::int32_t Sandbox = 0;
    std::string KochavaId;
    std::int32_t KochavaTime = 0, KochavaAdCount = 0;
    std::string URL;
    std::int32_t TestingCount = 0, TestingTime = 0;

    // Reads a reply body: it must be a JSON object; a known member of the wrong type or an
    // integer outside 32 bits makes the document unreadable. The members that the registration
    // and start of the two services that are started are decided on must be present: "Time",
    // "SingularAdCount", "AdjustTime" and "AdjustAdCount", or in test mode, which puts them in
    // their place, "TestingTime" and "TestingCount". Other members may be absent (0 or empty).
    // Returns nothing and sets `error`.
    static std::optional<ServerData> parse(const std::string& body, std::string& error, bool testMode = false);
    // Copies the server's fields into the asset.
    void applyTo(APIData& api) const;
};

} // namespace gd
