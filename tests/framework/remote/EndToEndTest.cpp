// End to end: the real program, started with settings that point at a loopback document store,
// reaches the game scene, records the install, reads the server document, and after a game
// over the events file holds the level and session events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "RestStore.h"

namespace {

// Runs the built program as a child process against a loopback document store and judges it by
// what it leaves behind: its log, its summary, its events file and the changed store record. The
// test first fills a private directory and the store, then starts the program through the shell
// and waits for it to end before reading. readFile returns an empty string for a file that cannot
// be opened, so a search for expected text then fails.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(EndToEnd, ProgramReachesTheGameRecordsTheInstallAndReportsMilestones) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and the removal clears what an earlier process
    // with the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("gd_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "gobbledorf");
    const std::string deviceId = "0123456789abcdef0123456789abcdef";
    // Storing the identifier beforehand makes the record's path in the store predictable. The
    // temporary stream closes at the end of the statement, so the file is complete before the
    // program starts.
    std::ofstream(dir / "gobbledorf" / "device-id") << deviceId << "\n";

    gdtest::RestStore store;
    store.put("ads/status", {{"ads", true}});
    store.put("response/" + deviceId + "/gobbledorf", {{"clicked", true}, {"installed", false}});
    store.put("config/gobbledorf", {{"SingularAPIKey", "e2e-key-7f3a"},
                                    {"SingularSecretKey", "e2e-secret-91bc"},
                                    {"Time", 59},
                                    {"SingularAdCount", 0},
                                    {"AdjustTime", 59},
                                    {"AdjustAdCount", 0},
                                    {"AdjustId", "e2etoken"},
                                    {"URL", "https://share.example/"}});
    nlohmann::json settings = {{"firstScene", "Loading"},
                               {"adStatusUrl", store.baseUrl() + "ads/status.json"},
                               {"deviceStatusBaseUrl", store.baseUrl() + "response/"},
                               {"serverDataUrl", store.baseUrl() + "config/gobbledorf.json"}};
    std::ofstream(dir / "settings.json") << settings.dump();

    // Single quotes keep paths with spaces whole in the shell. XDG_DATA_HOME makes the program use
    // the prepared directory, and both output streams end up in summary.json.
    std::string command = "XDG_DATA_HOME='" + dir.string() + "' '" + GD_PROGRAM +
                          "' --headless --size 160x120 --autoplay" +
                          " --seed 7 --dt 0.0166667 --games 1 --seconds 3600 --summary --log '" +
                          (dir / "run.log").string() + "' --prefs '" + (dir / "prefs.db").string() + "' --settings '" +
                          (dir / "settings.json").string() + "' > '" + (dir / "summary.json").string() + "' 2>&1";
    int rc = std::system(command.c_str());
    std::string log = readFile(dir / "run.log");
    ASSERT_EQ(rc, 0) << readFile(dir / "summary.json");

    EXPECT_NE(log.find("scene 'Loading' loaded"), std::string::npos);
    // The newlines on both sides demand a line that is exactly True, not the word inside another
    // message.
    EXPECT_NE(log.find("\nTrue\n"), std::string::npos) << "the ads member was read";
    EXPECT_NE(log.find("WWW Ok!: "), std::string::npos);
    EXPECT_EQ(store.get("response/" + deviceId + "/gobbledorf"),
              (nlohmann::json{{"clicked", true}, {"installed", true}}));
    EXPECT_NE(log.find("Greeneye"), std::string::npos);
    // Finding no key counts for something only because the searches above showed that the log was
    // really read.
    EXPECT_EQ(log.find("e2e-key-7f3a"), std::string::npos);
    EXPECT_EQ(log.find("e2e-secret-91bc"), std::string::npos);

    std::string summary = readFile(dir / "summary.json");
    // Other output may come before the summary, so parsing starts at the last opening brace. This
    // works only while the summary holds no nested object.
    auto line = summary.substr(summary.rfind('{'));
    // With exceptions turned off, bad text gives a discarded value, which fails the object check
    // and prints the whole output.
    auto s = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(s.is_object()) << summary;
    EXPECT_EQ(s["scene"], "Gobbledorf");
    ASSERT_GE(s["games"].get<int>(), 1) << "a game over is needed for the counting";

    std::string events = readFile(dir / "gobbledorf" / "service-events.jsonl");
    EXPECT_NE(events.find(R"("value":"level_reached_1")"), std::string::npos) << events;
    EXPECT_NE(events.find(R"("value":"session_reached_1")"), std::string::npos) << events;
    // The events are searched as raw text, so the order of members within a line matters here.
    EXPECT_NE(events.find(R"("service":"Singular","time")"), std::string::npos) << events;
    EXPECT_NE(events.find(R"("value":"e2etoken production")"), std::string::npos) << events;
    // Reached only when no assertion has ended the test, so after such a failure the directory
    // stays for inspection.
    fs::remove_all(dir);
}
