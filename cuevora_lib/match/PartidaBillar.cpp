#include "match/PartidaBillar.h"

void PartidaBillar::despertar() {
    senalVista.activar([this] {
        const FaseTurno siguiente = faseSiguiente.load();
        if (siguiente != 0) faseTurno.store(siguiente);
        faseSiguiente.store(0);
    });
}
