// The one animated camera move the renderer may hold: a live camera carried from a snapshot of
// its start pose to a destination pose by a timing function of the frame clock. While a
// transition exists, steering that waits for none is ignored, and steering of a running one acts
// on the destination copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "render/Camara.h"

struct CameraTransition {
    /// Moves `animada` between the snapshots at frame clock `ahora` (ms); answers whether the
    /// transition is done.
    using FuncionTiempo = std::function<bool(const Camara& desde, const Camara& hasta, Camara& animada,
                                             std::uint32_t inicio, std::uint32_t ahora)>;

    std::shared_ptr<Camara> desde;    ///< deep copy of the start pose, taken when the move is made
    std::shared_ptr<Camara> hasta;    ///< deep copy of the destination pose
    std::shared_ptr<Camara> animada;  ///< the live camera that is moved
    std::uint32_t inicio = 0;         ///< frame clock when started, ms
    std::string nombre;               ///< "transTurno", "panoramicDel" or empty
    bool terminada = false;           ///< the done flag
    std::function<void()> alTerminar;
    std::function<void()> alEmpezar;
    FuncionTiempo funcionTiempo;
};
