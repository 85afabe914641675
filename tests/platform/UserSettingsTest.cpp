/*
 * These tests write and read single text settings in a JSON file below a temporary folder. The
 * fixture redirects the process-wide settings path before each test and clears it afterwards, so
 * the tests stay independent. Between them they cover missing, damaged and blocked files.
 */
#include "platform/UserSettings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using cuevora::test::TempDir;

class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setUserSettingsPath(dir.path() / "Cuevora" / "settings.json"); }
    void TearDown() override { platform::setUserSettingsPath({}); }
    TempDir dir;
};

TEST_F(UserSettingsTest, WritesKeepOtherMembersAndReadBack) {
    // Nothing has been written yet, so this read meets a missing file.
    EXPECT_EQ(platform::readUserSetting("updates_server_location"), std::nullopt);
    dir.write("Cuevora/settings.json", R"({"other": "kept", "number": 3})");
    ASSERT_TRUE(platform::writeUserSetting("updates_server_location", "Asia"));
    ASSERT_TRUE(platform::writeUserSetting("updates_server_location", "America"));
    EXPECT_EQ(platform::readUserSetting("updates_server_location"), std::optional<std::string>("America"));
    EXPECT_EQ(platform::readUserSetting("other"), std::optional<std::string>("kept"));
    EXPECT_EQ(platform::readUserSetting("number"), std::nullopt);  // not a text
}

TEST_F(UserSettingsTest, DamagedOrMissingFilesReadAsNothingAndAreReplacedOnWrite) {
    for (const std::string damaged : {"not json", "[1, 2]", ""}) {
        // Each pass puts damaged text over the valid file that the previous pass's write left.
        dir.write("Cuevora/settings.json", damaged);
        EXPECT_EQ(platform::readUserSetting("updates_server_location"), std::nullopt);
        ASSERT_TRUE(platform::writeUserSetting("updates_server_location", "Europe"));
        EXPECT_EQ(platform::readUserSetting("updates_server_location"), std::optional<std::string>("Europe"));
    }
    // A folder where the file should be: the write fails and nothing is left behind.
    platform::setUserSettingsPath(dir.path() / "blocked");
    // The child folder makes "blocked" a non-empty directory, which a file cannot be renamed over.
    std::filesystem::create_directories(dir.path() / "blocked" / "x");
    EXPECT_FALSE(platform::writeUserSetting("a", "b"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "blocked.tmp"));
}

}  // namespace
