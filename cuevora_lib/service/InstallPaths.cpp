/*
 * Derives the program paths from the configured work folder, checking that the folder exists but
 * not the programs in it. installPathsAtStart turns the error thrown by loadInstallPaths into an
 * empty result.
 */
#include "service/InstallPaths.h"

#include "platform/InstallSettings.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// Room for the value of "WorkDir", its terminating zero included.
constexpr std::size_t kWorkDirBuffer = 260;

}  // namespace

InstallPaths loadInstallPaths() {
    const platform::InstallSetting setting = platform::readInstallSetting("WorkDir", kWorkDirBuffer);
    if (setting.status != platform::InstallSettingStatus::Found || !setting.isText)
        throw InstallPathsError("Cuevora is not correctly installed.");
    std::error_code error;
    // With the error code argument a file system failure yields false instead of another exception
    // type, so it too leaves as InstallPathsError, the one type installPathsAtStart catches.
    if (setting.bytes.empty() || !std::filesystem::is_directory(setting.bytes, error))
        throw InstallPathsError("Cuevora installation directory not found.");
    InstallPaths paths;
    paths.workDir = setting.bytes;
    paths.onlineClient = paths.workDir + "/Cuevora Online";
    paths.updater = paths.workDir + "/Cuevora Updater";
    return paths;
}

std::optional<InstallPaths> installPathsAtStart() {
    try {
        return loadInstallPaths();
    } catch (const InstallPathsError& error) {
        std::printf("%s Programs cannot be started.\n", error.what());
        std::fflush(stdout);
        return std::nullopt;
    }
}
