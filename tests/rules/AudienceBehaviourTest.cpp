/*
 * Drives the audience rules with hand-made turn events and checks what the crowd stores, hands to
 * its overridable slots and sends on to its own listeners. Events enter through onEventNoticed,
 * directly or by way of a producer the crowd is registered with; reactions leave as new events
 * that an OyentePublico collects. A small subclass opens the turn state and records the slot
 * calls, so a test can set state by hand before asking for a reaction. Each test builds its own
 * crowd, because raised levels last until a new turn or strike arrives.
 */
#include "rules/AudienceBehaviourGeneric.h"

#include <gtest/gtest.h>

#include <vector>

#include "OyentePublico.h"

namespace {

// A crowd that asks for reactions on demand and records what its slots were handed.
class PublicoPrueba : public AudienceBehaviourGeneric {
public:
    using AudienceBehaviourGeneric::AudienceBehaviourGeneric;
    void reaccionar(const EventoTurno& e) override { reacciones.push_back(e.tipo()); }
    // Offset 16 is where BallDataGoesToSlotFourThenSlotThree writes its 42, so the two must change
    // together.
    void reaccionarDatos(const EventoTurno& e) override { datos.push_back(e.leer<std::int32_t>(16)); }
    AudienceBehaviourTurnState& estado() { return *estadoTurno; }
    std::vector<std::int32_t> reacciones;
    std::vector<std::int32_t> datos;
};

struct Emision {
    std::int32_t tipo;
    std::int32_t nivel;
};

// Decodes each received event into kind (offset 16) and level (offset 20), checking on the way
// that it is a type 24 event. The checks are EXPECT because gtest's ASSERT macros need a function
// returning void.
std::vector<Emision> emisiones(const OyentePublico& o) {
    std::vector<Emision> r;
    for (const EventoTurno& e : o.recibidos) {
        EXPECT_EQ(e.tipo(), 24);
        EXPECT_EQ(e.leer<std::uint8_t>(24), 1);
        r.push_back({e.leer<std::int32_t>(16), e.leer<std::int32_t>(20)});
    }
    return r;
}

TEST(AudienceBehaviour, GenericCrowdFollowsTurnsAndNeverReacts) {
    ProductorEventoBillar partida;
    AudienceBehaviourGeneric publico(nullptr);
    OyentePublico sonido;
    partida.addListener(&publico);
    publico.addListener(&sonido);
    // Ten events go in and eight stay: 20 and 5 each empty the list and are not stored themselves,
    // while the unknown type 77 is kept like the others.
    for (std::int32_t tipo : {20, 5, 0, 1, 2, 3, 23, 21, 9, 77}) partida.notifyEvent(EventoTurno(tipo, 1));
    EXPECT_TRUE(sonido.recibidos.empty());
    // Everything since the strike is kept: 0, 1, 2, 3, 23, 21, 9, 77.
    EXPECT_EQ(publico.getEventosTurno().size(), 8u);
    EXPECT_EQ(publico.getEstadoTurno().banderas[2], 1);
}

TEST(AudienceBehaviour, NewShotOrTurnForgetsThePreviousTurn) {
    PublicoPrueba publico(nullptr);
    OyentePublico sonido;
    publico.addListener(&sonido);
    publico.onEventNoticed(EventoTurno(EV_CHOQUE_BOLAS, 1));
    publico.onEventNoticed(EventoTurno(21, 2));
    publico.lanzarAplauso(3);
    publico.estado().banderas[0] = 1;
    publico.estado().anulacion = 1;
    for (std::int32_t nuevo : {std::int32_t{EV_GOLPE_TACO}, std::int32_t{20}}) {
        publico.onEventNoticed(EventoTurno(nuevo, 3));
        EXPECT_TRUE(publico.getEventosTurno().empty()) << nuevo;
        const auto& estado = publico.getEstadoTurno();
        EXPECT_EQ(estado.emitida[0], 0);
        EXPECT_EQ(estado.anulacion, 0);
        // A reset does not zero every flag: index 5 reads 1 after both kinds of event.
        EXPECT_EQ(estado.banderas, (std::array<std::uint8_t, 7>{0, 0, 0, 0, 0, 1, 0}));
        // The last reaction's values stay, only its raised flag goes.
        EXPECT_EQ(estado.ultimaReaccion[0].nivel, 3);
    }
    // Applause at the same level is raised again in the new turn.
    publico.lanzarAplauso(3);
    // One applause came before the resets and one after. Had emitida[0] stayed set, the second,
    // also at level 3, would have been dropped.
    EXPECT_EQ(sonido.recibidos.size(), 2u);
    // Every event reached the game's slot 3, in order.
    EXPECT_EQ(publico.reacciones, (std::vector<std::int32_t>{0, 21, 5, 20}));
}

TEST(AudienceBehaviour, BallDataGoesToSlotFourThenSlotThree) {
    PublicoPrueba publico(nullptr);
    EventoTurno datos(23, 5);
    datos.escribir<std::int32_t>(16, 42);
    publico.onEventNoticed(datos);
    EXPECT_EQ(publico.datos, std::vector<std::int32_t>{42});
    EXPECT_EQ(publico.reacciones, std::vector<std::int32_t>{23});
}

TEST(AudienceBehaviour, AReactionIsRaisedOncePerTurnUnlessItsLevelRises) {
    struct Caso {
        std::vector<std::pair<int, int>> pedidas;  // kind, level
        std::vector<std::pair<int, int>> raised;
    };
    // The last case shows that levels are kept per kind: applause at 1 passes although surprise
    // already stands at 2, and then surprise at 1 is dropped.
    const std::vector<Caso> casos = {
        {{{0, 2}, {0, 1}}, {{0, 2}}},
        {{{0, 1}, {0, 2}}, {{0, 1}, {0, 2}}},
        {{{0, 2}, {0, 2}}, {{0, 2}}},
        {{{1, 2}, {0, 1}, {1, 1}}, {{1, 2}, {0, 1}}},
    };
    for (const Caso& caso : casos) {
        PublicoPrueba publico(nullptr);
        OyentePublico sonido;
        publico.addListener(&sonido);
        for (auto [tipo, nivel] : caso.pedidas) tipo == 0 ? publico.lanzarAplauso(nivel) : publico.lanzarSorpresa(nivel);
        std::vector<std::pair<int, int>> raised;
        for (const Emision& e : emisiones(sonido)) raised.emplace_back(e.tipo, e.nivel);
        EXPECT_EQ(raised, caso.raised);
    }
}

TEST(AudienceBehaviour, OverrideLevelReplacesTheLevelAsked) {
    PublicoPrueba publico(nullptr);
    OyentePublico sonido;
    publico.addListener(&sonido);
    publico.estado().anulacion = 1;
    publico.estado().anulacionNivel = 4;
    publico.lanzarSorpresa(1);
    publico.lanzarSorpresa(2);  // 2 is not above the last level raised (4): dropped
    const auto raised = emisiones(sonido);
    // ASSERT stops the test here, so raised[0] is not read from an empty vector.
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].tipo, 1);
    EXPECT_EQ(raised[0].nivel, 4);
    EXPECT_EQ(publico.getEstadoTurno().ultimaReaccion[1].nivel, 4);
}

TEST(AudienceBehaviour, DestroyedCrowdLeavesItsProducers) {
    ProductorEventoBillar partida;
    OyentePublico sonido;
    {
        // The inner scope destroys the crowd while both partida and sonido are still alive.
        AudienceBehaviourGeneric publico(nullptr);
        partida.addListener(&publico);
        publico.addListener(&sonido);
    }
    partida.notifyEvent(EventoTurno(EV_GOLPE_TACO, 1));  // must not reach the dead crowd
    SUCCEED();
}

}  // namespace
