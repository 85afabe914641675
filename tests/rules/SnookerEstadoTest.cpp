// The snooker state record: reset values, the serial order of the snooker fields after the
// base record, a full round trip, and forged bytes refused with the record left unchanged.

#include <gtest/gtest.h>

#include <functional>

#include "SerieEstado.h"
#include "foundation/BadRecord.h"
#include "foundation/ByteCursor.h"
#include "rules/GeneralSnookerRules.h"
#include "rules/ReglasEstadoData.h"
#include "rules/SnookerFreeBall.h"

namespace {

using Estado = GeneralSnookerRules::ReglasEstadoDataSnooker;
using tiros::releer;
using tiros::serie;

// Offset of the first snooker byte in the serial form.
constexpr std::size_t kBase = ReglasBillar::ReglasEstadoData::TAMANO_SERIE;

// Builds the filled record that the order, round-trip and forged-byte tests share. Neighbouring
// fields mostly get different values, so a swapped or skipped field shows up as a wrong byte;
// changing a value here means changing the literals expected below.
Estado estadoLleno() {
    Estado e;
    e.jugador = 1;
    e.rojasEnMesa = 7;
    e.bolaEnJuego = 19;
    e.colorLibre = 1;
    e.enMesa.fill(0);
    // First, middle and last flag of the array: they land at offsets 3, 6 and 24 of the snooker
    // bytes.
    e.enMesa[0] = e.enMesa[3] = e.enMesa[21] = 1;
    e.opcionRepetir = 1;
    e.opcionReponer = 0;
    e.opcionTerminar = 1;
    e.blancaEnD = 0;
    e.snookerDetrasPermitido = 1;
    e.fallosSeguidos = {2, 1};
    // 0x0102 has two different bytes, so the byte order is visible: 0x02 then 0x01.
    e.reposiciones = {0x0102, 7};
    e.estadoAntesDelFallo = {1, 17, 0xFF};
    e.bolasTacada[0] = {3, 0, 0, 0, 0, 0, 2};
    e.bolasTacada[1] = {0, 1, 1, 1, 1, 1, 1};
    e.bolaPegada = 5;
    e.faltaTiempoAnterior = 1;
    e.bolaLibre.bolaSustituida = 1;
    e.bolaLibre.bolaLibreNominada = 20;
    e.bolaLibre.activa = 1;
    e.resultado.puntos = {40, 33};
    return e;
}

}  // namespace

TEST(SnookerEstado, ResetValuesAndSizeConstant) {
    Estado e;
    // Fields are dirtied first, including some of the base record, so the reset has to restore
    // them rather than merely find them at their defaults.
    e.jugador = 1;
    e.rojasEnMesa = 2;
    e.bolaPegada = 4;
    e.resultado.porPuntos = 0;
    e.ultimoSaque = 9;
    e.reiniciarSnooker();
    EXPECT_EQ(e.tamano, 274);
    EXPECT_EQ(e.jugador, 0);
    EXPECT_EQ(e.rojasEnMesa, 15);
    EXPECT_EQ(e.bolaEnJuego, 1);
    EXPECT_EQ(e.colorLibre, 0);
    EXPECT_EQ(e.resultado.porPuntos, 1);
    EXPECT_EQ(e.ultimoSaque, 0);
    for (std::uint8_t v : e.enMesa) EXPECT_EQ(v, 1);
    EXPECT_EQ(e.snookerDetrasPermitido, 1);
    EXPECT_EQ(e.estadoAntesDelFallo, (std::array<std::uint8_t, 3>{0, 1, 1}));
    EXPECT_EQ(e.bolaPegada, -1);
    EXPECT_EQ(e.bolaLibre, SnookerFreeBall());
    EXPECT_EQ(e.bolaLibre.bolaSustituida, -1);
    EXPECT_EQ(e.bolaLibre.bolaLibreNominada, -1);
}

