// The game program's process-wide record of start-up results and main objects. Filled during
// start-up on the main thread before the threads that read it exist (the parent input
// controller excepted, which the Model thread writes once); never freed.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "foundation/StringsStore.h"

class ControladorPadre;
class ControlSonido_interface;
class JuegoBillar;
class Vista;
struct OnlineLaunchParams;

struct ProcessGlobals {
    std::uint8_t dumpUrls = 0;          ///< the command line holds "--dump-urls"
    std::uint8_t gfxIniCreated = 0;     ///< "gfx.ini" was missing or unreadable and was written with defaults
    std::uint8_t updateAvailable = 0;   ///< the version check found a newer, optional version
    std::int32_t newUi = 0;             ///< the command line holds "--new-ui"
    OnlineLaunchParams* onlineLaunch = nullptr;  ///< the match the command line launches, or null
    ControlSonido_interface* soundController = nullptr;
    std::atomic<ControladorPadre*> parentController{nullptr};  ///< set once by the Model thread
    Vista* view = nullptr;
    JuegoBillar* gameManager = nullptr;
    std::int32_t debugOnline = 0;       ///< 1 when the installation turns the online debug dumps on
    /// The monotonic clock (ms, low 32 bits) at the program clock's origin, taken while the
    /// program's globals start: frame times are measured from it.
    std::uint32_t startStamp = 0;
};

extern ProcessGlobals processGlobals;

/// True exactly when no match was launched from the command line (the web pages are the menu).
extern bool noLaunchedMatch;
/// The installation's program folder; also the current folder, which "..\data" paths start from.
extern std::string installFolder;
/// The error texts (text 1: the fatal-error question; 10 and 12: the version check).
extern StringsStore errorTexts;
/// The Model thread; joined when the game ends.
extern std::thread modelThread;
/// The folder of the spoken nicknames (the user folders' "playerNames"); empty until the user
/// folders are set up.
extern std::filesystem::path playerNamesFolder;
/// The folder of the user's player profiles (the user folders' "profiles"); empty until the
/// user folders are set up.
extern std::filesystem::path profilesFolder;
/// What a start-up failure report says about the launch ("online: 1\n" ...).
extern std::string launchNote;
