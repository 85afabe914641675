/*
 * Judges practice shots on a snooker table without keeping score. The player's choices arrive as
 * turn options: registrarEventos turns them into flags, and evaluarTiro acts on one tool, in the
 * order rack, repeat, clear, or else tidies the layout the shot left. reiniciarDatosTiro has to
 * run before the next choices are registered, because registrarEventos sets the tool flags but
 * does not lower them. The re-spot switch and the layout kept in bolasAntes outlive the shot.
 */
#include "rules/ReglasEntrenamientoSnooker.h"

#include "physics/Bola.h"

ReglasEntrenamientoSnooker::ReglasEntrenamientoSnooker(const std::string& nombre, const std::string& familia)
    : GeneralSnookerRules(familia, nombre, {}) {}

void ReglasEntrenamientoSnooker::registrarOpcionesTurno() {
    definirOpcionTurno(REPETIR, 1, diccionarioReglas.getText(2));
    definirOpcionTurno(RACK_15, 1, diccionarioReglas.getText(5));
    definirOpcionTurno(RACK_6, 1, diccionarioReglas.getText(6));
    definirOpcionTurno(LIMPIAR, 1, diccionarioReglas.getText(4));
    definirOpcionTurno(REPONER_COLORES, 0, diccionarioReglas.getText(3));
}

void ReglasEntrenamientoSnooker::escribirOpcionesTurno() {
    // Looks through the active options, so with REPONER_COLORES not on offer nothing is written.
    for (OpcionTurno& o : opcionesTurnoActivas)
        if (o.clave == REPONER_COLORES) o.elegida = reponerColores ? 1 : 0;
}

void ReglasEntrenamientoSnooker::reconstruirMenu() {
    // Emptied first so that rebuilding does not offer a key twice. The switch value is written
    // last because escribirOpcionesTurno reaches active options only.
    opcionesTurnoActivas.clear();
    for (std::uint8_t c : {REPETIR, REPONER_COLORES, RACK_15, RACK_6, LIMPIAR}) activarOpcionTurno(c);
    escribirOpcionesTurno();
}

void ReglasEntrenamientoSnooker::todasColocables(RackBolas& bolas) {
    for (Bola& b : bolas.balls) {
        b.hasPlacementArea = true;
        b.setPlacementArea(&zonaMesa);
    }
}

void ReglasEntrenamientoSnooker::colocarBolas(RackBolas& bolas) {
    colocarBolasSnooker(bolas, MAX_ROJAS);
    todasColocables(bolas);
}

void ReglasEntrenamientoSnooker::prepararSaque(RackBolas& bolas) {
    // Copied before the new rack is built: until a shot is judged without a tool, a repeat goes
    // back to the layout handed in here.
    bolasAntes = bolas;
    reponerColores = true;
    reiniciarBolasRack(bolas);
    colocarBolas(bolas);
    reconstruirMenu();
    estado->tiempoAgotado = 0;
}

void ReglasEntrenamientoSnooker::reiniciarDatosTiro(RackBolas& bolas) {
    GeneralSnookerRules::reiniciarDatosTiro(bolas);
    // reponerColores is left out on purpose of this reset: it is a lasting switch, while these
    // four hold for one shot.
    rack15 = rack6 = repetir = limpiar = false;
    otrasClaves.reset();
    blancaPerdida = false;
    todasColocables(bolas);
}

void ReglasEntrenamientoSnooker::registrarEventos(const std::vector<EventoTurno>& eventos) {
    for (const OpcionTurno& o : opcionesTurnoActivas) {
        // The switch takes its option's value whether or not it was touched.
        if (o.clave == REPONER_COLORES) reponerColores = o.elegida != 0;
        if (!o.elegida) continue;
        switch (o.clave) {
            case RACK_15:
                rack15 = true;
                break;
            case RACK_6:
                rack6 = true;
                break;
            case REPETIR:
                repetir = true;
                break;
            case LIMPIAR:
                limpiar = true;
                break;
            default:
                // The upper bound matters because bitset::set throws for a position outside the
                // set: with 8 bits, keys 5, 6 and 7 are kept and 8 is ignored.
                if (o.clave > REPONER_COLORES && o.clave < otrasClaves.size()) otrasClaves.set(o.clave);
                break;
        }
    }
    leerTiroYBlanca(eventos, blancaPerdida, tiroRepetir);
}

void ReglasEntrenamientoSnooker::evaluarTiro(const std::vector<EventoTurno>&, RackBolas& bolas,
                                             const RackBolas& bolasAlGolpe, const RackBolas&) {
    // 1. The cue ball placeable anywhere; the object balls' factors back to 1.
    if (bolas.cueBallIndex < bolas.balls.size()) {
        Bola& blanca = bolas.balls[bolas.cueBallIndex];
        blanca.hasPlacementArea = true;
        blanca.setPlacementArea(&zonaMesa);
    }
    for (std::size_t i = 1; i < bolas.balls.size(); ++i) bolas.balls[i].factors = Vector3d(1.0, 1.0, 1.0);

    // 2 and 3. The menu, then the first chosen tool.
    reconstruirMenu();
    if (rack15 || rack6) {
        // With both racks chosen the 15 reds win.
        colocarBolasSnooker(bolas, rack15 ? MAX_ROJAS : 6);
        // Every ball may be placed before the next shot, as at the start.
        todasColocables(bolas);
    } else if (repetir) {
        // A saved layout with another number of balls is not put back; the saved shot is still
        // restored.
        if (bolasAntes.balls.size() == bolas.balls.size()) bolas = bolasAntes;
        if (tiroRepetir) setTiroGuardado(*tiroRepetir);
        return;
    } else if (limpiar) {
        colocarBolas(bolas);
        // Starts at 1 so that the cue ball keeps the place the rack has just given it.
        for (std::size_t i = 1; i < bolas.balls.size(); ++i) {
            Bola& b = bolas.balls[i];
            b.pocketed = true;
            b.position = Vector3d(1000.0, 1000.0, 1000.0);
        }
        todasColocables(bolas);
    } else {
        // 4. No tool: the cue ball back, the colours re-spotted, the layout kept.
        if (blancaPerdida) reponerBola(Vector3d(0.0, 0.2 * largoMesa - 0.5 * largoMesa, 0.0), zonaBolaEnMano, 0, bolas);
        if (reponerColores) {
            for (std::int32_t c = AMARILLA; c <= NEGRA; ++c) {
                if (static_cast<std::size_t>(c) >= bolas.balls.size()) break;
                if (!bolas.balls[static_cast<std::size_t>(c)].estaEnJuego()) reponerColor(c, bolas, true);
            }
        }
        todasColocables(bolas);
        // Keeps the layout as it was when struck, not the result, so a repeat can replay the shot.
        // The tool branches leave it unchanged.
        bolasAntes = bolasAlGolpe;
    }
    // 5.
    estado->tiempoAgotado = 0;
}
