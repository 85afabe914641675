#include "web/Chromium.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include "web/BrowserEngine.h"
#include "webhelper/PageBridgeProtocol.h"

namespace web {

std::string browserLocale(const std::string& localeName) {
    const std::string name = localeName.substr(0, localeName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "en_US";
    return name;
}

namespace {

// The game's switches for the browser and its helper program, in this order. The browser trims
// the blanks around each name of a feature list.
std::vector<std::string> browserSwitches() {
    return {
        "--enable-begin-frame-scheduling",
        "--disable-gpu",
        "--disable-gpu-compositing",
        "--disable-features=TouchpadAndWheelScrollLatching, AsyncWheelEvents",
    };
}

}  // namespace

std::vector<std::string> chromiumArguments(const ChromiumOptions& options) {
    std::string language = options.locale;
    std::replace(language.begin(), language.end(), '_', '-');
    std::vector<std::string> arguments = {"--headless"};
    const std::vector<std::string> switches = browserSwitches();
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    arguments.insert(arguments.end(), {
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--remote-debugging-pipe",
        "--user-data-dir=" + options.userDataFolder,
        "--lang=" + language,
        std::string("--host-resolver-rules=MAP ") + localPageHost + " ~NOTFOUND",
    });
    if (options.noSandbox) arguments.push_back("--no-sandbox");
    return arguments;
}

std::vector<std::string> helperArguments(const std::string& language) {
    std::vector<std::string> arguments = browserSwitches();
    auto value = [](const char* name, const std::string& text) { return std::string("--") + name + "=" + text; };
    arguments.push_back(value(pagebridge::typeSwitch, pagebridge::bridgeType));
    arguments.push_back(value(pagebridge::softwareVersionSwitch, appVersion));
    arguments.push_back(value(pagebridge::languageSwitch, language));
    return arguments;
}

std::string gameUserAgent(const std::string& defaultUserAgent, const std::string& product) {
    const std::size_t slash = product.find('/');
    const std::string version = slash == std::string::npos ? product : product.substr(slash + 1);
    const std::string replacement = "Chrome/" + version + " " + appUserAgentToken;
    // The product's own token in the default text ("HeadlessChrome/156.0.0.0").
    const std::string name = product.substr(0, slash) + "/";
    std::size_t at = defaultUserAgent.find(name);
    if (at == std::string::npos) at = defaultUserAgent.find("Chrome/");
    if (at == std::string::npos) return defaultUserAgent + " " + replacement;
    const std::size_t end = defaultUserAgent.find(' ', at);
    return defaultUserAgent.substr(0, at) + replacement +
           (end == std::string::npos ? std::string() : defaultUserAgent.substr(end));
}

std::string jsonMember(const std::string& json, const char* name) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject()) return {};
    const auto found = document.FindMember(name);
    if (found == document.MemberEnd() || !found->value.IsString()) return {};
    return {found->value.GetString(), found->value.GetStringLength()};
}

std::string jsonObject(std::initializer_list<std::pair<const char*, std::string>> members) {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    for (const auto& [name, value] : members) {
        writer.Key(name);
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    return text.GetString();
}

PageSession openPage(BrowserEngine& engine, std::chrono::milliseconds bound,
                     const std::function<void(const std::string& targetId)>& onTarget) {
    PageSession page;
    const CommandResult target = engine.call("Target.createTarget", R"({"url":"about:blank"})", {}, bound);
    page.targetId = jsonMember(target.result, "targetId");
    if (page.targetId.empty()) {
        page.error = "Target.createTarget: " + (target.ok ? std::string("no target id") : target.error);
        return page;
    }
    if (onTarget) onTarget(page.targetId);
    std::string params = jsonObject({{"targetId", page.targetId}});
    params.insert(params.size() - 1, R"(,"flatten":true)");
    const CommandResult attached = engine.call("Target.attachToTarget", params, {}, bound);
    page.sessionId = jsonMember(attached.result, "sessionId");
    if (page.sessionId.empty())
        page.error = "Target.attachToTarget: " + (attached.ok ? std::string("no session id") : attached.error);
    return page;
}

}  // namespace web
