// A snooker table for the tests: the 12 ft playing area, a 22-ball set of 52.5 mm balls, the
// repository's rules dictionaries, the fake voice loader and seeded generators. Helpers lay the
// balls out and script shots as the simulator reports them (events in order, the balls at the
// stroke, the balls after the previous shot).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CargadorVozFalso.h"
#include "foundation/EventoTurno.h"
#include "foundation/LanguageFiles.h"
#include "foundation/ProcessGenerators.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/GeneralSnookerRules.h"
#include "rules/LocucionesReglas.h"
#include "support/TestSupport.h"

class SnookerPrueba : public ::testing::Test {
protected:
    static constexpr double W = 1.778;    ///< playing width, metres
    static constexpr double L = 3.569;    ///< playing length, metres
    static constexpr double R = 0.02625;  ///< ball radius, metres
    /// y of the baulk line.
    static constexpr double BY = -0.29349957971420565 * L;

    void SetUp() override {
        carpeta.emplace(cuevora::test::sourceDir() / "bin");
        LocucionesReglas::instancia().instalarCargador(voz);
        std::srand(7);
        utiles_random::rulesGenerator().reseed(1);
    }
    void TearDown() override {
        LocucionesReglas::instancia().instalarCargador(nullptr);
        carpeta.reset();
    }

    /// 22 snooker balls numbered by index, on the table at the origin.
    static RackBolas juegoSnooker() {
        RackBolas bolas;
        bolas.balls.assign(22, Bola(R, 0.142));
        for (std::size_t i = 0; i < bolas.balls.size(); ++i) bolas.balls[i].number = static_cast<std::int32_t>(i);
        bolas.cueBallIndex = 0;
        return bolas;
    }

    /// Starts a frame (side 0 breaks, no announcement) and keeps the balls as the previous
    /// shot's.
    void iniciar(GeneralSnookerRules& reglas, RackBolas& bolas, std::vector<std::int32_t> niveles = {1, 1}) {
        reglas.iniciarPartida(bolas, 6, false, 0, niveles, {0.0f, 0.0f}, 1, 0, true, nullptr, {}, W, L);
        antes = bolas;
        alGolpe = bolas;
    }

    /// Every object ball off the table except those listed, each at its place; the cue ball at
    /// `blanca`, in play and without a placement area. The state's ball counts follow.
    void disponer(GeneralSnookerRules& reglas, RackBolas& bolas, const Vector3d& blanca,
                  std::initializer_list<std::pair<int, Vector3d>> lista) {
        for (std::size_t i = 1; i < bolas.balls.size(); ++i) {
            Bola& b = bolas.balls[i];
            b.pocketed = true;
            b.position = Vector3d(100.0 * static_cast<double>(i), 100.0, 100.0);
        }
        Bola& cue = bolas.balls[0];
        cue.position = blanca;
        cue.pocketed = cue.offTable = false;
        cue.setPlacementArea(nullptr);
        cue.hasPlacementArea = false;
        for (const auto& [n, p] : lista) {
            Bola& b = bolas.balls[static_cast<std::size_t>(n)];
            b.pocketed = b.offTable = false;
            b.position = p;
        }
        sincronizar(reglas, bolas);
        antes = bolas;
    }

    /// The state's on-table flags and red count from the balls.
    static void sincronizar(GeneralSnookerRules& reglas, const RackBolas& bolas) {
        auto& e = reglas.estadoSnooker();
        std::uint8_t rojas = 0;
        for (std::size_t i = 0; i < 22; ++i) {
            e.enMesa[i] = bolas.balls[i].estaEnJuego() ? 1 : 0;
            if (i >= 1 && i <= 15 && e.enMesa[i]) ++rojas;
        }
        e.rojasEnMesa = rojas;
    }

    /// The ball on set to `n` (also called), the break over, no colour choice, no free ball.
    static void bolaOn(GeneralSnookerRules& reglas, int n, bool colorLibre = false) {
        auto& e = reglas.estadoSnooker();
        e.bolaLibre.reiniciar();
        e.bolaEnJuego = static_cast<std::int8_t>(n);
        e.bolaNominada = static_cast<std::int8_t>(n);
        e.colorLibre = colorLibre ? 1 : 0;
        e.saque = 0;
    }

