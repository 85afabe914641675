#include "foundation/Backups.h"
#include "foundation/TextUtils.h"
#include "support/RegistroCapturado.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using cuevora::test::readFile;
using cuevora::test::TempDir;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

const auto always = [] { return true; };

}  // namespace

TEST(Backups, FullSetDropsTheOldestAndShiftsTheRest) {
    TempDir folder;
    folder.write("profile.json", "now");
    for (int i = 1; i <= 5; ++i) folder.write("profile.json." + std::to_string(i), "v" + std::to_string(i));
    const std::wstring path = (folder.path() / "profile.json").wstring();

    cuevora::test::RegistroCapturado registro;
    testing::internal::CaptureStdout();
    backupFile(path, 5, always);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string said = registro.texto();

    EXPECT_EQ(readFile(folder.path() / "profile.json.1"), "now");
    EXPECT_EQ(readFile(folder.path() / "profile.json.2"), "v1");
    EXPECT_EQ(readFile(folder.path() / "profile.json.5"), "v4");
    EXPECT_EQ(namesIn(folder.path()).size(), 6u);  // the file and five backups; old v5 is gone
    EXPECT_EQ(said, "Backup created: " + (folder.path() / "profile.json.1").string() + "\n");
}

TEST(Backups, NumbersOrderNumericallyNotAlphabetically) {
    TempDir folder;
    folder.write("p.json", "now");
    folder.write("p.json.9", "nine");
    folder.write("p.json.10", "ten");
    cuevora::test::RegistroCapturado registro;
    backupFile((folder.path() / "p.json").wstring(), 20, always);
    EXPECT_EQ(registro.texto(), "Backup created: " + (folder.path() / "p.json.1").string() + "\n");
    EXPECT_EQ(readFile(folder.path() / "p.json.11"), "ten");
    EXPECT_EQ(readFile(folder.path() / "p.json.10"), "nine");
    EXPECT_EQ(readFile(folder.path() / "p.json.1"), "now");
    EXPECT_FALSE(fs::exists(folder.path() / "p.json.9"));
}

TEST(Backups, MoreBackupsThanTheMaximumAreCutDown) {
    TempDir folder;
    folder.write("s.dat", "now");
    for (int i = 1; i <= 7; ++i) folder.write("s.dat." + std::to_string(i), "v" + std::to_string(i));
    cuevora::test::RegistroCapturado registro;
    backupFile((folder.path() / "s.dat").wstring(), 3, always);
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"s.dat", "s.dat.1", "s.dat.2", "s.dat.3"}));
    EXPECT_EQ(readFile(folder.path() / "s.dat.3"), "v2");
}

TEST(Backups, OnlyLiteralNumberedNamesAreTouched) {
    TempDir folder;
    folder.write("profile.json", "now");
    folder.write("profile.json.1", "old");
    const std::set<std::string> others = {"profileXjson.3", "profile.json.bak", "profile.json.1a", "profile.json.1.2",
                                          "other.json.1",   "profile.json.",    "profile.json.-1", "xprofile.json.2"};
    for (const auto& name : others) folder.write(name, name);
    cuevora::test::RegistroCapturado registro;
    backupFile((folder.path() / "profile.json").wstring(), 1, always);
    for (const auto& name : others) EXPECT_EQ(readFile(folder.path() / name), name);
    EXPECT_EQ(readFile(folder.path() / "profile.json.1"), "now");
    EXPECT_EQ(namesIn(folder.path()).size(), others.size() + 2);

    const auto listed = listBackups(folder.path().wstring(), L"profile.json");
    EXPECT_EQ(listed, std::vector<std::wstring>{L"profile.json.1"});
}

