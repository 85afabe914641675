// The receiving side of a session against the stand-in over real TLS: what the handler consumes
// and what is queued, the idle calls of a quiet line, a message that arrives in pieces, the
// lost connection, writers beside the reader, the queue's timed wait and filter, stopping, and
// the silence check on a fake program clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "match/NetConnectionManager.h"
#include "online/ClientePrueba.h"
#include "platform/Clock.h"
#include "support/Esperas.h"

namespace {

using namespace cuevora::test;
using namespace std::chrono_literals;
namespace tipos = tipoNetAccion;
using Reloj = std::chrono::steady_clock;

/// A message of `tipo` whose payload carries `marca` in every byte.
MensajeServidor marcado(std::int32_t tipo, std::uint8_t marca) {
    // Only bytes 4 to 124 are overwritten, the end iterator being exclusive, so the type that
    // nuevo set can still be read back. cargaMarcada checks the same range, and the two must
    // change together.
    MensajeServidor mensaje = MensajeServidor::nuevo(tipo);
    std::fill(mensaje.bytes.begin() + 4, mensaje.bytes.begin() + 125, marca);
    return mensaje;
}

// One byte that belongs to a neighbouring message is enough to make this false, which is how a
// reader that lost its alignment would show up.
bool cargaMarcada(const NetAccion& accion, std::uint8_t marca) {
    return std::all_of(accion.bytes.begin() + 4, accion.bytes.begin() + 125, [=](std::uint8_t b) { return b == marca; });
}

/// The types of the queued messages, emptying the queue.
std::vector<TipoNetAccion> vaciarCola(NetConnectionManager& gestor) {
    std::vector<TipoNetAccion> tipos;
    // With a wait of 0 the loop takes what is queued at this moment and stops at the first empty
    // answer. A message still on its way would be missed, so the tests synchronise with the
    // reader, or wait for it to end, before they compare the result.
    MessageData mensaje;
    while (gestor.esperarMensaje(0, mensaje)) tipos.push_back(mensaje.accion.tipo());
    return tipos;
}

/// Sends messages of the given types and then a ping that the handler consumes: once the handler
/// has seen the ping, everything before it has been handled or queued.
void enviarYSincronizar(ConexionEstablecida& red, RegistroManejador& registro, const std::vector<std::int32_t>& lista) {
    // Counted before anything is sent. Taken later, the count could already include some of the
    // new messages and the wait below would never be met. It also lets one test call this helper
    // more than once.
    const std::size_t vistos = registro.tipos().size();
    for (std::int32_t tipo : lista) ASSERT_TRUE(red.conexion.enviarMensaje(MensajeServidor::nuevo(tipo)));
    ASSERT_TRUE(red.conexion.enviarMensaje(MensajeServidor::nuevo(tipos::ACCION_PING)));
    // The extra one is the closing ping: with nothing seen before and a list of one message, the
    // wait ends at two.
    ASSERT_TRUE(esperarQue([&] { return registro.tipos().size() >= vistos + lista.size() + 1; }));
}

class NetConnectionManagerTest : public ::testing::Test {
protected:
    // Pings are consumed by default so that the one enviarYSincronizar adds stays out of the queue
    // and out of the expected lists.
    NetConnectionManagerTest() { registro.consumidos = {tipos::ACCION_PING}; }

