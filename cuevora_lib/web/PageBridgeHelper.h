// The page bridge of the online client's pages, as the helper program builds it: the client runs
// the helper (posix_spawn, an argument vector, in the client's work folder) whenever it makes a
// browser and whenever a page asks for another language, and reads its one JSON object. A helper
// that cannot be started, crashes, prints something else, writes too much or outlives its bound
// (it is then killed) leaves a log line and the same script with an empty dictionary, so pages
// always get their facts, an object for their texts and working functions.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace web {

/// How the client runs the helper.
struct PageBridgeSettings {
    /// The helper program's path (found beside the client when the browser starts).
    std::string program;
    /// The folder it runs in: the client's work folder, from which it finds the web texts.
    std::string workFolder;
    /// The development web server's host that pages are told.
    std::string webServerHost;
    /// How long one run may take before the helper is killed.
    std::chrono::milliseconds bound{10000};
};

/// What every page context gets.
struct PageBridge {
    /// The language of the texts.
    std::string language;
    /// The web texts as one JSON object of strings ("{}" when there are none).
    std::string dictionary = "{}";
    /// The script that every new page context runs before the page's own scripts.
    std::string script;
    /// False when the helper failed and this is the client's own script with no texts.
    bool fromHelper = false;
};

/// The helper's arguments for a browser whose interface language is `language` (as
/// `helperArguments` gives them, plus the development host); `changeLanguage`, when not empty, is
/// the language a page asked for, which replaces it.
std::vector<std::string> pageBridgeArguments(const PageBridgeSettings& settings, const std::string& language,
                                             const std::string& changeLanguage = {});

/// Runs the helper with `arguments` and reads its bridge. On any failure: a log line on the
/// standard output and the bridge of `fallbackBridge(settings, language)`.
PageBridge runPageBridgeHelper(const PageBridgeSettings& settings, const std::vector<std::string>& arguments,
                               const std::string& language);

/// The bridge with no texts: the same facts and functions over an empty dictionary.
PageBridge fallbackBridge(const PageBridgeSettings& settings, const std::string& language);

/// The expression that gives the context it runs in the bridge `script` unless that context has
/// it already: a context whose new-document scripts ran has `appBrowser` true and the function
/// `changeLanguage_hnd` (the bridge's first and last names) and is left as it is; any other runs
/// `script` once, so it sees the same names in the same order as if the script had run first.
std::string bridgeForContext(const std::string& script);

/// The statement that gives the running context a fresh `window.dictionary` made from
/// `dictionary` (a JSON object's text), which enters it only as a string literal.
std::string dictionaryAssignment(const std::string& dictionary);

}  // namespace web
