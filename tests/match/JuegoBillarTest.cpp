// The match manager's hand-overs with the view: the acknowledgement table, the hand-over wait,
// the abort, the task list, and its construction and destruction.
#include "match/JuegoBillar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/EventoTurno.h"
#include "match/Abortion.h"
#include "support/RegistroCapturado.h"
#include "support/Esperas.h"
#include "match/JuegoPrueba.h"
#include "match/PartidaBillar.h"
#include "players/Jugador.h"
#include "support/PartidaPrueba.h"

using namespace cuevora::test;

namespace {

constexpr std::chrono::milliseconds vigilancia{100};

class JuegoBillarTest : public ::testing::Test {
protected:
    EntornoJuego entorno;
    JuegoBillar juego;
};

// A log of steps written from several threads.
class Registro {
public:
    void anotar(const std::string& paso) {
        std::lock_guard<std::mutex> g(cerrojo_);
        pasos_.push_back(paso);
    }
    std::vector<std::string> pasos() {
        std::lock_guard<std::mutex> g(cerrojo_);
        return pasos_;
    }

private:
    std::mutex cerrojo_;
    std::vector<std::string> pasos_;
};

TEST_F(JuegoBillarTest, StartsConstructedWithTheMiscTexts) {
    EXPECT_EQ(juego.getEstado(), estadoJuego::CONSTRUIDO);
    EXPECT_EQ(juego.abortado.load(), 0);
    EXPECT_EQ(juego.mantenerSesion.load(), 1);
    EXPECT_FALSE(juego.modoOnlineActivo());
    EXPECT_FALSE(juego.cv_init.estaActivo());
    for (int id = 24; id <= 27; ++id) EXPECT_TRUE(juego.textosMisc.contains(id)) << id;
    EXPECT_EQ(static_cast<GameStateReader*>(&juego), juego.getGameStateReader());
    EXPECT_EQ(static_cast<ShotController*>(&juego), juego.getShotController());
    EXPECT_EQ(static_cast<ReplayModeController*>(&juego), juego.getReplayModeController());
}

TEST(JuegoBillarInicio, AMissingMiscDictionaryIsAStartUpErrorNamingItsFolder) {
    TempDir vacia;
    WorkFolderScope carpeta(vacia.path() / "bin");
    try {
        JuegoBillar juego;
        FAIL() << "built without its misc dictionary";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("lang\\misc"), std::string::npos) << e.what();
    }
}

TEST_F(JuegoBillarTest, AcknowledgementFollowsItsTableForEveryCode) {
    // code -> (code after, flag raised); codes not listed change nothing.
    const std::map<EstadoJuego, EstadoJuego> cambian = {{1, 1}, {3, 3}, {7, 7}, {9, 11}, {10, 5},
                                                        {12, 11}, {14, 14}, {15, 15}, {16, 16}};
    for (EstadoJuego codigo = -2; codigo <= 20; ++codigo) {
        SCOPED_TRACE(codigo);
        juego.estado.store(codigo);
        juego.senalVista.fijar(false);
        juego.confirmarEstado();
        const auto it = cambian.find(codigo);
        EXPECT_EQ(juego.getEstado(), it == cambian.end() ? codigo : it->second);
        EXPECT_EQ(juego.senalVista.estaActivo(), it != cambian.end());
    }
}

TEST_F(JuegoBillarTest, HandOverRunsItsCallablesUnderTheFlagsLockAroundTheWait) {
    Registro registro;
    std::unique_ptr<HiloAcotado> vista, sonda;
    HiloAcotado modelo(
        [&] {
            juego.ejecutarEnVista(
                estadoJuego::CARGANDO,
                [&] {
                    registro.anotar("antes");
                    // The view sees the new state at once and acknowledges: its raise must
                    // wait until the Model thread is waiting.
                    vista = std::make_unique<HiloAcotado>([&] {
                        juego.confirmarEstado();
                        registro.anotar("confirmado");
                    });
                    std::this_thread::sleep_for(vigilancia);
                    registro.anotar("antes terminado");
                },
                [&] {
                    registro.anotar("despues");
                    sonda = std::make_unique<HiloAcotado>([&] {
                        juego.senalVista.estaActivo();
                        registro.anotar("sonda");
                    });
                    std::this_thread::sleep_for(vigilancia);
                    registro.anotar("despues terminado");
                });
            registro.anotar("devuelto");
        },
        [&] { juego.abortar(); });
    ASSERT_TRUE(modelo.termina());
    ASSERT_TRUE(vista && vista->termina());
    ASSERT_TRUE(sonda && sonda->termina());

    const std::vector<std::string> pasos = registro.pasos();
    auto pos = [&](const std::string& paso) { return std::find(pasos.begin(), pasos.end(), paso) - pasos.begin(); };
    EXPECT_LT(pos("antes terminado"), pos("confirmado"));
    EXPECT_LT(pos("antes terminado"), pos("despues"));
    EXPECT_LT(pos("despues terminado"), pos("sonda"));
    EXPECT_LT(pos("despues terminado"), pos("devuelto"));
    EXPECT_EQ(juego.getEstado(), estadoJuego::CARGANDO);
}

