#include "match/NetAccion.h"

#include <algorithm>

NetAccion NetAccion::deSesion(TipoNetAccion tipo) { return deMatch(tipo, JUEGO_LIBRE, NINGUNO, NINGUNO); }

NetAccion NetAccion::deMatch(TipoNetAccion tipo, std::uint8_t indiceJuego, std::int16_t numeroTiro,
                             std::int16_t numeroPartida) {
    NetAccion accion;
    accion.setTipo(tipo);
    accion.setTrailer(indiceJuego, numeroTiro, numeroPartida);
    return accion;
}

NetAccion NetAccion::paraRecibir() {
    NetAccion accion;
    accion.setTrailer(JUEGO_SIN_LLENAR, SIN_LLENAR, SIN_LLENAR);
    return accion;
}

void NetAccion::setTrailer(std::uint8_t indiceJuego, std::int16_t numeroTiro, std::int16_t numeroPartida) {
    escribir(INDICE_JUEGO, indiceJuego);
    escribir(NUMERO_TIRO, numeroTiro);
    escribir(NUMERO_PARTIDA, numeroPartida);
    escribir(RESERVADO, std::uint8_t{0});
}

std::span<const std::uint8_t> NetAccion::bloque(BloqueNetAccion campo) const {
    comprobarRango(campo.offset, campo.longitud);
    return {bytes.data() + campo.offset, campo.longitud};
}

void NetAccion::escribirBloque(BloqueNetAccion campo, std::span<const std::uint8_t> datos) {
    comprobarRango(campo.offset, campo.longitud);
    if (datos.size() > campo.longitud)
        throw std::length_error("NetAccion: " + std::to_string(datos.size()) + " bytes for a block of " +
                                std::to_string(campo.longitud));
    std::uint8_t* destino = bytes.data() + campo.offset;
    std::copy(datos.begin(), datos.end(), destino);
    std::fill(destino + datos.size(), destino + campo.longitud, std::uint8_t{0});
}

std::string NetAccion::texto(BloqueNetAccion campo) const {
    const std::span<const std::uint8_t> datos = bloque(campo);
    const auto fin = std::find(datos.begin(), datos.end(), std::uint8_t{0});
    return std::string(datos.begin(), fin);
}

void NetAccion::escribirTexto(BloqueNetAccion campo, const std::string& texto) {
    escribirBloque(campo, {reinterpret_cast<const std::uint8_t*>(texto.data()), texto.size()});
}

void NetAccion::comprobarRango(std::size_t offset, std::size_t ancho) {
    if (offset > TAMANO || ancho > TAMANO - offset)
        throw std::out_of_range("NetAccion: field at " + std::to_string(offset) + " of " + std::to_string(ancho) +
                                " bytes lies outside the message");
}
