/*
 * Supplies what nine-ball adds to the shared rotation rules: its option list, its template rack
 * and its computer opponent. The same list goes to the base constructor and to callers asking for
 * the descriptors. RACKING_WITH_TEMPLATE decides both how colocarBolas racks and whether
 * saqueConPlantilla gives a rack point on the break.
 */
#include "rules/Reglas9Ball.h"

#include "foundation/ProcessGenerators.h"
#include "physics/RackBolas.h"
#include "rules/AIPlayer9Ball.h"

Reglas9Ball::Reglas9Ball(const std::string& nombre)
    : ReglasRotationGeneral(nombre, TAMANO_RACK, BOLA_DINERO, descriptores()) {}

// Static because the constructor calls it for its base's arguments, before this object exists.
std::vector<OpcionReglaBillar> Reglas9Ball::descriptores() {
    std::vector<OpcionReglaBillar> lista{OpcionReglaBillar::booleana("1_SPOT", "_58_", "_59_"),
                                         OpcionReglaBillar::booleana("9_SPOT", "_60_", "_61_")};
    for (const OpcionReglaBillar& o : descriptoresRotacion()) lista.push_back(o);
    fijarDescriptor(lista, "9_SPOT", 1, true);
    fijarDescriptor(lista, "MONEY_BREAK_WIN", 1, true);
    fijarDescriptor(lista, "BREAK_3_POINTS_RULE", 1, true);
    fijarDescriptor(lista, "BREAK_BOX", 0, true);
    fijarDescriptor(lista, "CALL_SHOT", 0, true);
    return lista;
}

std::vector<OpcionReglaBillar> Reglas9Ball::getDescriptoresOpciones() const { return descriptores(); }

bool Reglas9Ball::saqueConPlantilla(Vector3d& punto, double radio, double largo) {
    if (!getEstadoRotacion().saque || !rackConPlantilla()) return false;
    punto = getPuntoRack(radio, largo);
    return true;
}

bool Reglas9Ball::flagReglasB() { return true; }

void Reglas9Ball::colocarBolas(RackBolas& bolas) {
    bolas.colocarEnPlantilla9Ball(largoMesa, utiles_random::rulesGenerator(), rackConPlantilla(), ID_SOLVER_RACK,
                                  zonaSaqueBlanca());
}

Vector3d Reglas9Ball::getPuntoRack(double radio, double largo) const {
    double y = largo / 4.0;
    // Rows of touching balls lie 2 * radio * 0.8660254 apart, so this steps back two rows: for
    // largo 2.54 and radio 0.028575, y goes from 0.635 to about 0.536.
    if (opcion("9_SPOT")) y -= 4.0 * radio * 0.8660254037844386;
    return Vector3d(0.0, y, 0.0);
}

bool Reglas9Ball::bolaDineroPorCombinacion() const { return true; }

AIPlayer* Reglas9Ball::crearJugadorIA(const std::string& nombre, const std::string& perfil,
                                      const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas) {
    return new AIPlayer9Ball(nombre, perfil, porras, flechas, this);
}

bool Reglas9Ball::rackConPlantilla() const { return opcion("RACKING_WITH_TEMPLATE"); }
