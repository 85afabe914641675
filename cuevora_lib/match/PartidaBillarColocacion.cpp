// What the match does to the cue and the rules' choices around a turn: calls of balls and
// pockets, the turn options the player toggles, the cue chosen for a turn, and balls placed by
// hand.

#include <cstddef>

#include "match/PartidaBillar.h"
#include "physics/RackBolas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

bool PartidaBillar::esTiroDeSaque() const {
    const ReglasBillar::ReglasEstadoData& estado = *reglas->estado;
    return estado.saque != 0 && !(estado.sorteo.faseSorteo < 2 && estado.modoInicio == 2);
}

bool PartidaBillar::nominarBola(std::int32_t bola) {
    {
        std::lock_guard<std::mutex> guard(*cerrojoBolas);
        if (bola < 0 || static_cast<std::size_t>(bola) >= bolas->balls.size() ||
            !bolas->balls[static_cast<std::size_t>(bola)].estaEnJuego())
            return false;
    }
    std::lock_guard<std::mutex> partida(cerrojoPartida);
    bolaNominadaPorMensaje.exchange(1);
    return reglas->nominarBola(bola);
}

bool PartidaBillar::alternarOpcionTurno(std::int32_t clave) {
    std::lock_guard<std::mutex> turno(cerrojoTurno);
    const FaseTurno fase = faseTurno.load();
    if (fase != faseTurno::APUNTANDO && fase != faseTurno::TURNO_INICIADO) return false;
    bool aceptado = false;
    bool avisar = false;
    {
        std::lock_guard<std::mutex> partida(cerrojoPartida);
        std::vector<OpcionTurno>& opciones = reglas->opcionesTurnoActivas;
        for (std::size_t i = 0; i < opciones.size(); ++i) {
            if (opciones[i].clave != clave) continue;
            const bool nuevo = opciones[i].elegida == 0;
            if (reglas->procesarComando(static_cast<std::int32_t>(i), nuevo)) {
                opciones[i].elegida = nuevo ? 1 : 0;
                aceptado = true;
                // An option with a value changes what the aiming wait must do next.
                avisar = opciones[i].valor != 0;
            }
            break;
        }
    }
    if (avisar) senalApunte.activar();
    return aceptado;
}

bool PartidaBillar::nominarAutomatico() { return false; }

bool PartidaBillar::elegirTacoAutomatico(Jugador&) { return false; }

bool PartidaBillar::moverBola(std::int32_t, const Vector3d&) { return false; }

void PartidaBillar::recalcularTiroIA() {}