TEST_F(JuegoBillarTest, AThousandHandOversNeverLoseAnAcknowledgement) {
    // Consecutive codes differ, so that the view can tell each new state; 9 and 10 are
    // acknowledged into other codes.
    const std::vector<EstadoJuego> ciclo = {7, 14, 9, 1, 10, 3, 12, 16, 15};
    std::atomic<bool> fin{false};
    std::atomic<int> confirmaciones{0};
    HiloAcotado vista([&] {
        EstadoJuego ultimo = -1;
        while (!fin.load()) {
            const EstadoJuego e = juego.getEstado();
            if (e != ultimo) {
                juego.confirmarEstado();
                ++confirmaciones;
                ultimo = e;
            }
        }
    });
    std::atomic<int> completas{0};
    HiloAcotado modelo(
        [&] {
            try {
                for (int i = 0; i < 1000; ++i) {
                    juego.ejecutarEnVista(ciclo[i % ciclo.size()]);
                    ++completas;
                }
            } catch (const Abortion&) {
            }
        },
        [&] { juego.abortar(); });
    const bool termino = modelo.termina(std::chrono::milliseconds(60000));
    fin.store(true);
    EXPECT_TRUE(termino) << "stuck after " << completas.load() << " hand-overs";
    EXPECT_EQ(completas.load(), 1000);
    EXPECT_TRUE(vista.termina());
}

TEST_F(JuegoBillarTest, AbortEndsTheHandOverWaitAndEveryLaterHandOverThrows) {
    std::string texto;
    bool esAbortion = false;
    HiloAcotado modelo(
        [&] {
            try {
                juego.ejecutarEnVista(estadoJuego::CARGANDO);
            } catch (const Abortion& e) {
                esAbortion = true;
                texto = e.what();
            }
        },
        [&] { juego.senalVista.activar(); });
    ASSERT_TRUE(esperarQue([&] { return juego.getEstado() == estadoJuego::CARGANDO; }));
    EXPECT_FALSE(modelo.termina(vigilancia));
    juego.abortar("Aborted");
    ASSERT_TRUE(modelo.termina());
    EXPECT_TRUE(esAbortion);
    EXPECT_EQ(texto, "Aborted.");

    for (EstadoJuego codigo : {1, 5, 6, 14, 17}) {
        SCOPED_TRACE(codigo);
        EXPECT_THROW(juego.cambiarEstado(codigo, true), Abortion);
        bool antes = false, despues = false;
        EXPECT_THROW(juego.ejecutarEnVista(codigo, [&] { antes = true; }, [&] { despues = true; }), Abortion);
        EXPECT_FALSE(antes);
        EXPECT_FALSE(despues);
        EXPECT_EQ(juego.getEstado(), estadoJuego::CARGANDO);
    }
    // Without the lock the code is stored as it stands.
    juego.cambiarEstado(estadoJuego::FIN_MODELO, false);
    EXPECT_EQ(juego.getEstado(), estadoJuego::FIN_MODELO);
}

TEST_F(JuegoBillarTest, AbortRaisesTheViewFlagOnlyWhenItIsDown) {
    juego.abortar();
    EXPECT_TRUE(juego.senalVista.estaActivo());
    EXPECT_EQ(juego.abortado.load(), 1);
    // A raised flag stays raised; nothing waits on it.
    juego.abortar();
    EXPECT_TRUE(juego.senalVista.estaActivo());
}

TEST_F(JuegoBillarTest, AbortReleasesTheModelThreadWaitingAfterAGame) {
    // After a game the game object stays in place (phase 11) while the Model thread shows the
    // game's result; the abort must still end that wait.
    PartidaSuelta suelta;
    auto partida = suelta.partida;
    partida->faseTurno.store(faseTurno::TERMINADA);
    juego.partida = partida;
    bool esAbortion = false;
    HiloAcotado modelo(
        [&] {
            try {
                juego.ejecutarEnVista(estadoJuego::FIN_PARTIDA);
            } catch (const Abortion&) {
                esAbortion = true;
            }
        },
        [&] { juego.senalVista.activar(); });
    ASSERT_TRUE(esperarQue([&] { return juego.getEstado() == estadoJuego::FIN_PARTIDA; }));
    juego.abortar();
    EXPECT_TRUE(modelo.termina());
    EXPECT_TRUE(esAbortion);
    EXPECT_EQ(partida->getCodigoAborto(), PartidaBillar::MOTIVO_ABORTADA);
    juego.partida.reset();
}

