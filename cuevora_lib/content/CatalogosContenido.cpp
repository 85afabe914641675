#include "content/CatalogosContenido.h"

#include "physics/CommercialBrand.h"
#include "physics/CueBall.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Tapete.h"
#include "players/Jugador.h"
#include "rules/ReglasBillar.h"

CatalogosContenido::CatalogosContenido() = default;

CatalogosContenido::~CatalogosContenido() { vaciar(); }

void CatalogosContenido::vaciar() {
    reglas.clear();
    juegosBolaBlanca.clear();
    juegosBolas.clear();
    tapetes.clear();
    mesas.clear();
    marcas.clear();
    escenarios.clear();
    jugadores.clear();
    porras.clear();
    flechas.clear();
}

CatalogosContenido& elementCatalogue() {
    // Never destroyed: elements may be in use by threads that outlive static destruction
    // (the program ends through exit while its match and sound threads still hold them).
    static CatalogosContenido* catalogos = new CatalogosContenido();
    return *catalogos;
}
