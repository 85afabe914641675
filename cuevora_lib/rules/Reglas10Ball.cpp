#include "rules/Reglas10Ball.h"

#include "foundation/ProcessGenerators.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"

Reglas10Ball::Reglas10Ball() : ReglasRotationGeneral("10 Ball", TAMANO_RACK, BOLA_DINERO, descriptores()) {}

std::vector<OpcionReglaBillar> Reglas10Ball::descriptores() {
    std::vector<OpcionReglaBillar> lista{OpcionReglaBillar::booleana("MONEY_BALL_COMBINATION", "_58_", "_59_")};
    for (const OpcionReglaBillar& o : descriptoresRotacion()) lista.push_back(o);
    fijarDescriptor(lista, "CALL_SHOT", 1, true);
    fijarDescriptor(lista, "RACKING_WITH_TEMPLATE", 0, false);
    fijarDescriptor(lista, "RACKING_WITH_TRIANGLE", 0, false);
    return lista;
}

std::vector<OpcionReglaBillar> Reglas10Ball::getDescriptoresOpciones() const { return descriptores(); }

void Reglas10Ball::colocarBolas(RackBolas& bolas) {
    // The cue ball at entry 0, the 1 at the apex, the 10 in the middle of the third row.
    RackBolas::Orden orden = bolas.reiniciarRack(TAMANO_RACK);
    RackBolas::barajar(orden, {{0, 0}, {1, 1}, {BOLA_DINERO, 5}});
    bolas.situarBolas(orden, TAMANO_RACK - 1, Vector3d(0.0, largoMesa / 4.0, 0.0));
    setTripleCoefficient(bolas.getBola(BOLA_DINERO), 0.2);
    Bola& blanca = bolas.getBola(0);
    blanca.position = Vector3d(0.0, -largoMesa / 4.0, 0.0);
    blanca.hasPlacementArea = true;
    blanca.setPlacementArea(&zonaCocina);
}

bool Reglas10Ball::bolaDineroPorCombinacion() const { return opcion("MONEY_BALL_COMBINATION"); }
