// The content catalogues a replay file is read against: the lists of loaded elements in which
// the reader finds the elements a file names (rule set, ball set and cue-ball set, table,
// cloth, venue, and the butts and shafts of the players' cues). The lists belong to the
// application's catalogues; the replay points at their elements and never owns them.
#pragma once

#include <string>
#include <vector>

#include "foundation/CatalogoElementos.h"

class CueBall;
class Flecha;
class Mesa;
class Porra;
class RackBolas;
class ReglasBillar;
class Tapete;

struct CatalogosReplay {
    std::vector<Flecha*> flechas;          ///< cue shafts
    std::vector<Porra*> porras;            ///< cue butts
    std::vector<ElementoJuego*> escenarios;  ///< venues
    std::vector<Mesa*> mesas;              ///< tables
    std::vector<Tapete*> tapetes;          ///< cloths
    std::vector<RackBolas*> juegosBolas;   ///< ball sets
    std::vector<CueBall*> cueBalls;        ///< cue-ball sets
    std::vector<ReglasBillar*> reglas;     ///< rule sets
};

/// The first element of `lista` whose identifier is `nombre`, else the first whose alias list
/// holds it (both byte for byte); null when none. T derives from ElementoJuego.
template <class T>
T* buscarEnCatalogo(const std::vector<T*>& lista, const std::string& nombre) {
    T* elemento = nullptr;
    buscarElementoPorNombre(nombre, lista, elemento);
    return elemento;
}