    // ---- events as the simulator writes them ------------------------------------------------
    static EventoTurno golpe(const Vector3d& v = Vector3d(0.0, 2.0, 0.0)) {
        EventoTurno e(EV_GOLPE_TACO, 0);
        const std::size_t o = EventoTurno::GolpeTaco::velocidadBola;
        e.escribir<double>(o, v.x);
        e.escribir<double>(o + 8, v.y);
        e.escribir<double>(o + 16, v.z);
        return e;
    }
    static EventoTurno choque(int a, int b) {
        EventoTurno e(EV_CHOQUE_BOLAS, 10);
        e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaA, a);
        e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaB, b);
        return e;
    }
    static EventoTurno banda(int n) {
        EventoTurno e(EV_CHOQUE_BANDA, 20);
        e.escribir<std::int32_t>(EventoTurno::ChoqueBanda::bola, n);
        return e;
    }
    static EventoTurno embocada(int n) {
        EventoTurno e(EV_BOLA_EMBOCADA, 30);
        e.escribir<std::int32_t>(EventoTurno::BolaEmbocada::bola, n);
        e.escribir<std::int32_t>(EventoTurno::BolaEmbocada::tronera, 1);
        return e;
    }
    static EventoTurno fuera(int n) {
        EventoTurno e(EV_BOLA_FUERAMESA, 30);
        e.escribir<std::int32_t>(EventoTurno::BolaFueraMesa::bola, n);
        return e;
    }
    static EventoTurno sobre(int arriba, int abajo) {
        EventoTurno e(EV_BOLA_SOBRE_BOLA, 5);
        e.escribir<std::int32_t>(EventoTurno::BolaSobreBola::bolaArriba, arriba);
        e.escribir<std::int32_t>(EventoTurno::BolaSobreBola::bolaAbajo, abajo);
        return e;
    }
    static EventoTurno tiempoAgotado() { return EventoTurno(ReglasBillar::EV_TIEMPO_AGOTADO, 0); }

    /// Plays one stroke: the balls at the stroke are kept, `mover` changes the balls as the
    /// shot left them, balls pocketed by the script's pocket events drop, and the rule set
    /// judges the shot.
    void tirar(GeneralSnookerRules& reglas, RackBolas& bolas, const std::vector<EventoTurno>& eventos,
               const std::function<void(RackBolas&)>& mover = {}) {
        alGolpe = bolas;
        if (mover) mover(bolas);
        for (const EventoTurno& ev : eventos) {
            const auto n = static_cast<std::size_t>(ev.leer<std::int32_t>(16));
            if (n >= bolas.balls.size()) continue;
            if (ev.tipo() == EV_BOLA_EMBOCADA) bolas.balls[n].pocketed = true;
            if (ev.tipo() == EV_BOLA_FUERAMESA) bolas.balls[n].offTable = true;
        }
        reglas.procesarTiro(eventos, bolas, alGolpe, antes);
        antes = bolas;
    }

    /// The player at the table picks the offered turn option `clave`; the choice is judged
    /// without a stroke, with the copies of the last stroke.
    void elegir(GeneralSnookerRules& reglas, RackBolas& bolas, std::uint8_t clave) {
        bool hecho = false;
        for (std::size_t i = 0; i < reglas.opcionesTurnoActivas.size(); ++i) {
            OpcionTurno& o = reglas.opcionesTurnoActivas[i];
            if (o.clave == clave && reglas.procesarComando(static_cast<std::int32_t>(i), true)) {
                o.elegida = 1;
                hecho = true;
            }
        }
        ASSERT_TRUE(hecho) << "turn option " << int(clave) << " is not offered";
        reglas.procesarTiro({}, bolas, alGolpe, antes);
        antes = bolas;
    }

    /// Whether turn option `clave` is offered.
    static bool ofrecida(const GeneralSnookerRules& reglas, std::uint8_t clave) {
        for (const OpcionTurno& o : reglas.opcionesTurnoActivas)
            if (o.clave == clave) return true;
        return false;
    }

    RackBolas antes;    ///< the balls after the previous shot
    RackBolas alGolpe;  ///< the balls at the last stroke
    std::optional<cuevora::test::WorkFolderScope> carpeta;
    std::shared_ptr<CargadorVozFalso> voz = std::make_shared<CargadorVozFalso>();
};
