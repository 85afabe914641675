#include "gui/OnlineAvatarCache.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "gui/GUIJobOnlineAvatarRetrieve.h"
#include "players/RutasAvatar.h"

// The table of downloads, shared between the cache and the jobs' completions, so that a job
// that ends after the cache has gone still finds it.
struct OnlineAvatarCache::Jobs {
    std::mutex lock;
    std::condition_variable ended;
    std::map<int, std::shared_ptr<GUIJobOnlineAvatarRetrieve>> byUid;
};

OnlineAvatarCache::OnlineAvatarCache(SitioMiembros site)
    : avatarFolder_(getCarpetaAvatar()), site_(std::move(site)), jobs_(std::make_shared<Jobs>()) {}

OnlineAvatarCache::~OnlineAvatarCache() {
    std::unique_lock<std::mutex> lock(jobs_->lock);
    jobs_->ended.wait(lock, [this] { return jobs_->byUid.empty(); });
}

void OnlineAvatarCache::queueAvatarRetrieve(int uid, const std::string& hash, std::wstring& path) {
    path.clear();
    if (!GUIJobOnlineAvatarRetrieve::validRequest(uid, hash)) return;
    const std::wstring file = GUIJobOnlineAvatarRetrieve::cacheFile(avatarFolder_, uid, hash);
    if (fileExists(wideToUtf8(file))) {
        path = file;
        return;
    }
    purgeAvatarCache(uid, hash);

    std::lock_guard<std::mutex> lock(jobs_->lock);
    if (jobs_->byUid.count(uid) != 0) return;
    auto job = std::make_shared<GUIJobOnlineAvatarRetrieve>(uid, hash, avatarFolder_, site_);
    jobs_->byUid[uid] = job;
    // The completion holds the table, never the cache, and removes only its own entry.
    std::weak_ptr<Jobs> table = jobs_;
    const int id = job->id;
    try {
        job->start([table, uid, id] {
            const std::shared_ptr<Jobs> jobs = table.lock();
            if (!jobs) return;
            std::lock_guard<std::mutex> lock(jobs->lock);
            const auto entry = jobs->byUid.find(uid);
            if (entry != jobs->byUid.end() && entry->second->id == id) jobs->byUid.erase(entry);
            jobs->ended.notify_all();
        });
    } catch (...) {
        jobs_->byUid.erase(uid);
        throw;
    }
}

void OnlineAvatarCache::purgeAvatarCache(int uid, const std::string& hash) {
    if (uid <= 0) return;
    purgarAvataresAntiguos(std::to_string(uid), hash);
}

std::size_t OnlineAvatarCache::pendingJobs() const {
    std::lock_guard<std::mutex> lock(jobs_->lock);
    return jobs_->byUid.size();
}
