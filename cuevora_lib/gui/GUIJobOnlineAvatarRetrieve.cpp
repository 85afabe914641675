#include "gui/GUIJobOnlineAvatarRetrieve.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/WebRequest.h"

bool GUIJobOnlineAvatarRetrieve::validRequest(int uid, const std::string& hash) {
    const auto alphanumeric = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    return uid > 0 && !hash.empty() && hash.size() <= 64 && std::all_of(hash.begin(), hash.end(), alphanumeric);
}

std::wstring GUIJobOnlineAvatarRetrieve::cacheFile(const std::wstring& avatarFolder, int uid, const std::string& hash) {
    return avatarFolder + L"/" + utf8ToWide(std::to_string(uid) + "_" + hash + "_online.png");
}

GUIJobOnlineAvatarRetrieve::GUIJobOnlineAvatarRetrieve(int uid, std::string hash, std::wstring avatarFolder,
                                                       SitioMiembros site)
    : uid(uid), hash(std::move(hash)), avatarFolder_(std::move(avatarFolder)), site_(std::move(site)) {
    if (!validRequest(this->uid, this->hash)) throw std::invalid_argument("invalid avatar request");
}

void GUIJobOnlineAvatarRetrieve::run() {
    status = failed;
    cachePath = cacheFile(avatarFolder_, uid, hash);
    const std::string file = wideToUtf8(cachePath);
    if (fileExists(file)) return;

    WebRequestSettings settings = site_.ajustesPeticion();
    settings.maxBodyBytes = maxPictureBytes;
    std::vector<std::uint8_t> body;
    const std::string path = std::string(avatarPath) + "?uid=" + std::to_string(uid) + "&hash=" + urlEncode(hash);
    if (!webRequest(site_.host, path, body, "", site_.puerto, "image/png", settings)) return;
    if (body.empty()) {
        status = notWritten;
        return;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
    status = replaceFileContents(std::filesystem::path(file), bytes) ? written : notWritten;
}
