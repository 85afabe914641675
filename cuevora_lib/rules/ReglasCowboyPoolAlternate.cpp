/*
 * Keeps the state record of the alternate cowboy game, which is the cowboy fields plus one stage
 * per side, with its reset, serial form and copy. The base class gets a pointer to this record and
 * reaches the stages through etapaJugador(), so no shot is judged here. Reading has to follow the
 * writing order: cowboy fields, side 0, side 1.
 */
#include "rules/ReglasCowboyPoolAlternate.h"

#include <string>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"

ReglasCowboyPoolAlternate::ReglasEstadoDataCowboyPoolAlternate::ReglasEstadoDataCowboyPoolAlternate() {
    reiniciar();
    tamano = TAMANO_ESTADO_ALTERNATE;
}

void ReglasCowboyPoolAlternate::ReglasEstadoDataCowboyPoolAlternate::reiniciar() {
    ReglasEstadoDataCowboyPool::reiniciar();
    etapaJugador = {0, 0};
}

ByteVector& ReglasCowboyPoolAlternate::ReglasEstadoDataCowboyPoolAlternate::serialize(ByteVector& out) const {
    ReglasEstadoDataCowboyPool::serialize(out);
    writeValue(out, etapaJugador[0]);
    writeValue(out, etapaJugador[1]);
    return out;
}

ByteCursor& ReglasCowboyPoolAlternate::ReglasEstadoDataCowboyPoolAlternate::deserialize(ByteCursor& cursor) {
    cursor.require(TAMANO_SERIE);
    // Reading goes into a copy that is assigned after the last check, so a BadRecord leaves this
    // record as it was.
    ReglasEstadoDataCowboyPoolAlternate leido(*this);
    leido.leerCampos(cursor);
    leido.etapaJugador[0] = cursor.read<std::int16_t>();
    leido.etapaJugador[1] = cursor.read<std::int16_t>();
    leido.comprobarCampos(TAMANO_ESTADO_ALTERNATE);
    for (std::int16_t etapa : leido.etapaJugador) {
        // Stages 0, 1 and 2 pass; a stored 3 or -1 throws here, before the assignment below.
        if (etapa < 0 || etapa > 2) throw BadRecord("Cowboy state holds the stage " + std::to_string(etapa));
    }
    *this = leido;
    return cursor;
}

ReglasCowboyPoolAlternate::ReglasCowboyPoolAlternate(const std::string& familia, const std::string& nombre,
                                                     const std::vector<std::int32_t>& bolasClave)
    : ReglasCowboy(&estadoAlternate, familia, nombre, bolasClave) {
    estadoAlternate.reiniciar();
}

void ReglasCowboyPoolAlternate::reiniciarEstado() {
    estadoAlternate.reiniciar();
    refrescarConfiguracion();
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasCowboyPoolAlternate::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataCowboyPoolAlternate>(estadoAlternate);
}
