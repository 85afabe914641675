// Setting a room and a match up on the shipped content through the real catalogues: the room
// record applied (finer physics, elements in order, cloth, cue ball, rules options, match data),
// the match-start record turned into the competitors (players by id or by name, teams, computer
// opponents, cues, the room's restrictions), the local set-up screen's records, and room users
// registered with their cues. Records are laid out byte by byte by the tests' own code.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "JuegoPrueba.h"
#include "content/CargaCatalogos.h"
#include "content/Escenario.h"
#include "foundation/EventoTurno.h"
#include "foundation/TextUtils.h"
#include "match/JuegoBillar.h"
#include "physics/BetaPhysics.h"
#include "physics/CommercialBrand.h"
#include "physics/CueBall.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "players/DatosSalaJuego.h"
#include "players/DatosUsuarioSala.h"
#include "players/ListaJugadores.h"
#include "players/MatchCompetitor.h"
#include "players/NetDatInitPartidoClient.h"
#include "players/ResultadoPartido.h"
#include "rules/AIPlayerSnooker.h"
#include "rules/ReglasBillar.h"
#include "support/BytesRegistro.h"
#include "support/Esperas.h"
#include "support/PartidaPrueba.h"

namespace {

using namespace cuevora::test;
using namespace std::chrono_literals;

// The shipped content, loaded once per program.
CatalogosContenido& catalogos() {
    // A function-local static runs its initialiser on the first call. The catalogues are never
    // deleted, so the raw pointers that fixtures and tests take from them stay valid to the end of
    // the program. They are also shared: a test that alters a catalogue element leaves it altered
    // for the tests after it unless it puts it back.
    static CatalogosContenido* c = [] {
        EntornoJuego entorno;
        auto* nuevo = new CatalogosContenido;
        loadCatalogues(L"", *nuevo);
        return nuevo;
    }();
    return *c;
}

// A linear search on the name field that returns the first match, still owned by the list. An
// unknown name gives null, and several callers use the result at once, so the shipped content must
// hold the names asked for here.
template <class T>
T* porNombre(ListaCatalogo<T>& lista, const std::string& nombre) {
    for (auto& e : lista)
        if (e->name == nombre) return e.get();
    return nullptr;
}
// Rule sets are matched by identifier, not by the name field, because a room record refers to them
// that way. Null if there is none.
ReglasBillar* reglasLlamadas(const std::string& nombre) {
    for (auto& r : catalogos().reglas)
        if (r->getIdentificador() == nombre) return r.get();
    return nullptr;
}

// The texts of a room record, with defaults that exist in the shipped content. Table, ball set and
// cloth go by identifier, looked up when a Sala is built; the cloth colour is a plain name. A test
// replaces just the field it is about.
struct Sala {
    std::string escenario = "Harbour Club";
    std::string mesa = porNombre(catalogos().mesas, "Classic")->getIdentificador();
    std::string reglas = "8 Ball";
    std::string bolas = porNombre(catalogos().juegosBolas, "Classic")->getIdentificador();
    std::string tapete = porNombre(catalogos().tapetes, "Tournament 860")->getIdentificador();
    std::string color = "Championship Green";
    std::string bolaBlanca = "";
};

// Writes the fields at fixed byte offsets; the last argument is the field's width in bytes. Text
// fields take 50 bytes, so the first four start at 4, 54, 104 and 154 and end at 204. The numbers
// return in later checks: 35 is the cloth's use level, 40 the balls' dirt level, then 2 sets, 3
// games per set, initial break 1 and break policy 3.
DatosSalaJuego registroSala(const Sala& s) {
    DatosSalaJuego r;
    auto& b = r.bytes;
    ponerTexto(b, 4, s.reglas, 50);
    ponerTexto(b, 54, s.mesa, 50);
    ponerTexto(b, 104, s.tapete, 50);
    ponerTexto(b, 154, s.color, 50);
    poner(b, 204, 35, 2);
    ponerTexto(b, 207, s.bolas, 50);
    ponerTexto(b, 257, s.bolaBlanca, 50);
    poner(b, 307, 40, 2);
    ponerTexto(b, 309, s.escenario, 50);
    poner(b, 359, 2, 2);
    poner(b, 361, 3, 2);
    poner(b, 367, 1, 4);
    poner(b, 371, 3, 4);
    return r;
}

// Id at byte 0, name at 8, nickname at 158, and the first cue slot at 215. A slot is 129 bytes: 64
// for the butt, 64 for the shaft and one for the tip type, so slot n starts at 215 + 129 * n.
// Without a butt name no slot is written at all.
DatosUsuarioSala registroUsuario(std::uint32_t id, const std::string& nick, const std::string& porra = "",
                                 const std::string& flecha = "", std::uint8_t tipo = 0) {
    DatosUsuarioSala u;
    poner(u.bytes, 0, id, 4);
    ponerTexto(u.bytes, 8, nick + " name", 50);
    ponerTexto(u.bytes, 158, nick, 25);
    if (!porra.empty()) {
        ponerTexto(u.bytes, 215, porra, 64);
        ponerTexto(u.bytes, 215 + 64, flecha, 64);
        u.bytes[215 + 128] = tipo;
    }
    return u;
}

NetDataMatchTeam equipo(const std::string& nombre, std::vector<DatosUsuarioSala> usuarios) {
    NetDataMatchTeam e;
    e.nombre = nombre;
    e.nacionalidad = "es";
    e.usuarios = std::move(usuarios);
    return e;
}

// A manager in state 1 on the shipped catalogues, with a player catalogue of its own whose
// profiles live in a temporary folder.
class SalaTest : public ::testing::Test {
protected:
    // The game gets raw pointers to the shared catalogue elements and owns none of them. Butts and
    // shafts are handed over twice, as pointer lists for the lookups by identifier and as the
    // lists themselves.
    SalaTest() {
        CatalogosContenido& c = catalogos();
        auto& cat = juego.catalogosReplay;
        for (auto& e : c.escenarios) cat.escenarios.push_back(e.get());
        for (auto& e : c.mesas) cat.mesas.push_back(e.get());
        for (auto& e : c.tapetes) cat.tapetes.push_back(e.get());
        for (auto& e : c.juegosBolas) cat.juegosBolas.push_back(e.get());
        for (auto& e : c.juegosBolaBlanca) cat.cueBalls.push_back(e.get());
        for (auto& e : c.reglas) cat.reglas.push_back(e.get());
        for (auto& e : c.porras) cat.porras.push_back(e.get());
        for (auto& e : c.flechas) cat.flechas.push_back(e.get());
        for (auto& e : c.marcas) juego.catalogoMarcas.push_back(e.get());
        juego.listaPorras = &c.porras;
        juego.listaFlechas = &c.flechas;
        // The player catalogue and its folder belong to the fixture, so profiles made by one test
        // are not seen by the next.
        juego.catalogoJugadores = &perfiles;
        juego.carpetaPerfiles = utf8ToWide(carpeta.path().string());
        juego.estado.store(estadoJuego::INACTIVO);
        maple = porNombre(c.porras, "Classic Maple");
        estandar = porNombre(c.flechas, "Standard 13");
        unaPieza = porNombre(c.porras, "Ash Three-Quarter");
    }
    // The finer physics switch is global to the program, so it is turned off here; otherwise a
    // test that turned it on would change the time step of the tests after it.
    ~SalaTest() override { setBetaPhysics(false); }

