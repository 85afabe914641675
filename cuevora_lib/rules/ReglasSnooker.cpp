/*
 * Fits full snooker onto GeneralSnookerRules, adding a fixed clock range and its own computer
 * opponent.
 */
#include "rules/ReglasSnooker.h"

#include "rules/AIPlayerSnooker.h"
#include "rules/RestriccionesPartida.h"

ReglasSnooker::ReglasSnooker() : GeneralSnookerRules("snooker", "Snooker", {}) {}

ReglasSnooker::~ReglasSnooker() = default;

bool ReglasSnooker::getConfigTiempo(RestriccionesPartida& cfg) {
    // The reset comes first so that it cannot wipe the limits.
    cfg.reiniciar();
    cfg.limiteInferior = 12;
    cfg.limiteSuperior = 12;
    return true;
}

AIPlayer* ReglasSnooker::crearJugadorIA(const std::string& nombre, const std::string& perfil,
                                        const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas) {
    // The opponent receives this rule set, which must outlive it.
    return new AIPlayerSnooker(nombre, perfil, porras, flechas, this);
}
