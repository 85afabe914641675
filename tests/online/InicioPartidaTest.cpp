// The match start on the reader thread of a client logged in to the game-server stand-in, the
// other players scripted by the stand-in: the answer to its ping, the start record, the match
// hash and its verdict, the configuration block, a resumed match's state, and every way the start
// can fail.
#include "online/PartidaEnLinea.h"
#include "online/standin/InicioPartidaPrueba.h"

#include "foundation/ValueDigest.h"
#include "players/MatchCompetitor.h"

using namespace cuevora::test;
using namespace std::chrono_literals;

namespace {

// Copies the user record into a byte vector, the form in which EquipoInicioPrueba takes its users.
std::vector<std::uint8_t> bytesUsuario(const DatosUsuarioSala& u) { return {u.bytes.begin(), u.bytes.end()}; }

// Fixture for a start played from both ends: iniciarPartida() acts the server side on the test
// thread from ajustes_, while the client answers on its reader thread and esperarInicio() waits on
// a third. Each test changes ajustes_ before the start is played, and oyente_ collects the events
// raised meanwhile.
class InicioPartidaTest : public PartidaEnLineaPrueba {
protected:
    void SetUp() override {
        PartidaEnLineaPrueba::SetUp();
        juego_.hashReal = true;
        juego_.addListener(&oyente_);
        // Starts from a state other than ESPERANDO_INICIO, so that seeing that state later proves
        // the start moved the game there.
        juego_.estado.store(estadoJuego::CARGANDO);
        // An accepted start leaves this 12 in numeroPartidaActual, whereas an unanswered or
        // refused one leaves NUMERO_PARTIDA.
        ajustes_.registro.numeroPartida = 12;
        // One user on the first side and three on the second, so a single record covers both an
        // individual competitor and a team whose member order can be checked.
        ajustes_.registro.equipos = {EquipoInicioPrueba{"local", "", {bytesUsuario(registroJugador(LOCAL))}},
                                     EquipoInicioPrueba{"visitors", "", {bytesUsuario(registroJugador(RIVAL)),
                                                                   bytesUsuario(registroJugador(1300)),
                                                                   bytesUsuario(registroJugador(1301))}}};
        ajustes_.configuracion = {5, 6};
    }
    // The listener is a member of this class and is destroyed before the base part that holds
    // juego_, so it has to be unregistered first.
    void TearDown() override { juego_.removeListener(&oyente_); }

    // The Model thread's wait for a start, a view acknowledging the state it hands over.
    std::future<bool> esperarInicio() {
        // Runs apart from the test thread, which must meanwhile play the server. An exception
        // thrown by the wait is stored in the future and comes out of get(), which the closed-line
        // test relies on.
        return std::async(std::launch::async, [this] {
            std::atomic<bool> fin{false};
            std::thread vista([&] {
                while (!fin.load()) {
                    // The flag is set before the state is confirmed, so a wait released by that
                    // confirmation already finds it true.
                    if (juego_.getEstado() == estadoJuego::ESPERANDO_INICIO && !juego_.senalVista.estaActivo()) {
                        vistoEsperandoInicio_.store(true);
                        juego_.confirmarEstado();
                    }
                    std::this_thread::sleep_for(2ms);
                }
            });
            // Stops and joins the view thread on every way out, including an exception from the
            // wait; destroying a joinable std::thread would call std::terminate. It is declared
            // after fin and vista, so it is destroyed before the two objects it refers to.
            struct Union {
                std::atomic<bool>& fin;
                std::thread& hilo;
                ~Union() {
                    fin.store(true);
                    hilo.join();
                }
            } union_{fin, vista};
            return juego_.esperarInicioPartida();
        });
    }
    // The wait's outcome (motivoSalida) once the handler has written it.
    std::int32_t motivo() {
        std::lock_guard<std::mutex> g(juego_.cerrojoSalida);
        return juego_.motivoSalida;
    }
    // Counts the events of one type under the listener's lock, as they may still be arriving from
    // another thread.
    std::size_t eventos(std::int32_t tipo) {
        std::lock_guard<std::mutex> g(oyente_.cerrojo);
        return static_cast<std::size_t>(std::count_if(oyente_.eventos.begin(), oyente_.eventos.end(),
                                                      [&](const EventoTurno& e) { return e.tipo() == tipo; }));
    }
    // The match hash computed here from the content digests and the competitors.
    std::string hashEsperado() {
        // The order is part of the result: table, cloth, balls, venue. Their digests are joined
        // and hashed once, then the competitors' digests are appended to that hash in list order
        // and the whole is hashed again.
        std::string contenido = contenidoPool().mesa.getHash() + contenidoPool().mesa.tapete->getHash() +
                                juego_.bolas->getHash() + venue_.getHash();
        std::string texto = md5Hex(contenido);
        std::lock_guard<std::mutex> g(juego_.cerrojoCompetidores);
        for (const Jugador* j : juego_.jugadores) texto += j->getHash();
        return md5Hex(texto);
    }

