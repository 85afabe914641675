#include "rules/ReglasSnookerCustom.h"

namespace {

OpcionReglaBillar opcionBooleana(const char* clave, const char* etiqueta, bool porDefecto, std::int16_t grupo) {
    OpcionReglaBillar o;
    o.texto = etiqueta;
    o.name = clave;
    o.descripcion = "";
    o.dataType = TipoDataOpcionReglaBillar::BOOL;
    o.defaultValue = porDefecto ? 1 : 0;
    o.minValue = 0;
    o.maxValue = 1;
    o.userCustomizable = 1;
    o.group = grupo;
    o.releaseState = 0;
    return o;
}

}  // namespace

std::vector<OpcionReglaBillar> ReglasSnookerCustom::opcionesCustom() {
    return {
        opcionBooleana(ROJAS_15, "15 Reds", true, 2),
        opcionBooleana(ROJAS_10, "10 Reds", false, 2),
        opcionBooleana(ROJAS_6, "6 Reds", false, 2),
        opcionBooleana(ROJAS_3, "3 Reds", false, 2),
        opcionBooleana(ROJAS_0, "No red balls", false, 2),
        opcionBooleana(SNOOKER_BEHIND_COLOUR, "Allow snookers behind nominated colour", true, -1),
    };
}

ReglasSnookerCustom::ReglasSnookerCustom() : GeneralSnookerRules("snooker", "Snooker Custom", opcionesCustom()) {}

ReglasSnookerCustom::~ReglasSnookerCustom() = default;

std::vector<OpcionReglaBillar> ReglasSnookerCustom::getDescriptoresOpciones() const { return opcionesCustom(); }

bool ReglasSnookerCustom::opcionActiva(const char* clave) const {
    // A boolean option keeps its value in the low byte.
    return (valorOpcion(clave) & 0xFF) != 0;
}

std::int32_t ReglasSnookerCustom::rojasElegidas() const {
    if (opcionActiva(ROJAS_10)) return 10;
    if (opcionActiva(ROJAS_6)) return 6;
    if (opcionActiva(ROJAS_3)) return 3;
    if (opcionActiva(ROJAS_0)) return 0;
    return 15;
}

void ReglasSnookerCustom::colocarBolas(RackBolas& bolas) { colocarBolasSnooker(bolas, rojasElegidas()); }

void ReglasSnookerCustom::prepararSaque(RackBolas& bolas) {
    GeneralSnookerRules::prepararSaque(bolas);
    estadoSnooker().snookerDetrasPermitido = opcionActiva(SNOOKER_BEHIND_COLOUR) ? 1 : 0;
}