    // A profile of the catalogue, saved in the temporary folder, with one cue unless told.
    Jugador* perfil(const std::string& nick, std::uint32_t uid = 0, bool conTaco = true) {
        auto j = std::make_unique<Jugador>(nick, "Surname", nick, 2, "es", "", uid != 0, uid, 0, false);
        if (conTaco) j->agregarTaco(maple, estandar, 0.74);
        EXPECT_TRUE(j->guardarPerfil(utf8ToWide((carpeta.path() / (nick + ".ply")).string())));
        // The pointer is taken before the move, which empties j. The catalogue owns the player
        // from then on, and the pointer stays good while the catalogue keeps it.
        Jugador* p = j.get();
        ListaJugadores::agregar(perfiles, std::move(j));
        return p;
    }

    // Members are destroyed in reverse order, and this order matters: the game goes first, while
    // the profiles it points to, the folder and the environment still exist.
    EntornoJuego entorno;
    TempDir carpeta;
    ListaCatalogo<Jugador> perfiles;
    JuegoBillar juego;
    Porra* maple = nullptr;
    Flecha* estandar = nullptr;
    Porra* unaPieza = nullptr;
};

// ---- the room record ----------------------------------------------------------------------------

TEST_F(SalaTest, OnlyTheJsonValueTrueTurnsTheFinerPhysicsOn) {
    struct Caso {
        const char* datos;
        bool fina;
    };
    for (const Caso& caso : {Caso{R"({"betaPhysics": true})", true}, Caso{R"({"betaPhysics": 1})", false},
                             Caso{R"({"betaPhysics": "true"})", false}, Caso{"", false}, Caso{nullptr, false}}) {
        // Switched on before each case, so that an expected false proves the record turned it off
        // and not merely that it was off already.
        setBetaPhysics(true);
        DatosSalaJuego sala = registroSala(Sala{});
        // Text without a terminating NUL within its 128 bytes counts as no data: the call answers
        // 0 and the physics is the normal one. The malformed text further down does have its NUL,
        // so it is parsed and throws.
        if (caso.datos) ponerTexto(sala.bytes, 537, caso.datos, 128);
        else std::memset(sala.bytes.data() + 537, '{', 128);  // no NUL in the field
        EXPECT_EQ(juego.parsearDatosSala(sala), 0);
        EXPECT_EQ(betaPhysics(), caso.fina) << (caso.datos ? caso.datos : "no NUL");
        EXPECT_DOUBLE_EQ(juego.configuracionSimulador().dt, caso.fina ? 0.0005 : 0.001);
    }
    DatosSalaJuego roto = registroSala(Sala{});
    ponerTexto(roto.bytes, 537, "{betaPhysics", 128);
    // The inner try checks the message and throws again, so that EXPECT_THROW can still check the
    // exception's type.
    EXPECT_THROW(
        try { juego.parsearDatosSala(roto); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Error parsing received game room data.");
            throw;
        },
        std::runtime_error);
}

TEST_F(SalaTest, ARoomRecordOutsideStatesOneAndFourChangesNothing) {
    // A game in play refuses the record with 4 before anything is applied: no table, no rules, and
    // the physics switch stays off although the record asks for it.
    juego.estado.store(estadoJuego::JUGANDO);
    DatosSalaJuego sala = registroSala(Sala{});
    ponerTexto(sala.bytes, 537, R"({"betaPhysics": true})", 128);
    EXPECT_EQ(juego.parsearDatosSala(sala), 4);
    EXPECT_EQ(juego.mesa, nullptr);
    EXPECT_EQ(juego.reglas, nullptr);
    EXPECT_FALSE(betaPhysics());
    juego.estado.store(estadoJuego::CONECTANDO);
    EXPECT_EQ(juego.parsearDatosSala(sala), 0);
}

TEST_F(SalaTest, ElementsAreLookedUpInOrderAndTheFirstMissingOneStops) {
    // Venue, table, rule set, ball set, cloth, colour: the k-th missing leaves the earlier set.
    for (int faltante = 0; faltante < 6; ++faltante) {
        // Cleared on each pass, since a successful lookup of the pass before would otherwise pass
        // for one of this pass.
        juego.elementoEscenario = nullptr;
        juego.mesa = nullptr;
        juego.reglas = nullptr;
        juego.bolas = nullptr;
        Sala s;
        // The array follows the lookup order, so the index of the broken name equals the number of
        // elements found before it. With index 2, the rule set, venue and table are set while
        // rules and balls stay null. With 4 or 5, cloth or colour, all four are set and just the
        // answer 1 tells of the failure.
        std::string* campos[] = {&s.escenario, &s.mesa, &s.reglas, &s.bolas, &s.tapete, &s.color};
        *campos[faltante] = "Nowhere";
        EXPECT_EQ(juego.parsearDatosSala(registroSala(s)), 1) << faltante;
        EXPECT_EQ(juego.elementoEscenario != nullptr, faltante > 0) << faltante;
        EXPECT_EQ(juego.mesa != nullptr, faltante > 1) << faltante;
        EXPECT_EQ(juego.reglas != nullptr, faltante > 2) << faltante;
        EXPECT_EQ(juego.bolas != nullptr, faltante > 3) << faltante;
    }
}

TEST_F(SalaTest, TheRoomRecordSetsTheContentTheMatchDataAndEmptiesTheCompetitors) {
    Jugador* ana = perfil("ana");
    // Leftover competitors, there to show that applying a room record empties the list.
    juego.jugadores = {ana, ana};
    Sala s;
    s.bolaBlanca = porNombre(catalogos().juegosBolaBlanca, "Measle")->getIdentificador();
    DatosSalaJuego sala = registroSala(s);
    // The brand area starts at byte 485 and is written here in groups of 16 bytes with 4-byte
    // texts. ORB lies in the first group and is expected with number 1, TES in the third and is
    // expected with 3. The unknown XYZ leaves no entry and does not make the record fail.
    ponerTexto(sala.bytes, 485 + 4, "ORB", 4);
    ponerTexto(sala.bytes, 485 + 2 * 16, "XYZ", 4);  // no such brand
    ponerTexto(sala.bytes, 485 + 2 * 16 + 4, "TES", 4);
    poner(sala.bytes, 441, 7, 4);
    sala.bytes[449] = 1;
    poner(sala.bytes, 453, 25, 4);
    poner(sala.bytes, 533, 20, 4);

    RackBolas* pool = porNombre(catalogos().juegosBolas, "Classic");
    // With this off, the cue ball named by the record must be ignored and the set keeps its own.
    // The set is a shared catalogue element, so the end of the test restores it.
    pool->acceptCueBall = false;
    instalarEscenarioIA();  // the venue behind the catalogue's element
    ASSERT_EQ(juego.parsearDatosSala(sala), 0);
    EXPECT_EQ(juego.elementoEscenario->name, "Harbour Club");
    EXPECT_EQ(static_cast<ElementoJuego*>(juego.escenario), juego.elementoEscenario);
    EXPECT_EQ(juego.reglas->getIdentificador(), "8 Ball");
    EXPECT_EQ(juego.bolas, pool);
    EXPECT_TRUE(pool->usaCueBallPropia());  // the set does not take another cue ball
    Tapete* tapete = porNombre(catalogos().tapetes, "Tournament 860");
    EXPECT_EQ(juego.mesa->tapete, tapete);
    EXPECT_EQ(tapete->useLevel, 35);
    EXPECT_EQ(tapete->colorActual()->name, "Championship Green");
    EXPECT_DOUBLE_EQ(juego.radioBola, pool->balls[pool->cueBallIndex].radius);
    EXPECT_EQ(pool->dirtLevel, 40);
    EXPECT_EQ(juego.datosPartido.setsPorPartido, 2);
    EXPECT_EQ(juego.datosPartido.juegosPorSet, 3);
    EXPECT_EQ(juego.datosPartido.saqueInicial, 1);
    EXPECT_EQ(juego.datosPartido.politicaSaque, 3);
    EXPECT_EQ(juego.datosPartido.temporizador.version, 7);
    EXPECT_TRUE(juego.datosPartido.temporizador.enabled);
    EXPECT_EQ(juego.datosPartido.temporizador.seconds, 25);
    // The test writes no extension time into the record, yet 30 seconds are expected.
    EXPECT_EQ(juego.datosPartido.temporizador.secondsExt, 30);
    EXPECT_EQ(juego.intervaloPing, 20);
    EXPECT_TRUE(juego.jugadores.empty());
    ASSERT_EQ(juego.marcasSala.size(), 2u);
    EXPECT_EQ(juego.marcasSala[0].first->getIdentificador(), "ORB");
    EXPECT_EQ(juego.marcasSala[0].second, 1);
    EXPECT_EQ(juego.marcasSala[1].first->getIdentificador(), "TES");
    EXPECT_EQ(juego.marcasSala[1].second, 3);

    // A set that takes another cue ball takes the one found.
    pool->acceptCueBall = true;
    ASSERT_EQ(juego.parsearDatosSala(sala), 0);
    EXPECT_EQ(pool->getCueBallEnUso().name, "Measle");
    // Both settings are put back because the ball set is shared by the whole program; a Measle
    // left in use would change what later tests find.
    pool->acceptCueBall = false;
    pool->setCueBallEnUso(nullptr);
}

TEST_F(SalaTest, RulesOptionsTakeTheFirstFifteenValuesConvertedAndClamped) {
    // A rule set of the test's own replaces the whole rules catalogue, so the options can be
    // reshaped without touching the shipped ones and the lookup by identifier can find nothing
    // else.
    Reglas8BallPrueba propias;
    juego.catalogosReplay.reglas = {&propias};
    propias.opciones.clear();
    // Twenty options against fifteen values in the record: the surplus must do no harm. The wide
    // bounds 0 to 1000 let the plain values 3 to 14 through unclamped, while the options replaced
    // below each test one conversion.
    for (int i = 0; i < 20; ++i) propias.opciones.push_back(OpcionReglaBillar::entera(std::string("K").append(std::to_string(i)), "", "", 0, 0, 1000));
    propias.opciones[0] = OpcionReglaBillar::entera("INT", "", "", 1, 0, 3);
    propias.opciones[1] = OpcionReglaBillar::booleana("BOOL", "");
    propias.opciones[2] = OpcionReglaBillar::entera("NAN", "", "", 2, 0, 3);
    propias.opciones[4] = OpcionReglaBillar::real("REAL", "", "", 1.0f, 0.5f, 2.0f);
    // Option values are stored as 32-bit integers, so a real option keeps the bit pattern of its
    // float and has to be compared as such.
    const auto bits = [](float f) { return std::bit_cast<std::int32_t>(f); };
    Sala s;
    s.reglas = propias.getIdentificador();
    DatosSalaJuego sala = registroSala(s);
    // Value i lies at byte 377 + 4 * i, as a float. Four are then replaced: 7.9 exceeds the
    // integer option's maximum and gives 3; 0.5 gives 1 for the boolean, where cutting it to an
    // integer would give 0; the third is not a number; 0.1 lies below the real option's minimum
    // and gives 0.5.
    for (int i = 0; i < 15; ++i) poner(sala.bytes, 377 + 4 * i, std::bit_cast<std::uint32_t>(static_cast<float>(i)), 4);
    poner(sala.bytes, 377, std::bit_cast<std::uint32_t>(7.9f), 4);
    poner(sala.bytes, 381, std::bit_cast<std::uint32_t>(0.5f), 4);
    poner(sala.bytes, 385, std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()), 4);
    poner(sala.bytes, 393, std::bit_cast<std::uint32_t>(0.1f), 4);