    Oyente oyente_;
    AjustesInicioPrueba ajustes_;
    std::atomic<bool> vistoEsperandoInicio_{false};
};

}  // namespace

TEST_F(InicioPartidaTest, APingWhileNoStartIsAwaitedIsAnsweredSixteenAndNothingMoreIsRead) {
    // With no wait pending the answer is 16 instead of 15, the exchange stops before any hash, and
    // the record's number 12 is not taken over.
    juego_.esperandoInicio.store(false);
    arrancarLector();
    const auto clientes = iniciarPartida({*servidor}, ajustes_);
    EXPECT_EQ(clientes[0].respuesta, 16);
    EXPECT_EQ(clientes[0].hash, "");
    EXPECT_EQ(motivo(), 0);
    EXPECT_EQ(juego_.numeroPartidaActual.load(), NUMERO_PARTIDA);
    // The line goes on: a state query is answered.
    ASSERT_TRUE(servidor->enviarMensaje(MensajeServidor::nuevo(25)));
    const auto respuesta = servidor->esperarMensaje();
    ASSERT_TRUE(respuesta);
    EXPECT_EQ(respuesta->tipo(), 26);
}

TEST_F(InicioPartidaTest, AnAwaitedStartReadsTheRecordAgreesTheHashAndHandsOverStateNine) {
    // A computer-player mark in the record is not honoured online.
    ajustes_.registro.equipos[1].usuarios[1][DatosUsuarioSala::MARCA_IA] = 1;
    ajustes_.registro.textoA = "Final";
    ajustes_.registro.textoB = "Best of 3";
    // Left over on purpose: the start must clear it, since this match is not a resumed one.
    juego_.registroInicio = std::make_shared<ByteVector>(ByteVector{1, 2, 3});
    arrancarLector();
    auto espera = esperarInicio();
    const auto clientes = iniciarPartida({*servidor}, ajustes_);
    ASSERT_EQ(espera.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(espera.get());

    EXPECT_EQ(clientes[0].respuesta, 15);
    EXPECT_EQ(clientes[0].veredicto, 0u);
    EXPECT_EQ(juego_.numeroPartidaActual.load(), 12);
    EXPECT_EQ(juego_.textoPartidoA, "Final");
    EXPECT_EQ(juego_.textoPartidoB, "Best of 3");
    EXPECT_FALSE(juego_.registroInicio);
    EXPECT_EQ(juego_.bloqueConfiguracion, (std::vector<std::uint32_t>{5, 6}));
    EXPECT_EQ(eventos(17), 1u);
    {
        // The block releases the lock before hashEsperado() below takes the same mutex, which is
        // not recursive and would deadlock.
        std::lock_guard<std::mutex> g(juego_.cerrojoCompetidores);
        ASSERT_EQ(juego_.jugadores.size(), 2u);
        EXPECT_TRUE(juego_.jugadores[0]->esJugadorIndividual());
        EXPECT_EQ(juego_.jugadores[0]->getUid(), LOCAL);
        EXPECT_FALSE(juego_.jugadores[1]->esJugadorIndividual());
        EXPECT_EQ(juego_.jugadores[1]->getNombre(), "visitors");
        ASSERT_EQ(juego_.jugadores[1]->getNumMiembros(), 3);
        for (int i = 0; i < 3; ++i) {
            // Members keep the order of the record. At i = 1 this is 1300, the user given the
            // computer-player mark above, who must still be remote.
            EXPECT_EQ(juego_.jugadores[1]->getMiembro(i)->getUid(), std::vector<std::uint32_t>({RIVAL, 1300, 1301})[i]);
            EXPECT_TRUE(juego_.jugadores[1]->getMiembro(i)->isRemoto());
        }
    }
    // The expected value is computed from the competitors as they stand after the start, so the
    // hash sent must cover the line-up taken from the record.
    EXPECT_EQ(clientes[0].hash, hashEsperado());
    EXPECT_TRUE(vistoEsperandoInicio_.load());
}

TEST_F(InicioPartidaTest, TheHashCoversTheContentAndTheCompetitorsInOrder) {
    // A player's digest covers its cues: the rival carries one more than the local player.
    Porra* porra = nullptr;
    // The loop does not stop at a match, so the last butt with its own shaft is used.
    for (const auto& p : catalogoTacos().porras)
        if (p->ownShaft) porra = p.get();
    ASSERT_TRUE(porra);
    juego_.jugadores[1]->agregarTaco(porra, nullptr, 3.0);
    // Without this difference, swapping the two players would leave the hash unchanged and the
    // last check would prove nothing.
    ASSERT_NE(juego_.jugadores[0]->getHash(), juego_.jugadores[1]->getHash());
    const std::string ab = juego_.calcularHashPartida();
    EXPECT_EQ(ab, hashEsperado());
    EXPECT_EQ(ab.size(), 32u);
    {
        std::lock_guard<std::mutex> g(juego_.cerrojoCompetidores);
        std::swap(juego_.jugadores[0], juego_.jugadores[1]);
    }
    EXPECT_NE(juego_.calcularHashPartida(), ab);
}

TEST_F(InicioPartidaTest, ADifferingHashRefusesTheStartAndTheWaitEnds) {
    // Has the 32 characters of a real hash, so only its value differs.
    ajustes_.hashGuionizado = std::string(32, 'a');
    arrancarLector();
    auto espera = esperarInicio();
    const auto clientes = iniciarPartida({*servidor}, ajustes_);
    ASSERT_EQ(espera.wait_for(30s), std::future_status::ready);
    // A refusal ends the wait with false, not with an exception as a lost line does.
    EXPECT_FALSE(espera.get());
    EXPECT_EQ(clientes[0].veredicto, 1u);
    EXPECT_EQ(eventos(17), 0u);
}

TEST_F(InicioPartidaTest, ALineClosedAfterTheAnswerFailsTheWaitWithAConnectionError) {
    ajustes_.cerrarTrasRespuesta = true;
    arrancarLector();
    auto espera = esperarInicio();
    const auto clientes = iniciarPartida({*servidor}, ajustes_);
    EXPECT_EQ(clientes[0].respuesta, 15);
    ASSERT_EQ(espera.wait_for(30s), std::future_status::ready);
    try {
        espera.get();
        ADD_FAILURE() << "the wait did not fail";
    } catch (const connection_error& e) {
        // The expected text is passed through the same exception type, so anything its constructor
        // adds is on both sides of the comparison.
        EXPECT_STREQ(e.what(), connection_error(juego_.textosMisc.getText(24)).what());
    }
}

TEST_F(InicioPartidaTest, BadStartRecordsAreRefusedBeforeAnythingIsSetUp) {
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        std::int32_t motivo;  // 2 a connection error, 5 a refused start
    };
    const std::vector<std::uint8_t> bien = ajustes_.registro.codificar();
    // The lambdas run in the loop, not here, and they build on each other: the first case needs
    // bytesRegistro still empty, and the later ones overwrite it.
    const std::vector<Caso> casos = {
        {"longer than the cap", [&] { juego_.maximoDatosRecibidos = static_cast<std::uint32_t>(bien.size() - 1); }, 2},
        {"a byte past its end",
         [&] {
             ajustes_.bytesRegistro = bien;
             ajustes_.bytesRegistro.push_back(0);
         },
         5},
        {"cut short", [&] { ajustes_.bytesRegistro.assign(bien.begin(), bien.end() - 10); }, 5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        c.preparar();
        std::unique_lock<std::mutex> g(juego_.cerrojoConexion);
        // The announced length matches the bytes sent. For a good record of n bytes the cases
        // announce n, n + 1 and n - 10, so the last two can fail only on the record's content, not
        // on its framing.
        ASSERT_TRUE(servidor->enviar(u32(static_cast<std::uint32_t>(
            ajustes_.bytesRegistro.empty() ? bien.size() : ajustes_.bytesRegistro.size()))));
        // For the cap case only the length is sent: the client must refuse on that alone, and no
        // unread bytes are left on the line for the next case.
        if (c.motivo == 5) ASSERT_TRUE(servidor->enviar(ajustes_.bytesRegistro));
        if (c.motivo == 2) {
            EXPECT_THROW(juego_.iniciarPartidaOnline(g), connection_error);
        } else {
            // Handlers are tried in order, so a connection_error is told apart before the
            // std::runtime_error handler is reached.
            try {
                juego_.iniciarPartidaOnline(g);
                ADD_FAILURE() << "accepted";
            } catch (const connection_error&) {
                ADD_FAILURE() << "taken as a connection error";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("The match-start record cannot be read"), std::string::npos);
            }
        }
        EXPECT_EQ(juego_.numeroPartidaActual.load(), NUMERO_PARTIDA);
        EXPECT_FALSE(servidor->esperarMensaje(100ms));  // no hash went out
        // Undoes the first case's cap of n - 1; otherwise the next record, n + 1 bytes long, would
        // be refused for its length and not for its extra byte.
        juego_.maximoDatosRecibidos = 1u << 20;
    }
}

