// What a match is built from in the tests: the shipped pool table, cloth and ball set, the
// eight-ball rule set with the repository's rules texts, two local players (or the sides a test
// gives) and a match result of one game. Header only: test programs that use it link the match
// library.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "match/PartidaBillar.h"
#include "players/ResultadoPartido.h"
#include "players/Jugador.h"
#include "rules/Reglas8Ball.h"
#include "support/ContenidoMesa.h"
#include "support/TestSupport.h"

namespace cuevora::test {

/// A player at this computer, named `nombre`, with user id `uid`.
inline std::unique_ptr<Jugador> jugadorLocal(const std::string& nombre, std::uint32_t uid = 0) {
    return std::make_unique<Jugador>(nombre, nombre, nombre, 2, "es", "", false, uid, uid, false);
}

/// A side of several players: a player part named `nombre` standing for `miembros`.
class EquipoPrueba : public Jugador {
public:
    EquipoPrueba(const std::string& nombre, std::vector<Jugador*> miembros)
        : Jugador(nombre, nombre, nombre, 2, "es", "", false, 0, 0, false), miembros_(std::move(miembros)) {}
    bool esJugadorIndividual() const override { return false; }
    int getNumMiembros() const override { return static_cast<int>(miembros_.size()); }
    Jugador* getMiembro(int i) override { return miembros_.at(static_cast<std::size_t>(i)); }
    Jugador* getJugador(int i) override { return miembros_.at(static_cast<std::size_t>(i)); }

private:
    std::vector<Jugador*> miembros_;
};

/// The eight-ball rule set as the tests build it.
class Reglas8BallPrueba : public Reglas8Ball {
public:
    Reglas8BallPrueba() : Reglas8Ball("8 Ball", "pool", true) {}
};

/// The content, rules, sides and result of one match; the work folder points at the program
/// folder (for the rules texts) while it lives.
template <class Reglas = Reglas8BallPrueba>
struct MesaDePartida {
    MesaDePartida() : carpeta(sourceDir() / "bin") {
        ana = jugadorLocal("Ana", 11);
        luis = jugadorLocal("Luis", 12);
        competidores = {ana.get(), luis.get()};
    }

    /// The construction record of a match on this content.
    PartidaBillar::Configuracion configuracion() {
        PartidaBillar::Configuracion c;
        c.reglas = &reglas;
        c.competidores = competidores;
        c.mesa = &contenidoPool().mesa;
        c.bolas = &bolas;
        c.cerrojoBolas = &cerrojoBolas;
        c.resultadoPartido = resultado;
        return c;
    }

    WorkFolderScope carpeta;
    RackBolas bolas = contenidoPool().bolas;
    std::mutex cerrojoBolas;
    Reglas reglas;
    std::unique_ptr<Jugador> ana, luis;
    std::vector<Jugador*> competidores;
    std::shared_ptr<ResultadoPartido> resultado = std::make_shared<ResultadoPartido>(DatosPartido{}, 2);
};

/// A match on fresh test content, for tests that need one object in a phase. Whoever takes the
/// match out of `partida` lets it go before this object ends.
struct PartidaSuelta {
    MesaDePartida<> mesa;
    std::shared_ptr<PartidaBillar> partida = std::make_shared<PartidaBillar>(mesa.configuracion());
};

}  // namespace cuevora::test
