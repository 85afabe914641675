// The content catalogues: one list per kind of loaded element (cue shafts and butts, player
// profiles, venues, brands, tables, cloths, ball sets, cue-ball sets, rule sets), filled once at
// start-up and kept for the whole run in catalogue order. Screens, selectors and the match engine
// look elements up here by name; nothing is loaded from the content folders later on.
//
// Each list is written by its one loader thread during start-up and only read afterwards, so
// the lists take no lock. The members are declared in the set's order and destroyed in reverse:
// players (whose cues point at butts and shafts) go before the butts and shafts, cue balls (which
// may be ball sets' own cue balls) before the ball sets.
#pragma once

#include "foundation/CatalogoElementos.h"

class CommercialBrand;
class CueBall;
class ElementoJuego;
class Flecha;
class Jugador;
class Mesa;
class Porra;
class RackBolas;
class ReglasBillar;
class Tapete;

struct CatalogosContenido {
    CatalogosContenido();
    ~CatalogosContenido();
    CatalogosContenido(const CatalogosContenido&) = delete;
    CatalogosContenido& operator=(const CatalogosContenido&) = delete;

    /// The venue list (the selectors' list getter).
    ListaCatalogo<ElementoJuego>& getEscenarios() { return escenarios; }
    /// The table list.
    ListaCatalogo<Mesa>& getMesas() { return mesas; }
    /// The ball-set list.
    ListaCatalogo<RackBolas>& getJuegosBolas() { return juegosBolas; }
    /// The cue-ball-set list.
    ListaCatalogo<CueBall>& getJuegosBolaBlanca() { return juegosBolaBlanca; }

    /// Empties every list, in reverse order of the set (tests reload the catalogues).
    void vaciar();

    ListaCatalogo<Flecha> flechas;               ///< cue shafts ("fl")
    ListaCatalogo<Porra> porras;                 ///< cue butts ("but")
    ListaCatalogo<Jugador> jugadores;            ///< the user's player profiles ("ply")
    ListaCatalogo<ElementoJuego> escenarios;     ///< venues ("esc"), built by the installed venue maker
    ListaCatalogo<CommercialBrand> marcas;       ///< brands ("json")
    ListaCatalogo<Mesa> mesas;                   ///< tables ("mes")
    ListaCatalogo<Tapete> tapetes;               ///< cloths ("clt")
    ListaCatalogo<RackBolas> juegosBolas;        ///< ball sets ("bst")
    ListaCatalogo<CueBall> juegosBolaBlanca;     ///< cue-ball sets: shared own cue balls, then "cba" files
    ListaCatalogo<ReglasBillar> reglas;          ///< the rule sets
};

/// The program's catalogue set (created empty on first use, lives until the process ends).
CatalogosContenido& elementCatalogue();
