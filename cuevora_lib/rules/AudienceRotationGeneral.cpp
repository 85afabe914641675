#include "rules/AudienceRotationGeneral.h"

AudienceRotationGeneral::AudienceRotationGeneral(ReglasBillar* reglas) : AudienceBehaviour(reglas, &estadoRotacion) {
    estadoRotacion.reiniciar();
}

AudienceRotationGeneral::~AudienceRotationGeneral() {
    // Stop listening before the members go.
    cerrar();
}
