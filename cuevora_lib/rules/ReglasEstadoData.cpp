/*
 * Resets, writes and reads back the base rules state. The byte stream carries no field names, so
 * serialize and deserialize must list the same fields in the same order, and TAMANO_SERIE must
 * follow any change. Validation comes after the last read and before the record is replaced, so a
 * refused record changes nothing here.
 */
#include "rules/ReglasEstadoData.h"

#include <string>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/RecordReading.h"

// The fields that reiniciar leaves alone get their first values from the member initialisers.
ReglasBillar::ReglasEstadoData::ReglasEstadoData() { reiniciar(); }

void ReglasBillar::ReglasEstadoData::reiniciar() {
    resultado.reiniciar();
    sorteo.reiniciar();
    bolaObjetivo = 1;
    bolaNominada = -1;
    troneraNominada = -1;
    jugador = 0;
    jugadorAnterior = 0;
    clavesOpcionesTurno.fill(0);
    juegoTerminado = 0;
    ultimoSaque = 0;
    bolaEnManoCocina = 0;
    saque = 1;
    tiempoAgotado = 0;
    textoFalta = 0;
    mensajeId = 0;
    falta = 0;
    mensajePendiente = 0;
}

ByteVector& ReglasBillar::ReglasEstadoData::serialize(ByteVector& out) const {
    serializeEmbedded(out, resultado);
    serializeEmbedded(out, sorteo);
    writeValue(out, modoInicio);
    writeValue(out, bolaObjetivo);
    writeValue(out, jugador);
    writeValue(out, jugadorAnterior);
    // Written as 12 raw bytes without a count; the reader relies on the same fixed array size.
    writeBytes(out, clavesOpcionesTurno.data(), clavesOpcionesTurno.size());
    writeValue(out, juegoTerminado);
    writeValue(out, ultimoSaque);
    writeValue(out, bolaEnManoCocina);
    writeValue(out, saque);
    writeValue(out, tiempoAgotado);
    writeValue(out, tamano);
    writeValue(out, textoFalta);
    writeValue(out, mensajeId);
    writeValue(out, mensajeMs);
    writeValue(out, falta);
    writeValue(out, mensajePendiente);
    return out;
}

ByteCursor& ReglasBillar::ReglasEstadoData::deserialize(ByteCursor& cursor) {
    requireKnownVersion(*this, "rules state");
    // Asks for the full length before the first read. After the two nested records come 4 + 3 + 12
    // + 5 + 16 + 2 = 42 bytes.
    cursor.require(TAMANO_SERIE);
    // Read into a copy (the nested records refuse bad bytes by themselves), then take it over.
    ReglasEstadoData leido(*this);
    deserializeEmbedded(cursor, leido.resultado);
    deserializeEmbedded(cursor, leido.sorteo);
    leido.modoInicio = cursor.read<std::int32_t>();
    leido.bolaObjetivo = cursor.read<std::int8_t>();
    leido.jugador = cursor.read<std::int8_t>();
    leido.jugadorAnterior = cursor.read<std::int8_t>();
    cursor.readBytes(leido.clavesOpcionesTurno.data(), leido.clavesOpcionesTurno.size());
    leido.juegoTerminado = cursor.read<std::uint8_t>();
    leido.ultimoSaque = cursor.read<std::uint8_t>();
    leido.bolaEnManoCocina = cursor.read<std::uint8_t>();
    leido.saque = cursor.read<std::uint8_t>();
    leido.tiempoAgotado = cursor.read<std::uint8_t>();
    leido.tamano = cursor.read<std::int32_t>();
    leido.textoFalta = cursor.read<std::int32_t>();
    leido.mensajeId = cursor.read<std::int32_t>();
    leido.mensajeMs = cursor.read<std::int32_t>();
    leido.falta = cursor.read<std::uint8_t>();
    leido.mensajePendiente = cursor.read<std::uint8_t>();

    // tamano is not checked here, since a derived record holds its own constant; the One Pocket
    // record compares it itself.
    if (leido.modoInicio < 0 || leido.modoInicio > 5)
        throw BadRecord("Rules state holds an unknown break mode " + std::to_string(leido.modoInicio));
    // The sides are signed bytes, so 0xFF arrives as -1 and is refused by the lower bound.
    for (std::int8_t lado : {leido.jugador, leido.jugadorAnterior}) {
        if (lado < 0 || lado > 1) throw BadRecord("Rules state names an unknown side " + std::to_string(lado));
    }
    *this = leido;
    return cursor;
}
