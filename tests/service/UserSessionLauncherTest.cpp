// The launchers: the systemd-run vector that hands a start to a user's service manager, and the
// direct launcher starting a recorder program that writes down what it was given. The start in
// a real desktop session needs a logged-in user and is checked by hand.
#include "service/UserSessionLauncher.h"
#include "support/Esperas.h"
#include "support/LanzadorFalso.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace cuevora::test;

namespace {

TEST(UserSessionLauncher, TheSystemdRunVectorIsExact) {
    const std::vector<std::string> expected = {
        "systemd-run", "--user", "--machine=ana@.host", "--collect", "--quiet",
        "--working-directory=/opt/cuevora dir/bin", "--", "/opt/cuevora dir/bin/Cuevora Online",
        "--server", "h", "--online_pass", "a b --profile x"};
    EXPECT_EQ(systemdRunArguments("ana", "/opt/cuevora dir/bin/Cuevora Online",
                                  {"--server", "h", "--online_pass", "a b --profile x"}, "/opt/cuevora dir/bin"),
              expected);
    const std::vector<std::string> noArguments = {
        "systemd-run", "--user", "--machine=bo@.host", "--collect", "--quiet", "--working-directory=/w", "--",
        "/w/Cuevora Updater"};
    EXPECT_EQ(systemdRunArguments("bo", "/w/Cuevora Updater", {}, "/w"), noArguments);
}

// Reads the recorder's file: its argument vector and its working folder.
ArranquePedido readRecord(const std::filesystem::path& file) {
    const std::string bytes = readFile(file);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t zero; (zero = bytes.find('\0', start)) != std::string::npos; start = zero + 1)
        pieces.push_back(bytes.substr(start, zero - start));
    ArranquePedido record;
    if (pieces.empty()) return record;
    record.programa = pieces.front();
    record.argumentos.assign(pieces.begin() + 1, pieces.end());
    record.carpeta = bytes.substr(start);
    return record;
}

TEST(UserSessionLauncher, TheDirectLauncherStartsWhatTheFakeRecords) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "work dir");
    const std::string workDir = std::filesystem::canonical(dir.path() / "work dir").string();
    const std::filesystem::path record = dir.path() / "record";
    ASSERT_EQ(setenv("CUEVORA_LAUNCH_RECORD", record.c_str(), 1), 0);

    const std::string program = LAUNCH_RECORDER_PROGRAM;
    const std::vector<std::string> arguments = {"--server", "10.0.0.7", "--online_pass", "a b --profile x", ""};
    LanzadorFalso fake;
    ASSERT_TRUE(fake.launch(program, arguments, workDir));
    DirectLauncher direct;
    ASSERT_TRUE(direct.launch(program, arguments, workDir));

    ASSERT_TRUE(esperarQue([&] { return std::filesystem::exists(record); }, std::chrono::minutes(2)));
    ASSERT_EQ(fake.pedidos().size(), 1u);
    EXPECT_EQ(readRecord(record), fake.pedidos()[0]);
    unsetenv("CUEVORA_LAUNCH_RECORD");
}

TEST(UserSessionLauncher, AProgramThatCannotStartIsRefused) {
    TempDir dir;
    DirectLauncher direct;
    EXPECT_FALSE(direct.launch((dir.path() / "no-such-program").string(), {}, dir.path().string()));
    EXPECT_FALSE(direct.launch(LAUNCH_RECORDER_PROGRAM, {}, (dir.path() / "no-such-folder").string()));
}

}  // namespace
