// A small single drill for the tests of the drill base: balls 1 and 2 (by default) laid out
// on the foot half, the cue ball below them. An attempt fails when the cue ball is potted and
// succeeds when no object ball is left; its score is the number of object balls potted. The
// scratch installation gives it its texts and its card picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "InstalacionReglas.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/GameRulesDrillBase.h"

class DrillPrueba : public GameRulesDrillBase {
public:
    static constexpr const char* NOMBRE = "Pool Drill - Prueba";

    DrillPrueba() : GameRulesDrillBase(&estadoPrueba, NOMBRE, "pool", 16) {}

    bool usaNominacionBola() override { return true; }
    bool usaNominacionTronera() override { return false; }
    bool evaluarIntento(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas&,
                        const RackBolas&) override {
        bool blanca = false;
        for (const EventoTurno& e : eventos)
            if (e.tipo() == EV_BOLA_EMBOCADA && e.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola) == 0)
                blanca = true;
        bool quedan = false;
        for (std::size_t i = 1; i < bolas.balls.size(); ++i) quedan = quedan || bolas.balls[i].estaEnJuego();
        if (!blanca && quedan) return false;
        resultado.puntuacion = getPuntuacionIntento(bolas);
        resultado.completado = blanca ? 0 : 1;
        resultado.fin = ahoraMs();
        return true;
    }
    std::uint8_t getDificultad() override { return 3; }
    std::int32_t getPuntuacionIntento(const RackBolas& bolas) override {
        std::int32_t n = 0;
        for (const auto& [bola, punto] : layout)
            if (bola != 0 && !bolas.balls.at(static_cast<std::size_t>(bola)).estaEnJuego()) ++n;
        return n;
    }
    void colocarBolas(RackBolas& bolas) override {
        ++colocaciones;
        colocarRack(bolas, layout, Vector3d(0.0, -0.2, 0.0));
    }

    using GameRulesDrillBase::estadoDrill;
    using GameRulesDrillBase::resultado;

    LayoutDrill layout{{0, {0.0, 0.25, 0.0}}, {1, {0.0, 0.25, 0.0}}, {2, {0.25, 0.25, 0.0}}};
    int colocaciones = 0;
    ReglasEstadoDataGameRulesDrillBase estadoPrueba;
};

/// The scratch installation with the test drill's texts and card picture.
class InstalacionDrill : public InstalacionReglas {
protected:
    void SetUp() override {
        InstalacionReglas::SetUp();
        escribir(std::string("lang/rules/") + DrillPrueba::NOMBRE + "/en.lng",
                 R"({"1": "Test drill", "100": "Pot both balls without scratching"})");
        escribir(std::string("lang/rules/") + DrillPrueba::NOMBRE + "/help/en.lng", R"({"1": "Clear the table"})");
        escribir(std::string("data/gui/rules/") + DrillPrueba::NOMBRE + "/layout.png", "png");
    }
};
