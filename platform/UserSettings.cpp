#include "platform/UserSettings.h"

#include "platform/UserFolders.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;
namespace {

std::mutex settingsMutex;
fs::path chosenPath;  // empty until setUserSettingsPath

// A few lines; anything far larger is not ours.
constexpr std::uintmax_t maxFileBytes = 1 << 20;

// The file's object, or an empty object when it is missing or damaged.
rapidjson::Document readDocument(const fs::path& path) {
    rapidjson::Document document;
    document.SetObject();
    std::error_code error;
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > maxFileBytes || error) return document;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document parsed;
    parsed.Parse(text.data(), text.size());
    if (parsed.HasParseError() || !parsed.IsObject()) return document;
    return parsed;
}

}  // namespace

fs::path userSettingsPath() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    if (!chosenPath.empty()) return chosenPath;
    return roamingAppDataFolder() / "Cuevora" / "settings.json";
}

void setUserSettingsPath(const fs::path& path) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    chosenPath = path;
}

std::optional<std::string> readUserSetting(const std::string& name) {
    const rapidjson::Document document = readDocument(userSettingsPath());
    const auto member = document.FindMember(name.c_str());
    if (member == document.MemberEnd() || !member->value.IsString()) return std::nullopt;
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

bool writeUserSetting(const std::string& name, const std::string& value) {
    const fs::path path = userSettingsPath();
    if (path.empty() || path.parent_path().empty()) return false;
    rapidjson::Document document = readDocument(path);
    auto& allocator = document.GetAllocator();
    rapidjson::Value text(value.data(), static_cast<rapidjson::SizeType>(value.size()), allocator);
    if (auto member = document.FindMember(name.c_str()); member != document.MemberEnd()) {
        member->value = text;
    } else {
        document.AddMember(rapidjson::Value(name.c_str(), allocator), text, allocator);
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);

    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << buffer.GetString() << '\n';
        if (!out.flush()) return false;
    }
    fs::rename(temporary, path, error);
    if (!error) return true;
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
}

}  // namespace platform
