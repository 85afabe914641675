#include "app/ControlSonido_interface.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Case {
    const char* limitador;
    LimitadorSonido LimitadoresSonido::*campo;
    std::uint32_t hueco;  // the limiter opens once t - last exceeds this
};

const Case cases[] = {
    {"types 0 and 2", &LimitadoresSonido::choqueOEmbocada, 1},
    {"type 27", &LimitadoresSonido::boteSuperficie, 200},
    {"type 4", &LimitadoresSonido::boteTapete, 2},
    {"type 1", &LimitadoresSonido::banda, 2},
    {"type 5", &LimitadoresSonido::golpeTaco, 5},
    {"strong type 0", &LimitadoresSonido::choqueFuerte, 5},
};

bool abiertoTras(const Case& c, std::uint32_t ultimo, std::uint32_t t) {
    LimitadoresSonido l;
    (l.*c.campo).ultimo = ultimo;
    (l.*c.campo).permitido = false;
    reabrirLimitadores(l, t);
    return (l.*c.campo).permitido;
}

}  // namespace

TEST(LimitadoresSonido, EachReopensOnceItsGapHasPassed) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limitador);
        EXPECT_FALSE(abiertoTras(c, 1000, 1000 + c.hueco));
        EXPECT_TRUE(abiertoTras(c, 1000, 1000 + c.hueco + 1));
        // A last time ahead of t, after the 32-bit clock wrapped, is far in the past.
        EXPECT_TRUE(abiertoTras(c, 0xFFFFFF00u, 0x100u));
    }
}

TEST(LimitadoresSonido, UnsignedDifferenceReopensALastTimeJustAheadExceptTheClothBounce) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limitador);
        // One millisecond ahead: a huge unsigned difference, but an absolute distance of 1.
        EXPECT_EQ(abiertoTras(c, 1001, 1000), c.campo != &LimitadoresSonido::boteTapete);
    }
}

TEST(LimitadoresSonido, AnOpenLimiterIsNeverClosedByTheFrameStep) {
    LimitadoresSonido l;
    l.golpeTaco.ultimo = 1000;
    reabrirLimitadores(l, 1000);
    EXPECT_TRUE(l.golpeTaco.permitido);
}
