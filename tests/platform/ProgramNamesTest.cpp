// Each program's product name leads to the file the build makes for it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ProgramNames.h"

namespace {

TEST(ProgramNames, EachNameLeadsToTheFileTheBuildInstalls) {
    const std::pair<const char*, const char*> built[] = {
        {platform::OFFLINE_PROGRAM, OFFLINE_PROGRAM_FILE},
        {platform::ONLINE_PROGRAM, ONLINE_PROGRAM_FILE},
        {platform::BROWSER_HELPER_PROGRAM, BROWSER_HELPER_PROGRAM_FILE},
        {platform::UPDATER_PROGRAM, UPDATER_PROGRAM_FILE},
        {platform::SERVICE_PROGRAM, SERVICE_PROGRAM_FILE},
    };
    for (const auto& [name, file] : built) EXPECT_EQ(platform::programFile(name), file) << name;
    // Every program of the table is one of those, each named once.
    EXPECT_EQ(std::size(platform::PROGRAM_NAMES), std::size(built));
    std::set<std::string> names, files;
    for (const auto& program : platform::PROGRAM_NAMES) {
        names.insert(program.name);
        files.insert(program.file);
    }
    EXPECT_EQ(names.size(), std::size(built));
    EXPECT_EQ(files.size(), std::size(built));
}

TEST(ProgramNames, OtherNamesAreFileNamesAlready) {
    EXPECT_EQ(platform::programFile("my-updater"), "my-updater");
    EXPECT_EQ(platform::programFile("cuevora-wb"), "cuevora-wb");
    // Product names are matched exactly, as the files are.
    EXPECT_EQ(platform::programFile("cuevora wb"), "cuevora wb");
}

}  // namespace
