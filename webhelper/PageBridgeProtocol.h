// What the online client and the browser helper program agree on about the page bridge. The
// two programs never link each other; both include this header.
//
// Every page gets, before its own scripts run, a script from the helper that puts the game's
// facts, the web texts and two functions on `window`. The functions report to the client by
// calling a DevTools binding with one JSON text: {"name": <text>, "args": [<text>, ...]}.
#pragma once

namespace pagebridge {

/// The binding on `window` through which pages reach the client.
inline constexpr const char* bindingName = "cuevoraBridge";
/// The request name that `changeLanguage_hnd` sends, its one argument the language code. No
/// game action has this name.
inline constexpr const char* changeLanguageRequest = "__changeLanguage";

/// The helper's switches (as "--name=value"): the process type, which must be present; the
/// game's version, language and gaming platform; the language asked for by a page, which
/// replaces "language"; the host of the development web server.
inline constexpr const char* typeSwitch = "type";
inline constexpr const char* bridgeType = "bridge";
inline constexpr const char* softwareVersionSwitch = "software-version";
inline constexpr const char* languageSwitch = "language";
inline constexpr const char* gamingPlatformSwitch = "gaming-platform";
inline constexpr const char* changeLanguageSwitch = "change-language";
inline constexpr const char* webServerHostSwitch = "web-server-host";
/// The development web server's host when the client passes none.
inline constexpr const char* defaultWebServerHost = "dev.cuevora.net";

/// Exit code of the helper started without a process type.
inline constexpr int notSubProcessExitCode = 1;

/// The helper's output is one JSON object with these members: the language code in use, the
/// web texts as an object of strings, and the script to run in every new page context.
inline constexpr const char* outputLanguage = "language";
inline constexpr const char* outputDictionary = "dictionary";
inline constexpr const char* outputScript = "script";
/// The helper's output never exceeds this size; the client may refuse anything longer.
inline constexpr unsigned long maxOutputBytes = 16ul * 1024 * 1024;

}  // namespace pagebridge
