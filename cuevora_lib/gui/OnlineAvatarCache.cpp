#include "gui/OnlineAvatarCache.h"

#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <utility>

#include "foundation/FileHelpers.h"
#include "foundation/RegistroPrograma.h"
#include "foundation/TextUtils.h"
#include "gui/GUIJobOnlineAvatarRetrieve.h"
#include "players/RutasAvatar.h"
#include "render/GUIJobOnlineAvatarRetrieve_interface.h"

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

bool OnlineAvatarCache::downloading(int uid) const {
    std::lock_guard<std::mutex> lock(jobs_->lock);
    return jobs_->byUid.count(uid) != 0;
}

namespace {

// The cache of the renderer's jobs, made when the first one starts (start-up has set the avatar
// folder by then).
class CacheDiferida {
public:
    OnlineAvatarCache& cache() {
        std::lock_guard<std::mutex> lock(lock_);
        if (!cache_) cache_ = std::make_unique<OnlineAvatarCache>();
        return *cache_;
    }

private:
    std::mutex lock_;
    std::unique_ptr<OnlineAvatarCache> cache_;
};

class TrabajoAvatarEnLinea : public GUIJobOnlineAvatarRetrieve_interface {
public:
    TrabajoAvatarEnLinea(std::shared_ptr<CacheDiferida> cache, std::int32_t id, const std::string& uid,
                         const std::string& nombre)
        : GUIJobOnlineAvatarRetrieve_interface(id, uid, nombre), cache_(std::move(cache)) {}

    void iniciar() override {
        iniciado_ = true;
        // The id comes from the server: only a plain number that fits an int is a player.
        if (uid.empty() || uid.size() > 9 || uid.find_first_not_of("0123456789") != std::string::npos) return;
        std::wstring path;
        try {
            cache_->cache().queueAvatarRetrieve(std::stoi(uid), nombre, path);
            jugador_ = std::stoi(uid);
        } catch (const std::exception& error) {
            anotarDiagnostico(std::string("Avatar download of ") + uid + " not started: " + error.what());
        }
    }

    bool terminado() const override { return iniciado_ && (jugador_ < 0 || !cache_->cache().downloading(jugador_)); }

private:
    std::shared_ptr<CacheDiferida> cache_;
    bool iniciado_ = false;
    // The player whose download was asked for; -1 when none was.
    int jugador_ = -1;
};

}  // namespace

void instalarTrabajosAvatarEnLinea() {
    auto cache = std::make_shared<CacheDiferida>();
    instalarFabricaTrabajoAvatar([cache](std::int32_t id, const std::string& uid, const std::string& nombre) {
        return std::unique_ptr<GUIJobOnlineAvatarRetrieve_interface>(
            std::make_unique<TrabajoAvatarEnLinea>(cache, id, uid, nombre));
    });
}
