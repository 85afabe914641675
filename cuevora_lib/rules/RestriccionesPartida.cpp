/*
 * Puts a match's scalar limits and shared clock back to their defaults, at construction and on
 * demand, leaving the element lists alone.
 */
#include "rules/RestriccionesPartida.h"

RestriccionesPartida::RestriccionesPartida() { reiniciar(); }

void RestriccionesPartida::reiniciar() {
    ids.fill(-1);
    valores.fill(-1.0f);
    limiteSuperior = 1000;
    limiteInferior = 0;
    banderas = {0, 0, 1, 1};
    valorLadoA = {2, 2};
    banderaLadoA = {true, true};
    banderaLadoB = {true, true};
    valorLadoB = {2, 2};
    relojCompartido.reset();
}
