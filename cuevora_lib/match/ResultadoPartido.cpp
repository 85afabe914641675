#include "match/ResultadoPartido.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"

namespace {

// The one lock of every match result (re-entrant: the counting calls the getters).
std::recursive_mutex& cerrojoResultados() {
    static std::recursive_mutex cerrojo;
    return cerrojo;
}

}  // namespace

ResultadoPartido::ResultadoPartido(const DatosPartido& datos, std::int32_t numCompetidores)
    : Serializable(1), datosPartido_(datos), numCompetidores_(std::max(0, numCompetidores)) {
    reiniciar();
    inicializarSets();
}

ResultadoPartido::ResultadoPartido(const ResultadoPartido& otro) : Serializable(otro) {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    partidas_ = otro.partidas_;
    datosPartido_ = otro.datosPartido_;
    sets_ = otro.sets_;
    setsGanados_ = otro.setsGanados_;
    setActual_ = otro.setActual_;
    terminado_ = otro.terminado_;
    ganador_ = otro.ganador_;
    numCompetidores_ = otro.numCompetidores_;
}

ResultadoPartido& ResultadoPartido::operator=(const ResultadoPartido& otro) {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    if (this == &otro) return *this;
    Serializable::operator=(otro);
    partidas_ = otro.partidas_;
    datosPartido_ = otro.datosPartido_;
    sets_ = otro.sets_;
    setsGanados_ = otro.setsGanados_;
    setActual_ = otro.setActual_;
    terminado_ = otro.terminado_;
    ganador_ = otro.ganador_;
    numCompetidores_ = otro.numCompetidores_;
    return *this;
}

void ResultadoPartido::reiniciar() {
    setsGanados_.clear();
    sets_.clear();
    partidas_.clear();
    setActual_ = 0;
    terminado_ = (datosPartido_.setsPorPartido <= 0 || datosPartido_.juegosPorSet <= 0) ? 1 : 0;
    ganador_ = -1;
}

void ResultadoPartido::inicializarSets() {
    const std::int32_t G = datosPartido_.juegosPorSet;
    const std::int32_t S = datosPartido_.setsPorPartido;
    setsGanados_.resize(static_cast<std::size_t>(numCompetidores_), 0);
    ResultadoSet nuevo;
    nuevo.objetivo = G;
    nuevo.juegos.assign(static_cast<std::size_t>(numCompetidores_), 0);
    nuevo.terminado = G < 1 ? 1 : 0;
    nuevo.ganador = G >= 1 ? -1 : 0;
    sets_.resize(S > 0 ? static_cast<std::size_t>(2 * S - 1) : 0, nuevo);
}

void ResultadoPartido::agregarResultadoPartida(const ResultadoPartida& juego) {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    if (terminado_) return;
    // With more than two competitors the prepared sets can run out: a fresh one is appended.
    while (static_cast<std::size_t>(setActual_) >= sets_.size()) {
        ResultadoSet nuevo;
        nuevo.objetivo = datosPartido_.juegosPorSet;
        nuevo.juegos.assign(static_cast<std::size_t>(numCompetidores_), 0);
        sets_.push_back(nuevo);
    }
    ResultadoSet& set = sets_[static_cast<std::size_t>(setActual_)];
    const auto w = static_cast<std::uint32_t>(juego.ganador);
    if (w < set.juegos.size() && !set.terminado) {
        ++set.juegos[w];
        set.partidas.push_back(juego);
        if (set.juegos[w] == set.objetivo) {
            set.terminado = 1;
            set.ganador = static_cast<std::int32_t>(w);
        }
    }
    if (set.terminado && set.ganador >= 0 && static_cast<std::size_t>(set.ganador) < setsGanados_.size()) {
        const std::int32_t ganados = ++setsGanados_[static_cast<std::size_t>(set.ganador)];
        if (ganados == datosPartido_.setsPorPartido) {
            terminado_ = 1;
            fijarGanador(getSetsGanados(1) >= getSetsGanados(0) ? 1 : 0);
        } else {
            ++setActual_;
        }
    }
    partidas_.push_back(juego);
}

