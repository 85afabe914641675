// A match of real shots: the simulator records each shot through its recorder interface into
// a replay shot, the replay is saved whole and read back, and the read shots hold the same
// frames, times, events and node sharing, and play back the same.
#include <gtest/gtest.h>

#include <set>

#include "ReplayPrueba.h"
#include "physics/RackBolas.h"
#include "physics/SimData.h"
#include "support/PartidaGrabada.h"

namespace {

using namespace replay_prueba;

// The bytes of an event as a file keeps them (the unused head bytes aside).
std::array<std::uint8_t, 112> bytesDe(const EventoTurno& e) {
    auto b = e.bytesEnvio();
    std::fill(b.begin() + 12, b.begin() + 16, std::uint8_t{0});
    return b;
}

TEST(ReplayPartida, RealShotsSavedAndReadBackAreTheSameShots) {
    ContenidoReplay c;
    cuevora::test::TempDir dir;
    cuevora::test::PartidaGrabada partida(c.mesa.mesa, c.mesa.bolas, c.porras[0].get(), c.flechas[0].get());
    Replay grabado(c.competidores(), c.reglas.get(), &c.mesa.mesa, &c.mesa.bolas, &c.sala, 0);
    constexpr int kTiros = 3;
    for (int i = 0; i < kTiros; ++i) grabado.agregarTiro(partida.jugar());
    const std::wstring ruta = utf8ToWide((dir.path() / "partida.rpy").string());
    ASSERT_TRUE(grabado.guardar(ruta, 0));

    Replay leido(ruta, c.catalogos, true);
    ASSERT_EQ(leido.getNumTiros(), kTiros);
    std::size_t quietas = 0, distintos = 0, celdas = 0;
    for (int n = 0; n < kTiros; ++n) {
        SCOPED_TRACE(n);
        const ReplayTiro& a = *grabado.getTiro(n);
        const ReplayTiro& b = *leido.getTiro(n);
        ASSERT_GT(a.frames.size(), 10u);
        ASSERT_EQ(a.frames.size(), b.frames.size());
        EXPECT_EQ(a.apunte, b.apunte);
        EXPECT_EQ(a.indiceBolaBlanca, b.indiceBolaBlanca);
        std::size_t eventos = 0;
        for (std::size_t j = 0; j < a.frames.size(); ++j) {
            const auto& fa = a.frames[j];
            const auto& fb = b.frames[j];
            ASSERT_EQ(fa.tiempo, fb.tiempo) << j;
            ASSERT_EQ(fa.eventos.size(), fb.eventos.size()) << j;
            for (std::size_t k = 0; k < fa.eventos.size(); ++k) EXPECT_EQ(bytesDe(fa.eventos[k]), bytesDe(fb.eventos[k]));
            eventos += fa.eventos.size();
            ASSERT_EQ(fa.nodosBola.size(), fb.nodosBola.size());
            for (std::size_t i = 0; i < fa.nodosBola.size(); ++i) {
                const auto& na = *fa.nodosBola[i];
                const auto& nb = *fb.nodosBola[i];
                EXPECT_TRUE(na.x == nb.x && na.y == nb.y && na.z == nb.z && na.qw == nb.qw && na.qz == nb.qz &&
                            na.estado == nb.estado);
                if (j > 0) {
                    EXPECT_EQ(fa.nodosBola[i] == a.frames[j - 1].nodosBola[i],
                              fb.nodosBola[i] == b.frames[j - 1].nodosBola[i]);
                }
            }
            EXPECT_EQ(fa.nodoTaco->posicion, fb.nodoTaco->posicion);
            if (j > 0) {
                EXPECT_EQ(fa.nodoTaco == a.frames[j - 1].nodoTaco, fb.nodoTaco == b.frames[j - 1].nodoTaco);
            }
        }
        EXPECT_GT(eventos, 0u);

        // A ball that does not move in the shot has one node for all of it. Read back, every
        // node is made once: the count is the nodes the frames hold.
        std::size_t delTiro = 0;
        for (std::size_t i = 0; i < a.frames[0].nodosBola.size(); ++i) {
            std::set<const void*> nodos;
            for (const auto& f : a.frames) nodos.insert(f.nodosBola[i].get());
            quietas += nodos.size() == 1;
            delTiro += nodos.size();
        }
        EXPECT_EQ(b.numNodosBola, delTiro);
        distintos += delTiro;
        celdas += a.frames.size() * a.frames[0].nodosBola.size();

        // Both play the same.
        RackBolas ra = c.mesa.bolas, rb = c.mesa.bolas;
        SimData sa, sb;
        bool ta = false, tb = false;
        const std::uint32_t o = a.duracionGolpe();
        for (std::uint32_t t : {0u, o / 2, o + 5, o + 333, o + a.frames.back().tiempo}) {
            ASSERT_TRUE(a.reproducir(ra, sa, t, t, ta));
            ASSERT_TRUE(b.reproducir(rb, sb, t, t, tb));
            EXPECT_EQ(ta, tb);
            for (std::size_t i = 0; i < ra.balls.size(); ++i) EXPECT_EQ(ra.balls[i].position, rb.balls[i].position);
        }
        EXPECT_TRUE(ta);
    }
    // Resting balls share their nodes: the frames keep far fewer nodes than frames times balls,
    // the break included.
    EXPECT_GT(quietas, 0u);
    EXPECT_LT(distintos, celdas / 2);
}

}  // namespace
