// The hand-over of a local match: the room and match-start records built from a set-up of the
// shipped content, a rule set with one competitor, the refusals of incomplete set-ups and of
// names longer than their fields, the cue-ball rule, and the order of the engine's intake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContenidoPartido.h"
#include "players/DatosUsuarioSala.h"
#include "screens/EntregaPartidoLocal.h"

namespace {

using namespace contenido;

// An engine that records what it is handed and answers as told.
struct EntregaFalsa {
    std::vector<DatosSalaJuego> salas;
    std::vector<NetDatInitPartidoClient> inicios;
    std::int32_t respuestaSala = 0;
    std::int32_t respuestaInicio = 0;
    MotorPartidoLocal motor() {
        return {[this](const DatosSalaJuego& s) { salas.push_back(s); return respuestaSala; },
                [this](const NetDatInitPartidoClient& i) { inicios.push_back(i); return respuestaInicio; }};
    }
};

class EntregaTest : public MontajeCompletoTest {
protected:
    LocalMatchSetup montaje(const std::string& reglas = "9 Ball") {
        LocalMatchSetup s =
            montajeCompleto(reglas, "Halvorsen Classic 9ft", "Valdora Tournament 860", "Burgundy", 0.257f, 0.3f);
        for (const auto& o : s.rules.ruleSet->getDescriptoresOpciones()) s.rules.optionValues.push_back(o.defaultValue + 7);
        s.rules.sets = 2;
        s.rules.games = 5;
        s.rules.startBreakPolicy = 1;
        s.rules.breakPolicy = 3;
        s.rules.handicap = 0x12345;
        s.rules.timer.enabled = true;
        s.rules.timer.seconds = 40;
        return s;
    }
    EntregaFalsa falso;
};

TEST_F(EntregaTest, TheRoomRecordNamesEveryChoice) {
    const LocalMatchSetup s = montaje();
    ASSERT_EQ(motivoRechazo(s), "");
    const DatosSalaJuego sala = construirDatosSala(s);
    EXPECT_EQ(sala.nombreReglas(), "9 Ball");
    EXPECT_EQ(sala.nombreMesa(), "Halvorsen Classic 9ft");
    EXPECT_EQ(sala.nombreTapete(), "Valdora Tournament 860");
    EXPECT_EQ(sala.nombreColorTapete(), "Burgundy");
    EXPECT_EQ(sala.usoTapete(), 25);  // truncated
    EXPECT_EQ(sala.bytes[DatosSalaJuego::USO_TAPETE + 2], 2);
    EXPECT_EQ(sala.nombreJuegoBolas(), "Tessera Nine");
    EXPECT_EQ(sala.nombreBolaBlanca(), "Tessera Measle");
    EXPECT_EQ(sala.suciedadBolas(), 30);
    EXPECT_EQ(sala.nombreEscenario(), "Harbour Club");
    EXPECT_EQ(sala.setsPorPartido(), 2);
    EXPECT_EQ(sala.juegosPorSet(), 5);
    EXPECT_EQ(sala.saqueInicial(), 1);
    EXPECT_EQ(sala.politicaSaque(), 3);
    for (std::size_t i = 0; i < s.rules.optionValues.size(); ++i) EXPECT_EQ(sala.valorOpcion(i), s.rules.optionValues[i]);
    EXPECT_EQ(sala.valorOpcion(s.rules.optionValues.size()), 0);
    MatchTimeoutCfg reloj;
    sala.leerTemporizador(reloj);
    EXPECT_TRUE(reloj.enabled);
    EXPECT_EQ(reloj.seconds, 40);
}

TEST_F(EntregaTest, TheStartRecordHasOneTeamPerCompetitor) {
    const LocalMatchSetup s = montaje();
    const NetDatInitPartidoClient inicio = construirInicioPartido(s, 1000);
    ASSERT_EQ(inicio.equipos.size(), 2u);
    EXPECT_EQ(inicio.semilla, NetDatInitPartidoClient::semillaLocal(1000));
    EXPECT_EQ(inicio.numeroPartido, 0);
    EXPECT_EQ(inicio.modoInicio, 1);
    EXPECT_TRUE(inicio.textoA.empty() && inicio.textoB.empty());
    EXPECT_EQ(inicio.valorC, 0x2345);
    for (int lado = 0; lado < 2; ++lado) {
        ASSERT_EQ(inicio.equipos[lado].usuarios.size(), 1u);
        const DatosUsuarioSala& u = inicio.equipos[lado].usuarios[0];
        EXPECT_EQ(u.nombre(), s.players[lado]->getIdentificador());
        EXPECT_EQ(u.marcaIA(), lado == 1);
        EXPECT_EQ(u.ladoValorA(), 2);
        EXPECT_TRUE(u.ladoBanderaA());
        EXPECT_TRUE(u.ladoBanderaB());
        EXPECT_EQ(u.ladoValorB(), 2);
        EXPECT_EQ(u.uid(), 0u);
    }

    // One competitor: one team, and no second player is needed.
    LocalMatchSetup solo = montaje("Carom Billiards Training");
    solo.players[1] = nullptr;
    EXPECT_EQ(motivoRechazo(solo), "");
    EXPECT_EQ(construirInicioPartido(solo, 1).equipos.size(), 1u);
    EXPECT_EQ(construirDatosSala(solo).bytes[DatosSalaJuego::USO_TAPETE + 2], 1);
}

TEST_F(EntregaTest, IncompleteSetUpsAndLongNamesAreRefused) {
    struct Caso {
        const char* que;
        void (*cambio)(LocalMatchSetup&);
    };
    const std::vector<Caso> casos = {
        {"rules", [](LocalMatchSetup& s) { s.rules.ruleSet = nullptr; }},
        {"table", [](LocalMatchSetup& s) { s.table.table = nullptr; }},
        {"cloth", [](LocalMatchSetup& s) { s.table.cloth = nullptr; }},
        {"ball set", [](LocalMatchSetup& s) { s.ballset.ballSet = nullptr; }},
        {"venue", [](LocalMatchSetup& s) { s.venue = nullptr; }},
        {"side 1", [](LocalMatchSetup& s) { s.players[0] = nullptr; }},
        {"side 2", [](LocalMatchSetup& s) { s.players[1] = nullptr; }},
        {"colour", [](LocalMatchSetup& s) { s.table.clothColour = std::string(50, 'c'); }},
    };
    for (const Caso& c : casos) {
        LocalMatchSetup s = montaje();
        c.cambio(s);
        EXPECT_NE(motivoRechazo(s), "") << c.que;
    }
    // A player's identifying name one byte too long for the user record's field.
    LocalMatchSetup s = montaje();
    s.players[1] = jugadores.agregar(std::string(DatosUsuarioSala::ANCHO_NOMBRE, 'n'));
    EXPECT_NE(motivoRechazo(s), "");
    s.players[1] = jugadores.agregar(std::string(DatosUsuarioSala::ANCHO_NOMBRE - 1, 'n'));
    EXPECT_EQ(motivoRechazo(s), "");
    // A table renamed past the room record's field.
    LocalMatchSetup t = montaje();
    const std::string nombre = t.table.table->name;
    t.table.table->name = std::string(60, 'm');
    EXPECT_NE(motivoRechazo(t), "");
    t.table.table->name = nombre;
}

TEST_F(EntregaTest, TheCueBallRule) {
    LocalMatchSetup s = montaje();
    s.ballset.cueBall = nullptr;
    try {
        construirDatosSala(s);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid cueball selection.");
    }
    EXPECT_THROW(entregarPartidoLocal(s, falso.motor(), 1), std::runtime_error);
    EXPECT_TRUE(falso.salas.empty());

    // A set without the choice plays its own cue ball, whatever was chosen; the name stays empty.
    RackBolas* bolas = s.ballset.ballSet;
    bolas->setCueBallEnUso(elemento(catalogos().juegosBolaBlanca, "Tessera Measle"));
    bolas->acceptCueBall = false;
    const DatosSalaJuego sala = construirDatosSala(s);
    bolas->acceptCueBall = true;
    EXPECT_EQ(sala.nombreBolaBlanca(), "");
    EXPECT_TRUE(bolas->usaCueBallPropia());
}

TEST_F(EntregaTest, TheEngineGetsTheRoomFirstAndTheStartOnlyAfterItsYes) {
    const LocalMatchSetup s = montaje();
    falso.respuestaSala = 1;
    EXPECT_EQ(entregarPartidoLocal(s, falso.motor(), 5), 1);
    EXPECT_EQ(falso.salas.size(), 1u);
    EXPECT_TRUE(falso.inicios.empty());
    falso.respuestaSala = 0;
    falso.respuestaInicio = 8;
    EXPECT_EQ(entregarPartidoLocal(s, falso.motor(), 5), 8);
    falso.respuestaInicio = 0;
    EXPECT_EQ(entregarPartidoLocal(s, falso.motor(), 5), 0);
    EXPECT_EQ(falso.salas.size(), 3u);
    EXPECT_EQ(falso.inicios.size(), 2u);
}

}  // namespace
