// The client's helper programs are found next to the running program; a missing one, or a
// program path that cannot be read, ends through the fatal-error report with its reason.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/FatalMessages.h"
#include "support/TestSupport.h"
#include "web/SubprocessExecutable.h"

namespace {

using cuevora::test::FatalMessages;

TEST(SubprocessExecutable, FoundBesideTheRunningProgramOrTheClientEnds) {
    cuevora::test::TempDir folder;
    const auto bin = folder.path() / "bin";
    std::filesystem::create_directories(bin);
    folder.write("bin/cuevora-online", "program");
    const std::string self = (folder.path() / "self").string();
    ASSERT_EQ(::symlink((bin / "cuevora-online").c_str(), self.c_str()), 0);
    const std::string bare = (folder.path() / "bare").string();
    ASSERT_EQ(::symlink("cuevora-online", bare.c_str()), 0);

    struct Case {
        const char* what;
        std::string link;
        bool helperPresent;
        std::string found;
        std::string message;
    } cases[] = {
        {"present", self, true, (bin / "cuevora-wb").string(), ""},
        {"missing", self, false, "", "Unable to find 'Cuevora WB' executable."},
        {"own path unreadable", (folder.path() / "no-link").string(), true, "", "Error 2 calling GetModuleFileName()."},
        {"own path without folder", bare, true, "", "Path to executable 'Cuevora WB' not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The helper's installed file; a file named like the product does not count.
        std::filesystem::remove(bin / "cuevora-wb");
        folder.write("bin/Cuevora WB", "not the helper");
        if (c.helperPresent) folder.write("bin/cuevora-wb", "helper");
        FatalMessages fatal;
        EXPECT_EQ(web::findSubprocessExecutable("Cuevora WB", c.link), c.found);
        EXPECT_EQ(fatal.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

TEST(SubprocessExecutable, TheRunningProgramsOwnFolder) {
    FatalMessages fatal;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string name = std::filesystem::path(self).filename().string();
    EXPECT_EQ(web::findSubprocessExecutable(name), self);
    EXPECT_TRUE(fatal.messages.empty());
}

}  // namespace
