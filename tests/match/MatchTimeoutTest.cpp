// The shot clock, on a clock source the tests turn by hand: the base period, extensions and
// their events, pauses, saved extension time, and the record carried to another clock origin.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/EscuchaEventosBillar_interface.h"
#include "foundation/EventoTurno.h"
#include "match/MatchTimeout.h"
#include "support/RelojFalso.h"

namespace {

// Keeps the types of the events it is handed, as they arrive.
struct Oyente : EscuchaEventosBillar_interface {
    std::vector<std::int32_t> tipos;
    void linkProducer(ProductorEventoBillar*, bool) override {}
    void onEventNoticed(const EventoTurno& e) override { tipos.push_back(e.tipo()); }
};

class MatchTimeoutTest : public ::testing::Test {
protected:

    static MatchTimeout conConfiguracion(std::int32_t segundos, std::int32_t extensiones, std::int32_t porExtension,
                                         bool guardar) {
        MatchTimeoutCfg cfg;
        cfg.enabled = true;
        cfg.seconds = segundos;
        cfg.extensions = extensiones;
        cfg.secondsExt = porExtension;
        cfg.saveExt = guardar;
        return MatchTimeout(cfg);
    }
    void avanzar(std::int32_t ms) { reloj.avanzar(ms); }

    RelojFalso reloj{1000};
};

TEST_F(MatchTimeoutTest, TheBasePeriodRunsOutOnceWithoutExtensions) {
    MatchTimeout m = conConfiguracion(30, 0, 30, false);
    Oyente oyente;
    m.addListener(&oyente);
    m.iniciar();
    avanzar(29500);
    MatchTimeout::Lectura l = m.getTiempoRestante();
    EXPECT_NEAR(l.tiempoRestante, 0.5f, 1e-4f);
    EXPECT_FALSE(l.enExtension);
    avanzar(500);
    l = m.getTiempoRestante();
    EXPECT_FLOAT_EQ(l.tiempoRestante, 0.0f);
    EXPECT_TRUE(l.enExtension);
    EXPECT_EQ(l.extensionesUsadas, 0);
    EXPECT_TRUE(m.expirado());
    avanzar(1000);
    l = m.getTiempoRestante();
    EXPECT_FALSE(l.enExtension);
    EXPECT_TRUE(m.haExpirado());
    EXPECT_EQ(oyente.tipos, std::vector<std::int32_t>{MatchTimeout::EV_TIEMPO_AGOTADO});
    m.removeListener(&oyente);
}

TEST_F(MatchTimeoutTest, TheFirstReadingInExtensionRaisesTypeTenOnceAndCountsDownFromThirty) {
    MatchTimeout m = conConfiguracion(30, 2, 30, false);
    Oyente oyente;
    m.addListener(&oyente);
    m.iniciar();
    EXPECT_EQ(m.extensionesUsadas(), 1);  // granted as the period began
    avanzar(31000);
    MatchTimeout::Lectura l = m.getTiempoRestante();
    EXPECT_TRUE(l.enExtension);
    EXPECT_EQ(l.extensionesUsadas, 1);
    EXPECT_FLOAT_EQ(l.tiempoRestante, 29.0f);
    avanzar(9000);
    l = m.getTiempoRestante();
    EXPECT_FLOAT_EQ(l.tiempoRestante, 20.0f);
    EXPECT_EQ(oyente.tipos, std::vector<std::int32_t>{MatchTimeout::EV_EXTENSION});
    // The next shot finds less than a whole extension left: a second one is granted.
    m.detener();
    m.iniciar();
    EXPECT_EQ(m.extensionesUsadas(), 2);
    EXPECT_FLOAT_EQ(m.asignacionPeriodo(), 30.0f);
    m.removeListener(&oyente);
}

TEST_F(MatchTimeoutTest, APauseIsNotCounted) {
    MatchTimeout m = conConfiguracion(30, 0, 30, false);
    m.iniciar();
    avanzar(10000);
    m.pausar();
    EXPECT_TRUE(m.enPausa());
    EXPECT_FALSE(m.enMarcha());
    avanzar(5000);
    EXPECT_FLOAT_EQ(m.getTiempoRestante().tiempoRestante, 20.0f);
    m.iniciar();
    EXPECT_FALSE(m.enPausa());
    avanzar(1000);
    EXPECT_FLOAT_EQ(m.getTiempoRestante().tiempoRestante, 19.0f);
    // detener ends the period: the next start is a fresh one.
    m.detener();
    m.iniciar();
    EXPECT_FLOAT_EQ(m.getTiempoRestante().tiempoRestante, 30.0f);
}

TEST_F(MatchTimeoutTest, SavedExtensionTimeCarriesToTheNextShot) {
    MatchTimeout m = conConfiguracion(30, 2, 30, true);
    m.iniciar();
    EXPECT_EQ(m.extensionesUsadas(), 0);  // saved time: nothing granted before it is needed
    avanzar(30000);
    EXPECT_TRUE(m.haExpirado());
    m.detener();
    m.iniciar();  // after an expired period an extension is granted
    EXPECT_EQ(m.extensionesUsadas(), 1);
    avanzar(35000);
    EXPECT_FLOAT_EQ(m.getTiempoRestante().tiempoRestante, 25.0f);
    m.detener();
    m.iniciar();  // the unspent 25 s carry over, no new grant
    EXPECT_EQ(m.extensionesUsadas(), 1);
    avanzar(31000);
    EXPECT_FLOAT_EQ(m.getTiempoRestante().tiempoRestante, 24.0f);
}

TEST_F(MatchTimeoutTest, ARunningClockCarriedToAnotherOriginKeepsCounting) {
    MatchTimeout m = conConfiguracion(30, 1, 20, false);
    m.iniciar();
    avanzar(12000);
    ByteVector bytes;
    writeValue(bytes, m.version);
    m.serialize(bytes);
    // The reader's program clock started at another time.
    reloj.fijar(500000);
    MatchTimeout leido(bytes);
    EXPECT_TRUE(leido.enMarcha());
    EXPECT_EQ(leido.getConfiguracion().secondsExt, 20);
    EXPECT_FLOAT_EQ(leido.getTiempoRestante().tiempoRestante, 18.0f);
    avanzar(3000);
    EXPECT_FLOAT_EQ(leido.getTiempoRestante().tiempoRestante, 15.0f);

    // The in-memory settings form of a clock whose first base word is 0 reads back as well.
    MatchTimeout viejo = conConfiguracion(45, 0, 30, false);
    viejo.version = 0;
    ByteVector memoria;
    writeValue(memoria, std::int32_t{0});
    viejo.serialize(memoria);
    EXPECT_EQ(memoria.size(), 4u + 8u + 32u + 12u + 3u);
    EXPECT_EQ(MatchTimeout(memoria).getConfiguracion().seconds, 45);
}

TEST_F(MatchTimeoutTest, TruncatedOrOversizedRecordsAreRefused) {
    MatchTimeout m = conConfiguracion(30, 0, 30, false);
    ByteVector bytes;
    writeValue(bytes, m.version);
    m.serialize(bytes);
    for (std::size_t n : {std::size_t{0}, std::size_t{3}, bytes.size() - 1}) {
        ByteVector corto(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(MatchTimeout{corto}, BadRecord) << n;
    }
    ByteVector largo = bytes;
    largo.push_back(0);
    EXPECT_THROW(MatchTimeout{largo}, BadRecord);
    // A failed read leaves a clock as it was.
    MatchTimeout destino = conConfiguracion(50, 0, 30, false);
    ByteCursor cursor(bytes.data() + 4, bytes.size() - 6);
    EXPECT_THROW(destino.deserialize(cursor), BadRecord);
    EXPECT_EQ(destino.getConfiguracion().seconds, 50);
}

}  // namespace