    // Online (no connection needed): floats converted by the option's type.
    juego.enLinea.store(1);
    // The fill with -1 makes an option that was never written stand out. Option 2 starts at 2
    // because its value is not a number and must leave the old one in place.
    propias.valoresOpciones.fill(-1);
    propias.valoresOpciones[2] = 2;
    ASSERT_EQ(juego.parsearDatosSala(sala), 0);
    EXPECT_EQ(propias.valoresOpciones[0], 3);
    EXPECT_EQ(propias.valoresOpciones[1], 1);
    EXPECT_EQ(propias.valoresOpciones[2], 2);  // not a number: left as it was
    EXPECT_EQ(propias.valoresOpciones[4], bits(0.5f));  // a FLOAT option, clamped to its float bounds
    for (int i = 3; i < 15; ++i) {
        if (i != 4) EXPECT_EQ(propias.valoresOpciones[i], i) << i;
    }

    // Offline the bytes are the value itself, clamped for INT.
    juego.enLinea.store(0);
    // Now written as integers, not floats: 9 is clamped to 3 and 1 stays 1. The other fields still
    // hold float bits from above, which is why option 3 ends at its maximum.
    poner(sala.bytes, 377, 9, 4);
    poner(sala.bytes, 381, 1, 4);
    ASSERT_EQ(juego.parsearDatosSala(sala), 0);
    EXPECT_EQ(propias.valoresOpciones[0], 3);
    EXPECT_EQ(propias.valoresOpciones[1], 1);
    EXPECT_EQ(propias.valoresOpciones[3], 1000);  // the float bits of 3.0, taken as an int and clamped
    EXPECT_EQ(propias.valoresOpciones[4], bits(0.5f));
    // Both bounds and a value between them must come through bit for bit; 7.5 after the loop is
    // cut to 2.0.
    for (const float f : {1.25f, 2.0f, 0.5f}) {
        poner(sala.bytes, 393, std::bit_cast<std::uint32_t>(f), 4);
        ASSERT_EQ(juego.parsearDatosSala(sala), 0);
        EXPECT_EQ(propias.valoresOpciones[4], bits(f)) << f;
    }
    poner(sala.bytes, 393, std::bit_cast<std::uint32_t>(7.5f), 4);
    ASSERT_EQ(juego.parsearDatosSala(sala), 0);
    EXPECT_EQ(propias.valoresOpciones[4], bits(2.0f));
}

