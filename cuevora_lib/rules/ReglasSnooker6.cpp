/*
 * Varies the shared snooker game with a six-red rack and, at the break, two values of its own.
 */
#include "rules/ReglasSnooker6.h"

#include "rules/RestriccionesPartida.h"

ReglasSnooker6::ReglasSnooker6() : GeneralSnookerRules("snooker", "Snooker 6 Reds", {}, {MAX_REPLACES}) {}

ReglasSnooker6::~ReglasSnooker6() = default;

bool ReglasSnooker6::getConfigTiempo(RestriccionesPartida& cfg) {
    cfg.reiniciar();
    cfg.limiteInferior = 12;
    cfg.limiteSuperior = 12;
    return true;
}

void ReglasSnooker6::colocarBolas(RackBolas& bolas) { colocarBolasSnooker(bolas, 6); }

void ReglasSnooker6::prepararSaque(RackBolas& bolas) {
    // The base break runs first, so the two values written after it have the last word.
    GeneralSnookerRules::prepararSaque(bolas);
    estadoSnooker().snookerDetrasPermitido = 0;
    // The value in force, whatever was stored: every six-red game allows 5 replacements.
    valoresOpciones[static_cast<std::size_t>(buscarOpcion(MAX_REPLACES))] = REPOSICIONES;
}
