// What the game asks of Chromium in particular: its command line (headless, the game's switches,
// the DevTools pipe, the profile folder), the browser locale taken from the user's locale, the
// user agent that names the game after the running browser's version, and a page made on
// about:blank with a session attached to it.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace web {

class BrowserEngine;

/// The client's version, which its helper program is told.
inline constexpr const char* appVersion = "1.10.4";
/// The game's token that ends the browser's user agent.
inline constexpr const char* appUserAgentToken = "cuevora_app/1.10.4";
/// The host of the pages the client serves itself from the installation. It lies in the reserved
/// ".invalid" domain, and the browser is told that it does not exist, so no name service is ever
/// asked for it; the client answers its requests before they reach the network.
inline constexpr const char* localPageHost = "local.cuevora.invalid";

/// The browser's locale for a POSIX locale name: "es_ES.UTF-8" gives "es_ES" (the codeset and
/// modifier dropped); an empty name, "C", "C.UTF-8" or "POSIX" gives "en_US".
std::string browserLocale(const std::string& localeName);

/// What the browser's command line depends on.
struct ChromiumOptions {
    /// The profile folder (it persists the site's login between runs).
    std::string userDataFolder;
    /// The browser locale ("es_ES"); the interface language is this with "-" for "_".
    std::string locale = "en_US";
    /// Only when the client runs as root (CI): the browser's sandbox refuses to run as root.
    bool noSandbox = false;
};

/// The browser's arguments after its own name.
std::vector<std::string> chromiumArguments(const ChromiumOptions& options);

/// The helper program's arguments for a page whose interface language is `language` ("en"): the
/// browser switches, its process type, the client's version and the language.
std::vector<std::string> helperArguments(const std::string& language);

/// The user agent for the browser's default one and its `product` ("HeadlessChrome/156.0.8078.149",
/// as Browser.getVersion gives them): the product part of the default text (the token of the
/// product's name) becomes "Chrome/<version> cuevora_app/1.10.4".
std::string gameUserAgent(const std::string& defaultUserAgent, const std::string& product);

/// The text of the string member `name` of the JSON object `json`; empty when it is missing.
std::string jsonMember(const std::string& json, const char* name);

/// A page of its own: the target made on about:blank and the session attached to it (flat).
struct PageSession {
    std::string targetId;
    std::string sessionId;
    /// Why it was not made (empty when it was).
    std::string error;
};

/// A JSON object's text with the string members given, in order.
std::string jsonObject(std::initializer_list<std::pair<const char*, std::string>> members);

/// Makes a page target on about:blank and attaches a flat session to it, each step awaited up to
/// `bound`. `onTarget`, when given, is told the target's id before the session is attached.
PageSession openPage(BrowserEngine& engine, std::chrono::milliseconds bound,
                     const std::function<void(const std::string& targetId)>& onTarget = {});

}  // namespace web
