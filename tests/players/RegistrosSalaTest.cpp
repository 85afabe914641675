// The room's records and the match records: every field of the room and user records read at
// its offset from bytes the tests lay out themselves (not with the records' own writers, so that
// a layout mistake is not mirrored), and the serialised team, match-start and line-up records
// round-tripped, with short and oversized input refused before anything changes.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "players/DatosSalaJuego.h"
#include "players/DatosUsuarioSala.h"
#include "players/NetDatInitPartidoClient.h"
#include "players/OnlineMatchConfiguration.h"
#include "support/BytesRegistro.h"

namespace {

using cuevora::test::poner;
using cuevora::test::ponerTexto;

// Starts from zeroed bytes and writes a different value into nearly every field, so a getter
// reading a neighbouring offset shows up as a wrong value.
TEST(DatosSalaJuego, EveryFieldIsReadAtItsOffset) {
    DatosSalaJuego sala;
    auto& b = sala.bytes;
    b.fill(0);
    ponerTexto(b, 4, "8 Ball");
    ponerTexto(b, 54, "Halvorsen Classic 9ft");
    ponerTexto(b, 104, "Valdora Tournament");
    ponerTexto(b, 154, "Tournament Blue");
    // 65000 is above 32767, so it reads back unchanged just when the two bytes are taken as
    // unsigned; as signed they would give -536.
    poner(b, 204, 65000, 2);
    ponerTexto(b, 207, "Classic Pool");
    ponerTexto(b, 257, "Measle");
    // The opposite case: -7 is stored as 0xFFF9 and has to be sign-extended, or the getter would
    // return 65529.
    poner(b, 307, static_cast<std::uint16_t>(-7), 2);
    ponerTexto(b, 309, "Harbour Club");
    poner(b, 359, 3, 2);
    poner(b, 361, 5, 2);
    poner(b, 367, 1, 4);
    poner(b, 371, 4, 4);
    // Fifteen consecutive 4-byte options: option 0 at 377, option 14 at 433, ending at 437. Each
    // holds 100 plus its index, so a wrong stride is noticed.
    for (int i = 0; i < 15; ++i) poner(b, 377 + 4 * i, 100 + i, 4);
    poner(b, 441, 11, 4);
    poner(b, 445, 12, 4);
    b[449] = 1;
    poner(b, 453, 45, 4);
    poner(b, 457, 2, 4);
    poner(b, 461, 20, 4);
    b[465] = 1;
    // Three groups of four 4-byte slots fill 485 to 532. This mark lands at 485 + 4 = 489 and the
    // next at 485 + 32 + 12 = 529, the last slot before the ping interval at 533.
    ponerTexto(b, 485 + 0 * 16 + 4, "ORB");  // group 1, slot 1 (slot 0 empty)
    ponerTexto(b, 485 + 2 * 16 + 12, "TES");  // group 3, slot 3
    poner(b, 533, 25, 4);
    ponerTexto(b, 537, R"({"betaPhysics": true})");

    EXPECT_EQ(sala.nombreReglas(), "8 Ball");
    EXPECT_EQ(sala.nombreMesa(), "Halvorsen Classic 9ft");
    EXPECT_EQ(sala.nombreTapete(), "Valdora Tournament");
    EXPECT_EQ(sala.nombreColorTapete(), "Tournament Blue");
    EXPECT_EQ(sala.usoTapete(), 65000);
    EXPECT_EQ(sala.nombreJuegoBolas(), "Classic Pool");
    EXPECT_EQ(sala.nombreBolaBlanca(), "Measle");
    EXPECT_EQ(sala.suciedadBolas(), -7);
    EXPECT_EQ(sala.nombreEscenario(), "Harbour Club");
    EXPECT_EQ(sala.setsPorPartido(), 3);
    EXPECT_EQ(sala.juegosPorSet(), 5);
    EXPECT_EQ(sala.saqueInicial(), 1);
    EXPECT_EQ(sala.politicaSaque(), 4);
    for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(sala.valorOpcion(i), 100 + static_cast<int>(i));
    MatchTimeoutCfg cfg;
    sala.leerTemporizador(cfg);
    EXPECT_EQ(cfg.version, 11);
    EXPECT_EQ(cfg.currentVersion, 12);
    EXPECT_TRUE(cfg.enabled);
    EXPECT_EQ(cfg.seconds, 45);
    EXPECT_EQ(cfg.extensions, 2);
    EXPECT_EQ(cfg.secondsExt, 20);
    EXPECT_TRUE(cfg.saveExt);
    using Marcas = std::vector<std::pair<std::string, std::int32_t>>;
    // Ten of the twelve slots are empty and yield no entry, so the two marks come out next to each
    // other, in storage order.
    EXPECT_EQ(sala.marcasEscenario(), (Marcas{{"ORB", 1}, {"TES", 3}}));
    EXPECT_EQ(sala.intervaloPing(), 25);
    EXPECT_EQ(sala.datosSala(), std::optional<std::string>(R"({"betaPhysics": true})"));
}

TEST(DatosSalaJuego, AsConstructedOnlyTheClocksTimesAreSet) {
    DatosSalaJuego sala;
    // 665 is the room data offset 537 plus its 128 bytes. Comparing the whole array also catches a
    // stray non-zero byte in a field that no getter reads.
    std::array<std::uint8_t, 665> esperado{};
    poner(esperado, 453, 30, 4);
    poner(esperado, 461, 30, 4);
    EXPECT_EQ(sala.bytes, esperado);
}

TEST(DatosSalaJuego, TextsStopAtTheirFieldAndRoomDataNeedsANul) {
    DatosSalaJuego sala;
    // Fills 4 to 53 completely. The 'b' at 54 belongs to the next field, so a reader that looked
    // for a NUL beyond its 50 bytes would return a longer name.
    std::memset(sala.bytes.data() + 4, 'a', 50);  // a 50-byte name without NUL
    sala.bytes[54] = 'b';
    EXPECT_EQ(sala.nombreReglas(), std::string(50, 'a'));
    // Room data: no NUL in the field, fewer than 3 characters, or empty: not read.
    std::memset(sala.bytes.data() + 537, 'x', 128);
    EXPECT_FALSE(sala.datosSala());
    // Clearing the field also supplies the NUL that ends the short texts written after it.
    std::memset(sala.bytes.data() + 537, 0, 128);
    EXPECT_FALSE(sala.datosSala());
    ponerTexto(sala.bytes, 537, "{}");
    EXPECT_FALSE(sala.datosSala());
    // Three characters is the shortest room data that is returned; "{}" just above has two and is
    // refused.
    ponerTexto(sala.bytes, 537, "{ }");
    EXPECT_EQ(sala.datosSala(), std::optional<std::string>("{ }"));
}

TEST(DatosUsuarioSala, EveryFieldIsReadAtItsOffset) {
    DatosUsuarioSala u;
    auto& b = u.bytes;
    // Above 2147483647, so a signed read of the user id would come out negative.
    poner(b, 0, 4000000001u, 4);
    poner(b, 4, 77, 4);
    ponerTexto(b, 8, "Ana");
    ponerTexto(b, 58, "Lopez Garcia");
    ponerTexto(b, 158, "anita");
    ponerTexto(b, 183, "ES");
    // The hash fills 187 to 193 and the next field starts at 194, so its length has to come from
    // the field size. Both it and the nationality are written in upper case and expected in lower
    // case.
    ponerTexto(b, 187, "A1B2C3D");  // 7 bytes, no NUL
    poner(b, 194, 1, 4);
    b[200] = 1;
    // Stores the raw bits of the float. 1712.5 has an exact binary form, so nothing is lost on the
    // way.
    poner(b, 201, std::bit_cast<std::uint32_t>(1712.5f), 4);
    poner(b, 205, 9, 4);
    b[209] = 3;
    b[210] = 0;
    b[211] = 2;
    // Read as unsigned, so 250 stays 250, unlike the cue tip type below, where 200 becomes 200 -
    // 256 = -56.
    b[212] = 250;
    b[213] = 1;
    b[214] = 1;
    // Slot 0 empty; slot 1 butt and shaft with tip type 4; slot 3 with tip type 200 (signed -56).
    ponerTexto(b, 215 + 129, "Classic Maple");
    ponerTexto(b, 215 + 129 + 64, "Standard 13");
    b[215 + 129 + 128] = 4;
    std::memset(b.data() + 215 + 3 * 129, 'z', 64);  // 64-byte butt name without NUL
    b[215 + 3 * 129 + 128] = 200;

    EXPECT_EQ(u.uid(), 4000000001u);
    EXPECT_EQ(u.pubUid(), 77u);
    EXPECT_EQ(u.nombre(), "Ana");
    EXPECT_EQ(u.apellido(), "Lopez Garcia");
    EXPECT_EQ(u.nickname(), "anita");
    EXPECT_EQ(u.nacionalidad(), "es");
    EXPECT_EQ(u.avatarHash(), "a1b2c3d");
    EXPECT_EQ(u.modoNombre(), 1);
    EXPECT_TRUE(u.marcaIA());
    EXPECT_FLOAT_EQ(u.valoracion(), 1712.5f);
    EXPECT_EQ(u.nivel(), 9);
    EXPECT_EQ(u.ladoValorA(), 3);
    EXPECT_FALSE(u.ladoBanderaA());
    EXPECT_TRUE(u.ladoBanderaB());
    EXPECT_EQ(u.ladoValorB(), 250);
    EXPECT_EQ(u.enSala(), 1);
    EXPECT_EQ(u.presente(), 1);
    EXPECT_EQ(u.taco(0).porra, "");
    EXPECT_EQ(u.taco(1).porra, "Classic Maple");
    EXPECT_EQ(u.taco(1).flecha, "Standard 13");
    EXPECT_EQ(u.taco(1).tipoPunta, 4);
    EXPECT_EQ(u.taco(3).porra, std::string(64, 'z'));
    EXPECT_EQ(u.taco(3).tipoPunta, -56);

    // The flag at 199 forces display mode 2; an empty nationality is "us".
    b[199] = 1;
    // The mode stored at 194 is still 1, so the 2 comes from the flag alone.
    EXPECT_EQ(u.modoNombre(), 2);
    std::memset(b.data() + 183, 0, 4);
    EXPECT_EQ(u.nacionalidad(), "us");
}

// A user record of the test's own: user id and nickname.
DatosUsuarioSala usuario(std::uint32_t id, const std::string& nick) {
    DatosUsuarioSala u;
    poner(u.bytes, 0, id, 4);
    ponerTexto(u.bytes, 158, nick);
    u.bytes[730] = static_cast<std::uint8_t>(id);  // the last byte travels too
    return u;
}

// Each text is a 2-byte length, low byte first, followed by its characters without a NUL; an empty
// text is just two zero bytes. The id -5 becomes FB FF FF FF and the user count is one byte,
// giving 8 + 4 + 2 + 4 + 1 = 19 bytes.
TEST(NetDataMatchTeam, ATeamWithoutUsersIsItsTextsIdAndAZeroCount) {
    NetDataMatchTeam e;
    e.nombre = "Sharks";
    e.nacionalidad = "es";
    e.avatarHash = "";
    e.id = -5;
    ByteVector bytes;
    e.serialize(bytes);
    const ByteVector esperado = {6, 0, 'S', 'h', 'a', 'r', 'k', 's', 2, 0, 'e', 's', 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(bytes, esperado);
    NetDataMatchTeam leido;
    // A user left over from earlier use: deserialize has to replace the list, not append to it.
    leido.usuarios.push_back(usuario(1, "x"));
    ByteCursor c(bytes);
    leido.deserialize(c);
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(leido.nombre, "Sharks");
    EXPECT_EQ(leido.nacionalidad, "es");
    EXPECT_EQ(leido.id, -5);
    EXPECT_TRUE(leido.usuarios.empty());
}

TEST(NetDatInitPartidoClient, AStartRecordRoundTripsAndKeepsOnlyTheNewTeams) {
    NetDatInitPartidoClient inicio;
    // The seed is the time multiplied by 1213 and cut to 32 bits. For this time the product is
    // 2062100000000, which leaves 515697920. The expected value further down is computed in
    // unsigned arithmetic, where wrapping is well defined.
    inicio.semilla = NetDatInitPartidoClient::semillaLocal(1'700'000'000);
    inicio.numeroPartido = 7;
    inicio.modoInicio = 0;
    inicio.textoA = "Final";
    inicio.textoB = "Table 2";
    inicio.valorC = -2;
    NetDataMatchTeam uno, dos;
    uno.nombre = "ana";
    uno.id = 1;
    uno.usuarios = {usuario(1, "ana")};
    dos.nombre = "Pair";
    dos.id = 9;
    dos.usuarios = {usuario(2, "bea"), usuario(3, "carla")};
    dos.currentVersion = 0x01020304;
    inicio.equipos = {uno, dos};
    ByteVector bytes;
    inicio.serialize(bytes);
    // seed, match number, mode, two texts, value, team count, then each team after its word.
    EXPECT_EQ(bytes.size(), 4u + 2 + 4 + (2 + 5) + (2 + 7) + 2 + 1 + (4 + 6 + 3 + 4 + 1 + 731) +
                                (4 + 2 + 4 + 2 + 2 + 4 + 1 + 2 * 731));

    NetDatInitPartidoClient leido;
    // Three old teams against two in the bytes, so both leftovers and appending would show in the
    // size check.
    leido.equipos = {uno, uno, uno};
    ByteCursor c(bytes);
    leido.deserialize(c);
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(leido.semilla, static_cast<std::int32_t>(1'700'000'000u * 1213u));
    EXPECT_EQ(leido.numeroPartido, 7);
    EXPECT_EQ(leido.modoInicio, 0);
    EXPECT_EQ(leido.textoA, "Final");
    EXPECT_EQ(leido.textoB, "Table 2");
    EXPECT_EQ(leido.valorC, -2);
    ASSERT_EQ(leido.equipos.size(), 2u);
    EXPECT_EQ(leido.equipos[1].version, 0x01020304);  // the nested record's word lands in its first word
    ASSERT_EQ(leido.equipos[1].usuarios.size(), 2u);
    // Compares the full 731 bytes, including the last one, which usuario sets from the id.
    EXPECT_EQ(leido.equipos[1].usuarios[1].bytes, usuario(3, "carla").bytes);
    EXPECT_EQ(leido.equipos[0].usuarios[0].nickname(), "ana");
}

TEST(NetDatInitPartidoClient, CountsBeyondTheBytesLeftChangeNothing) {
    NetDatInitPartidoClient inicio;
    NetDataMatchTeam e;
    e.usuarios = {usuario(1, "ana")};
    inicio.equipos = {e};
    ByteVector bytes;
    inicio.serialize(bytes);
    // Every truncation fails and leaves the record as it was.
    for (std::size_t n = 0; n < bytes.size(); n += 37) {
        NetDatInitPartidoClient intacto;
        intacto.textoA = "kept";
        ByteCursor c(bytes.data(), n);
        EXPECT_THROW(intacto.deserialize(c), BadRecord) << n;
        EXPECT_EQ(intacto.textoA, "kept");
        EXPECT_TRUE(intacto.equipos.empty());
    }
    // A team count of 255 and a user count of 255 with a few bytes behind them.
    ByteVector muchos = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 1, 2, 3};
    ByteCursor c1(muchos);
    NetDatInitPartidoClient r;
    EXPECT_THROW(r.deserialize(c1), BadRecord);
    // Three empty texts and the id take ten bytes, so here 255 is the user count, with two bytes
    // left for 731-byte users.
    ByteVector usuarios = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 9, 9};
    ByteCursor c2(usuarios);
    NetDataMatchTeam t;
    EXPECT_THROW(t.deserialize(c2), BadRecord);
    // A text longer than what is left.
    ByteVector texto = {0xFF, 0xFF, 'a'};
    ByteCursor c3(texto);
    EXPECT_THROW(t.deserialize(c3), BadRecord);
}

TEST(OnlineMatchConfiguration, ThreePlayersAndTwoTeamsRoundTrip) {
    OnlineMatchConfiguration cfg;
    for (std::int32_t id : {10, 20, 30}) {
        OnlineMatchConfigurationPlayer j;
        j.uid = id;
        j.bandera = static_cast<std::uint8_t>(id / 10);
        // The words become 110, 120 and 130, distinct from the uids, so swapping the word and the
        // uid would be noticed.
        j.currentVersion = 100 + id;
        cfg.jugadores.push_back(j);
    }
    cfg.equipos = {{10, 30}, {20}};
    ByteVector bytes;
    cfg.serialize(bytes);
    // A 4-byte player count, 9 bytes for each player (word, uid and flag), a 4-byte team count,
    // then for each team a 4-byte member count and 4 bytes per uid: 55 in total.
    EXPECT_EQ(bytes.size(), 4u + 3 * 9 + 4 + (4 + 8) + (4 + 4));
    EXPECT_EQ(bytes[4], 110);  // the first player's word ahead of its fields

    OnlineMatchConfiguration leido;
    ByteCursor c(bytes);
    leido.deserialize(c);
    EXPECT_TRUE(c.atEnd());
    ASSERT_EQ(leido.jugadores.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(leido.jugadores[i].uid, cfg.jugadores[i].uid);
        EXPECT_EQ(leido.jugadores[i].bandera, cfg.jugadores[i].bandera);
        // What was written from currentVersion is read back into version, as with the teams of a
        // start record.
        EXPECT_EQ(leido.jugadores[i].version, 100 + cfg.jugadores[i].uid);
    }
    EXPECT_EQ(leido.equipos, cfg.equipos);
    // Teams are numbered from 1 in list order, which leaves 0 to mean that the uid is in no team.
    EXPECT_EQ(leido.equipoDe(30), 1);
    EXPECT_EQ(leido.equipoDe(20), 2);
    EXPECT_EQ(leido.equipoDe(40), 0);
}

TEST(OnlineMatchConfiguration, CountsBeyondTheBytesLeftAreRefusedFirst) {
    // The oversized count is in turn the player count, the team count after zero players, and the
    // member count of a single team. Each has to be checked against the bytes left before anything
    // is reserved or read for it.
    for (const ByteVector& bytes : {ByteVector{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3},
                                    ByteVector{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},
                                    ByteVector{0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}}) {
        OnlineMatchConfiguration cfg;
        // The existing line-up must survive the failure, even in the third input, where the team
        // count itself is valid and the error comes one level deeper.
        cfg.equipos = {{1}};
        ByteCursor c(bytes);
        EXPECT_THROW(cfg.deserialize(c), BadRecord);
        EXPECT_EQ(cfg.equipos, (std::vector<std::vector<std::int32_t>>{{1}}));
    }
}

}  // namespace
