#include "rules/DatosTiroRotacion.h"

#include <gtest/gtest.h>

#include "TirosPrueba.h"

using namespace tiros;

TEST(DatosTiroRotacion, GathersTheShotAndIgnoresBallsOutsideTheSet) {
    DatosTiroRotacion d;
    d.dimensionar(10);
    for (const EventoTurno& e : {banda(0), choque(0, 3), choque(3, 4), banda(3), banda(3), banda(0), embocada(4, 6),
                                 embocada(0, 2), fuera(7), embocada(10, 1), fuera(-2), choque(99, 1), banda(12)})
        d.registrar(e, false);
    EXPECT_EQ(d.primeraBolaTocada, 3);
    EXPECT_EQ(d.numContactos, 2);
    EXPECT_TRUE(d.bolasConBanda[0]);
    EXPECT_TRUE(d.bandaTrasContacto(0));  // its second cushion came after the contact
    EXPECT_EQ(d.numBolasBanda, 1);         // ball 3 once; the cue ball does not count
    EXPECT_EQ(d.numEmbocadas, 1);          // ball 4; the cue ball does not count
    EXPECT_TRUE(d.embocada(0));
    EXPECT_EQ(d.tronera(4), 6);
    EXPECT_EQ(d.numFueraMesa, 1);
    EXPECT_TRUE(d.fueraMesa(7));
    EXPECT_FALSE(d.embocada(10));
    EXPECT_EQ(d.tronera(-1), 0);

    d.reiniciar();
    EXPECT_EQ(d.numBolas(), 10u);
    EXPECT_EQ(d.numContactos, 0);
    EXPECT_FALSE(d.embocada(4));
}

TEST(DatosTiroRotacion, CountsObjectBallsCrossingTheHeadStringOnTheBreakOnly) {
    DatosTiroRotacion d;
    d.dimensionar(10);
    const std::vector<EventoTurno> cruces{cambioZona(2, 4, 3), cambioZona(2, 7, 1),  // ball 2 twice: once
                                          cambioZona(3, 3, 2),                        // already behind it
                                          cambioZona(4, 5, 4),                        // not across
                                          cambioZona(0, 8, 2),                        // the cue ball
                                          cambioZona(5, 9, 0)};
    for (const EventoTurno& e : cruces) d.registrar(e, false);
    EXPECT_EQ(d.numCruzanLinea, 0);
    for (const EventoTurno& e : cruces) d.registrar(e, true);
    EXPECT_EQ(d.numCruzanLinea, 2);
    EXPECT_TRUE(d.bolasCruzanLinea[2]);
    EXPECT_TRUE(d.bolasCruzanLinea[5]);
}
