#include "platform/ProcessList.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using cuevora::test::TempDir;

TEST(ProcessListTest, NamesComeFromTheExecutableLinkElseTheCommandLine) {
    TempDir proc;
    namespace fs = std::filesystem;
    fs::create_directories(proc.path() / "12");
    fs::create_symlink("/opt/cuevora/bin/Cuevora Online Standalone (deleted)", proc.path() / "12" / "exe");
    proc.write("12/cmdline", std::string("ignored\0", 8));
    proc.write("13/cmdline", std::string("/opt/cuevora/bin/Cuevora\0--arg\0", 31));
    proc.write("14/cmdline", "");  // a kernel thread: no name
    fs::create_directories(proc.path() / "15");  // gone while listed: nothing readable
    proc.write("self/cmdline", std::string("Cuevora Online\0", 15));  // not a process id
    proc.write("16/cmdline", std::string("Cuevora Online\0", 15));  // a bare command name

    std::vector<std::string> names;
    ASSERT_TRUE(platform::runningProgramNames(names, proc.path()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Cuevora", "Cuevora Online", "Cuevora Online Standalone"}));
}

TEST(ProcessListTest, TheSystemListHoldsThisProgramAndAMissingListFails) {
    std::vector<std::string> names;
    ASSERT_TRUE(platform::runningProgramNames(names));
    EXPECT_NE(std::find(names.begin(), names.end(), "test_platform"), names.end());

    TempDir empty;
    std::vector<std::string> none;
    EXPECT_FALSE(platform::runningProgramNames(none, empty.path() / "missing"));
}

}  // namespace
