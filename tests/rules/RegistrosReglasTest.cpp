/*
 * Pins down the byte form of the records that the rules store and what reading them refuses. The
 * first tests check fixed offsets of the player record, the game result and the lag by hand,
 * together with the values a reset gives. The last test takes a table of records, each with a
 * maker of a filled object and a maker of a fresh one, and runs them through the same round trip
 * behind a version prefix. A refusal means a BadRecord exception and an object that keeps what it
 * held.
 */
#include "rules/LagInfo.h"
#include "players/RegistroJugador.h"
#include "players/ResultadoPartida.h"

#include <gtest/gtest.h>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/RandomGeneratorPhysics.h"
#include "foundation/RandomGeneratorUInt.h"
#include "rules/SnookerFreeBall.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(RegistroJugador, EmptyRecordBytesAsTheRulesExpect) {
    // -1, 0, 0, bytes 00 FF 00 00, bytes FF FF FF 7F, 0x7FFF (int16), 0, 0, 0.
    const std::array<std::uint8_t, 32> esperado = {
        0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0x00, 0x00,
        0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(RegistroJugador{}.bytes(), esperado);

    RegistroJugador r;
    r.fouls = 3;
    r.maxRun = 0x01020304;
    r.isRunout = 1;
    EXPECT_EQ(RegistroJugador::desdeBytes(r.bytes()), r);
    EXPECT_EQ(r.bytes()[12], 3);
    // `maxRun` starts at offset 22, right after the int16 at 20, with its low byte first:
    // 0x01020304 is stored as 04 03 02 01.
    EXPECT_EQ(r.bytes()[22], 0x04);
    EXPECT_EQ(r.bytes()[30], 1);
}

// The 85 bytes are two int32 points (0 to 7), two int32 `abandono` values (8 to 15), two player
// records of 32 bytes (16 to 79), the points flag (80) and the int32 winner (81 to 84).
TEST(ResultadoPartida, SerialFormIs85BytesInItsOwnOrder) {
    ResultadoPartida r;
    r.puntos = {7, 8};
    r.abandono = {0, 1};
    r.registros[1].fouls = 2;
    r.porPuntos = 1;
    r.ganador = 0;
    ByteVector bytes;
    r.serialize(bytes);
    ASSERT_EQ(bytes.size(), ResultadoPartida::TAMANO_SERIE);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[4], 8);
    EXPECT_EQ(bytes[12], 1);                 // abandono[1]
    // 16 bytes come before the records, 32 belong to side 0, and the fouls are byte 12 of a
    // record, which makes offset 60.
    EXPECT_EQ(bytes[16 + 32 + 12], 2);       // fouls of side 1
    EXPECT_EQ(bytes[80], 1);                 // points flag
    EXPECT_EQ(bytes[81], 0);                 // winner 0

    ResultadoPartida leido;
    ByteCursor cursor(bytes);
    leido.deserialize(cursor);
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_EQ(leido.puntos, r.puntos);
    EXPECT_EQ(leido.abandono, r.abandono);
    EXPECT_EQ(leido.registros, r.registros);
    EXPECT_EQ(leido.porPuntos, 1);
    EXPECT_EQ(leido.ganador, 0);
}

// The flag is the exception in a reset: the winner goes back to -1 and the player records to their
// empty form, but `porPuntos` survives.
TEST(ResultadoPartida, ResetKeepsThePointsFlag) {
    ResultadoPartida r;
    r.porPuntos = 1;
    r.ganador = 1;
    r.registros[0].fouls = 5;
    r.reiniciar();
    EXPECT_EQ(r.ganador, -1);
    EXPECT_EQ(r.porPuntos, 1);
    EXPECT_EQ(r.registros[0], RegistroJugador{});
}

