// The process-wide cache of contact frames, one per surface normal, shared by the table's
// physics elements and by contact records. Elements hold their frame by shared ownership: the
// simulator and the computer opponent's searches may still hold frames, on other threads, when
// the match engine or the table loader resets the cache, so a reset only drops the cache's own
// hold and a frame lives while anything points at it. Every call holds the cache's one mutex.
#pragma once

#include <cstddef>
#include <memory>

struct BaseContacto;
struct ElementoFisicoMesa;
struct Vector3d;

/// The cached frame of `normal` (looked up by exact equality of the components); made with
/// `buildContactBasis` and added when the cache has none.
std::shared_ptr<const BaseContacto> cachedContactBasis(const Vector3d& normal);

/// Points `elemento`'s basis at the cached frame of `normal` and returns it.
const BaseContacto* contactBasisForNormal(ElementoFisicoMesa& elemento, const Vector3d& normal);

/// The frame of `normal` for one contact met during a step (a cushion edge, a jaw, the point of
/// a soft contact): built afresh with `buildContactBasis`, so bit for bit the frame the cache
/// would give, but kept out of the cache, whose normals a table's elements bound. The frame
/// lives in a slot of the calling thread's own pool, reused once nothing else holds it, so
/// that a step allocates nothing once the pool has grown to what the thread's contacts hold.
std::shared_ptr<const BaseContacto> contactBasisOf(const Vector3d& normal);

/// Makes the calling thread's pool hold at least `libres` free slots (held by nothing else), so
/// that the next `libres` frames `contactBasisOf` hands out on this thread allocate nothing even
/// when none is released meanwhile. A shot's set-up calls it.
void reserveContactBases(std::size_t libres);

/// How many slots the calling thread's pool has added while handing out frames, because every
/// slot was held (slots added by `reserveContactBases` do not count).
std::size_t contactBasisPoolGrowths();

/// How many slots the calling thread's pool has.
std::size_t contactBasisPoolSize();

/// The frame of (0, 0, 1), the level cloth's: built once, the one the cache holds for that
/// normal, and read without the cache's mutex.
const std::shared_ptr<const BaseContacto>& levelContactBasis();

/// Empties the cache and adds the frame of (0, 0, 1). Frames handed out before stay valid.
void resetContactBasisCache();

/// How many frames the cache holds now.
std::size_t contactBasisCacheSize();
