// The page bridge that the browser helper builds: its switches, the web texts as JSON and the
// script that every page context runs before its own scripts.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pagebridge {

/// Switches of a command line given as "--name=value" or "--name" (an empty value); names are
/// compared in lower case, a later switch replaces an earlier one of the same name, other
/// arguments are ignored and "--" ends the switches.
std::map<std::string, std::string> parseSwitches(const std::vector<std::string>& arguments);

/// `text` as a JSON string literal, quotes included, which is also a JavaScript string literal:
/// quotes, backslashes, control characters and the line and paragraph separators escaped,
/// every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string jsonString(std::string_view text);
/// Appends `jsonString(text)` to `out`.
void appendJsonString(std::string& out, std::string_view text);

/// The web texts as one JSON object of strings, in id order. Texts beyond `maxTexts`, or that
/// would make the object longer than `maxBytes`, are left out; `cut` then tells how many.
struct DictionaryJson {
    std::string json;
    std::size_t cut = 0;
};
inline constexpr std::size_t maxTexts = 20000;
inline constexpr std::size_t maxDictionaryBytes = 3u * 1024 * 1024;
DictionaryJson dictionaryJson(const std::map<std::string, std::string>& texts, std::size_t maxCount = maxTexts,
                              std::size_t maxBytes = maxDictionaryBytes);

/// The facts about the game that every page gets.
struct BridgeFacts {
    std::string softwareVersion;
    std::string gamingPlatform;
    std::string webServerHost;
};

/// The script that sets, on `window` and in this order, `appBrowser`, `softwareVersion`,
/// `useWebNavBar`, `gamingPlatform`, `appWebServer` (the host, ":80/"), `dictionary` (a fresh
/// object parsed from `dictionary`, a JSON object) and the functions `appActionF` and
/// `changeLanguage_hnd`, which report through the binding.
std::string pageScript(const BridgeFacts& facts, const std::string& dictionary);

/// The helper's whole output: one JSON object with the language, the dictionary and the script.
std::string helperOutput(const std::string& language, const std::string& dictionary, const std::string& script);

}  // namespace pagebridge