TEST(ResultadoPartida, ShortOrForgedBytesAreRefusedAndChangeNothing) {
    ResultadoPartida r;
    // Marker points on the target: they must still be there after all the refused reads below.
    r.puntos = {3, 4};
    ByteVector bytes;
    ResultadoPartida otro;
    otro.serialize(bytes);
    for (std::int32_t ganador : {2, -2, 1000}) {
        ByteVector forjado = bytes;
        // Builds the int32 winner at 81 to 84, low byte first, with the sign filling the upper
        // half: 1000 becomes E8 03 00 00 and -2 becomes FE FF FF FF. These values lie outside -1
        // to 1, the range of no winner or one of the two sides.
        forjado[81] = static_cast<std::uint8_t>(ganador);
        forjado[82] = static_cast<std::uint8_t>(ganador >> 8);
        forjado[83] = forjado[84] = ganador < 0 ? 0xFF : 0;
        ByteCursor cursor(forjado);
        EXPECT_THROW(r.deserialize(cursor), BadRecord) << ganador;
    }
    // Only the last byte of the winner is missing, so everything before it can be read. The points
    // must stay as they were even so, which means that nothing may be assigned before the whole
    // record has been read and checked.
    ByteVector corto(bytes.begin(), bytes.end() - 1);
    ByteCursor cursor(corto);
    EXPECT_THROW(r.deserialize(cursor), BadRecord);
    EXPECT_EQ(r.puntos[0], 3);
}

TEST(LagInfo, ResetSerialFormAndForgedValues) {
    LagInfo lag;
    lag.bolaSorteo = {5, 9};
    lag.posicionSorteo = {-0.5, 0.25};
    lag.veredictoSorteo = {1, 3};
    lag.faseSorteo = 2;
    lag.repeticionesSorteo = 1;
    ByteVector bytes;
    lag.serialize(bytes);
    ASSERT_EQ(bytes.size(), LagInfo::TAMANO_SERIE);

    LagInfo leido;
    ByteCursor cursor(bytes);
    leido.deserialize(cursor);
    EXPECT_EQ(leido.bolaSorteo, lag.bolaSorteo);
    EXPECT_EQ(leido.posicionSorteo, lag.posicionSorteo);
    EXPECT_EQ(leido.veredictoSorteo, lag.veredictoSorteo);
    EXPECT_EQ(leido.faseSorteo, 2);
    EXPECT_EQ(leido.repeticionesSorteo, 1);

    leido.reiniciar();
    // A reset does not zero the lag balls: the sides get balls 1 and 2.
    EXPECT_EQ(leido.bolaSorteo, (std::array<std::int32_t, 2>{1, 2}));
    EXPECT_EQ(leido.faseSorteo, 0);

    // A phase or a verdict no writer writes.
    for (std::size_t offset : {std::size_t{24}, std::size_t{28}, std::size_t{32}}) {
        ByteVector forjado = bytes;
        // 24 and 28 are the two verdicts and 32 is the phase. Their upper bytes are already zero,
        // so changing the low byte makes the whole value 4.
        forjado[offset] = 4;
        ByteCursor c(forjado);
        LagInfo destino;
        EXPECT_THROW(destino.deserialize(c), BadRecord) << offset;
        EXPECT_EQ(destino.faseSorteo, 0);
    }
}

// Every record of the rules state as its container reads it (version prefix, then bytes):
// write, read and write again gives the same bytes; a record cut anywhere, or carrying a
// version no writer writes, is refused and leaves the object exactly as it was.
struct Registro {
    std::string nombre;
    std::function<std::unique_ptr<Serializable>()> lleno;   // a record with every field set
    std::function<std::unique_ptr<Serializable>()> vacio;   // a fresh one to read into
};