// ---- the match-start record ---------------------------------------------------------------------

TEST_F(SalaTest, OneUserTeamsGiveSinglePlayersAndABiggerTeamGivesAMatchCompetitor) {
    Jugador* ana = perfil("ana");
    Jugador* bea = perfil("bea");
    Jugador* carla = perfil("carla");
    juego.reglas = reglasLlamadas("8 Ball");
    NetDatInitPartidoClient inicio;
    // The profiles have user id 0 while the records say 1 and 2, so offline the players are found
    // by their texts and not by id.
    inicio.equipos = {equipo("ana", {registroUsuario(1, "ana")}), equipo("bea", {registroUsuario(2, "bea")})};
    ASSERT_EQ(juego.prepararPartidaOnline(inicio), 0);
    EXPECT_EQ(juego.jugadores, (std::vector<Jugador*>{ana, bea}));

    // The same game is prepared again without a reset: the new competitors replace the old ones.
    // The team of two becomes one competitor with its members in record order, so the result
    // counts two sides and not three players.
    inicio.equipos = {equipo("ana", {registroUsuario(1, "ana")}),
                      equipo("Pair", {registroUsuario(2, "bea"), registroUsuario(3, "carla")})};
    ASSERT_EQ(juego.prepararPartidaOnline(inicio), 0);
    ASSERT_EQ(juego.jugadores.size(), 2u);
    EXPECT_EQ(juego.jugadores[0], ana);
    EXPECT_FALSE(juego.jugadores[1]->esJugadorIndividual());
    EXPECT_EQ(juego.jugadores[1]->getNombre(), "Pair");
    EXPECT_EQ(juego.jugadores[1]->getMiembro(0), bea);
    EXPECT_EQ(juego.jugadores[1]->getMiembro(1), carla);
    EXPECT_EQ(juego.resultado->getNumCompetidores(), 2);
}

