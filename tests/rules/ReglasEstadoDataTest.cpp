/*
 * Pins down the byte layout of the shared state record and then the serialised form of a whole
 * rule set built on it. The record tests write known values, look them up at fixed offsets, and
 * damage single bytes to see them refused. The rule set tests add the offered options, the
 * player's choices and the random generator, which is shared by all rule sets, so the order of
 * draws, reseeding and reading matters. In both parts a refused read has to leave the reader as it
 * was.
 */
#include "rules/ReglasEstadoData.h"

#include <gtest/gtest.h>

#include "InstalacionReglas.h"
#include "ReglasPrueba.h"
#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"

namespace {

using Estado = ReglasBillar::ReglasEstadoData;

// Reads four bytes, lowest first: F4 01 00 00 gives 244 + 256 = 500. The top byte is widened to
// unsigned before the shift, because a value of 0x80 or more would not fit in a signed int. The
// caller keeps o + 3 inside the vector, as nothing checks it here.
std::int32_t entero(const ByteVector& b, std::size_t o) {
    return static_cast<std::int32_t>(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<std::uint32_t>(b[o + 3]) << 24);
}

TEST(ReglasEstadoData, SerialFormPutsEveryFieldInItsPlace) {
    Estado e;
    // Neighbouring fields mostly get different values, so two of them written in the wrong order
    // show up as a mismatch.
    e.resultado.ganador = 1;
    e.sorteo.faseSorteo = 2;
    e.modoInicio = 4;
    e.bolaObjetivo = 9;
    e.jugador = 1;
    e.jugadorAnterior = 0;
    e.clavesOpcionesTurno = {0xF0, 1, 0xFF};
    e.juegoTerminado = 1;
    e.ultimoSaque = 2;
    e.bolaEnManoCocina = 3;
    e.saque = 0;
    e.tiempoAgotado = 5;
    e.textoFalta = 500;
    e.mensajeId = 12;
    e.mensajeMs = 6000;
    e.falta = 1;
    e.mensajePendiente = 1;
    ByteVector b;
    e.serialize(b);
    ASSERT_EQ(b.size(), Estado::TAMANO_SERIE);
    ASSERT_EQ(b.size(), 173u);
    EXPECT_EQ(entero(b, 0), 0);       // version word of the game result
    // The winner sits 81 bytes after the 4-byte version word, at 85, and ends at 89, where the
    // version word of the lag begins.
    EXPECT_EQ(entero(b, 4 + 81), 1);  // its winner
    EXPECT_EQ(entero(b, 89), 0);      // version word of the lag
    EXPECT_EQ(entero(b, 93 + 32), 2); // lag phase
    EXPECT_EQ(entero(b, 131), 4);     // modoInicio
    EXPECT_EQ(b[135], 9);
    EXPECT_EQ(b[136], 1);
    EXPECT_EQ(b[137], 0);
    // The keys start at 138 and the next field checked is at 150, which leaves twelve bytes, one
    // for each option that can be offered.
    EXPECT_EQ(b[138], 0xF0);
    EXPECT_EQ(b[139], 1);
    EXPECT_EQ(b[140], 0xFF);
    // In order: juegoTerminado, ultimoSaque, bolaEnManoCocina, saque and tiempoAgotado. The word
    // that follows at 155 is tamano with its default of 203, although the record is 173 bytes
    // long.
    EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + 150, b.begin() + 155)), (std::vector<std::uint8_t>{1, 2, 3, 0, 5}));
    EXPECT_EQ(entero(b, 155), 203);
    EXPECT_EQ(entero(b, 159), 500);
    EXPECT_EQ(entero(b, 163), 12);
    EXPECT_EQ(entero(b, 167), 6000);
    EXPECT_EQ(b[171], 1);
    EXPECT_EQ(b[172], 1);

    // The called ball and pocket do not travel: the reader keeps its own.
    Estado leido;
    leido.bolaNominada = 4;
    leido.troneraNominada = 2;
    ByteCursor c(b);
    leido.deserialize(c);
    // The reader has to consume exactly what was written; a leftover byte would be taken for the
    // start of whatever follows.
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(leido.bolaNominada, 4);
    EXPECT_EQ(leido.troneraNominada, 2);
    ByteVector otra;
    leido.serialize(otra);
    EXPECT_EQ(otra, b);
}