    // The tests create their readers as locals of the test body, so those are destroyed before
    // this connection and the recorder that they work with.
    ConexionEstablecida red;
    RegistroManejador registro;
};

TEST_F(NetConnectionManagerTest, TheHandlerSeesEverythingAndWhatItLeavesIsQueuedInOrder) {
    registro.consumidos = {tipos::ACCION_PING, tipos::ACCION_CHAT};
    LectorPrueba lector(red.flujo, red.cerrojo, registro.manejador());
    // The handler sees these six and the closing ping, seven in all. The two pings and the chat
    // message are consumed, which leaves four for the queue. The bare 99 has to pass through like
    // the named types.
    const std::vector<std::int32_t> enviados{tipos::ACCION_SHOT, tipos::ACCION_PING, tipos::ACCION_AIM_UPDATE,
                                             tipos::ACCION_CHAT, tipos::ACCION_END_MATCH, 99};
    enviarYSincronizar(red, registro, enviados);
    std::vector<TipoNetAccion> vistos = enviados;
    vistos.push_back(tipos::ACCION_PING);
    EXPECT_EQ(registro.tipos(), vistos);
    EXPECT_EQ(vaciarCola(*lector.gestor),
              (std::vector<TipoNetAccion>{tipos::ACCION_SHOT, tipos::ACCION_AIM_UPDATE, tipos::ACCION_END_MATCH, 99}));
    EXPECT_NE(lector->ultimaRecepcion.load(), 0u);
}

TEST_F(NetConnectionManagerTest, AQuietLineGivesIdleCallsSeveralTimesASecond) {
    LectorPrueba lector(red.flujo, red.cerrojo, registro.manejador());
    // An idle call is the handler being called without a message, so it raises this counter and
    // leaves the list of types empty. Four in 3000 ms allows 750 ms for each.
    EXPECT_TRUE(esperarQue([&] { return registro.inactivas() >= 4; }, 3000ms));
    EXPECT_TRUE(registro.tipos().empty());
}

TEST_F(NetConnectionManagerTest, AMessageInThreePiecesArrivesWholeAndTheNextStaysAligned) {
    LectorPrueba lector(red.flujo, red.cerrojo, registro.manejador());
    const MensajeServidor primero = marcado(tipos::ACCION_SHOT, 0x5A);
    const std::vector<std::uint8_t> bytes = primero.codificar();
    // The pauses leave the reader holding part of a message while the line is quiet. It has to
    // keep that part across its idle calls and complete it with what follows.
    ASSERT_TRUE(red.conexion.enviarEnTrozos(bytes, {40, 50}, 300ms));
    ASSERT_TRUE(red.conexion.enviarMensaje(marcado(tipos::ACCION_AIM_UPDATE, 0x3C)));

    MessageData mensaje;
    ASSERT_TRUE(lector->esperarMensaje(3000, mensaje));
    EXPECT_EQ(mensaje.accion.bytes, primero.bytes);
    ASSERT_TRUE(lector->esperarMensaje(1000, mensaje));
    EXPECT_EQ(mensaje.accion.tipo(), tipos::ACCION_AIM_UPDATE);
    // The second message has a different mark, so a byte left over from the first one would be
    // noticed here.
    EXPECT_TRUE(cargaMarcada(mensaje.accion, 0x3C));
    // Exactly two messages reached the handler, so the pieces were not handed over one by one.
    EXPECT_EQ(registro.tipos().size(), 2u);
    EXPECT_GE(registro.inactivas(), 2);  // the reader went on idling between the pieces
}

// However the connection ends (closed, reset, or the handler failing), the handler gets type 40
// with the unfilled trailer, which lands behind the earlier messages when the handler leaves it,
// and the thread ends.
TEST_F(NetConnectionManagerTest, ALostConnectionBecomesType40BehindTheEarlierMessages) {
    struct Caso {
        const char* nombre;
        std::function<void(ConexionPrueba&)> terminar;
        bool manejadorFalla;
    };
    const std::vector<Caso> casos{
        {"closed after part of a message",
         [](ConexionPrueba& c) {
             // Sixty bytes are less than one message, so this fragment must reach neither the
             // handler nor the queue.
             c.enviar(std::vector<std::uint8_t>(60, 0x05));
             c.cerrar();
         },
         false},
        {"reset", [](ConexionPrueba& c) { c.reiniciar(); }, false},
        {"handler throws", [](ConexionPrueba& c) { c.enviarMensaje(MensajeServidor::nuevo(77)); }, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Every case ends its connection for good, so each needs one of its own; the fixture's
        // connection is not touched here.
        ConexionEstablecida otra;
        std::vector<NetAccion> vistos;
        // The handler runs on the reader thread while the test looks at the list, so both take
        // this mutex.
        std::mutex cerrojoVistos;
        LectorPrueba lector(otra.flujo, otra.cerrojo, [&](const std::optional<MessageData>& mensaje, FlujoTls&) {
            if (!mensaje) return false;
            std::lock_guard<std::mutex> guardia(cerrojoVistos);
            // Recorded before the throw, so type 77 appears among the messages seen. It does not
            // appear in the queue, because the handler never got to return for it.
            vistos.push_back(mensaje->accion);
            if (caso.manejadorFalla && mensaje->accion.tipo() == 77) throw std::runtime_error("handler failed");
            return false;
        });
        ASSERT_TRUE(otra.conexion.enviarMensaje(MensajeServidor::nuevo(tipos::ACCION_SHOT)));
        ASSERT_TRUE(otra.conexion.enviarMensaje(MensajeServidor::nuevo(tipos::ACCION_TURN_FLAG)));
        // A reset discards what the client has not read yet: end once both are in.
        ASSERT_TRUE(esperarQue([&] {
            std::lock_guard<std::mutex> guardia(cerrojoVistos);
            return vistos.size() == 2;
        }));
        caso.terminar(otra.conexion);

        // The queue is drained without waiting, so the reader must have finished first; otherwise
        // type 40 might not be in it yet.
        ASSERT_TRUE(esperarQue([&] { return lector->lectorTerminado(); }));
        std::vector<TipoNetAccion> esperados{tipos::ACCION_SHOT, tipos::ACCION_TURN_FLAG,
                                             tipos::ACCION_LOCAL_CLIENT_DISSCONNECTED};
        EXPECT_EQ(vaciarCola(*lector.gestor), esperados);
        std::lock_guard<std::mutex> guardia(cerrojoVistos);
        ASSERT_FALSE(vistos.empty());
        const NetAccion& perdida = vistos.back();
        EXPECT_EQ(perdida.tipo(), tipos::ACCION_LOCAL_CLIENT_DISSCONNECTED);
        EXPECT_EQ(perdida.indiceJuego(), 0xFE);
        EXPECT_EQ(perdida.numeroTiro(), -2);
        EXPECT_EQ(perdida.numeroPartida(), -2);
        EXPECT_EQ(perdida.bytes[130], 0);
    }
}

TEST_F(NetConnectionManagerTest, WritersAreNeverHeldUpByTheReader) {
    LectorPrueba lector(red.flujo, red.cerrojo, registro.manejador());
    // One idle call proves that the reader is already at work on the quiet line before the writers
    // start competing with it.
    ASSERT_TRUE(esperarQue([&] { return registro.inactivas() >= 1; }));
    constexpr int porHilo = 100;
    std::vector<std::uint8_t> adjunto(5000);
    // The pattern repeats every 251 bytes, which does not fit block sizes that are powers of two,
    // so a block lost, repeated or swapped inside the attachment changes the comparison.
    for (std::size_t i = 0; i < adjunto.size(); ++i) adjunto[i] = static_cast<std::uint8_t>(i % 251);
    auto escritor = [&](std::uint8_t hilo) {
        for (int i = 0; i < porHilo; ++i) {
            NetAccion accion = NetAccion::deSesion(tipos::ACCION_USER_STATUS);
            // Filling starts at byte 8 because bytes 4 to 7 hold the counter written next, which
            // is read back below with leer(4, 4).
            std::fill(accion.bytes.begin() + 8, accion.bytes.begin() + 125, hilo);
            accion.escribir(camposNetAccion::ID_USUARIO_ESTADO, i);
            // Held for the whole write, and in the middle round of thread 1 also for the message
            // with the attachment, so the two writers cannot mix their bytes on the stream.
            std::lock_guard<std::mutex> guardia(red.cerrojo);
            enviarNetAccion(*red.flujo, accion);
            if (hilo == 1 && i == porHilo / 2)
                enviarNetAccion(*red.flujo, NetAccion::deSesion(tipos::ACCION_MATCH_CONFIGURATION), adjunto);
        }
    };
    {
        std::thread uno(escritor, std::uint8_t{1});
        std::thread dos(escritor, std::uint8_t{2});
        uno.join();
        dos.join();
    }

    const std::vector<MensajeServidor> recibidos = red.conexion.esperarMensajes(2 * porHilo + 1);
    ASSERT_EQ(recibidos.size(), 2u * porHilo + 1);
    // Next counter expected from each writer, indexed by its number; slot 0 stays unused. The two
    // writers may alternate in any way, but each one's own messages must arrive as 0, 1, 2 and so
    // on.
    std::array<int, 3> siguiente{};
    int configuraciones = 0;
    for (const MensajeServidor& mensaje : recibidos) {
        if (mensaje.tipo() == tipos::ACCION_MATCH_CONFIGURATION) {
            ++configuraciones;
            EXPECT_EQ(mensaje.adjunto, adjunto);
            continue;
        }
        ASSERT_EQ(mensaje.tipo(), tipos::ACCION_USER_STATUS);
        const std::uint8_t hilo = mensaje.bytes[8];
        // Must stay an assertion that stops the test, since the value is used below as an index
        // into an array of three.
        ASSERT_TRUE(hilo == 1 || hilo == 2);
        EXPECT_TRUE(std::all_of(mensaje.bytes.begin() + 8, mensaje.bytes.begin() + 125,
                                [=](std::uint8_t b) { return b == hilo; }));
        EXPECT_EQ(static_cast<int>(mensaje.leer(4, 4)), siguiente[hilo]++);
    }
    EXPECT_EQ(configuraciones, 1);
    EXPECT_EQ(siguiente[1], porHilo);
    EXPECT_EQ(siguiente[2], porHilo);
    EXPECT_EQ(red.conexion.bytesPendientes(), 0u);
}

TEST_F(NetConnectionManagerTest, TheTimedWaitTakesWhatIsQueuedOrWhatArrivesInTime) {
    LectorPrueba lector(red.flujo, red.cerrojo, registro.manejador());
    MessageData mensaje;
    EXPECT_FALSE(lector->esperarMensaje(0, mensaje));

    enviarYSincronizar(red, registro, {tipos::ACCION_SHOT});
    const Reloj::time_point antes = Reloj::now();
    EXPECT_TRUE(lector->esperarMensaje(0, mensaje));
    EXPECT_LT(Reloj::now() - antes, 1000ms);  // no waiting (generous for a busy machine)
    EXPECT_EQ(mensaje.accion.tipo(), tipos::ACCION_SHOT);
    EXPECT_FALSE(lector->esperarMensaje(0, mensaje));

    HiloAcotado tardio([&] {
        std::this_thread::sleep_for(100ms);
        red.conexion.enviarMensaje(MensajeServidor::nuevo(tipos::ACCION_END_MATCH));
    });
    const Reloj::time_point inicio = Reloj::now();
    // The message is sent about 100 ms after the thread starts, so the wait begins on an empty
    // queue and has to be woken by the arrival.
    ASSERT_TRUE(lector->esperarMensaje(10000, mensaje));
    EXPECT_LT(Reloj::now() - inicio, 5000ms);  // as soon as it came, not at the deadline
    EXPECT_EQ(mensaje.accion.tipo(), tipos::ACCION_END_MATCH);
    EXPECT_TRUE(tardio.termina());
}

TEST_F(NetConnectionManagerTest, DiscardingRemovesTheMatchingMessagesAndKeepsTheOrder) {
    LectorPrueba lector(red.flujo, red.cerrojo, registro.manejador());
    // The type to be removed appears twice with another message between, so a filter that stopped
    // at its first match would leave one behind.
    const std::vector<std::int32_t> enviados{tipos::ACCION_SHOT, tipos::ACCION_AIM_UPDATE, tipos::ACCION_MATCH_ENDED,
                                             tipos::ACCION_AIM_UPDATE, tipos::ACCION_STROKE_CURVE};
    enviarYSincronizar(red, registro, enviados);

    lector->descartarMensajes([](const MessageData&) { return false; });
    lector->descartarMensajes([](const MessageData& m) { return m.accion.tipo() == tipos::ACCION_AIM_UPDATE; });
    EXPECT_EQ(vaciarCola(*lector.gestor),
              (std::vector<TipoNetAccion>{tipos::ACCION_SHOT, tipos::ACCION_MATCH_ENDED, tipos::ACCION_STROKE_CURVE}));

    enviarYSincronizar(red, registro, enviados);
    lector->descartarMensajes([](const MessageData&) { return false; });
    EXPECT_EQ(vaciarCola(*lector.gestor), std::vector<TipoNetAccion>(enviados.begin(), enviados.end()));
}

TEST_F(NetConnectionManagerTest, TheStopFlagEndsTheReaderOnAQuietLineWithinAboutATenthOfASecond) {
    auto gestor = std::make_shared<NetConnectionManager>(red.flujo, &red.cerrojo, 30, registro.manejador());
    ASSERT_TRUE(esperarQue([&] { return registro.inactivas() >= 1; }));
    const Reloj::time_point inicio = Reloj::now();
    gestor->parada.store(true);
    // Kept in a variable instead of asserted: an assertion would leave the test before the join,
    // and destroying a manager with an unjoined reader ends the whole program, as the next test
    // shows.
    const bool termina = esperarQue([&] { return gestor->lectorTerminado(); }, 10000ms);
    const auto tardanza = Reloj::now() - inicio;
    gestor->unirLector();
    EXPECT_TRUE(termina);
    EXPECT_LT(tardanza, 1500ms);  // a tenth of a second, with room for a busy machine
    gestor->unirLector();  // a second join does nothing
    EXPECT_TRUE(vaciarCola(*gestor).empty());
}

TEST_F(NetConnectionManagerTest, DestroyingAManagerWhoseReaderWasNotJoinedEndsTheProgram) {
    // This style runs the test again in a new process instead of continuing from a plain fork,
    // which would copy only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto gestor = std::make_shared<NetConnectionManager>(red.flujo, &red.cerrojo, 30, registro.manejador());
            gestor.reset();
        },
        "destroyed before its reader thread was joined");
}