TEST_F(SalaTest, OnlinePlayersAreFoundByIdAndOnlyTheReferenceIsNotRemote) {
    Jugador* ana = perfil("ana", 101);
    Jugador* bea = perfil("bea", 102);
    juego.reglas = reglasLlamadas("8 Ball");
    juego.enLinea.store(1);
    // The local player is the reference: the other player found is marked remote, this one is not.
    juego.jugadorLocal = ana;
    NetDatInitPartidoClient inicio;
    inicio.equipos = {equipo("a", {registroUsuario(101, "ana")}), equipo("b", {registroUsuario(102, "bea")})};
    // Live online the hash exchange follows; it needs the connection, so it refuses here.
    EXPECT_EQ(juego.prepararPartidaOnline(inicio), 9);
    ASSERT_EQ(juego.jugadores.size(), 2u);
    EXPECT_FALSE(ana->isRemoto());
    EXPECT_TRUE(bea->isRemoto());

    // Online the nickname finds nobody: an unknown id, or 0, answers 1.
    for (std::uint32_t id : {0u, 999u}) {
        // The nickname still belongs to an existing profile, so an answer of 1 shows that the
        // lookup did not fall back on it.
        inicio.equipos[1].usuarios[0] = registroUsuario(id, "bea");
        EXPECT_EQ(juego.prepararPartidaOnline(inicio), 1) << id;
    }
}