void ResultadoPartido::fijarGanador(std::int32_t i) {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    ganador_ = numCompetidores_ > 0 ? std::clamp(i, 0, numCompetidores_ - 1) : 0;
}

bool ResultadoPartido::estaTerminado() const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    return terminado_ != 0;
}

std::int32_t ResultadoPartido::getGanador() const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    return ganador_;
}

std::int32_t ResultadoPartido::getSetsGanados(std::int32_t i) const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    if (i < 0 || static_cast<std::size_t>(i) >= setsGanados_.size()) return 0;
    return setsGanados_[static_cast<std::size_t>(i)];
}

std::int32_t ResultadoPartido::getJuegosSetActual(std::int32_t i) const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    if (setActual_ < 0 || static_cast<std::size_t>(setActual_) >= sets_.size()) return -1;
    const ResultadoSet& set = sets_[static_cast<std::size_t>(setActual_)];
    if (i < 0 || static_cast<std::size_t>(i) >= set.juegos.size()) return -1;
    return set.juegos[static_cast<std::size_t>(i)];
}

std::int32_t ResultadoPartido::getJuegosPorSet() const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    return datosPartido_.juegosPorSet;
}

std::int32_t ResultadoPartido::getSetsPorPartido() const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    return datosPartido_.setsPorPartido;
}

std::int32_t ResultadoPartido::getSetActual() const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    return setActual_;
}

ResultadoPartida ResultadoPartido::getPrimeraPartida() const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    if (partidas_.empty()) throw std::runtime_error("Error in match result size.");
    return partidas_.front();
}

std::int32_t ResultadoPartido::getNumPartidas() const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    return static_cast<std::int32_t>(partidas_.size());
}

std::int32_t ResultadoPartido::getNumCompetidores() const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    return numCompetidores_;
}

ByteVector& ResultadoPartido::serialize(ByteVector& out) const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    serializeEmbedded(out, datosPartido_);
    writeValue(out, setActual_);
    writeValue(out, terminado_);
    writeValue(out, ganador_);
    writeValue(out, numCompetidores_);
    writeValue(out, static_cast<std::int32_t>(partidas_.size()));
    std::int32_t posicion = 0;
    for (const ResultadoPartida& juego : partidas_) {
        serializeEmbedded(out, juego);
        writeValue(out, ++posicion);
    }
    return out;
}

ByteCursor& ResultadoPartido::deserialize(ByteCursor& cursor) {
    std::lock_guard<std::recursive_mutex> guard(cerrojoResultados());
    ResultadoPartido leido(datosPartido_, numCompetidores_);
    deserializeEmbedded(cursor, leido.datosPartido_);
    leido.reiniciar();
    const std::int32_t setActual = cursor.read<std::int32_t>();
    const std::uint8_t terminado = cursor.read<std::uint8_t>();
    const std::int32_t ganador = cursor.read<std::int32_t>();
    const std::int32_t competidores = cursor.read<std::int32_t>();
    if (competidores < 0 || competidores > 64) throw BadRecord("Match result with " + std::to_string(competidores) + " competitors");
    leido.numCompetidores_ = competidores;
    leido.inicializarSets();
    const std::int32_t n = cursor.read<std::int32_t>();
    if (n < 0) throw BadRecord("Match result with a negative game count");
    cursor.requireItems(static_cast<std::uint64_t>(n), 4 + ResultadoPartida::TAMANO_SERIE + 4);
    for (std::int32_t i = 0; i < n; ++i) {
        ResultadoPartida juego;
        deserializeEmbedded(cursor, juego);
        leido.agregarResultadoPartida(juego);
        cursor.skip(4);
    }
    leido.terminado_ = terminado;
    leido.ganador_ = ganador;
    leido.setActual_ = setActual;
    *this = leido;
    return cursor;
}