TEST(ReglasEstadoData, ResetKeepsTheConstantsAndTheMode) {
    Estado e;
    e.tamano = 211;
    e.mensajeMs = 6000;
    e.modoInicio = 3;
    e.resultado.porPuntos = 1;
    e.resultado.ganador = 0;
    e.bolaNominada = 5;
    e.saque = 0;
    e.sorteo.faseSorteo = 3;
    // The reset sorts fields into two groups: the size, the message time, the mode and the points
    // flag survive, while the winner, called ball, break and lag go back to their starting values.
    // A tamano of 211 surviving matters because derived records store a size of their own.
    e.reiniciar();
    EXPECT_EQ(e.tamano, 211);
    EXPECT_EQ(e.mensajeMs, 6000);
    EXPECT_EQ(e.modoInicio, 3);
    EXPECT_EQ(e.resultado.porPuntos, 1);
    EXPECT_EQ(e.resultado.ganador, -1);
    EXPECT_EQ(e.bolaNominada, -1);
    EXPECT_EQ(e.saque, 1);
    EXPECT_EQ(e.bolaObjetivo, 1);
    EXPECT_EQ(e.sorteo.faseSorteo, 0);
    EXPECT_EQ(Estado().tamano, 203);
}

TEST(ReglasEstadoData, ForgedOrShortBytesAreRefusedAndChangeNothing) {
    ByteVector b;
    Estado().serialize(b);
    struct Caso {
        std::size_t offset;
        std::uint8_t valor;
    };
    // Offsets come from the layout above: start mode, current player, previous player, winner and
    // lag phase, each given a value outside its range.
    for (const Caso& caso : {Caso{131, 6}, Caso{136, 2}, Caso{137, 0x80}, Caso{4 + 81, 5}, Caso{93 + 32, 9}}) {
        ByteVector forjado = b;
        forjado[caso.offset] = caso.valor;
        Estado e;
        // Set beforehand so that the check after the exception can tell whether the read had
        // already written to the record.
        e.jugador = 1;
        ByteCursor c(forjado);
        EXPECT_THROW(e.deserialize(c), BadRecord) << caso.offset;
        EXPECT_EQ(e.jugador, 1);
    }
    ByteVector corto(b.begin(), b.end() - 1);
    ByteCursor c(corto);
    Estado e;
    EXPECT_THROW(e.deserialize(c), BadRecord);
}

// ---- the rule set's serialised form --------------------------------------------------------

class SerieReglas : public InstalacionReglas {};

TEST_F(SerieReglas, OfferedOptionsChoicesGeneratorAndSideValuesTravel) {
    ReglasPrueba origen;
    RackBolas bolas = tiros::juegoBolas(16);
    origen.iniciarPartida(bolas, 6, true, 3, {1, 1}, {1.0f, 1.0f}, 1, 0, true, nullptr, {10, 20}, 1.27, 2.54);
    origen.activarOpcionTurno(ReglasPrueba::OPCION_SEGURIDAD);
    // Marks the choice directly in the active list. Index 0 is the option to pass the turn, index
    // 1 the safety just activated.
    origen.opcionesTurnoActivas[1].elegida = 1;  // the player chose the safety
    origen.estadoPrueba.extra = 77;
    origen.estadoPrueba.bolaNominada = 5;
    ByteVector bytes;
    origen.serialize(bytes);
    // The live record is left alone: the keys go into the copy that travels.
    EXPECT_EQ(origen.estadoPrueba.clavesOpcionesTurno[0], 0);
    // Drawn after serialising, so this is the first number that follows the generator state stored
    // in the bytes.
    const auto siguiente = utiles_random::rulesGenerator().draw();

    // Throws the shared generator off its course. The later match with siguiente can then come
    // only from the state that deserialize restores.
    utiles_random::rulesGenerator().reseed(99);
    ReglasPrueba destino;
    // Differs from the 5 of the origin: the called ball does not travel, so the reader has to keep
    // its 3.
    destino.estadoPrueba.bolaNominada = 3;
    ByteCursor c(bytes);
    destino.deserialize(c);
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(utiles_random::rulesGenerator().draw(), siguiente);
    EXPECT_EQ(destino.valoresAleatoriosJugador, origen.valoresAleatoriosJugador);
    EXPECT_EQ(destino.estadoPrueba.extra, 77);
    EXPECT_EQ(destino.estadoPrueba.seguridad, 1);
    EXPECT_EQ(destino.estadoPrueba.bolaNominada, 3);
    ASSERT_EQ(destino.opcionesTurnoActivas.size(), 2u);
    EXPECT_EQ(destino.opcionesTurnoActivas[0].clave, ReglasBillar::OPCION_PASAR_TURNO);
    EXPECT_EQ(destino.opcionesTurnoActivas[1].clave, ReglasPrueba::OPCION_SEGURIDAD);
    EXPECT_EQ(destino.opcionesTurnoActivas[1].numero, 2);
    EXPECT_EQ(destino.opcionesTurnoActivas[1].elegida, 1);  // written back by escribirOpcionesTurno
}