TEST_F(SalaTest, AComputerMarkGivesTheRuleSetsOpponentWhereTheRulesWantIt) {
    Jugador* ana = perfil("ana");
    Jugador* bea = perfil("bea");
    NetDatInitPartidoClient inicio;
    inicio.equipos = {equipo("ana", {registroUsuario(1, "ana")}), equipo("bea", {registroUsuario(2, "bea")})};
    // Byte 200 marks the user as a computer opponent. The mark counts only if the rule set wants
    // it: with 8 Ball, whose flag is off, the ordinary profile plays; with Snooker an AI player
    // takes its place.
    inicio.equipos[1].usuarios[0].bytes[200] = 1;

    juego.reglas = reglasLlamadas("8 Ball");
    ASSERT_FALSE(juego.reglas->flagReglasB());
    ASSERT_EQ(juego.prepararPartidaOnline(inicio), 0);
    EXPECT_EQ(juego.jugadores, (std::vector<Jugador*>{ana, bea}));

    juego.reglas = reglasLlamadas("Snooker");
    ASSERT_EQ(juego.prepararPartidaOnline(inicio), 0);
    ASSERT_EQ(juego.jugadores.size(), 2u);
    // The opponent is a separate object that takes over the profile's nickname and cue. It does
    // not join the player catalogue, which keeps its two entries.
    auto* ia = dynamic_cast<AIPlayerSnooker*>(juego.jugadores[1]);
    ASSERT_NE(ia, nullptr);
    EXPECT_EQ(ia->getNickname(), "bea");
    ASSERT_EQ(ia->getTacosActuales().size(), 1u);
    EXPECT_EQ(ia->getTacosActuales()[0]->getNombre(), bea->getTacosActuales()[0]->getNombre());
    // The catalogue keeps its player.
    EXPECT_EQ(perfiles.size(), 2u);
}

TEST_F(SalaTest, APlayerWithoutACueAnswersEightAfterTheCompetitorsAreRebuilt) {
    Jugador* ana = perfil("ana");
    // The one profile made without a cue. The check for cues comes after the competitors are set,
    // so the answer is 8 although both players are already in the list.
    Jugador* bea = perfil("bea", 0, false);
    juego.reglas = reglasLlamadas("8 Ball");
    NetDatInitPartidoClient inicio;
    inicio.equipos = {equipo("ana", {registroUsuario(1, "ana")}), equipo("bea", {registroUsuario(2, "bea")})};
    EXPECT_EQ(juego.prepararPartidaOnline(inicio), 8);
    EXPECT_EQ(juego.jugadores, (std::vector<Jugador*>{ana, bea}));
    // A user without a player answers 1; a record without users answers 8.
    inicio.equipos[1].usuarios[0] = registroUsuario(2, "nobody");
    EXPECT_EQ(juego.prepararPartidaOnline(inicio), 1);
    inicio.equipos.clear();
    EXPECT_EQ(juego.prepararPartidaOnline(inicio), 8);
}

TEST_F(SalaTest, EachSidesRestrictionsComeFromItsTeamsLastUser) {
    perfil("ana");
    perfil("bea");
    perfil("carla");
    perfil("dora");
    juego.reglas = reglasLlamadas("8 Ball");
    // Takes the user by value and returns the changed copy. Bytes 209 to 212 hold side A's value,
    // side A's flag, side B's flag and side B's value, in that order.
    auto lados = [](DatosUsuarioSala u, std::uint8_t a, std::uint8_t fa, std::uint8_t fb, std::uint8_t b) {
        u.bytes[209] = a;
        u.bytes[210] = fa;
        u.bytes[211] = fb;
        u.bytes[212] = b;
        return u;
    };
    NetDatInitPartidoClient inicio;
    // The pair's two users disagree on three of the four bytes, so the expected 5, false, true, 7
    // can only come from the second one. The 200 in carla's record checks that the byte is read as
    // unsigned; as a signed one it would be -56.
    inicio.equipos = {equipo("Pair", {lados(registroUsuario(1, "ana"), 9, 1, 1, 9), lados(registroUsuario(2, "bea"), 5, 0, 1, 7)}),
                      equipo("carla", {lados(registroUsuario(3, "carla"), 1, 1, 0, 200)}),
                      equipo("dora", {lados(registroUsuario(4, "dora"), 0, 0, 0, 0)})};
    ASSERT_EQ(juego.prepararPartidaOnline(inicio), 0);
    const RestriccionesPartida& r = juego.restriccionesSala;
    EXPECT_EQ(r.valorLadoA[0], 5);
    EXPECT_FALSE(r.banderaLadoA[0]);
    EXPECT_TRUE(r.banderaLadoB[0]);
    EXPECT_EQ(r.valorLadoB[0], 7);
    EXPECT_EQ(r.valorLadoA[1], 1);
    EXPECT_TRUE(r.banderaLadoA[1]);
    EXPECT_FALSE(r.banderaLadoB[1]);
    EXPECT_EQ(r.valorLadoB[1], 200);
    EXPECT_EQ(r.limiteSuperior, 1000);  // the rest as the reset leaves it
}

