#include "foundation/FatalError.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct Reported : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Installs a reporter that throws the message instead of ending the process.
class ThrowingReporter : public ::testing::Test {
protected:
    void SetUp() override {
        previous = installFatalErrorReporter([](const std::string& message) { throw Reported(message); });
    }
    void TearDown() override { installFatalErrorReporter(previous); }

    static std::string messageOf(void (*call)()) {
        try {
            call();
        } catch (const Reported& reported) {
            return reported.what();
        }
        ADD_FAILURE() << "the reporter was not called";
        return {};
    }

    FatalErrorReporter previous;
};

}  // namespace

TEST_F(ThrowingReporter, FormatsPrintfStyleAndCutsLongMessages) {
    EXPECT_EQ(messageOf([] { fatalError("Error setting working directory: %u", 2u); }),
              "Error setting working directory: 2");
    EXPECT_EQ(messageOf([] { fatalError("%s", std::string(5000, 'x').c_str()); }), std::string(FATAL_MESSAGE_MAX, 'x'));
    EXPECT_EQ(messageOf([] { fatalErrorW(L"Directory /home/\u00e9 can not be created."); }),
              "Directory /home/\xC3\xA9 can not be created.");
}

TEST(FatalError, WithoutAReporterTheProcessEndsWithCode1) {
    EXPECT_EXIT(fatalError("Cuevora is not correctly installed."), ::testing::ExitedWithCode(1),
                "Cuevora is not correctly installed.");
}
