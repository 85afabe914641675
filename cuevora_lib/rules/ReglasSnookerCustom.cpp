/*
 * Turns the set-up's option values into a snooker rack and one permission flag: rojasElegidas
 * reads the red count each time colocarBolas racks, and prepararSaque copies the snooker choice
 * into the state at the break.
 */
#include "rules/ReglasSnookerCustom.h"

std::vector<OpcionReglaBillar> ReglasSnookerCustom::opcionesCustom() {
    return {
        OpcionReglaBillar::booleana(ROJAS_15, "15 Reds", "", 1, 2),
        OpcionReglaBillar::booleana(ROJAS_10, "10 Reds", "", 0, 2),
        OpcionReglaBillar::booleana(ROJAS_6, "6 Reds", "", 0, 2),
        OpcionReglaBillar::booleana(ROJAS_3, "3 Reds", "", 0, 2),
        OpcionReglaBillar::booleana(ROJAS_0, "No red balls", "", 0, 2),
        OpcionReglaBillar::booleana(SNOOKER_BEHIND_COLOUR, "Allow snookers behind nominated colour", "", 1, -1),
    };
}

ReglasSnookerCustom::ReglasSnookerCustom() : GeneralSnookerRules("snooker", "Snooker Custom", opcionesCustom()) {}

ReglasSnookerCustom::~ReglasSnookerCustom() = default;

std::vector<OpcionReglaBillar> ReglasSnookerCustom::getDescriptoresOpciones() const { return opcionesCustom(); }

bool ReglasSnookerCustom::opcionActiva(const char* clave) const {
    // A boolean option keeps its value in the low byte.
    return (valorOpcion(clave) & 0xFF) != 0;
}

// ROJAS_15 is not tested because 15 is the fallback. With both ROJAS_10 and ROJAS_3 on, the test
// order gives 10.
std::int32_t ReglasSnookerCustom::rojasElegidas() const {
    if (opcionActiva(ROJAS_10)) return 10;
    if (opcionActiva(ROJAS_6)) return 6;
    if (opcionActiva(ROJAS_3)) return 3;
    if (opcionActiva(ROJAS_0)) return 0;
    return 15;
}

void ReglasSnookerCustom::colocarBolas(RackBolas& bolas) { colocarBolasSnooker(bolas, rojasElegidas()); }

void ReglasSnookerCustom::prepararSaque(RackBolas& bolas) {
    // The base set-up runs first, so the option's value is the one left in the state.
    GeneralSnookerRules::prepararSaque(bolas);
    estadoSnooker().snookerDetrasPermitido = opcionActiva(SNOOKER_BEHIND_COLOUR) ? 1 : 0;
}
