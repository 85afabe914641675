#include "platform/InstallSettings.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using cuevora::test::TempDir;
using platform::InstallSettingStatus;

namespace {

// Points the readers at a settings file in a temporary folder for one test.
class InstallSettingsFile : public ::testing::Test {
protected:
    void SetUp() override { platform::setInstallSettingsPath(dir.path() / "installation.json"); }
    void TearDown() override { platform::setInstallSettingsPath({}); }
    void write(const std::string& text) { dir.write("installation.json", text); }

    TempDir dir;
};

}  // namespace

TEST_F(InstallSettingsFile, AnswersAsARegistryReadDoes) {
    struct Case {
        const char* file;  // null: no file at all
        const char* name;
        std::size_t buffer;
        InstallSettingStatus status;
        std::string bytes;
    };
    const std::string long1023(1023, 'a');
    const std::string long1024(1024, 'a');
    const Case cases[] = {
        {nullptr, "WorkDir", 1024, InstallSettingStatus::NoFile, ""},
        {"{\"WorkDir\": \"/opt/cuevora/bin\"}", "WorkDir", 1024, InstallSettingStatus::Found, "/opt/cuevora/bin"},
        {"{\"Version\": \"1.10.4\"}", "WorkDir", 1024, InstallSettingStatus::Missing, ""},
        {"{\"WorkDir\": \"\"}", "WorkDir", 1024, InstallSettingStatus::Found, ""},
        {"not json", "WorkDir", 1024, InstallSettingStatus::Unreadable, ""},
        {"[\"WorkDir\"]", "WorkDir", 1024, InstallSettingStatus::Unreadable, ""},
        {"{\"WorkDir\": {\"a\": 1}}", "WorkDir", 1024, InstallSettingStatus::Unreadable, ""},
        {"{\"WorkDir\": -4}", "WorkDir", 1024, InstallSettingStatus::Unreadable, ""},
        {"{\"debug_online\": 1579197656}", "debug_online", 64, InstallSettingStatus::Found,
         std::string("\xD8\xA4\x20\x5E", 4)},
        {"{\"debug_online\": 4294967296}", "debug_online", 64, InstallSettingStatus::Found,
         std::string("\0\0\0\0\1\0\0\0", 8)},
        {"{\"debug_online\": 4294967296}", "debug_online", 4, InstallSettingStatus::TooLarge, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        std::filesystem::remove(dir.path() / "installation.json");
        if (c.file) write(c.file);
        const platform::InstallSetting setting = platform::readInstallSetting(c.name, c.buffer);
        EXPECT_EQ(setting.status, c.status);
        EXPECT_EQ(setting.bytes, c.bytes);
        EXPECT_EQ(setting.isText, c.status == InstallSettingStatus::Found && c.name == std::string("WorkDir"));
    }

    // A text needs room for its terminating zero, as in the registry's buffer.
    write("{\"WorkDir\": \"" + long1023 + "\"}");
    EXPECT_EQ(platform::readInstallSetting("WorkDir", 1024).status, InstallSettingStatus::Found);
    write("{\"WorkDir\": \"" + long1024 + "\"}");
    EXPECT_EQ(platform::readInstallSetting("WorkDir", 1024).status, InstallSettingStatus::TooLarge);
}

TEST_F(InstallSettingsFile, AFolderInPlaceOfTheFileIsUnreadable) {
    std::filesystem::create_directory(dir.path() / "installation.json");
    EXPECT_EQ(platform::readInstallSetting("WorkDir", 1024).status, InstallSettingStatus::Unreadable);
}

TEST(InstallSettings, TheFileLiesInTheProgramFolderUnlessChosen) {
    EXPECT_EQ(platform::installSettingsPath().filename(), "installation.json");
    EXPECT_EQ(platform::installSettingsPath().parent_path(), platform::programFolder());
}

TEST_F(InstallSettingsFile, AWrittenValueReplacesTheFileWhole) {
    EXPECT_EQ(platform::writeInstallSetting("Version", "1.2.0"), InstallSettingStatus::NoFile);
    write("[1, 2]");
    EXPECT_EQ(platform::writeInstallSetting("Version", "1.2.0"), InstallSettingStatus::Unreadable);
    EXPECT_EQ(cuevora::test::readFile(dir.path() / "installation.json"), "[1, 2]");

    write(R"({"WorkDir": "/opt/cuevora", "Version": "1.1.0", "debug_online": 1})");
    EXPECT_EQ(platform::writeInstallSetting("Version", "1.2.0"), InstallSettingStatus::Found);
    EXPECT_EQ(platform::readInstallSetting("Version", 64).bytes, "1.2.0");
    EXPECT_EQ(platform::readInstallSetting("WorkDir", 64).bytes, "/opt/cuevora");
    EXPECT_EQ(platform::readInstallSetting("debug_online", 64).bytes, std::string("\1\0\0\0", 4));
    EXPECT_EQ(platform::writeInstallSetting("Channel", "beta"), InstallSettingStatus::Found);
    EXPECT_EQ(platform::readInstallSetting("Channel", 64).bytes, "beta");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "installation.json.tmp"));
}