TEST(SnookerEstado, SerialOrderOfTheSnookerFields) {
    const Estado e = estadoLleno();
    const ByteVector bytes = serie(e);
    // This has to be an ASSERT: the checks below read through a raw pointer, and a shorter buffer
    // would be read past its end.
    ASSERT_EQ(bytes.size(), kBase + Estado::TAMANO_SERIE_PROPIO);
    const std::uint8_t* s = bytes.data() + kBase;
    EXPECT_EQ(s[0], 7);    // rojasEnMesa
    EXPECT_EQ(s[1], 19);   // bolaEnJuego
    EXPECT_EQ(s[2], 1);    // colorLibre
    EXPECT_EQ(s[3], 1);    // enMesa[0]
    // Flag n sits at 3 + n. The 22 flags for balls 0 to 21 fill offsets 3 to 24, which is why the
    // options start at 25.
    EXPECT_EQ(s[3 + 3], 1);
    EXPECT_EQ(s[3 + 4], 0);
    EXPECT_EQ(s[3 + 21], 1);
    EXPECT_EQ(s[25], 1);   // opcionRepetir
    EXPECT_EQ(s[26], 0);   // opcionReponer
    EXPECT_EQ(s[27], 1);   // opcionTerminar
    EXPECT_EQ(s[28], 1);   // snookerDetrasPermitido comes before
    EXPECT_EQ(s[29], 0);   // blancaEnD
    EXPECT_EQ(s[30], 2);   // fallosSeguidos
    EXPECT_EQ(s[31], 1);
    EXPECT_EQ(s[32], 0x02);  // reposiciones[0], little-endian
    EXPECT_EQ(s[33], 0x01);
    // Each count takes two bytes, so this is the low byte of the second one; its high byte is at
    // 35 and the next field starts at 36.
    EXPECT_EQ(s[34], 7);
    EXPECT_EQ(s[36], 1);   // estadoAntesDelFallo
    EXPECT_EQ(s[37], 17);
    EXPECT_EQ(s[38], 0xFF);
    // Two rows of seven one-byte counts, side 0 at 39 to 45 and side 1 at 46 to 52.
    EXPECT_EQ(s[39], 3);   // bolasTacada[0][0]
    EXPECT_EQ(s[45], 2);   // bolasTacada[0][6]
    EXPECT_EQ(s[46], 0);   // bolasTacada[1][0]
    EXPECT_EQ(s[52], 1);
    EXPECT_EQ(s[53], 5);   // bolaPegada
    EXPECT_EQ(s[54], 1);   // faltaTiempoAnterior
    // The word takes four bytes, 55 to 58, so the free ball's own three bytes start at 59.
    EXPECT_EQ(s[55], 0);   // the free ball's version word
    EXPECT_EQ(s[59], 1);   // bolaSustituida
    EXPECT_EQ(s[60], 20);  // bolaLibreNominada
    EXPECT_EQ(s[61], 1);   // activa
}

TEST(SnookerEstado, RoundTrip) {
    const Estado e = estadoLleno();
    const Estado leido = releer<Estado>(serie(e));
    EXPECT_EQ(leido.bolaLibre, e.bolaLibre);
    EXPECT_EQ(leido.reposiciones, e.reposiciones);
    // The score belongs to the base part, so this shows that both halves of the record are read
    // back.
    EXPECT_EQ(leido.resultado.puntos, e.resultado.puntos);
}

