/*
 * Defines the process-wide objects; only the start stamp is computed, during static
 * initialisation.
 */
#include "app/ProcessGlobals.h"

#include "platform/Clock.h"

namespace {

// System time less program time: 5000 ms minus 20 ms gives 4980.
std::uint32_t clockOriginStamp() {
    return static_cast<std::uint32_t>(platform::systemClockMs() - platform::programClockMs());
}

}  // namespace

ProcessGlobals processGlobals{.startStamp = clockOriginStamp()};
bool noLaunchedMatch = true;
std::string installFolder;
StringsStore errorTexts;
std::thread modelThread;
std::filesystem::path playerNamesFolder;
std::filesystem::path profilesFolder;
std::string launchNote;
