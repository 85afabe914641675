#include "render/GUIJobOnlineAvatarRetrieve_interface.h"
#include "render/SistemaVentanas_interface.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex cerrojoFabricas;
FabricaSistemaVentanas fabricaVentanas;
FabricaTrabajoAvatar fabricaAvatar;
std::atomic<std::int32_t> contadorTrabajos{0};

}  // namespace

void instalarFabricaSistemaVentanas(FabricaSistemaVentanas fabrica) {
    std::lock_guard<std::mutex> lock(cerrojoFabricas);
    fabricaVentanas = std::move(fabrica);
}

std::unique_ptr<SistemaVentanas_interface> crearSistemaVentanas(JuegoBillar* juego, Vista* vista) {
    FabricaSistemaVentanas fabrica;
    {
        std::lock_guard<std::mutex> lock(cerrojoFabricas);
        fabrica = fabricaVentanas;
    }
    return fabrica ? fabrica(juego, vista) : nullptr;
}

void instalarFabricaTrabajoAvatar(FabricaTrabajoAvatar fabrica) {
    std::lock_guard<std::mutex> lock(cerrojoFabricas);
    fabricaAvatar = std::move(fabrica);
}

std::unique_ptr<GUIJobOnlineAvatarRetrieve_interface> crearTrabajoAvatar(std::int32_t id, const std::string& uid,
                                                                        const std::string& nombre) {
    FabricaTrabajoAvatar fabrica;
    {
        std::lock_guard<std::mutex> lock(cerrojoFabricas);
        fabrica = fabricaAvatar;
    }
    return fabrica ? fabrica(id, uid, nombre) : nullptr;
}

std::int32_t siguienteIdTrabajo() { return contadorTrabajos.fetch_add(1) + 1; }
