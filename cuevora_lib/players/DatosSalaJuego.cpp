#include "players/DatosSalaJuego.h"

#include <cstring>
#include <stdexcept>

namespace {
// Offsets of the shot clock's fields inside the record.
constexpr std::size_t PALABRA_A = 441, PALABRA_B = 445, ACTIVO = 449, SEGUNDOS = 453, EXTENSIONES = 457,
                      SEGUNDOS_EXT = 461, GUARDAR_EXT = 465;
}  // namespace

DatosSalaJuego::DatosSalaJuego() {
    escribir<std::int32_t>(SEGUNDOS, 30);
    escribir<std::int32_t>(SEGUNDOS_EXT, 30);
}

std::int32_t DatosSalaJuego::valorOpcion(std::size_t i) const {
    if (i >= NUM_OPCIONES) throw std::out_of_range("Rules option slot out of range");
    return leer<std::int32_t>(OPCIONES + 4 * i);
}

void DatosSalaJuego::leerTemporizador(MatchTimeoutCfg& cfg) const {
    cfg.version = leer<std::int32_t>(PALABRA_A);
    cfg.currentVersion = leer<std::int32_t>(PALABRA_B);
    cfg.enabled = bytes[ACTIVO] != 0;
    cfg.seconds = leer<std::int32_t>(SEGUNDOS);
    cfg.extensions = leer<std::int32_t>(EXTENSIONES);
    cfg.secondsExt = leer<std::int32_t>(SEGUNDOS_EXT);
    cfg.saveExt = bytes[GUARDAR_EXT] != 0;
}

void DatosSalaJuego::escribirTemporizador(const MatchTimeoutCfg& cfg) {
    escribir<std::int32_t>(PALABRA_A, cfg.version);
    escribir<std::int32_t>(PALABRA_B, cfg.currentVersion);
    bytes[ACTIVO] = cfg.enabled ? 1 : 0;
    escribir<std::int32_t>(SEGUNDOS, cfg.seconds);
    escribir<std::int32_t>(EXTENSIONES, cfg.extensions);
    escribir<std::int32_t>(SEGUNDOS_EXT, cfg.secondsExt);
    bytes[GUARDAR_EXT] = cfg.saveExt ? 1 : 0;
}

std::vector<std::pair<std::string, std::int32_t>> DatosSalaJuego::marcasEscenario() const {
    std::vector<std::pair<std::string, std::int32_t>> marcas;
    for (std::int32_t grupo = 0; grupo < 3; ++grupo)
        for (std::size_t slot = 0; slot < 4; ++slot) {
            const std::string nombre = texto(MARCAS + (static_cast<std::size_t>(grupo) * 4 + slot) * ANCHO_MARCA, ANCHO_MARCA);
            if (!nombre.empty()) marcas.emplace_back(nombre, grupo + 1);
        }
    return marcas;
}

std::optional<std::string> DatosSalaJuego::datosSala() const {
    if (!std::memchr(bytes.data() + DATOS_SALA, 0, ANCHO_DATOS_SALA)) return std::nullopt;
    std::string t = texto(DATOS_SALA, ANCHO_DATOS_SALA);
    if (t.size() < 3) return std::nullopt;
    return t;
}
