// The download of one online player's avatar picture from the members site into the avatar
// folder: a GET of "/miniapps/avatarUrl.php?uid=…&hash=…" over HTTPS that must answer
// "image/png" with at most 2 MiB, written to a temporary file and renamed over the cache file
// so that a reader never finds half a picture.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "app/InformeFatal.h"
#include "gui/GUIConcurrentJob.h"

class GUIJobOnlineAvatarRetrieve : public GUIConcurrentJob {
public:
    /// The outcomes in `status`.
    enum Status : int { written = 0, failed = 2, notWritten = 3 };
    /// The path the picture is asked at.
    static constexpr const char* avatarPath = "/miniapps/avatarUrl.php";
    /// The largest picture accepted, in bytes.
    static constexpr std::size_t maxPictureBytes = 2u << 20;

    /// True when `uid` is above 0 and `hash` is 1 to 64 ASCII letters and digits: the only
    /// requests that may name a file of the avatar folder or go into a query.
    static bool validRequest(int uid, const std::string& hash);
    /// The cache file of the player `uid` with the avatar `hash`: folder + "/" + uid + "_" +
    /// hash + "_online.png".
    static std::wstring cacheFile(const std::wstring& avatarFolder, int uid, const std::string& hash);

    /// A job for the avatar `hash` of the player `uid`, saved in `avatarFolder`, asked of
    /// `site`. Throws std::invalid_argument unless validRequest.
    GUIJobOnlineAvatarRetrieve(int uid, std::string hash, std::wstring avatarFolder, SitioMiembros site);

    /// Downloads the picture unless its cache file exists. status becomes `failed` while it
    /// runs and stays so when the file existed or the request failed; `notWritten` for an empty
    /// reply or a file that cannot be written; `written` when the picture was saved.
    void run() override;

    std::atomic<int> status{notWritten};
    const int uid;
    const std::string hash;
    /// The cache file (set by run).
    std::wstring cachePath;

private:
    const std::wstring avatarFolder_;
    const SitioMiembros site_;
};
