#include "web/Chromium.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include "web/BrowserEngine.h"

namespace web {

std::string browserLocale(const std::string& localeName) {
    const std::string name = localeName.substr(0, localeName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "en_US";
    return name;
}

std::vector<std::string> chromiumArguments(const ChromiumOptions& options) {
    std::string language = options.locale;
    std::replace(language.begin(), language.end(), '_', '-');
    std::vector<std::string> arguments = {
        "--headless",
        "--disable-gpu",
        "--disable-gpu-compositing",
        // A feature list takes no blank after its commas.
        "--disable-features=TouchpadAndWheelScrollLatching,AsyncWheelEvents",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--remote-debugging-pipe",
        "--user-data-dir=" + options.userDataFolder,
        "--lang=" + language,
    };
    if (options.noSandbox) arguments.push_back("--no-sandbox");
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

PageSession openPage(BrowserEngine& engine, std::chrono::milliseconds bound) {
    PageSession page;
    const CommandResult target = engine.call("Target.createTarget", R"({"url":"about:blank"})", {}, bound);
    page.targetId = jsonMember(target.result, "targetId");
    if (page.targetId.empty()) {
        page.error = "Target.createTarget: " + (target.ok ? std::string("no target id") : target.error);
        return page;
    }
    rapidjson::StringBuffer params;
    rapidjson::Writer<rapidjson::StringBuffer> writer(params);
    writer.StartObject();
    writer.Key("targetId");
    writer.String(page.targetId.c_str(), static_cast<rapidjson::SizeType>(page.targetId.size()));
    writer.Key("flatten");
    writer.Bool(true);
    writer.EndObject();
    const CommandResult attached = engine.call("Target.attachToTarget", params.GetString(), {}, bound);
    page.sessionId = jsonMember(attached.result, "sessionId");
    if (page.sessionId.empty())
        page.error = "Target.attachToTarget: " + (attached.ok ? std::string("no session id") : attached.error);
    return page;
}

}  // namespace web
