#include "daemon/ServiceSite.h"

#include "platform/InstallSettings.h"

namespace {

constexpr const char* kMembersHost = "members.cuevora.com";
constexpr const char* kMembersUiHost = "membersui.cuevora.com";
constexpr std::size_t kSettingBuffer = 256;

std::string hostSetting(const char* name, const char* fallback) {
    const platform::InstallSetting setting = platform::readInstallSetting(name, kSettingBuffer);
    if (setting.status != platform::InstallSettingStatus::Found || !setting.isText || setting.bytes.empty())
        return fallback;
    return setting.bytes;
}

}  // namespace

ServiceSite serviceSite(const std::string& membersHost, const std::string& membersUiHost) {
    ServiceSite site;
    site.membersHost = membersHost;
    for (const std::string& host : {membersHost, membersUiHost})
        for (const char* scheme : {"http://", "https://"}) site.allowedOrigins.push_back(scheme + host);
    return site;
}

ServiceSite installedServiceSite() {
    return serviceSite(hostSetting("members_site_host", kMembersHost),
                       hostSetting("members_ui_site_host", kMembersUiHost));
}
