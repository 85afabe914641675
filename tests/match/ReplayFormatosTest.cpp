// Replay files of every older layout, built by hand byte for byte: versions 0 to 5 and the
// unmarked layout with 88-byte events. Each reads into the same shot, with the values that
// the older layouts do not store filled in.
#include <gtest/gtest.h>

#include "ReplayPrueba.h"
#include "physics/RackBolas.h"
#include "physics/SimData.h"
#include "players/ResultadoPartida.h"

namespace {

using namespace replay_prueba;

class FormatosAntiguos : public ::testing::TestWithParam<std::int32_t> {
protected:
    std::unique_ptr<Replay> leerVersion(std::int32_t version, std::size_t tamanoEvento = 0) {
        Escritor e = cabeceraArchivo(c, version);
        e.u32(0).u32(1);
        tiroArchivo(e, version, 16, -1, tamanoEvento);
        return std::make_unique<Replay>(archivo(dir, "v.rpy", e.b), c.catalogos, true);
    }

    ContenidoReplay c;
    cuevora::test::TempDir dir;
};

TEST_P(FormatosAntiguos, EveryVersionReadsTheSameShot) {
    const std::int32_t v = GetParam();
    auto r = leerVersion(v);
    EXPECT_EQ(r->version, v);
    ASSERT_EQ(r->competidores.size(), 1u);
    EXPECT_EQ(r->competidores[0].getJugador(0).apodo, "Pike");
    ASSERT_EQ(r->getNumTiros(), 1);
    const ReplayTiro& t = *r->getTiro(0);

    // Below 3 the shooter has no member index.
    EXPECT_EQ(t.competidorTirador, 0);
    EXPECT_EQ(t.miembroTirador, v >= 3 ? 1 : 0);
    EXPECT_EQ(t.indiceTaco, 1);
    // Below 4 the aim has 64 bytes: no flag.
    EXPECT_EQ(t.apunte.velocidad, 2.0);
    EXPECT_EQ(t.apunte.elevacion, 5.0);
    EXPECT_EQ(t.apunte.bandera, v >= 4 ? 1 : 0);
    EXPECT_EQ(t.datosGolpe.velocidadAngular.x, 3.0);
    // Below 2 the stroke starts at 0.003 in single precision.
    EXPECT_EQ(t.posicionInicial, v >= 2 ? 0.01 : 0.003000000026077032);
    // Below 4 there are no stroke samples.
    EXPECT_EQ(t.curvaGolpe.tiempos.size(), v >= 4 ? 3u : 0u);
    // Below 1 there is no result block, and no calls.
    EXPECT_EQ(t.bolaNominada, v >= 1 ? 8 : -1);
    EXPECT_EQ(t.troneraNominada, v >= 1 ? 3 : -1);
    EXPECT_EQ(t.resultadoPartida->puntos[0], v >= 1 ? 3 : 0);
    EXPECT_EQ(t.versionResultado, v >= 1 ? 7u : 0u);
    EXPECT_EQ(t.bytesResultado, v >= 1 ? ByteVector({1, 2}) : ByteVector());
    // Below 6 there is no template break.
    EXPECT_EQ(t.saquePlantilla, v >= 6 ? 1 : 0);
    EXPECT_EQ(t.puntoPlantilla, v >= 6 ? Vector3d(0.25, 0.5, 0.0) : Vector3d());

    // Frames: times, cue values (below 2 the elevation is the aim's), ball nodes shared.
    ASSERT_EQ(t.frames.size(), 3u);
    EXPECT_EQ(t.frames[2].tiempo, 20u);
    EXPECT_EQ(t.frames[1].nodoTaco->velocidad, 1.5f);
    EXPECT_EQ(t.frames[1].nodoTaco->elevacion, v >= 2 ? 7.0f : 5.0f);
    EXPECT_EQ(t.frames[2].nodosBola[0]->y, 0.1f);
    EXPECT_EQ(t.frames[0].nodosBola[5], t.frames[2].nodosBola[5]);
    EXPECT_EQ(t.numNodosBola, 16u + 2u);

    // Events: below 5 the cue strike gets 1.5 at byte 96 and 1 at byte 104.
    const auto& ev = t.frames[1].eventos;
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].tipo(), EV_GOLPE_TACO);
    EXPECT_EQ(ev[0].tiempo(), 100);
    EXPECT_EQ(ev[0].leer<double>(96), v >= 5 ? 0.0 : 1.5);
    EXPECT_EQ(ev[0].leer<std::uint8_t>(104), v >= 5 ? 0 : 1);
    EXPECT_EQ(ev[1].tipo(), EV_CHOQUE_BANDA);
    EXPECT_EQ(ev[1].leer<std::uint32_t>(52), 0u);
}

INSTANTIATE_TEST_SUITE_P(Versiones, FormatosAntiguos, ::testing::Values(0, 1, 2, 3, 4, 5, 6));

TEST_F(FormatosAntiguos, TheUnmarkedLayoutWith88ByteEventsIsFoundByTryingAgain) {
    for (std::int32_t v : {3, 6}) {
        auto r = leerVersion(v, 88);
        ASSERT_EQ(r->getNumTiros(), 1) << v;
        const auto& ev = r->getTiro(0)->frames[1].eventos;
        ASSERT_EQ(ev.size(), 2u);
        EXPECT_EQ(ev[1].tipo(), EV_CHOQUE_BANDA);
        EXPECT_EQ(ev[0].leer<double>(96), 1.5);
        EXPECT_EQ(r->getTiro(0)->frames[2].nodosBola[0]->y, 0.1f);
    }
    // Events of some other size fit neither layout.
    EXPECT_EQ(error([&] { leerVersion(6, 80); }), "Loading replay");
}

TEST_F(FormatosAntiguos, AVersionOneShotPlaysItsStrokeFromTheCurve) {
    auto r = leerVersion(1);
    const ReplayTiro& t = *r->getTiro(0);
    ASSERT_TRUE(t.curvaGolpe.vacia());
    ASSERT_FALSE(t.curvaTaco.nudos().empty());
    // The curve was built from the shot speed and the start 0.003.
    CueStrokeCurve esperada;
    esperada.build(2.0, 0.003f, 0.003000000026077032);
    EXPECT_EQ(t.curvaTaco.duracion(), esperada.duracion());

    RackBolas bolas = c.mesa.bolas;
    SimData sim;
    sim.tacoActual = std::make_shared<Taco>(c.porras[0].get(), c.flechas[0].get(), 0.8, 0.003f);
    bool terminado = false;
    const std::uint32_t o = t.duracionGolpe();
    ASSERT_TRUE(t.reproducir(bolas, sim, 0, o / 3, terminado));
    EXPECT_DOUBLE_EQ(sim.tacoActual->strokePosition, esperada.estadoEn(o / 3 / 1000.0)->posicion);
    // In the ball phase the cue takes its node, whose elevation is the aim's.
    ASSERT_TRUE(t.reproducir(bolas, sim, o, o + 10, terminado));
    EXPECT_EQ(sim.tacoActual->userElevation, 5.0);
    EXPECT_FLOAT_EQ(static_cast<float>(sim.tacoActual->strokePosition), -0.01f);
}

}  // namespace
