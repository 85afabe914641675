// A snooker table for the tests: the 12 ft playing area, a 22-ball set of 52.5 mm balls and
// the shared rules installation. Helpers lay the balls out and play scripted shots (events
// from the shared builders, in order) with the balls at the stroke and the balls after the
// previous shot.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "EntornoReglas.h"
#include "foundation/EventoTurno.h"
#include "foundation/LanguageFiles.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/GeneralSnookerRules.h"

class SnookerPrueba : public tiros::EntornoReglas {
protected:
    static constexpr double W = 1.778;    ///< playing width, metres
    static constexpr double L = 3.569;    ///< playing length, metres
    static constexpr double R = 0.02625;  ///< ball radius, metres
    /// y of the baulk line.
    static constexpr double BY = -0.29349957971420565 * L;

    /// 22 snooker balls numbered by index, on the table at the origin.
    static RackBolas juegoSnooker() { return tiros::juegoBolas(22, Bola(R, 0.142)); }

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

    /// Plays one stroke: the balls at the stroke are kept, `mover` changes the balls as the
    /// shot left them, balls pocketed by the script's pocket events drop, and the rule set
    /// judges the shot.
    void tirar(GeneralSnookerRules& reglas, RackBolas& bolas, const std::vector<EventoTurno>& eventos,
               const std::function<void(RackBolas&)>& mover = {}) {
        alGolpe = bolas;
        if (mover) mover(bolas);
        tiros::aplicarSalidas(eventos, bolas);
        reglas.procesarTiro(eventos, bolas, alGolpe, antes);
        antes = bolas;
    }

    /// The player at the table picks the offered turn option `clave`; the choice is judged
    /// without a stroke, with the copies of the last stroke.
    void elegir(GeneralSnookerRules& reglas, RackBolas& bolas, std::uint8_t clave) {
        OpcionTurno* o = tiros::opcionOfrecida(reglas, clave);
        ASSERT_NE(o, nullptr) << "turn option " << int(clave) << " is not offered";
        ASSERT_TRUE(reglas.procesarComando(static_cast<std::int32_t>(o - reglas.opcionesTurnoActivas.data()), true));
        o->elegida = 1;
        reglas.procesarTiro({}, bolas, alGolpe, antes);
        antes = bolas;
    }

    RackBolas antes;    ///< the balls after the previous shot
    RackBolas alGolpe;  ///< the balls at the last stroke
};
