// The graphics engine's events: the scene loader announces every material it builds, before
// (event 0) and after (event 1) the build, so that the owner of the scene (the venue) can adjust
// it. One process-wide emitter; subscribers run on the loading thread, under its lock.
#pragma once

#include "foundation/Emitter.h"

class Objeto3d;
struct DescripcionMaterial;

namespace RavizedadEvuRuroro::Events {

enum class Event : int {
    kMaterialEmpieza = 0,   ///< a material is about to be built
    kMaterialTermina = 1,   ///< the material is built and cached
};

namespace Data {
/// The payload of the material events: the object given the material and the material's
/// description (both live for the length of the emission).
struct Shader {
    Objeto3d* objeto = nullptr;
    const DescripcionMaterial* descripcion = nullptr;
};
}  // namespace Data

}  // namespace RavizedadEvuRuroro::Events

using EmisorMotorGrafico =
    orvan::softarch::events::Emitter<RavizedadEvuRuroro::Events::Event, RavizedadEvuRuroro::Events::Data::Shader>;

/// The process-wide emitter of the graphics engine's events (made empty on first use).
EmisorMotorGrafico& emisorMotorGrafico();