TEST(SnookerEstado, ForgedBytesAreRefusedAndTheRecordKept) {
    const ByteVector buenos = serie(estadoLleno());
    struct Caso {
        const char* nombre;
        // The buffer is passed by reference so that a case can shorten it as well as overwrite a
        // byte.
        std::function<void(ByteVector&)> estropear;
    };
    // Offsets follow the serial order checked above and must move with it. The values probe the
    // edges: 15 reds is the reset value and 16 is refused; balls run from 1 to 21, so 0 and 22 are
    // refused. The last case reaches into the base record instead.
    const std::vector<Caso> casos = {
        {"16 reds", [](ByteVector& b) { b[kBase + 0] = 16; }},
        {"ball on 0", [](ByteVector& b) { b[kBase + 1] = 0; }},
        {"ball on 22", [](ByteVector& b) { b[kBase + 1] = 22; }},
        {"colour flag 2", [](ByteVector& b) { b[kBase + 2] = 2; }},
        {"on-table flag 7", [](ByteVector& b) { b[kBase + 3 + 5] = 7; }},
        {"option flag 3", [](ByteVector& b) { b[kBase + 26] = 3; }},
        {"saved ball on 0", [](ByteVector& b) { b[kBase + 37] = 0; }},
        {"saved called ball 40", [](ByteVector& b) { b[kBase + 38] = 40; }},
        {"touching ball 0", [](ByteVector& b) { b[kBase + 53] = 0; }},
        {"touching ball 30", [](ByteVector& b) { b[kBase + 53] = 30; }},
        {"free ball 22", [](ByteVector& b) { b[kBase + 59] = 22; }},
        {"free ball flag 2", [](ByteVector& b) { b[kBase + 61] = 2; }},
        {"truncated free ball", [](ByteVector& b) { b.pop_back(); }},
        {"truncated snooker fields", [](ByteVector& b) { b.resize(kBase + 10); }},
        {"base side 5", [](ByteVector& b) { b[4 + 85 + 4 + 38 + 4 + 1] = 5; }},
    };
    for (const Caso& caso : casos) {
        // Each case damages a fresh copy, so exactly one fault is tested at a time.
        ByteVector malos = buenos;
        caso.estropear(malos);
        Estado destino;
        // 3 and 17 differ both from the reset values (15 and 1) and from those in the forged bytes
        // (7 and 19), so neither a reset nor a partial read can pass unnoticed.
        destino.rojasEnMesa = 3;
        destino.bolaEnJuego = 17;
        const ByteVector antes = serie(destino);
        ByteCursor cursor(malos);
        EXPECT_THROW(destino.deserialize(cursor), BadRecord) << caso.nombre;
        EXPECT_EQ(serie(destino), antes) << caso.nombre;  // not a field of it changed
        EXPECT_EQ(destino.rojasEnMesa, 3) << caso.nombre;
        EXPECT_EQ(destino.bolaEnJuego, 17) << caso.nombre;
        // The forged bytes carry 40 and 33 in the base part. Finding zeros shows that base values
        // read before a bad snooker byte was met did not reach the record.
        EXPECT_EQ(destino.resultado.puntos, (std::array<std::int32_t, 2>{0, 0})) << caso.nombre;
    }
}

TEST(SnookerFreeBallRecord, ThreeBytesAndRefusals) {
    SnookerFreeBall f;
    f.bolaSustituida = 3;
    f.bolaLibreNominada = 19;
    f.activa = 1;
    ByteVector bytes;
    f.serialize(bytes);
    // On its own the free ball writes no version word, just one byte per field.
    EXPECT_EQ(bytes, (ByteVector{3, 19, 1}));
    SnookerFreeBall g;
    ByteCursor c(bytes);
    g.deserialize(c);
    EXPECT_EQ(g, f);

    // One fault each: substituted ball 0, nominated ball 23, flag 9, and a missing last byte.
    for (const ByteVector& malo : {ByteVector{0, 19, 1}, ByteVector{3, 23, 1}, ByteVector{3, 19, 9}, ByteVector{3, 19}}) {
        SnookerFreeBall h;
        ByteCursor cm(malo);
        EXPECT_THROW(h.deserialize(cm), BadRecord);
        // With {3, 19, 9} the first two bytes are good and only the third fails, yet none of them
        // may be kept.
        EXPECT_EQ(h, SnookerFreeBall());
    }
    // 0xFF reads back as -1, the value for no ball. Reading into g, which still holds 3, 19 and 1,
    // shows that the old values are overwritten.
    const ByteVector ninguna{0xFF, 0xFF, 0};
    ByteCursor cn(ninguna);
    g.deserialize(cn);
    EXPECT_EQ(g, SnookerFreeBall());
}