TEST_F(SalaTest, TheLocalSetUpScreensRecordsMakeARoomReadyToLoad) {
    Jugador* ana = perfil("ana");
    Jugador* bea = perfil("bea");
    // As the set-up screen builds them: names only, the computer flag clear, the setting
    // bytes 2, 1, 1, 2, seed = time in seconds × 1213, start mode 1.
    NetDatInitPartidoClient inicio;
    for (const char* nombre : {"ana", "bea"}) {
        DatosUsuarioSala u;
        // Only the name field is filled, with neither id nor nickname, and the players must still
        // be found.
        ponerTexto(u.bytes, 8, nombre, 50);
        u.bytes[209] = 2;
        u.bytes[210] = 1;
        u.bytes[211] = 1;
        u.bytes[212] = 2;
        inicio.equipos.push_back(equipo("", {u}));
    }
    // The product is formed in unsigned arithmetic, where it wraps modulo 2^32; in signed
    // arithmetic the overflow would be undefined. The later check casts back to unsigned and
    // compares the same bits.
    inicio.semilla = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr)) * 1213u);
    inicio.modoInicio = 1;
    // The room record has to come first: it provides the rule set and empties the competitors, so
    // applied after the start record it would throw the players away.
    ASSERT_EQ(juego.parsearDatosSala(registroSala(Sala{})), 0);
    ASSERT_EQ(juego.prepararPartidaOnline(inicio), 0);
    EXPECT_EQ(juego.jugadores, (std::vector<Jugador*>{ana, bea}));
    EXPECT_FALSE(ana->isRemoto());
    EXPECT_FALSE(bea->isRemoto());
    EXPECT_TRUE(juego.senalVista.estaActivo());
    EXPECT_EQ(juego.semillaAleatoria, static_cast<std::uint32_t>(inicio.semilla));
    ASSERT_NE(juego.resultado, nullptr);
    EXPECT_EQ(juego.resultado->getNumCompetidores(), 2);

    // The room loads: state 7 handed to a view that acknowledges it.
    HiloRepetido vista(
        [&] {
            // The signal is still up from the start record, as checked above. The view therefore
            // confirms only when the game is loading and the signal has gone down, not as soon as
            // the state changes.
            if (juego.getEstado() == estadoJuego::CARGANDO && !juego.senalVista.estaActivo()) juego.confirmarEstado();
        },
        2ms);
    // Loading runs on a thread of its own because it needs the view's answer. The second function
    // aborts the game, so that a load that hangs ends as a failed test.
    HiloAcotado modelo([&] { juego.cargarSala(); }, [&] { juego.abortar(); });
    const bool termina = modelo.termina(60s);
    // Stopped before the ASSERT, which leaves the test at once on failure, and before the match
    // that the view's game holds is released.
    vista.detener();
    ASSERT_TRUE(termina);
    EXPECT_EQ(juego.salaCargada.load(), 1);
    EXPECT_NE(juego.getPartida(), nullptr);
    juego.cancelarSuscripciones();
    juego.liberarPartida();
}

// ---- room users -------------------------------------------------------------------------------

