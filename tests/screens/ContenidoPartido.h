// The shipped content for the set-up screen's tests, loaded once per program, with players
// that the tests add to its player list and take away again.
#pragma once

#include <memory>
#include <string>

#include "content/CargaCatalogos.h"
#include "content/CatalogosContenido.h"
#include "physics/CueBall.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/Tapete.h"
#include "players/Jugador.h"
#include "rules/ReglasBillar.h"
#include "support/IdiomaActual.h"
#include "support/TestSupport.h"

namespace contenido {

inline CatalogosContenido& catalogos() {
    static CatalogosContenido* c = [] {
        cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
        IdiomaActual idioma("en");
        auto* nuevo = new CatalogosContenido;
        loadCatalogues(L"", *nuevo);
        return nuevo;
    }();
    return *c;
}

/// The element of `lista` whose identifying name or name is `nombre`; null when none.
template <class T>
T* elemento(ListaCatalogo<T>& lista, const std::string& nombre) {
    for (auto& e : lista)
        if (e->getIdentificador() == nombre || e->name == nombre) return e.get();
    return nullptr;
}

/// The first ball set that takes (or does not take) another cue ball.
inline RackBolas* juegoBolas(bool aceptaBlanca) {
    for (auto& b : catalogos().juegosBolas)
        if (b->acceptCueBall == aceptaBlanca) return b.get();
    return nullptr;
}

/// Players added to the catalogue's player list for one test, removed when it ends.
class Jugadores {
public:
    ~Jugadores() { catalogos().jugadores.clear(); }
    Jugador* agregar(const std::string& nick) {
        catalogos().jugadores.push_back(std::make_unique<Jugador>(nick, "Surname", nick, 2, "es", "", false, 0, 0, false));
        return catalogos().jugadores.back().get();
    }
};

}  // namespace contenido
