/*
 * Starts games on a test rule set and checks the state each start leaves behind: who breaks, the
 * table areas, the turn options and the queued break announcement. The fixture's helper supplies
 * the usual arguments, while tests that need unusual ones call iniciarPartida directly. All starts
 * in a test share the fixture's ball set, and many reuse one rules object, so they also show that
 * a new start replaces the values of the previous one. The rule set's log of step names is used to
 * check which steps ran and in what order. The last test goes on to ending and conceding a game.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "InstalacionReglas.h"
#include "ReglasPrueba.h"
#include "rules/AudienceBehaviour.h"
#include "physics/AreaRectangulo.h"

namespace {

using tiros::L;
using tiros::W;

class IniciarPartida : public InstalacionReglas {
protected:
    // The number of ratings sets the number of sides, since one level is made per rating. The
    // fixed 3 and 1 are the games per set and the game index, so by default this is the second
    // game, without speech.
    void iniciar(ReglasPrueba& reglas, std::int32_t modo, std::vector<float> valoraciones = {0, 0},
                 std::vector<std::int32_t> limites = {}, bool ofrecerPaso = false, bool sinAnuncio = true) {
        std::vector<std::int32_t> niveles(valoraciones.size(), 1);
        reglas.iniciarPartida(bolas, 6, ofrecerPaso, modo, niveles, valoraciones, 3, 1, sinAnuncio, nullptr, limites, W, L);
    }
    RackBolas bolas = tiros::juegoBolas(16);
};

TEST_F(IniciarPartida, BreakerByMode) {
    struct Caso {
        std::int32_t modo;
        std::vector<float> valoraciones;
        std::int32_t saca;
    };
    // Mode 0 gives side 0 even though the game index is 1, while mode 1 gives side 1 here. Mode 4
    // takes the highest rating, 9 over 5, and mode 5 the lowest, 3 over 5; when no rating passes
    // the bound, side 0 breaks.
    const std::vector<Caso> casos = {
        {0, {5, 9}, 0},
        {1, {5, 9}, 1},
        {4, {5, 9}, 1},
        {4, {9, 9}, 0},       // the first of equals
        {4, {-1, -2}, 0},     // none above 0
        {5, {5, 3}, 1},
        {5, {3, 3}, 0},
        {5, {2e6f, 3e6f}, 0}, // none below 1,000,000
    };
    for (const Caso& caso : casos) {
        ReglasPrueba reglas;
        iniciar(reglas, caso.modo, caso.valoraciones);
        EXPECT_EQ(reglas.estadoPrueba.jugador, caso.saca) << caso.modo;
        EXPECT_EQ(reglas.estadoPrueba.jugadorAnterior, caso.saca) << caso.modo;
        EXPECT_EQ(reglas.estadoPrueba.modoInicio, caso.modo);
    }

    // Random: a draw of the rules' generator modulo the sides.
    for (std::uint32_t semilla : {1u, 2u, 3u, 4u}) {
        utiles_random::rulesGenerator().reseed(semilla);
        ReglasPrueba reglas;
        // Working on a copy predicts the draw without using it up. It is taken after reseeding and
        // before the start; the start spends 48 draws on orientations, so the breaker comes from
        // draw 49. Another draw added before that one would upset this expectation.
        utiles_random::RandomGeneratorUInt copia = utiles_random::rulesGenerator();
        for (int i = 0; i < 16 * 3; ++i) copia.draw();  // the orientations of the 16 balls
        const auto esperado = static_cast<std::int8_t>(copia.draw() % 2);
        iniciar(reglas, 3);
        EXPECT_EQ(reglas.estadoPrueba.jugador, esperado);
    }

    // A single side never lags and always breaks.
    ReglasPrueba solo({}, 1);
    // Mode 2 is requested, but with one side the stored mode becomes 0 and no lag phase begins.
    iniciar(solo, 2, {1.0f});
    EXPECT_EQ(solo.estadoPrueba.modoInicio, 0);
    EXPECT_EQ(solo.estadoPrueba.jugador, 0);
    EXPECT_EQ(solo.estadoPrueba.sorteo.faseSorteo, 0);
}

TEST_F(IniciarPartida, RandomValuesPerSideOnlyWithOneLimitPerSide) {
    ReglasPrueba reglas;
    // Each limit is an exclusive upper bound for the side with the same index: below 100 for side
    // 0, below 5 for side 1.
    iniciar(reglas, 0, {0, 0}, {100, 5});
    ASSERT_EQ(reglas.valoresAleatoriosJugador.size(), 2u);
    EXPECT_LT(reglas.valoresAleatoriosJugador[0], 100);
    EXPECT_LT(reglas.valoresAleatoriosJugador[1], 5);

    // One limit for two sides does not count, and the reused object shows that the values drawn by
    // the previous start are replaced with zeros.
    iniciar(reglas, 0, {0, 0}, {100});
    EXPECT_EQ(reglas.valoresAleatoriosJugador, (std::vector<std::int32_t>{0, 0}));
    iniciar(reglas, 0, {0, 0}, {0, 0});  // a zero limit bounds nothing and draws nothing
    EXPECT_EQ(reglas.valoresAleatoriosJugador, (std::vector<std::int32_t>{0, 0}));
}

TEST_F(IniciarPartida, LevelsAndRatingsForEverySideAreRequired) {
    struct Caso {
        std::vector<std::int32_t> niveles;
        std::vector<float> valoraciones;
        const char* error;
    };
    for (const Caso& caso : {Caso{{1}, {1, 1}, "Not enough player hability levels\n"},
                             Caso{{1, 1}, {1}, "Not enough player ratings\n"}}) {
        ReglasPrueba reglas;
        // The player is set to 1 so that a reset to 0 can be seen, and ball 3 is moved to a known
        // spot so that any placing of the balls would show.
        reglas.estadoPrueba.jugador = 1;
        bolas.balls[3].position = Vector3d(0.3, 0.4, 0.0);
        try {
            reglas.iniciarPartida(bolas, 6, false, 0, caso.niveles, caso.valoraciones, 1, 0, true, nullptr, {}, W, L);
            // Reached only when no exception was thrown.
            FAIL();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), caso.error);
        }
        EXPECT_EQ(reglas.estadoPrueba.jugador, 0);                    // the state was reset
        EXPECT_EQ(bolas.balls[3].position, Vector3d(0.3, 0.4, 0.0));  // no ball moved
        EXPECT_EQ(reglas.juegoEnCurso, 0);
        EXPECT_TRUE(reglas.registro.empty());
    }
}

TEST_F(IniciarPartida, TableAreasBallsRecordsAndTheGameUnderway) {
    ReglasPrueba reglas;
    // A cue ball index other than 0 is planted so that the start has to restore it, and ball 1
    // gets the radius that radioBola is expected to take.
    bolas.cueBallIndex = 5;
    bolas.balls[1].radius = 0.03;
    iniciar(reglas, 0, {0, 0}, {}, true);

    EXPECT_EQ(bolas.cueBallIndex, 0u);
    EXPECT_DOUBLE_EQ(reglas.radioBola, 0.03);
    EXPECT_DOUBLE_EQ(reglas.largoMesa, L);
    EXPECT_DOUBLE_EQ(reglas.anchoMesa, W);
    EXPECT_EQ(reglas.numTroneras, 6);
    EXPECT_EQ(reglas.zonaBolaEnMano[0], Vector3d(W, L, 0));
    EXPECT_DOUBLE_EQ(reglas.zonaBolaEnMano[1].y, -0.24999 * L);
    EXPECT_DOUBLE_EQ(reglas.zonaBolaEnMano[2].y, 0.24999 * L);
    EXPECT_DOUBLE_EQ(reglas.zonaMesa.alto, L + 0.25);
    EXPECT_DOUBLE_EQ(reglas.zonaCocina.y0, -L / 2);
    EXPECT_DOUBLE_EQ(reglas.zonaCocina.alto, L / 2);
    // This is the half width W / 2 times (L / 4) / (0.75 * L + 0.0936625). The rectangle is
    // centred on x = 0, so it starts at -c and is 2c wide.
    const double c = W * L / (8 * (0.75 * L + 0.0936625));
    EXPECT_DOUBLE_EQ(reglas.zonaRectangulo.x, -c);
    EXPECT_DOUBLE_EQ(reglas.zonaRectangulo.ancho, 2 * c);
    // The rectangle starts one ball radius in from the end at -L / 2. Adding its height cancels
    // the radius and puts its far side at -L / 4 - 0.00001, just short of the quarter line.
    EXPECT_DOUBLE_EQ(reglas.zonaRectangulo.y, 0.03 - L / 2);
    EXPECT_DOUBLE_EQ(reglas.zonaRectangulo.alto, L / 4 - 0.03 - 0.00001);

    // The order matters: the balls are placed first, then the shot data is reset, and only then is
    // the break prepared.
    EXPECT_EQ(reglas.registro, (std::vector<std::string>{"colocarBolas", "reiniciarDatosTiro", "prepararSaque"}));
    ASSERT_EQ(reglas.opcionesTurnoActivas.size(), 1u);
    EXPECT_EQ(reglas.opcionesTurnoActivas[0].clave, 0xF0);
    for (const RegistroJugador& r : reglas.estadoPrueba.resultado.registros) EXPECT_EQ(r.ballsPocketed, 0);
    EXPECT_EQ(reglas.juegoEnCurso, 1);
    EXPECT_EQ(reglas.juegosPorSet, 3);
    EXPECT_EQ(reglas.indiceJuego, 1);
    EXPECT_EQ(reglas.textoEstado, "status 0");
    EXPECT_EQ(reglas.getBolaObjetivo(), 1);  // ball 1 lies nearest the cue ball
    for (std::size_t i = 0; i < bolas.balls.size(); ++i) EXPECT_EQ(bolas.balls[i].number, static_cast<int>(i));

    // Without the pass option nothing is offered.
    iniciar(reglas, 0);
    // The same object still held the option from the first start, so this also checks that a new
    // start clears it.
    EXPECT_TRUE(reglas.opcionesTurnoActivas.empty());
}

TEST_F(IniciarPartida, BadModesAndTableSizesAreRefused) {
    ReglasPrueba reglas;
    // The values 6 and -1 lie just outside the modes 0 to 5 used in the tests above. A refused
    // start must not leave a game marked as under way.
    EXPECT_THROW(iniciar(reglas, 6), std::invalid_argument);
    EXPECT_THROW(iniciar(reglas, -1), std::invalid_argument);
    EXPECT_THROW(reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {1, 1}, 1, 0, true, nullptr, {}, 0.0, L),
                 std::invalid_argument);
    EXPECT_EQ(reglas.juegoEnCurso, 0);
}

TEST_F(IniciarPartida, BreakAnnouncementInOrderWithItsPriorities) {
    ReglasPrueba reglas;
    iniciar(reglas, 1, {0, 0}, {}, false, false);  // side 1 breaks game 2 (index 1)
    const auto& items = reglas.locuciones.items;
    // The seven items are the opening, a pause, "game", its number, a second pause, the player and
    // "to break".
    ASSERT_EQ(items.size(), 7u);
    const std::wstring carpeta = L"..\\data\\sound\\speech/";
    const std::wstring primero = voz->ruta(items[0].sonido);
    EXPECT_TRUE(primero == carpeta + L"thankyou.ogg" || primero == carpeta + L"silence.ogg");
    EXPECT_EQ(items[0].prioridad, 4);
    // An item without a sound is a pause, and its length is in retardoMs.
    EXPECT_EQ(items[1].sonido, nullptr);
    EXPECT_EQ(items[1].prioridad, 4);
    // The pause depends on the opening drawn: 700 to 1099 ms after the thanks, 200 to 499 ms after
    // the silence.
    if (primero == carpeta + L"thankyou.ogg") {
        EXPECT_GE(items[1].retardoMs, 700);
        EXPECT_LT(items[1].retardoMs, 1100);
    } else {
        EXPECT_GE(items[1].retardoMs, 200);
        EXPECT_LT(items[1].retardoMs, 500);
    }
    EXPECT_EQ(voz->ruta(items[2].sonido), carpeta + L"game.ogg");
    // Spoken numbers count from 1, so game index 1 uses "2.ogg" and side 1 uses "player_2.ogg".
    EXPECT_EQ(voz->ruta(items[3].sonido), carpeta + L"2.ogg");
    EXPECT_EQ(items[4].sonido, nullptr);
    EXPECT_GE(items[4].retardoMs, 200);
    EXPECT_LT(items[4].retardoMs, 500);
    for (std::size_t i = 2; i <= 4; ++i) EXPECT_EQ(items[i].prioridad, 2);
    EXPECT_EQ(voz->ruta(items[5].sonido), carpeta + L"player_2.ogg");
    EXPECT_EQ(voz->ruta(items[6].sonido), carpeta + L"to_break.ogg");
    EXPECT_EQ(items[5].prioridad, 3);
    EXPECT_EQ(items[6].prioridad, 3);

    // Over many games both openings occur, thanks four times in five.
    int gracias = 0;
    for (int i = 0; i < 200; ++i) {
        // The queue is emptied each time so that item 0 is the opening of this announcement.
        reglas.locuciones.vaciar();
        reglas.anunciarSaque();
        if (voz->ruta(reglas.locuciones.items[0].sonido) == carpeta + L"thankyou.ogg") ++gracias;
    }
    // About 160 of 200 are expected. The limits leave some 30 on either side, more than five
    // standard deviations, so a chance failure is very unlikely.
    EXPECT_GT(gracias, 130);
    EXPECT_LT(gracias, 190);
}

TEST_F(IniciarPartida, AnnouncementUsesRegisteredNamesAndSkipsMissingSounds) {
    // Makes two files fail to load. The slash in "/5.ogg" limits the match to that exact file
    // name, so a name such as "15.ogg" would still load.
    voz->carga = [](const std::wstring& ruta) {
        return ruta.find(L"game.ogg") == std::wstring::npos && ruta.find(L"/5.ogg") == std::wstring::npos;
    };
    LocucionesReglas::instancia().instalarCargador(voz);
    ReglasPrueba reglas;
    auto nombre = voz->loadVoiceSound(L"nick.ogg", 0, 0.3f, 1.0f);
    // Registered for side 0, which breaks in mode 0, so this sound is heard in place of the
    // numbered player sound.
    reglas.registrarRecurso(nombre, 0, false);
    reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0, 0}, 1, 3, false, nullptr, {}, W, L);  // game 4
    std::vector<std::wstring> oidos;
    for (const auto& item : reglas.locuciones.items) oidos.push_back(item.sonido ? voz->ruta(item.sonido) : L"pause");
    // One fewer than the full seven, because the missing "game.ogg" is left out instead of being
    // queued as an empty item.
    ASSERT_EQ(oidos.size(), 6u);
    EXPECT_EQ(oidos[2], L"..\\data\\sound\\speech/4.ogg");  // "game.ogg" did not load
    EXPECT_EQ(oidos[3], L"pause");
    EXPECT_EQ(oidos[4], L"nick.ogg");

    reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0, 0}, 1, 4, false, nullptr, {}, W, L);  // game 5: no number
    // With both "game" and the number missing, the pause that follows them is dropped too, leaving
    // the opening, its pause, the player and "to break".
    EXPECT_EQ(reglas.locuciones.items.size(), 4u);

    // No announcement when something queued speech before it, or when asked not to.
    reglas.alPrepararSaque = [&] { reglas.locuciones.encolarPausa(10, 2); };
    reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0, 0}, 1, 0, false, nullptr, {}, W, L);
    EXPECT_EQ(reglas.locuciones.items.size(), 1u);
    reglas.alPrepararSaque = nullptr;
    reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0, 0}, 1, 0, true, nullptr, {}, W, L);
    EXPECT_TRUE(reglas.tomarLocuciones().vacia());
}

TEST_F(IniciarPartida, GameEndStepRunsOnceAndConcessionsName) {
    ReglasPrueba reglas;
    iniciar(reglas, 0);
    // The side at the table when the game ends becomes the winner, so it is set to 1 to tell it
    // apart from the default.
    reglas.estadoPrueba.jugador = 1;
    reglas.finalizarPartida();
    // The second call finds the game already over and must not run the end step again.
    reglas.finalizarPartida();
    EXPECT_EQ(std::count(reglas.registro.begin(), reglas.registro.end(), "finalizarJuego"), 1);
    EXPECT_EQ(reglas.estadoPrueba.juegoTerminado, 1);
    EXPECT_EQ(reglas.juegoEnCurso, 0);
    EXPECT_EQ(reglas.estadoPrueba.resultado.ganador, 1);

    iniciar(reglas, 0);
    // The log still holds the steps of both starts and the first ending, so it is cleared to leave
    // only those of the concession.
    reglas.registro.clear();
    reglas.concederJuego(0);
    // Side 0 concedes, so side 1 wins and only the entry for side 0 is marked as given up.
    EXPECT_EQ(reglas.estadoPrueba.resultado.ganador, 1);
    EXPECT_EQ(reglas.estadoPrueba.resultado.abandono, (std::array<std::int32_t, 2>{1, 0}));
    EXPECT_EQ(reglas.registro, (std::vector<std::string>{"finalizarJuego", "adjudicarJuego 0"}));
    EXPECT_THROW(reglas.concederJuego(2), std::out_of_range);

    // The base's crowd belongs to the rule set and never reacts.
    std::unique_ptr<AudienceBehaviour> publico(reglas.crearPublico());
    EXPECT_EQ(publico->getReglas(), &reglas);
}

}  // namespace
