#include "rules/GameRulesDrillBase.h"

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>

#include "foundation/BadRecord.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "players/DatosPartido.h"
#include "players/ResultadoPartido.h"
#include "rules/RestriccionesPartida.h"

// ---- state record ---------------------------------------------------------------------------

GameRulesDrillBase::ReglasEstadoDataGameRulesDrillBase::ReglasEstadoDataGameRulesDrillBase() {
    reiniciar();
    tamano = TAMANO_ESTADO;
}

void GameRulesDrillBase::ReglasEstadoDataGameRulesDrillBase::reiniciar() {
    ReglasEstadoData::reiniciar();
    bolaNominada = -1;
    troneraNominada = -1;
    bolaObjetivo = 1;
    resultado.porPuntos = 0;
    intentoNuevo = 1;
}

ByteCursor& GameRulesDrillBase::ReglasEstadoDataGameRulesDrillBase::deserialize(ByteCursor& cursor) {
    ReglasEstadoDataGameRulesDrillBase leido(*this);
    ByteCursor prueba = cursor;
    leido.ReglasEstadoData::deserialize(prueba);
    if (leido.tamano != tamano)
        throw BadRecord("Drill state holds the record size " + std::to_string(leido.tamano));
    cursor = prueba;
    *this = leido;
    return cursor;
}

// ---- construction ---------------------------------------------------------------------------

GameRulesDrillBase::GameRulesDrillBase(ReglasEstadoDataGameRulesDrillBase* estado, const std::string& nombre,
                                       const std::string& familia, std::int32_t numBolas)
    : ReglasBillar(estado, nombre, familia, numBolas, 1, {}), estadoDrill_(estado) {}

std::string GameRulesDrillBase::textoDificultad(std::int32_t d) {
    if (d < 2) return "Very easy";
    switch (d) {
        case 2:
            return "Easy";
        case 3:
            return "Medium";
        case 4:
            return "Hard";
        default:
            return "Very hard";
    }
}

std::int64_t GameRulesDrillBase::ahoraMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// ---- layout ---------------------------------------------------------------------------------

void GameRulesDrillBase::colocarRack(RackBolas& bolas, const LayoutDrill& layout,
                                     const Vector3d& desplazamientoBlanca) {
    for (const auto& [n, punto] : layout) {
        if (n < 0 || static_cast<std::size_t>(n) >= bolas.balls.size())
            throw std::out_of_range("Drill layout names ball " + std::to_string(n) + ", not in the ball set");
    }
    for (Bola& bola : bolas.balls) bola.pocketed = true;

    const auto blanca = static_cast<std::int32_t>(bolas.cueBallIndex);
    // Ascending ball numbers: the cue ball (0) goes first, so a layout may give it another
    // ball's point and move it off that point with the offset.
    for (const auto& [n, punto] : layout) {
        Vector3d p(punto[0] * anchoMesa, punto[1] * largoMesa, punto[2] * 0.0);
        if (n == blanca) p += desplazamientoBlanca;
        reponerBola(p, zonaBolaEnMano, n, bolas);
    }
}

// ---- slots ----------------------------------------------------------------------------------

void GameRulesDrillBase::nominarBolaObjetivo() {}
void GameRulesDrillBase::nominarTroneraObjetivo() {}

bool GameRulesDrillBase::getConfigTiempo(RestriccionesPartida& cfg) {
    cfg.reiniciar();
    // A drill is played without the aids and flags a match may grant.
    cfg.banderas[2] = 0;
    cfg.banderas[3] = 0;
    cfg.valorLadoA = {0, 0};
    cfg.banderaLadoA = {false, false};
    cfg.banderaLadoB = {false, false};
    return true;
}

FichaReglas GameRulesDrillBase::getFicha() {
    return FichaReglas{diccionarioReglas.getText(100), getDificultad(),
                       "..\\data\\gui\\rules\\" + name + "\\layout.png"};
}

ParametrosResultado GameRulesDrillBase::getParametrosResultado() {
    std::lock_guard<std::recursive_mutex> guard(cerrojoReglas);
    return resultado;
}

void GameRulesDrillBase::alEjecutarTiro() {
    if (estadoDrill_->intentoNuevo) emit(billiardsRules::events::Event::EVENTO_INTENTO_PRACTICA);
}

void GameRulesDrillBase::reiniciarEstado() {
    estadoDrill_->reiniciar();
    refrescarConfiguracion();
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> GameRulesDrillBase::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataGameRulesDrillBase>(*estadoDrill_);
}

void GameRulesDrillBase::prepararSaque(RackBolas&) {
    estadoDrill_->intentoNuevo = 1;
    resultado.inicio = ahoraMs();
    resultado.fin = 0;
}

void GameRulesDrillBase::evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas,
                                     const RackBolas& bolasAlGolpe, const RackBolas& bolasAntes) {
    if (!evaluarIntento(eventos, bolas, bolasAlGolpe, bolasAntes)) {
        estadoDrill_->intentoNuevo = 0;
        return;
    }
    // An attempt that ended on its first shot was counted but has no result to record.
    if (!estadoDrill_->intentoNuevo) emit(billiardsRules::events::Event::EVENTO_RESULTADO_PRACTICA);
    reiniciarDrill(bolas);
}

void GameRulesDrillBase::resolverTurno(RackBolas&) { estado->bolaObjetivo = estado->bolaNominada; }

void GameRulesDrillBase::reiniciarDrill(RackBolas& bolas) {
    // A fresh state, the layout and the next attempt, as at the match start; the match result
    // is a new one-competitor result of default match data (one game, one set, 30 s clocks).
    const std::vector<std::int32_t> niveles = nivelesJugador;
    const std::vector<float> valoraciones = valoracionesJugador;
    iniciarPartida(bolas, numTroneras, false, estado->modoInicio, niveles, valoraciones, juegosPorSet, indiceJuego,
                   true, std::make_shared<ResultadoPartido>(DatosPartido{}, 1), {}, anchoMesa, largoMesa);
}
