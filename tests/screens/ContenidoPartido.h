// The shipped content for the set-up screen's tests, loaded once per program, with players
// that the tests add to its player list and take away again.
#pragma once

#include <gtest/gtest.h>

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
#include "screens/LocalMatchSetup.h"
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

/// Tests over complete set-ups of the shipped content, with players added for the test.
class MontajeCompletoTest : public ::testing::Test {
protected:
    /// Every choice of a set-up made: the rule set `reglas` (its option values left to the test),
    /// the table `mesa` with the cloth `tapete` in `color` worn to `uso`, the Tessera Nine set with
    /// the Measle cue ball at `suciedad`, the Harbour Club, and Ann against Bob, Bob played by
    /// the computer.
    LocalMatchSetup montajeCompleto(const std::string& reglas, const std::string& mesa, const std::string& tapete,
                                    const std::string& color, float uso, float suciedad) {
        LocalMatchSetup s;
        auto& c = catalogos();
        s.rules.ruleSet = elemento(c.reglas, reglas);
        s.table.table = elemento(c.mesas, mesa);
        s.table.cloth = elemento(c.tapetes, tapete);
        s.table.clothColour = color;
        s.table.clothUse = uso;
        s.ballset.ballSet = elemento(c.juegosBolas, "Tessera Nine");
        s.ballset.cueBall = elemento(c.juegosBolaBlanca, "Tessera Measle");
        s.ballset.dirtiness = suciedad;
        s.venue = elemento(c.escenarios, "Harbour Club");
        s.players = {jugadores.agregar("Ann"), jugadores.agregar("Bob")};
        s.ai = {false, true};
        return s;
    }

    Jugadores jugadores;
};

}  // namespace contenido