TEST(Backups, ConditionAndMissingFileStopWithTheirMessagesInTheLog) {
    TempDir folder;
    folder.write("a.json", "now");
    const std::wstring path = (folder.path() / "a.json").wstring();
    cuevora::test::RegistroCapturado registro;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    backupFile(path, 5, [] { return false; });
    EXPECT_EQ(registro.texto(),
              "Condition not met. Backup not created for: " + (folder.path() / "a.json").string() + "\n");
    EXPECT_EQ(namesIn(folder.path()).size(), 1u);

    registro.vaciar();
    backupFile((folder.path() / "gone.json").wstring(), 5, always);
    EXPECT_EQ(registro.texto(), "File does not exist: " + (folder.path() / "gone.json").string() + "\n");

    // A file saved for the first time: its writer's condition finds nothing to keep, and there
    // is nothing to say.
    registro.vaciar();
    backupFile((folder.path() / "new.json").wstring(), 5, [] { return false; });
    EXPECT_EQ(registro.texto(), "");
    // Nothing of it reaches the terminal.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_THROW(backupFile(path, 5, std::function<bool()>()), std::bad_function_call);
}

TEST(Backups, AFileWithoutFolderIsBackedUpInTheWorkFolder) {
    TempDir folder;
    folder.write("controls.json", "keys");
    cuevora::test::WorkFolderScope work(folder.path());
    cuevora::test::RegistroCapturado registro;
    backupFile(L"controls.json", 5, always);
    EXPECT_EQ(readFile(folder.path() / "controls.json.1"), "keys");
}

TEST(Backups, NonAsciiNamesAndAZeroMaximum) {
    TempDir folder;
    folder.write("jugador \xC3\xB1.json", "now");
    folder.write("jugador \xC3\xB1.json.1", "old");
    cuevora::test::RegistroCapturado registro;
    backupFile(utf8ToWide((folder.path() / "jugador \xC3\xB1.json").string()), 0, always);  // kept as one backup
    EXPECT_EQ(readFile(folder.path() / "jugador \xC3\xB1.json.1"), "now");
    EXPECT_EQ(namesIn(folder.path()).size(), 2u);
}

TEST(Backups, NumberComparisonNeverThrows) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool greater;
    } cases[] = {
        {L"n.10", L"n.9", true},  {L"n.9", L"n.10", false},  {L"n.01", L"n.1", false},
        {L"n.1", L"n.01", false}, {L"n.99999999999999999999", L"n.2147483648", true},
        {L"n.3", L"n.x", true},   {L"n.x", L"n.3", false},   {L"n", L"n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(backupNumberGreater(c.a, c.b), c.greater);

    TempDir folder;
    folder.write("big", "now");
    folder.write("big.99999999999999999999", "huge");
    cuevora::test::RegistroCapturado registro;
    backupFile((folder.path() / "big").wstring(), 5, always);
    EXPECT_EQ(readFile(folder.path() / "big.100000000000000000000"), "huge");
}

TEST(Backups, RenamingNeverReplacesAFile) {
    TempDir folder;
    folder.write("a", "A");
    folder.write("b", "B");
    const std::wstring a = (folder.path() / "a").wstring(), b = (folder.path() / "b").wstring();
    testing::internal::CaptureStderr();
    renameFile(a, b);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error renaming file: " + (folder.path() / "a").string() + " to " + (folder.path() / "b").string() + "\n");
    EXPECT_EQ(readFile(folder.path() / "b"), "B");
    renameFile(a, (folder.path() / "c").wstring());
    EXPECT_EQ(readFile(folder.path() / "c"), "A");
    EXPECT_FALSE(fs::exists(folder.path() / "a"));
}

TEST(Backups, FileSizesAndUnreadableFolders) {
    TempDir folder;
    folder.write("five", std::string(5000, 'x'));
    EXPECT_EQ(getFileAttributesInfo((folder.path() / "five").wstring()), 5000);
    testing::internal::CaptureStderr();
    EXPECT_EQ(getFileAttributesInfo((folder.path() / "none").wstring()), -1);
    EXPECT_EQ(listBackups((folder.path() / "nowhere").wstring(), L"x"), std::vector<std::wstring>{});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Unable to retrieve file attributes for: " + (folder.path() / "none").string() +
                  "\nError opening directory: " + (folder.path() / "nowhere").string() + "\n");
}
