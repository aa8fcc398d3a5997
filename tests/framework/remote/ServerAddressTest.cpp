// Where the documents are read: each document's own setting wins, else the game's server
// ("serverBaseUrl", trailing slashes dropped), else nowhere.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Settings.h"
#include "framework/remote/ServerAddress.h"

// Each row replaces the settings as a whole, so nothing carries over from the row before. Serves
// as a table of one server address and one own address against three expected results.
TEST(ServerAddress, OwnSettingsWinThenTheServerThenNothing) {
    // `own` goes to all three document keys at once, so a row that sets it expects the same text
    // three times, unchanged and with no path added.
    struct Case {
        const char *base, *own, *adStatus, *deviceBase, *serverData;
    };
    const Case cases[] = {
        {"", "", "", "", ""},
        {"http://127.0.0.1:8787", "", "http://127.0.0.1:8787/v1/docs/ads/status.json",
         "http://127.0.0.1:8787/v1/docs/response/", "http://127.0.0.1:8787/v1/docs/config/gobbledorf.json"},
        {"https://games.example/score//", "", "https://games.example/score/v1/docs/ads/status.json",
         "https://games.example/score/v1/docs/response/", "https://games.example/score/v1/docs/config/gobbledorf.json"},
        {"http://127.0.0.1:8787", "https://own.example/x", "https://own.example/x", "https://own.example/x",
         "https://own.example/x"},
        {"", "https://own.example/x", "https://own.example/x", "https://own.example/x", "https://own.example/x"},
    };
    for (const Case& c : cases) {
        engine::Settings::reset({{"serverBaseUrl", c.base},
                                 {"adStatusUrl", c.own},
                                 {"deviceStatusBaseUrl", c.own},
                                 {"serverDataUrl", c.own}});
        SCOPED_TRACE(std::string(c.base) + " | " + c.own);
        EXPECT_EQ(gd::ServerAddress::adStatus(), c.adStatus);
        EXPECT_EQ(gd::ServerAddress::deviceStatusBase(), c.deviceBase);
        EXPECT_EQ(gd::ServerAddress::serverData(), c.serverData);
    }
    // The document keys are absent here, not empty as in the table.
    engine::Settings::reset({{"serverBaseUrl", "http://h:1/"}});
    EXPECT_EQ(gd::ServerAddress::base(), "http://h:1");
    EXPECT_EQ(gd::ServerAddress::api("players"), "http://h:1/v1/players");
    // With an empty object even "serverBaseUrl" is absent, and api() must give an empty string,
    // not a bare "/v1/players".
    engine::Settings::reset(nlohmann::json::object());
    EXPECT_EQ(gd::ServerAddress::api("players"), "") << "offline: no address at all";
}