// The table holds makers instead of finished objects, so that each read below can start from an
// object of its own.
std::vector<Registro> registrosReglas() {
    return {
        {"game result",
         [] {
             auto r = std::make_unique<ResultadoPartida>();
             r->puntos = {7, 8};
             r->abandono = {0, 1};
             r->registros[1].fouls = 2;
             r->porPuntos = 1;
             r->ganador = 0;
             return std::unique_ptr<Serializable>(std::move(r));
         },
         [] { return std::unique_ptr<Serializable>(std::make_unique<ResultadoPartida>()); }},
        {"lag",
         [] {
             auto l = std::make_unique<LagInfo>();
             l->bolaSorteo = {5, 9};
             l->posicionSorteo = {-0.5, 0.25};
             l->veredictoSorteo = {1, 3};
             l->faseSorteo = 2;
             l->repeticionesSorteo = 1;
             return std::unique_ptr<Serializable>(std::move(l));
         },
         [] { return std::unique_ptr<Serializable>(std::make_unique<LagInfo>()); }},
        {"free ball",
         [] {
             auto f = std::make_unique<SnookerFreeBall>();
             f->bolaSustituida = 1;
             f->bolaLibreNominada = 19;
             f->activa = 1;
             return std::unique_ptr<Serializable>(std::move(f));
         },
         [] { return std::unique_ptr<Serializable>(std::make_unique<SnookerFreeBall>()); }},
        {"rules generator",
         [] {
             auto g = std::make_unique<utiles_random::RandomGeneratorUInt>();
             g->reseed(12);
             // Drawing moves the generator away from its seeded state, so the round trip has to
             // carry its place in the sequence and not just the seed.
             for (int i = 0; i < 40; ++i) g->draw();
             return std::unique_ptr<Serializable>(std::move(g));
         },
         [] { return std::unique_ptr<Serializable>(std::make_unique<utiles_random::RandomGeneratorUInt>()); }},
        {"physics generator",
         [] {
             auto g = std::make_unique<utiles_random::RandomGeneratorPhysics>();
             g->reseed(5);
             for (int i = 0; i < 3; ++i) g->draw();
             return std::unique_ptr<Serializable>(std::move(g));
         },
         [] { return std::unique_ptr<Serializable>(std::make_unique<utiles_random::RandomGeneratorPhysics>()); }},
    };
}

// Writes the record in its embedded form, with the version in the first four bytes, which is the
// part the test forges below.
ByteVector bytesDe(const Serializable& registro) {
    ByteVector out;
    return serializeEmbedded(out, registro);
}

TEST(RegistrosReglas, RoundTripsAreByteExactAndRefusedRecordsChangeNothing) {
    for (const Registro& r : registrosReglas()) {
        SCOPED_TRACE(r.nombre);
        const ByteVector escrito = bytesDe(*r.lleno());
        auto leido = r.vacio();
        ByteCursor cursor(escrito);
        deserializeEmbedded(cursor, *leido);
        // The reader must take exactly the bytes that were written, because in a container the
        // next record would start right here.
        EXPECT_TRUE(cursor.atEnd());
        EXPECT_EQ(bytesDe(*leido), escrito);

        // Cut short anywhere, or a version no writer writes.
        std::vector<ByteVector> malos;
        // Takes every proper prefix, from the empty one up to the record less its last byte, so a
        // cut falls inside the version as well as inside each field.
        for (std::size_t n = 0; n < escrito.size(); ++n) malos.emplace_back(escrito.begin(), escrito.begin() + static_cast<std::ptrdiff_t>(n));
        for (std::int32_t version : {1, -1, 0x7FFFFFFF}) {
            ByteVector otro = escrito;
            // Overwrites the version prefix low byte first: 0x7FFFFFFF becomes FF FF FF 7F. The
            // body stays intact, so the version is the only ground for refusal.
            for (int i = 0; i < 4; ++i) otro[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(version >> (8 * i));
            malos.push_back(otro);
        }
        for (const ByteVector& malo : malos) {
            auto destino = r.lleno();
            const ByteVector antes = bytesDe(*destino);
            ByteCursor c(malo);
            EXPECT_THROW(deserializeEmbedded(c, *destino), BadRecord) << malo.size() << " bytes";
            // A refused version must not stay behind in the object, where it would be written out
            // with the next save.
            EXPECT_EQ(destino->version, destino->currentVersion);
            EXPECT_EQ(bytesDe(*destino), antes);
        }
    }
}

}  // namespace
