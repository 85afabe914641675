// The engine of this test program starts once, before any test, on OpenAL Soft's null output
// (real mixing, nothing heard), with the repository's content as the installation, so that the
// referee's speech loads from data/sound/speech.
#include "sound/SoundSystem.h"

#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class NullOutput : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        platform::setWorkFolder(cuevora::test::sourceDir() / "bin");
        soundSystem();
    }
};

[[maybe_unused]] ::testing::Environment* const nullOutput = ::testing::AddGlobalTestEnvironment(new NullOutput);

}  // namespace
