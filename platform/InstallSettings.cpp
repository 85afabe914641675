#include "platform/InstallSettings.h"

#include "platform/Paths.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;
namespace {

std::mutex pathMutex;
fs::path chosenPath;  // empty until setInstallSettingsPath

// Settings files are a few lines; anything far larger is not ours.
constexpr std::uintmax_t maxFileBytes = 1 << 20;

std::string littleEndianBytes(std::uint64_t value, std::size_t width) {
    std::string bytes(width, '\0');
    for (std::size_t i = 0; i < width; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

InstallSetting withStatus(InstallSettingStatus status) {
    InstallSetting setting;
    setting.status = status;
    return setting;
}

}  // namespace

fs::path installSettingsPath() {
    std::lock_guard<std::mutex> lock(pathMutex);
    return chosenPath.empty() ? programFolder() / "installation.json" : chosenPath;
}

void setInstallSettingsPath(const fs::path& path) {
    std::lock_guard<std::mutex> lock(pathMutex);
    chosenPath = path;
}

InstallSetting readInstallSetting(const std::string& name, std::size_t bufferSize) {
    const fs::path path = installSettingsPath();
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) return withStatus(InstallSettingStatus::NoFile);
    if (error || !fs::is_regular_file(status) || fs::file_size(path, error) > maxFileBytes || error)
        return withStatus(InstallSettingStatus::Unreadable);

    std::ifstream in(path, std::ios::binary);
    if (!in) return withStatus(InstallSettingStatus::Unreadable);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return withStatus(InstallSettingStatus::Unreadable);

    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) return withStatus(InstallSettingStatus::Unreadable);

    const auto member = document.FindMember(name.c_str());
    if (member == document.MemberEnd()) return withStatus(InstallSettingStatus::Missing);
    const rapidjson::Value& value = member->value;

    InstallSetting setting;
    if (value.IsString()) {
        setting.bytes.assign(value.GetString(), value.GetStringLength());
        setting.isText = true;
        if (setting.bytes.size() + 1 > bufferSize) return withStatus(InstallSettingStatus::TooLarge);
    } else if (value.IsUint64()) {
        const std::uint64_t number = value.GetUint64();
        setting.bytes = littleEndianBytes(number, number <= 0xFFFFFFFFu ? 4 : 8);
        if (setting.bytes.size() > bufferSize) return withStatus(InstallSettingStatus::TooLarge);
    } else {
        return withStatus(InstallSettingStatus::Unreadable);
    }
    setting.status = InstallSettingStatus::Found;
    return setting;
}

InstallSettingStatus writeInstallSetting(const std::string& name, const std::string& value) {
    const fs::path path = installSettingsPath();
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return InstallSettingStatus::NoFile;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (!in || document.HasParseError() || !document.IsObject()) return InstallSettingStatus::Unreadable;

    rapidjson::Value member(value.data(), static_cast<rapidjson::SizeType>(value.size()), document.GetAllocator());
    if (const auto found = document.FindMember(name.c_str()); found != document.MemberEnd())
        found->value = member;
    else
        document.AddMember(rapidjson::Value(name.c_str(), document.GetAllocator()), member, document.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);

    // Written whole and flushed to the disk before it takes the old file's place.
    const fs::path temporary = path.string() + ".tmp";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) return InstallSettingStatus::Unreadable;
    const char* bytes = buffer.GetString();
    std::size_t left = buffer.GetSize();
    bool written = true;
    while (left > 0 && written) {
        const ssize_t put = ::write(file, bytes, left);
        if (put < 0 && errno == EINTR) continue;
        written = put > 0;
        if (written) {
            bytes += put;
            left -= static_cast<std::size_t>(put);
        }
    }
    written = ::fsync(file) == 0 && written;
    written = ::close(file) == 0 && written;
    if (written) fs::rename(temporary, path, error);
    if (!written || error) {
        fs::remove(temporary, error);
        return InstallSettingStatus::Unreadable;
    }
    return InstallSettingStatus::Found;
}

}  // namespace platform
