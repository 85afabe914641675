// What a match is built from in the tests: the shipped pool table, cloth and ball set, the
// eight-ball rule set with the repository's rules texts, two local players (or the sides a test
// gives) and a match result of one game; the match manager pointed at that content, and shots
// aimed from the cue ball. Header only: test programs that use it link the match library.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "match/JuegoBillar.h"
#include "match/PartidaBillar.h"
#include "physics/DatosApunteTiro.h"
#include "physics/GolpeTaco.h"
#include "physics/SimFrameRing.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/Taco.h"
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
    MesaDePartida() : carpeta(contentDir() / "bin") {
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

    /// Points the match manager's table, rule set, balls, sides and match result at this content.
    void instalarEn(JuegoBillar& juego) {
        juego.mesa = &contenidoPool().mesa;
        juego.reglas = &reglas;
        juego.bolas = &bolas;
        juego.jugadores = competidores;
        juego.resultado = resultado;
    }

    WorkFolderScope carpeta;
    RackBolas bolas = contenidoPool().bolas;
    std::mutex cerrojoBolas;
    Reglas reglas;
    std::unique_ptr<Jugador> ana, luis;
    std::vector<Jugador*> competidores;
    std::shared_ptr<ResultadoPartido> resultado = std::make_shared<ResultadoPartido>(DatosPartido{}, 2);
};

/// Aims `taco` from the cue ball (ball 0) of `bolas` on `mesa`: direction `grados` (degrees),
/// speed `velocidad` (m/s), elevation 1 degree. Returns the aim as given.
inline DatosApunteTiro apuntarDesdeBlanca(Taco& taco, const GeometriaMesa& mesa, const RackBolas& bolas,
                                          double velocidad, double grados) {
    const Bola& blanca = bolas.balls[0];
    DatosApunteTiro apunte;
    apunte.velocidad = velocidad;
    apunte.direccion = grados;
    apunte.elevacion = 1.0;
    apunte.puntoApunte[0] = blanca.position.x;
    apunte.puntoApunte[1] = blanca.position.y;
    apunte.puntoApunte[2] = blanca.radius;
    taco.aplicarApunte(apunte, mesa, bolas);
    return apunte;
}

/// The same on the shipped pool table.
inline DatosApunteTiro apuntarDesdeBlanca(Taco& taco, const RackBolas& bolas, double velocidad, double grados) {
    return apuntarDesdeBlanca(taco, contenidoPool().mesa, bolas, velocidad, grados);
}

/// A shot ready for PartidaBillar::ejecutarTiro: the stroke and the aim read back from the cue.
struct TiroApuntado {
    ResultadoGolpe golpe;
    DatosApunteTiro apunte;
};

/// Copies the shared balls into `partida`'s working copies, aims `taco` from the cue ball of
/// the working copy (see apuntarDesdeBlanca) and computes the stroke at the aimed speed.
inline TiroApuntado apuntarTiro(PartidaBillar& partida, Taco& taco, double velocidad, double grados) {
    partida.copiarBolas(true);
    TiroApuntado tiro;
    tiro.apunte = apuntarDesdeBlanca(taco, partida.bolasTiro, velocidad, grados);
    OpcionesGolpe opciones;
    opciones.velocidadApuntada = 1;
    calcularGolpeTaco(partida.bolasTiro.balls[0], taco, tiro.golpe, opciones);
    taco.leerApunte(tiro.apunte);
    return tiro;
}

/// What a test's view does to skip the showing of `partida`'s shots: raises the simulator's
/// time scale once per shot, which shows the rest of it at once. `saltado` is the view's own
/// mark, kept between its reads. Once, not on every read: each change of scale is an event of
/// the shot, and a shot ends only when the view has taken all of them.
inline void saltarMuestraTiro(PartidaBillar& partida, bool& saltado) {
    const bool enCurso = partida.getSimulador().getAnillo().estaActivo();
    if (enCurso && !saltado) partida.getSimulador().setEscalaTiempo(10000.0);
    saltado = enCurso;
}

/// A match on fresh test content, for tests that need one object in a phase. Whoever takes the
/// match out of `partida` lets it go before this object ends.
struct PartidaSuelta {
    MesaDePartida<> mesa;
    std::shared_ptr<PartidaBillar> partida = std::make_shared<PartidaBillar>(mesa.configuracion());
};

}  // namespace cuevora::test