TEST_F(InicioPartidaTest, AResumedMatchEchoesResultRequestsAndKeepsTheStateThatFollows) {
    ajustes_.registro.modoInicio = 0;
    arrancarLector();
    auto espera = esperarInicio();
    const auto clientes = iniciarPartida({*servidor}, ajustes_);
    ASSERT_EQ(clientes[0].veredicto, 0u);
    std::vector<MensajeServidor> peticiones;
    for (std::uint32_t i = 0; i < 3; ++i) {
        MensajeServidor m = MensajeServidor::nuevo(24);
        // Each request carries its own index, so the comparison below catches an echo that is
        // altered or out of order.
        m.poner(8, 4, i);
        peticiones.push_back(m);
        ASSERT_TRUE(servidor->enviarMensaje(m));
    }
    // The state message follows the requests and completes the resumed start; its attachment is
    // what must end up in registroInicio.
    MensajeServidor estado = MensajeServidor::nuevo(30);
    estado.adjunto = {9, 8, 7, 6};
    ASSERT_TRUE(servidor->enviarMensaje(estado));
    const auto ecos = servidor->esperarMensajes(3);
    ASSERT_EQ(ecos.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(ecos[i].bytes, peticiones[i].bytes);
    ASSERT_EQ(espera.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(espera.get());
    ASSERT_TRUE(juego_.registroInicio);
    EXPECT_EQ(*juego_.registroInicio, (ByteVector{9, 8, 7, 6}));
}

TEST_F(InicioPartidaTest, AFailedHashWriteIsAConnectionErrorWithItsText) {
    romperEscritura();
    std::lock_guard<std::mutex> g(juego_.cerrojoConexion);
    try {
        juego_.intercambiarHashPartidaReal();
        ADD_FAILURE() << "no error";
    } catch (const connection_error& e) {
        EXPECT_STREQ(e.what(), connection_error("Match hash sending error\n").what());
    }
}

TEST_F(InicioPartidaTest, AFailedVerdictReadIsAConnectionErrorWithItsText) {
    // The verdict never comes: the stand-in closes the line once the hash is in.
    {
        // The exchange blocks this thread, so the server side runs on another. It closes only
        // after the hash has come in, which places the failure on the read and not on the write.
        auto cierre = std::async(std::launch::async, [this] {
            const auto hash = servidor->esperarMensaje(20s);
            servidor->cerrar();
            return hash.has_value();
        });
        std::lock_guard<std::mutex> g(juego_.cerrojoConexion);
        try {
            juego_.intercambiarHashPartidaReal();
            ADD_FAILURE() << "no error";
        } catch (const connection_error& e) {
            EXPECT_STREQ(e.what(), connection_error("Match hash reception error\n").what());
        }
        // True means the hash did arrive; a timeout would also have closed the line, but without
        // showing that the write had succeeded.
        EXPECT_TRUE(cierre.get());
    }
}