TEST_F(JuegoBillarTest, TasksRunInPostingOrderOncePerPass) {
    std::vector<int> hechas;
    juego.publicarTarea([&] { hechas.push_back(1); });
    juego.publicarTarea({});
    juego.publicarTarea([&] { hechas.push_back(2); });
    juego.ejecutarTareas();
    EXPECT_EQ(hechas, (std::vector<int>{1, 2}));
    juego.ejecutarTareas();
    EXPECT_EQ(hechas, (std::vector<int>{1, 2}));
}

TEST_F(JuegoBillarTest, AThrowingTaskLeavesTheLaterOnesForTheNextPass) {
    std::vector<int> hechas;
    juego.publicarTarea([&] { hechas.push_back(1); });
    juego.publicarTarea([] { throw std::runtime_error("task failed"); });
    juego.publicarTarea([&] { hechas.push_back(3); });
    EXPECT_THROW(juego.ejecutarTareas(), std::runtime_error);
    EXPECT_EQ(hechas, (std::vector<int>{1}));
    juego.ejecutarTareas();
    EXPECT_EQ(hechas, (std::vector<int>{1, 3}));
}

TEST_F(JuegoBillarTest, ATaskPostedWhileTheListRunsWaitsForTheNextPass) {
    std::atomic<int> hechas{0};
    std::unique_ptr<HiloAcotado> otro;
    juego.publicarTarea([&] {
        otro = std::make_unique<HiloAcotado>([&] { juego.publicarTarea([&] { ++hechas; }); });
        // The poster waits for the list's lock.
        EXPECT_FALSE(otro->termina(vigilancia));
    });
    juego.ejecutarTareas();
    ASSERT_TRUE(otro->termina());
    EXPECT_EQ(hechas.load(), 0);
    juego.ejecutarTareas();
    EXPECT_EQ(hechas.load(), 1);
}

TEST_F(JuegoBillarTest, OnlinePlayNeedsAStateAndTheOnlineFlag) {
    EXPECT_FALSE(juego.modoOnlineActivo());
    juego.enLinea.store(1);
    EXPECT_FALSE(juego.modoOnlineActivo());
    juego.cambiarEstado(estadoJuego::ESPERANDO_SESION, false);
    EXPECT_TRUE(juego.modoOnlineActivo());
    juego.enLinea.store(0);
    EXPECT_FALSE(juego.modoOnlineActivo());
}

// A listener that remembers its producer links.
class Escucha : public EscuchaEventosBillar {
public:
    void linkProducer(ProductorEventoBillar* p, bool enlazar) override {
        (enlazar ? enlaces : desenlaces).push_back(p);
        EscuchaEventosBillar::linkProducer(p, enlazar);
    }
    std::vector<ProductorEventoBillar*> enlaces, desenlaces;
};

TEST(JuegoBillarFin, DestructionLeavesNoListenerAttached) {
    EntornoJuego entorno;
    ProductorEventoBillar ajeno;
    Escucha escucha;
    auto juego = std::make_unique<JuegoBillar>();
    ajeno.addListener(juego.get());
    juego->addListener(&escucha);
    ProductorEventoBillar* propio = juego.get();

    cuevora::test::RegistroCapturado registro;
    juego.reset();
    EXPECT_EQ(registro.texto(), "Destroying JuegoBillar\n");
    EXPECT_EQ(escucha.desenlaces, std::vector<ProductorEventoBillar*>{propio});
    // The other producer no longer reaches the destroyed manager (the sanitizers would see it).
    ajeno.notifyEvent(EventoTurno(EV_CHOQUE_BOLAS, 1));
}

}  // namespace

namespace {

TEST_F(JuegoBillarTest, TheRoomsUsersAreCopiedPlayersFirstAndTheCopiesWaitForTheRoomsLock) {
    Jugador a("A", "", "a", 2, "es", "", true, 1, 1, true);
    Jugador b("B", "", "b", 2, "fr", "", true, 2, 2, true);
    Jugador c("C", "", "c", 2, "it", "", true, 3, 3, true);
    {
        std::lock_guard<std::recursive_mutex> g(juego.cerrojoSala);
        juego.jugadoresSala = {&a, &b};
        juego.espectadoresSala = {&c};
    }
    EXPECT_EQ(juego.copiarUsuariosSala(), (std::vector<Jugador*>{&a, &b, &c}));

    // The copy waits for a writer that holds the room's lock.
    std::unique_lock<std::recursive_mutex> escritor(juego.cerrojoSala);
    std::atomic<bool> copiada{false};
    std::thread lector([&] {
        juego.copiarConfiguracionOnline();
        copiada = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(copiada.load());
    juego.configuracionOnline.equipos = {{1}};
    escritor.unlock();
    lector.join();
    EXPECT_TRUE(copiada.load());
    EXPECT_EQ(juego.copiarConfiguracionOnline().equipos, (std::vector<std::vector<std::int32_t>>{{1}}));
    std::lock_guard<std::recursive_mutex> g(juego.cerrojoSala);
    juego.jugadoresSala.clear();
    juego.espectadoresSala.clear();
}

}  // namespace
