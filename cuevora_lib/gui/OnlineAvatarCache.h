// The local copies of online players' avatar pictures: a player's current picture is looked for
// in the avatar folder, and when it is missing the pictures of the player's older avatars are
// deleted and a download is started, at most one per player at a time. A finished download,
// successful or not, leaves the table, so that a later request for a still missing picture
// starts a new one. Any thread; the jobs run on threads of their own.
#pragma once

#include <memory>
#include <string>

#include "app/InformeFatal.h"

class OnlineAvatarCache {
public:
    /// A cache over the avatar folder as it is now (getCarpetaAvatar), downloading from `site`.
    explicit OnlineAvatarCache(SitioMiembros site = sitioMiembrosInstalacion());
    /// Waits for the downloads still running, which then touch nothing of the cache.
    ~OnlineAvatarCache();
    OnlineAvatarCache(const OnlineAvatarCache&) = delete;
    OnlineAvatarCache& operator=(const OnlineAvatarCache&) = delete;

    /// `path` becomes the cache file of the avatar `hash` of the player `uid` when that file
    /// exists; else it is emptied, the player's pictures of other avatars are deleted and a
    /// download is started unless one runs for the player. A request that cannot name a file
    /// (uid 0 or below; a hash that is not 1 to 64 letters and digits) only empties `path`.
    /// Throws std::system_error when the download's thread cannot be started (no job is kept).
    void queueAvatarRetrieve(int uid, const std::string& hash, std::wstring& path);

    /// Deletes the cached pictures of the player `uid` whose hash is not `hash` (every one of
    /// them for an empty hash). Failures to delete are ignored.
    void purgeAvatarCache(int uid, const std::string& hash);

    /// The number of downloads not yet finished.
    std::size_t pendingJobs() const;
    /// Whether a download for the player `uid` has not yet finished.
    bool downloading(int uid) const;

    /// The avatar folder the cache was made over.
    const std::wstring& folder() const { return avatarFolder_; }

    struct Jobs;

private:
    const std::wstring avatarFolder_;
    const SitioMiembros site_;
    std::shared_ptr<Jobs> jobs_;
};

/// Makes the renderer's avatar jobs (its job factory) requests to one cache, made at the first
/// job over the avatar folder and the members site of that moment. A job with an id that is not
/// a positive decimal number does nothing. A job is finished once it was started and the cache
/// has no download of its player under way.
void instalarTrabajosAvatarEnLinea();
