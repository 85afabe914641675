#include "rules/AudienceTurnStateJuego.h"

void AudienceTurnStateJuego::reiniciar() {
    emitida = {0, 0};
    anulacion = 0;
    for (std::size_t i = 0; i < 5; ++i) banderas[i] = 0;
    banderas[PRIMER_CONTACTO_PENDIENTE] = 1;
    banderas[EMBOCADAS_TURNO] = 0;
    extra = {0, 0};
}