TEST_F(SerieReglas, TwelveOfferedOptionsTravelAndThirteenAreRefused) {
    ReglasPrueba reglas;
    reglas.clavesExtra = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Has to follow the change to clavesExtra, because it builds the definitions that the loop
    // below goes through.
    reglas.reiniciarOpcionesTurno();  // 0xF0, the safety and ten more: twelve
    for (const auto& [clave, definicion] : reglas.definicionesOpcionesTurno) reglas.activarOpcionTurno(clave);
    ASSERT_EQ(reglas.opcionesTurnoActivas.size(), 12u);
    ByteVector bytes;
    reglas.serialize(bytes);

    ReglasPrueba destino;
    // The reader needs the same extra keys, as a key that is not among its own options is refused.
    destino.clavesExtra = reglas.clavesExtra;
    ByteCursor c(bytes);
    destino.deserialize(c);
    EXPECT_EQ(destino.opcionesTurnoActivas.size(), 12u);

    // Added straight to the list to get one entry past the limit. Writing fails with a
    // runtime_error, so an oversized list never becomes bytes.
    reglas.opcionesTurnoActivas.push_back(OpcionTurno{2, 2, "Extra", 13, 0});
    ByteVector mas;
    try {
        reglas.serialize(mas);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Too many rules turn options.");
    }
}

TEST_F(SerieReglas, ForeignFormsAreRefusedWithoutChangingTheRuleSet) {
    ReglasPrueba origen;
    origen.clavesExtra = {42};
    origen.reiniciarOpcionesTurno();
    origen.activarOpcionTurno(42);
    ByteVector conClaveAjena;
    origen.serialize(conClaveAjena);

    ReglasPrueba unLado({}, 1);
    // Clears the foreign key, which leaves side 1 as the reason for unLado to refuse the record.
    origen.opcionesTurnoActivas.clear();
    origen.estadoPrueba.jugador = 1;
    ByteVector conLadoAjeno;
    origen.serialize(conLadoAjeno);

    ReglasPrueba destino;
    destino.estadoPrueba.extra = 5;
    // Taken before the three reads. An equal count at the end shows that no refused record touched
    // the shared generator, even though its state travels in the bytes.
    const auto antes = utiles_random::rulesGenerator().getDrawCount();
    {
        ByteCursor c(conClaveAjena);
        EXPECT_THROW(destino.deserialize(c), BadRecord);  // key 42 is not one of its options
    }
    {
        ByteCursor c(conLadoAjeno);
        EXPECT_THROW(unLado.deserialize(c), BadRecord);  // side 1 of a one-side rule set
    }
    {
        ByteVector corto(conLadoAjeno.begin(), conLadoAjeno.end() - 2);
        ByteCursor c(corto);
        EXPECT_THROW(destino.deserialize(c), BadRecord);
    }
    EXPECT_EQ(destino.estadoPrueba.extra, 5);
    EXPECT_EQ(utiles_random::rulesGenerator().getDrawCount(), antes);
}

}  // namespace