TEST_F(SalaTest, CueSlotsGiveTheirPartsAndTipValues) {
    // A shaft that fixes no tip of its own: the slot's tip type gives the value.
    Flecha sinPunta = *estandar;
    sinPunta.name = "Bare 13";
    sinPunta.hasTip = false;
    juego.catalogosReplay.flechas.push_back(&sinPunta);
    const std::string mapleId = maple->getIdentificador(), estandarId = estandar->getIdentificador();
    const std::string sinPuntaId = sinPunta.getIdentificador();
    ASSERT_TRUE(estandar->hasTip);
    Porra* porra = nullptr;
    Flecha* flecha = nullptr;
    double dureza = 0.0;
    EXPECT_TRUE(juego.buscarTaco(registroUsuario(1, "a", mapleId, sinPuntaId, 4), 0, porra, flecha, dureza));
    EXPECT_EQ(porra, maple);
    EXPECT_EQ(flecha, &sinPunta);
    EXPECT_DOUBLE_EQ(dureza, 0.88);
    EXPECT_TRUE(juego.buscarTaco(registroUsuario(1, "a", mapleId, estandarId, 0), 0, porra, flecha, dureza));
    EXPECT_EQ(flecha, estandar);
    EXPECT_DOUBLE_EQ(dureza, estandar->tipHardness);  // the shaft fixes its tip
    // A one-piece cue needs no shaft name.
    ASSERT_TRUE(unaPieza->ownShaft);
    EXPECT_TRUE(juego.buscarTaco(registroUsuario(1, "a", unaPieza->getIdentificador(), "", 0), 0, porra, flecha, dureza));
    EXPECT_EQ(porra, unaPieza);
    EXPECT_EQ(flecha, nullptr);
    // A slot without a butt name is simply empty and answers false. A slot that names a part the
    // catalogues lack is an error and throws, as the cases below show.
    EXPECT_FALSE(juego.buscarTaco(registroUsuario(1, "a"), 0, porra, flecha, dureza));

    struct Caso {
        std::string porra, flecha;
        std::uint8_t tipo;
        const char* error;
    };
    // Type 4 was accepted above, so 5 is the first value out of range. 200 checks the top of the
    // byte, which would be negative and slip under an upper bound if read as signed.
    for (const Caso& c : {Caso{mapleId, sinPuntaId, 5, "Tip type out of bounds"}, Caso{mapleId, sinPuntaId, 200, "Tip type out of bounds"},
                          Caso{"Nobody's Butt", estandarId, 0, "Cue not found"}, Caso{mapleId, "Nobody's Shaft", 0, "Shaft not found"}}) {
        try {
            juego.buscarTaco(registroUsuario(1, "a", c.porra, c.flecha, c.tipo), 0, porra, flecha, dureza);
            // Reached only if the call did not throw.
            ADD_FAILURE() << c.error;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST_F(SalaTest, ARoomUserBecomesAProfileWithItsCues) {
    // The local user, without a profile file of its own: saved as "online_" + id + ".ply".
    DatosUsuarioSala local = registroUsuario(501, "anita", maple->getIdentificador(), estandar->getIdentificador());
    std::memset(local.bytes.data() + 215 + 129, 0, 129);  // slot 1 empty (skipped)
    // Slot 2 holds a one-piece cue and so names no shaft. Together with slot 0 this makes the two
    // cues expected below: the empty slot between them is passed over and does not end the search.
    ponerTexto(local.bytes, 215 + 2 * 129, unaPieza->getIdentificador(), 64);
    local.bytes[215 + 2 * 129 + 128] = 3;
    // The rating is stored as the bits of a float, the level after it as an integer. Byte 214
    // tells whether the user is present, which decides between event 15 and event 16.
    poner(local.bytes, 201, std::bit_cast<std::uint32_t>(1650.0f), 4);
    poner(local.bytes, 205, 12, 4);
    local.bytes[213] = 1;
    local.bytes[214] = 1;
    Jugador* p = nullptr;
    EventoTurno ev = juego.cargarTacosJugador(local, p, 0, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ev.tipo(), 15);
    EXPECT_EQ(ev.leer<std::int32_t>(EventoTurno::EventoSala::usuario), 501);
    EXPECT_EQ(p->getUid(), 501u);
    EXPECT_EQ(p->getNickname(), "anita");
    EXPECT_EQ(p->getNombre(), "anita name");
    EXPECT_FLOAT_EQ(p->getValoracion(), 1650.0f);
    EXPECT_EQ(p->getNivel(), 12);
    EXPECT_EQ(p->getPresente(), 1);
    EXPECT_FALSE(p->isRemoto());
    EXPECT_TRUE(p->usaTacosPartida());
    EXPECT_EQ(p->getTacosActuales().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(carpeta.path() / "online_501.ply"));
    EXPECT_EQ(juego.jugadoresSala, std::vector<Jugador*>{p});
    EXPECT_EQ(perfiles.size(), 1u);

    // The same user again keeps the first profile; absent now: event 16.
    local.bytes[214] = 0;
    Jugador* otra = nullptr;
    // The user is recognised on the second call: the pointer passed in as null comes back as the
    // first profile, and the catalogue does not grow.
    EXPECT_EQ(juego.cargarTacosJugador(local, otra, 0, false).tipo(), 16);
    EXPECT_EQ(otra, p);
    EXPECT_EQ(perfiles.size(), 1u);
}

TEST_F(SalaTest, ARemoteUserTakesTheLocalProfilesPreferencesByShownName) {
    Jugador* bea = perfil("bea");
    // An unusual value, so that finding it in the remote player shows it was taken from this
    // profile.
    bea->preferencias().fov = 77.0f;
    DatosUsuarioSala remoto = registroUsuario(600, "bea", maple->getIdentificador(), estandar->getIdentificador());
    remoto.bytes[199] = 1;  // shown by nickname
    Jugador* p = nullptr;
    juego.cargarTacosJugador(remoto, p, 0, true);
    ASSERT_NE(p, nullptr);
    // The remote user gets a profile of its own despite the shared nickname; the local one lends
    // its preferences only. Unlike the local user's, it is not saved to a file.
    EXPECT_NE(p, bea);
    EXPECT_FLOAT_EQ(p->preferencias().fov, 77.0f);
    EXPECT_TRUE(p->isRemoto());
    EXPECT_FALSE(std::filesystem::exists(carpeta.path() / "online_600.ply"));

    // Four empty slots: no cues.
    DatosUsuarioSala sinTacos = registroUsuario(601, "eva");
    // Byte 199 selects the nickname as the shown name, and the error text uses it: "eva" and not
    // "eva name".
    sinTacos.bytes[199] = 1;
    try {
        juego.cargarTacosJugador(sinTacos, p, 0, true);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No cues found for player eva");
    }
}

}  // namespace
