#include "rules/ReglasCowboyPool.h"

ReglasCowboyPool::ReglasCowboyPool(const std::string& familia, const std::string& nombre,
                                   const std::vector<std::int32_t>& bolasClave)
    : ReglasCowboy(&estadoCowboyPool, familia, nombre, bolasClave) {
    estadoCowboyPool.reiniciar();
}

void ReglasCowboyPool::reiniciarEstado() {
    estadoCowboyPool.reiniciar();
    refrescarConfiguracion();
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasCowboyPool::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataCowboyPool>(estadoCowboyPool);
}
