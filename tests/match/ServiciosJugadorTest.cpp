// The match manager's player services: practice attempts and results of the rule set in play
// recorded in the first competitor's practice records, new players saved and added to the
// player catalogue, and chat without a game-server connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "JuegoPrueba.h"
#include "rules/DrillPrueba.h"
#include "foundation/EscuchaEventosBillar_interface.h"
#include "foundation/EventoTurno.h"
#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "players/Jugador.h"
#include "players/PlayerStatsRepositoryLocal.h"
#include "rules/Reglas8Ball.h"
#include "support/ContenidoMesa.h"

namespace {

using namespace cuevora::test;
namespace fs = std::filesystem;
using billiardsRules::events::Event;

// An eight-ball rule set whose practice result is whatever the test sets.
class ReglasPractica : public Reglas8Ball {
public:
    ReglasPractica() : Reglas8Ball("8 Ball", "pool", true) {}
    ParametrosResultado getParametrosResultado() override { return resultado; }
    ParametrosResultado resultado;
};

class ServiciosJugador : public ::testing::Test {
protected:
    void SetUp() override {
        juego = std::make_unique<JuegoBillar>();
        juego->carpetaPerfiles = utf8ToWide(dir.path().string());
        juego->catalogoJugadores = &catalogo;
        juego->reglas = &reglas;
        juego->mesa = &contenidoPool().mesa;
        ana.guardarPerfil(utf8ToWide((dir.path() / "Ana.ply").string()));
        juego->jugadores = {&ana, &luis};
    }
    /// Raises a practice result lasting `ms` with score `puntos`.
    void resultado(std::int64_t ms, std::int32_t puntos = 5) {
        reglas.resultado.puntuacion = puntos;
        reglas.resultado.inicio = 1'700'000'000'000;
        reglas.resultado.fin = reglas.resultado.inicio + ms;
        reglas.emit(Event::EVENTO_RESULTADO_PRACTICA);
    }

