// The privacy-policy link: only absolute http and https addresses reach the browser, 0.1 s
// after the press; anything else is refused with a log line naming the address and the reason.
#include "tests/game/ScreenDriver.h"

namespace screentest {
namespace {

// The address rule is tested on its own through a table fed to refusalReason, where an empty
// reason means accepted. The scene tests then press the link in the loaded game and look at the
// addresses that arrived in opened and at the captured log. The last test applies the same rule to
// the address in the settings file that ships with the game.
struct AddressCase {
    const char* address;
    const char* refusal; // "" when accepted
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, RefusalReason) {
    // The address is added to the message because the cases have no names of their own.
    EXPECT_EQ(GetParam().refusal, gd::ExternalBrowser::refusalReason(GetParam().address)) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTest,
    ::testing::Values(
        AddressCase{"https://korvangames.com/privacy-policy/", ""},
        AddressCase{"http://example.org/privacy-policy/", ""}, AddressCase{"HTTPS://Example.org/privacy-policy/", ""},
        AddressCase{"https://example.org:8443/privacy-policy/?lang=en#top", ""}, AddressCase{"", "no address is set"},
        AddressCase{"file:///etc/passwd", "not an http or https address"},
        AddressCase{"javascript:alert(1)", "not an http or https address"},
        AddressCase{"ftp://example.org/policy", "not an http or https address"},
        AddressCase{"mailto:privacy@example.org", "not an http or https address"},
        AddressCase{"example.org/privacy-policy/", "not an http or https address"},
        AddressCase{"/usr/bin/xterm", "not an http or https address"},
        AddressCase{"https://", "the address has no host"},
        AddressCase{"https:///privacy-policy/", "the address has no host"},
        AddressCase{"https://user:pw@example.org/", "the address carries user details"},
        AddressCase{"https://example.org/a b", "the address contains a space or a control character"},
        AddressCase{"https://example.org/\n--flag", "the address contains a space or a control character"}));

TEST_F(ScreensTest, PrivacyPolicyOpensTheSettingsAddressATenthOfASecondLater) {
    engine::Settings::set("privacyPolicyUrl", "https://example.org/privacy-policy/");
    loadGame();
    press("PrivacyButton");
    ASSERT_EQ("PrivacyScreen(Clone)", screenName());
    ASSERT_TRUE(settle());
    // Capturing starts once the screen has settled, so the log holds what follows the press.
    engine::LogCapture log;
    const Vector2 at = centreOf("PrivacyPolicy");
    engine::Input::injectPointer(engine::PointerPhase::Down, at);
    ctx.step(1);
    // The click is handled at the start of the next frame, before its time advances.
    const float pressedAt = engine::Time::time();
    // The release is stepped by hand, not through press, so that the clock can be read just before
    // the frame that handles the click. The wait that follows gives up after one second, so a link
    // that never opens fails the size check and does not hang the test.
    engine::Input::injectPointer(engine::PointerPhase::Up, at);
    ctx.step(1);
    while (opened.empty() && engine::Time::time() < pressedAt + 1) ctx.step(1);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ("https://example.org/privacy-policy/", opened[0]);
    EXPECT_GE(engine::Time::time() - pressedAt + 1e-4f, 0.1f) << "not before 0.1 s";
    // The delay can only end on a frame boundary, hence up to two frames of lateness are accepted.
    EXPECT_LE(engine::Time::time() - pressedAt, 0.1f + 2 * kDt);
    EXPECT_TRUE(log.contains("browser: opening https://example.org/privacy-policy/"));
}

TEST_F(ScreensTest, PrivacyPolicyRefusesAnAddressThatIsNotAWebPage) {
    engine::Settings::set("privacyPolicyUrl", "file:///etc/passwd");
    loadGame();
    show("PrivacyScreen");
    engine::LogCapture log;
    press("PrivacyPolicy");
    // An accepted address opens with a delay, so an empty list right after the press would prove
    // nothing.
    ctx.step(30);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.contains("browser: refused to open 'file:///etc/passwd': not an http or https address"));
    EXPECT_EQ("PrivacyScreen(Clone)", screenName());
}

TEST_F(ScreensTest, TheShippedSettingIsAnHttpsPrivacyPolicyPage) {
    std::vector<std::string> warnings;
    // An empty return value means the file was loaded; otherwise the test stops before reading a
    // setting from it.
    ASSERT_EQ("", engine::Settings::load(std::filesystem::path(GD_CONTENT_DIR) / "settings.json", {}, warnings));
    const std::string address = engine::Settings::getString("privacyPolicyUrl");
    EXPECT_EQ("", gd::ExternalBrowser::refusalReason(address));
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. It is stricter than refusalReason, which also accepts http.
    EXPECT_EQ(0u, address.rfind("https://", 0));
    EXPECT_NE(std::string::npos, address.find("/privacy-policy/"));
}

} // namespace
} // namespace screentest
