// The fatal-error reports of a test's length, recorded instead of ending the process.
#pragma once

#include <string>
#include <vector>

#include "foundation/FatalError.h"

namespace cuevora::test {

class FatalMessages {
public:
    FatalMessages() : previous_(installFatalErrorReporter([this](const std::string& m) { messages.push_back(m); })) {}
    ~FatalMessages() { installFatalErrorReporter(previous_); }
    FatalMessages(const FatalMessages&) = delete;
    FatalMessages& operator=(const FatalMessages&) = delete;

    std::vector<std::string> messages;

private:
    FatalErrorReporter previous_;
};

}  // namespace cuevora::test
