#include "physics/ContactBasisCache.h"

#include "physics/BaseContacto.h"
#include "physics/ElementoFisicoMesa.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace {

// A normal as a map key. Components compare as numbers, so 0 and -0 are one key, as exact
// equality has it. Not-a-number components (from a degenerate triangle) sort after every
// number and equal each other, which keeps the ordering strict; their frames are not-a-number
// alike, so sharing one is harmless.
struct ClaveNormal {
    std::array<double, 3> c;

    explicit ClaveNormal(const Vector3d& n) : c{n.x, n.y, n.z} {}

    bool operator<(const ClaveNormal& o) const {
        for (int i = 0; i < 3; ++i) {
            const bool na = c[i] != c[i];
            const bool nb = o.c[i] != o.c[i];
            if (na != nb) return nb;
            if (!na && c[i] != o.c[i]) return c[i] < o.c[i];
        }
        return false;
    }
};

struct Cache {
    std::mutex mutex;
    std::map<ClaveNormal, std::shared_ptr<const BaseContacto>> bases;

    Cache() { reiniciar(); }

    std::shared_ptr<const BaseContacto> buscar(const Vector3d& normal) {
        const ClaveNormal clave(normal);
        auto it = bases.find(clave);
        if (it == bases.end())
            it = bases.emplace(clave, std::make_shared<const BaseContacto>(buildContactBasis(normal))).first;
        return it->second;
    }

    void reiniciar() {
        bases.clear();
        bases.emplace(ClaveNormal(Vector3d(0.0, 0.0, 1.0)), levelContactBasis());
    }
};

Cache& cache() {
    static Cache unica;
    return unica;
}

// The frames one thread hands out for contacts. A slot that only the pool holds is free: no
// other holder is left that could read it or copy it, so it is refilled in place.
struct PoolBases {
    std::vector<std::shared_ptr<BaseContacto>> ranuras;
    std::size_t siguiente = 0;
    std::size_t crecimientos = 0;  ///< slots added while handing out frames

    PoolBases() { ranuras.reserve(64); }

    std::shared_ptr<const BaseContacto> tomar(const Vector3d& normal) {
        const std::size_t n = ranuras.size();
        for (std::size_t k = 0; k < n; ++k) {
            std::shared_ptr<BaseContacto>& r = ranuras[(siguiente + k) % n];
            if (r.use_count() != 1) continue;
            // The last other holder let go on another thread: its reads happen before ours.
            std::atomic_thread_fence(std::memory_order_acquire);
            *r = buildContactBasis(normal);
            siguiente = (siguiente + k + 1) % n;
            return r;
        }
        // Every slot is held: a step that gets here allocates (the shot's set-up reserves
        // enough slots that no step should).
        ++crecimientos;
        ranuras.push_back(std::make_shared<BaseContacto>(buildContactBasis(normal)));
        siguiente = 0;
        return ranuras.back();
    }

    void reservar(std::size_t libres) {
        std::size_t hay = 0;
        for (const auto& r : ranuras) hay += r.use_count() == 1 ? 1 : 0;
        if (hay >= libres) return;
        ranuras.reserve(ranuras.size() + (libres - hay));
        for (; hay < libres; ++hay) ranuras.push_back(std::make_shared<BaseContacto>());
    }
};

PoolBases& poolHilo() {
    thread_local PoolBases pool;
    return pool;
}

}  // namespace

const std::shared_ptr<const BaseContacto>& levelContactBasis() {
    static const std::shared_ptr<const BaseContacto> base =
        std::make_shared<const BaseContacto>(buildContactBasis(Vector3d(0.0, 0.0, 1.0)));
    return base;
}

std::shared_ptr<const BaseContacto> contactBasisOf(const Vector3d& normal) { return poolHilo().tomar(normal); }

void reserveContactBases(std::size_t libres) { poolHilo().reservar(libres); }

std::size_t contactBasisPoolGrowths() { return poolHilo().crecimientos; }

std::size_t contactBasisPoolSize() { return poolHilo().ranuras.size(); }

std::shared_ptr<const BaseContacto> cachedContactBasis(const Vector3d& normal) {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.buscar(normal);
}

const BaseContacto* contactBasisForNormal(ElementoFisicoMesa& elemento, const Vector3d& normal) {
    elemento.basis = cachedContactBasis(normal);
    return elemento.basis.get();
}

void resetContactBasisCache() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.reiniciar();
}

std::size_t contactBasisCacheSize() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.bases.size();
}