    EntornoJuego entorno;
    TempDir dir;
    ReglasPractica reglas;
    ListaCatalogo<Jugador> catalogo;
    Jugador ana{"Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false};
    Jugador luis{"Luis", "Gil", "Lu", 0, "es", "", false, 0, 0, false};
    std::unique_ptr<JuegoBillar> juego;
};

// A drill played shot by shot: its attempt is counted at the first shot and its result
// recorded when it is cleared at the second, in the first competitor's records.
TEST_F(ServiciosJugador, ADrillsAttemptAndResultReachTheRecords) {
    TempDir instalacion;
    instalacion.write("lang/rules/common/en.lng", R"({"502": "Pass the turn"})");
    const std::string textos = std::string("lang/rules/") + DrillPrueba::NOMBRE;
    fs::create_directories(instalacion.path() / textos / "help");
    instalacion.write(textos + "/en.lng", R"({"1": "Test drill", "100": "Pot both balls"})");
    instalacion.write(textos + "/help/en.lng", R"({"1": "Clear the table"})");
    fs::create_directories(instalacion.path() / "bin");
    WorkFolderScope trabajo(instalacion.path() / "bin");

    DrillPrueba drill;
    juego->reglas = &drill;
    juego->suscribirEventosReglas();
    RackBolas bolas = juegoBolas(16);
    drill.iniciarPartida(bolas, 6, false, 0, {1}, {0.0f}, 1, 0, true, nullptr, {}, 1.27, 2.54);
    const auto tiro = [&](std::int32_t bola) {
        drill.alEjecutarTiro();
        std::vector<EventoTurno> eventos(1, EventoTurno(EV_BOLA_EMBOCADA, 0));
        eventos[0].escribir<std::int32_t>(EventoTurno::BolaEmbocada::bola, bola);
        const RackBolas antes = bolas;
        bolas.balls[static_cast<std::size_t>(bola)].pocketed = true;
        drill.procesarTiro(eventos, bolas, antes, antes);
    };
    auto registros = ana.abrirEstadisticas();
    tiro(1);
    EXPECT_EQ(registros->leerTabla(drill.getIdentificador()).intentos, 1);
    // Results of 10 ms or less are not kept: the attempt lasts longer than that.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    tiro(2);
    const auto tabla = registros->getTabla(drill.getIdentificador());
    ASSERT_EQ(tabla.resultados.size(), 1u);
    EXPECT_EQ(registros->leerTabla(drill.getIdentificador()).mejorPuntuacion, 2);
    EXPECT_EQ(registros->leerTabla(drill.getIdentificador()).intentos, 1);
    juego->cancelarSuscripciones();
    juego->reglas = &reglas;
}

TEST_F(ServiciosJugador, PracticeEventsReachTheFirstCompetitorsRecords) {
    juego->suscribirEventosReglas();
    auto registros = ana.abrirEstadisticas();
    reglas.emit(Event::EVENTO_INTENTO_PRACTICA);
    EXPECT_EQ(registros->leerTabla("8 Ball").intentos, 1);
    EXPECT_EQ(luis.abrirEstadisticas()->leerTabla("8 Ball").intentos, 0);
    EXPECT_TRUE(fs::exists(dir.path() / "Ana_records.dat"));

    // 10 ms is no result; 11 ms is, with the table's and the cloth's identifiers.
    resultado(10);
    EXPECT_TRUE(registros->getTabla("8 Ball").resultados.empty());
    resultado(-5);
    EXPECT_TRUE(registros->getTabla("8 Ball").resultados.empty());
    resultado(11, 7);
    ASSERT_EQ(registros->getTabla("8 Ball").resultados.size(), 1u);
    EXPECT_EQ(registros->leerTabla("8 Ball").mejorPuntuacion, 7);
    // Read back from the file: the table and cloth ids name the content in play.
    const ByteVector cuerpo = registros->cuerpo();
    const std::string texto(cuerpo.begin(), cuerpo.end());
    EXPECT_NE(texto.find(contenidoPool().mesa.getIdentificador()), std::string::npos);
    EXPECT_NE(texto.find(contenidoPool().tapete.getIdentificador()), std::string::npos);
    EXPECT_EQ(PlayerStatsRepositoryLocal("Pike_offline", registros->getRuta()).getTabla("8 Ball").resultados.size(), 1u);

    // A failing disk: written three times in all, the result held once, in memory.
    int escrituras = 0;
    registros->setEscritor([&escrituras](const fs::path&, std::string_view) {
        ++escrituras;
        return false;
    });
    resultado(500, 9);
    EXPECT_EQ(escrituras, 3);
    EXPECT_EQ(registros->getTabla("8 Ball").resultados.size(), 2u);

    // Subscriptions are replaced, not added to; once cancelled nothing is recorded.
    juego->suscribirEventosReglas();
    EXPECT_EQ(juego->suscripciones.size(), 2u);
    escrituras = 0;
    reglas.emit(Event::EVENTO_INTENTO_PRACTICA);
    EXPECT_EQ(escrituras, 1);
    juego->cancelarSuscripciones();
    EXPECT_TRUE(juego->suscripciones.empty());
    reglas.emit(Event::EVENTO_INTENTO_PRACTICA);
    EXPECT_EQ(escrituras, 1);
    EXPECT_EQ(registros->leerTabla("8 Ball").intentos, 2);

    // A manager that goes leaves the rule set without its handlers.
    juego->suscribirEventosReglas();
    juego.reset();
    reglas.emit(Event::EVENTO_INTENTO_PRACTICA);
    EXPECT_EQ(registros->leerTabla("8 Ball").intentos, 2);
}

TEST_F(ServiciosJugador, NewPlayersAreSavedAndJoinTheCatalogue) {
    auto zoe = std::make_unique<Jugador>("Zoe", "Diaz", "Zoe", 0, "es", "", false, 0, 0, false);
    auto bea = std::make_unique<Jugador>("Bea", "Diaz", "Bea", 0, "es", "", false, 0, 0, false);
    ASSERT_TRUE(juego->agregarJugador(zoe));
    ASSERT_TRUE(juego->agregarJugador(bea));
    EXPECT_EQ(zoe, nullptr);
    ASSERT_EQ(catalogo.size(), 2u);
    EXPECT_EQ(catalogo.front()->getIdentificador(), "Bea");  // catalogue order
    EXPECT_TRUE(fs::exists(dir.path() / "Zoe.ply"));
    EXPECT_TRUE(fs::exists(dir.path() / "Bea.ply"));

    // The same identifying name again: refused, no file written, the player left with us.
    auto otraZoe = std::make_unique<Jugador>("Zoe", "Other", "Zoe", 0, "es", "", false, 0, 0, false);
    const auto antes = fs::last_write_time(dir.path() / "Zoe.ply");
    EXPECT_FALSE(juego->agregarJugador(otraZoe));
    ASSERT_NE(otraZoe, nullptr);
    EXPECT_EQ(catalogo.size(), 2u);
    EXPECT_EQ(fs::last_write_time(dir.path() / "Zoe.ply"), antes);
    EXPECT_EQ(Jugador::cargarPerfil(utf8ToWide((dir.path() / "Zoe.ply").string()), {}, {})->getSurname(), "Diaz");

    // A name that is no file name stays a file of the profiles folder.
    auto raro = std::make_unique<Jugador>("X", "Y", "../up", 0, "es", "", false, 0, 0, false);
    ASSERT_TRUE(juego->agregarJugador(raro));
    EXPECT_TRUE(fs::exists(dir.path() / (componenteNombreArchivo("../up") + ".ply")));
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "up.ply"));
    auto sinNombre = std::make_unique<Jugador>("", "", "", 0, "es", "", false, 0, 0, false);
    EXPECT_FALSE(juego->agregarJugador(sinNombre));
}

// Remembers the events it is handed.
class Registro : public EscuchaEventosBillar_interface {
public:
    void linkProducer(ProductorEventoBillar*, bool) override {}
    void onEventNoticed(const EventoTurno& e) override { tipos.push_back(e.tipo()); }
    std::vector<std::int32_t> tipos;
};

TEST_F(ServiciosJugador, ChatWithoutAServerIsNeverSent) {
    Registro registro;
    juego->addListener(&registro);
    for (EstadoJuego e : {0, 1, 3, 4, 15, 16, 17}) {
        juego->estado.store(e);
        EXPECT_FALSE(juego->enviarDatosChat("hola")) << e;
    }
    EXPECT_TRUE(registro.tipos.empty());
    for (EstadoJuego e : {5, 9, 14}) {
        juego->estado.store(e);
        EXPECT_FALSE(juego->enviarDatosChat("hola")) << e;
    }
    EXPECT_EQ(registro.tipos, (std::vector<std::int32_t>(3, JuegoBillar::EVENTO_CHAT)));
    juego->removeListener(&registro);
}

}  // namespace