// The program clock stands still at chosen times: silence is measured from the last message, and
// type 41 reaches the handler (never the queue) once it exceeds the ping interval plus 5 seconds.
TEST_F(NetConnectionManagerTest, SilenceLongerThanThePingIntervalPlusFiveSecondsGivesType41) {
    struct RelojFijo {
        // Runs even when an assertion leaves the test early, so the fixed clock does not leak into
        // later tests. It is declared before the reader and therefore destroyed after it.
        ~RelojFijo() { platform::setFakeProgramClock(std::nullopt); }
    } restaurar;
    platform::setFakeProgramClock(1'000'000);
    // An interval of 2 seconds gives a limit of 2000 + 5000 = 7000 ms, so a ping received at
    // 1,000,000 is still in time at 1,007,000 and late from 1,007,001.
    LectorPrueba lector(red.flujo, red.cerrojo, registro.manejador(), 2);
    ASSERT_TRUE(esperarQue([&] { return registro.inactivas() >= 2; }));  // nothing received yet: no silence

    enviarYSincronizar(red, registro, {});  // one ping, received at 1,000,000
    EXPECT_EQ(lector->ultimaRecepcion.load(), 1'000'000u);
    platform::setFakeProgramClock(1'007'000);  // exactly the limit: still idle calls
    const int inactivas = registro.inactivas();
    // Two more calls are needed because the first may have begun before the clock was moved; the
    // second surely saw the new time.
    ASSERT_TRUE(esperarQue([&] { return registro.inactivas() >= inactivas + 2; }));
    EXPECT_EQ(registro.tipos(), std::vector<TipoNetAccion>{tipos::ACCION_PING});

    platform::setFakeProgramClock(1'007'001);
    // The ping and two timeouts: the report is repeated while the silence lasts.
    ASSERT_TRUE(esperarQue([&] { return registro.tipos().size() >= 3; }));
    const std::vector<NetAccion> vistos = registro.recibidos();
    for (std::size_t i = 1; i < vistos.size(); ++i) {
        EXPECT_EQ(vistos[i].tipo(), tipos::ACCION_PING_TIMEOUT);
        EXPECT_EQ(vistos[i].numeroPartida(), -2);
    }
    MessageData mensaje;
    // The handler did not consume type 41, and still it is not queued. The reader also keeps
    // running, unlike after a lost connection.
    EXPECT_FALSE(lector->esperarMensaje(0, mensaje));
    EXPECT_FALSE(lector->lectorTerminado());
}

}  // namespace
