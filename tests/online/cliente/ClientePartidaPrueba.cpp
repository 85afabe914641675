// A client of the online tests in a process of its own: one match manager of the real library,
// launched for the game-server stand-in's room, with its real model loop and a headless view.
// The view acknowledges every state handed to it (writing "estado" and the state to its log),
// reads the frames so that shot events reach the rules, finishes every running shot at once
// and wakes the match. After every turn it writes the game, the shot and the digest of the
// match state to its log; an error shown, "error" and its text. In a whole match it also writes
// the whole state image behind each digest, with the sizes of its blocks, to "imagenes.txt"
// beside its log, so that a test can name the block in which two sides differ.
//
// With a number of shots, the local player fires forced shots taken from a fixed table of turns
// and speeds; after that many shots the client writes the balls after the last shot and "fin"
// and stops waking the match. With 0 shots it plays the whole match: each shot turns the cue as
// the player's cue control does, aiming the cue ball at the ghost ball of the best pocket
// candidate for the rules' target ball, or straight at the target without one, and a side that
// has played 80 shots in one game concedes it. At the end
// of the series it writes "replay" and the number of shots of the saved replay (its replays go
// to the folder given); after leaving the room (state 16, then 1) it ends.
//
// A user of type 1 only watches: it never shoots, and its log has the same turns as the players'.
// Given a chat text, a player sends it to the room once its match has played two shots (and
// writes "envio chat", or "envio chat rechazado" when it was refused). Every
// client writes each chat text it holds whole, once: "chat", the sender's id and the text.
//
// It ends on SIGTERM, when its model loop ends, or after leaving the room in a whole match.
//
// Arguments: authority file, shots, log file, profile folder, replay folder or "-", chat text or
// "-", then the launch options of the online client ("--server", "--port", "--room_id",
// "--online_player", "--online_pass", "--user_type"), read as the client reads them.
#include "app/LineaComandos.h"
#include "foundation/ElementoJuego.h"
#include "match/JuegoBillar.h"
#include "match/PartidaBillar.h"
#include "match/Replay.h"
#include "online/RegistrosSesion.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "rules/AIPlayer.h"
#include "rules/ReglasBillar.h"
#include "support/CatalogoTacos.h"
#include "support/ContenidoMesa.h"
#include "support/IdiomaActual.h"
#include "support/PartidaPrueba.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace cuevora::test;
using namespace std::chrono_literals;

namespace {

volatile std::sig_atomic_t terminar = 0;

void alTerminar(int) { terminar = 1; }

struct Disparo {
    float giro;       ///< degrees the cue turns before the shot
    double velocidad; ///< m/s
};

// The shots, taken in turn by whichever client is to shoot.
constexpr std::array<Disparo, 8> kDisparos{{{0.0f, 6.0},  {7.0f, 2.5}, {-13.0f, 3.0}, {21.0f, 1.8},
                                            {-4.0f, 4.0}, {33.0f, 2.2}, {-41.0f, 3.5}, {11.0f, 1.5}}};

// The whole match's shots: through a pocket at this speed, straight at the target at the other.
constexpr double kVelocidadTronera = 3.0;
constexpr double kVelocidadDirecta = 2.5;
// A side that has played this many shots in one game concedes it.
constexpr int kTirosConcesion = 80;
constexpr std::int32_t kMotivoConcesion = 3;

// The number of the ball the cue ball is to hit: the rules' target ball when it is a ball in
// play other than the cue ball, else the nearest such ball (the 8 last); -1 without any.
std::int32_t bolaObjetivo(ReglasBillar& reglas, const RackBolas& bolas) {
    const std::int32_t blanca = static_cast<std::int32_t>(bolas.cueBallIndex);
    const std::int32_t n = static_cast<std::int32_t>(bolas.balls.size());
    const std::int32_t objetivo = reglas.getBolaObjetivo();
    if (objetivo >= 0 && objetivo < n && objetivo != blanca && bolas.balls[static_cast<std::size_t>(objetivo)].estaEnJuego())
        return objetivo;
    const Vector3d desde = bolas.balls[static_cast<std::size_t>(blanca)].position;
    std::int32_t mejor = -1;
    double distancia = std::numeric_limits<double>::max();
    for (std::int32_t i = 0; i < n; ++i) {
        const Bola& b = bolas.balls[static_cast<std::size_t>(i)];
        if (i == blanca || !b.estaEnJuego()) continue;
        const double dx = b.position.x - desde.x, dy = b.position.y - desde.y;
        // The 8 only when nothing else is left.
        const double d = std::hypot(dx, dy) + (i == 8 ? 1000.0 : 0.0);
        if (d < distancia) {
            distancia = d;
            mejor = i;
        }
    }
    return mejor;
}

// The aim (degrees) and speed of the whole match's shot for the balls as they stand.
Disparo elegirDisparo(ReglasBillar& reglas, const RackBolas& bolas, const Mesa& mesa) {
    const std::int32_t objetivo = bolaObjetivo(reglas, bolas);
    if (objetivo < 0 || bolas.cueBallIndex >= bolas.balls.size()) return {0.0f, kVelocidadDirecta};
    const Bola& blanca = bolas.balls[bolas.cueBallIndex];
    const Bola& bola = bolas.balls[static_cast<std::size_t>(objetivo)];
    AIPlayer::ListaCandidatos candidatos;
    const Vector3d posicionBlanca = blanca.position;
    AIPlayer::generarCandidatosTronera(candidatos, bola, bolas, mesa, &posicionBlanca);
    if (!candidatos.empty())
        return {static_cast<float>(AIPlayer::anguloHacia(blanca.position, candidatos.front()->fantasma)),
                kVelocidadTronera};
    return {static_cast<float>(AIPlayer::anguloHacia(blanca.position, bola.position)), kVelocidadDirecta};
}

std::string hex(const ByteVector& bytes) {
    std::ostringstream s;
    s << std::hex << std::setfill('0');
    for (std::uint8_t b : bytes) s << std::setw(2) << static_cast<int>(b);
    return s.str();
}

class Cliente {
public:
    Cliente(OnlineLaunchParams parametros, const std::filesystem::path& autoridad, std::size_t tiros, const std::string& registro,
            const std::string& carpetaPerfiles, const std::string& carpetaReplays, std::string chat)
        : juego(parametros), tirosPedidos(tiros), partidoEntero(tiros == 0), textoChat(std::move(chat)), log(registro),
          imagenes(std::filesystem::path(registro).parent_path() / "imagenes.txt") {
        juego.carpetaPerfiles = std::filesystem::path(carpetaPerfiles).wstring();
        if (!carpetaReplays.empty()) {
            juego.carpetaReplays = std::filesystem::path(carpetaReplays).wstring();
            juego.recordReplay.store(true);
            juego.autoSaveReplay.store(true);
            juego.maxReplayShots.store(100000);
        }
        juego.ajustesConexion.autoridad = autoridad;
        juego.ajustesConexion.constanteCliente = constante();
        juego.catalogoJugadores = &perfiles;
        auto& cat = juego.catalogosReplay;
        cat.escenarios = {&venue};
        cat.mesas = {&contenidoPool().mesa};
        cat.tapetes = {&contenidoPool().tapete};
        cat.juegosBolas = {&bolas};
        cat.reglas = {&reglas};
        for (auto& p : catalogoTacos().porras) cat.porras.push_back(p.get());
        for (auto& f : catalogoTacos().flechas) cat.flechas.push_back(f.get());
    }

    int ejecutar() {
        std::thread modelo([this] { juego.bucleModelo(); });
        while (!terminar && !salaDejada && juego.getEstado() != estadoJuego::FIN_MODELO) {
            vista();
            std::this_thread::sleep_for(2ms);
        }
        juego.abortar();
        modelo.join();
        juego.cerrarConexion();
        const std::string error = juego.getTextoError();
        if (!error.empty()) std::cerr << "client: " << error << '\n';
        return 0;
    }

private:
    // One pass of the view.
    void vista() {
        static const std::set<EstadoJuego> confirmables = {1, 3, 7, 9, 10, 12, 14, 16};
        const EstadoJuego e = juego.getEstado();
        if (e == estadoJuego::CARGANDO && juego.esperandoInicio.load() && !enSala) {
            enSala = true;
            escribir("sala");
        }
        if (e == estadoJuego::ERROR_VISIBLE && !errorAnotado) {
            errorAnotado = true;
            escribir("error " + juego.getTextoError());
        }
        // The model writes a code and lowers the flag in one step: the code read once the flag
        // is seen down is the one to acknowledge (read before, it may be the previous code).
        if (!juego.senalVista.estaActivo()) {
            if (const EstadoJuego pendiente = juego.getEstado(); confirmables.count(pendiente)) {
                alConfirmar(pendiente);
                juego.confirmarEstado();
            }
        }
        anotarChat();
        const std::shared_ptr<PartidaBillar> p = juego.getPartida();
        if (!p) return;
        if (e != estadoJuego::JUGANDO) {
            // The game's last turn may end the game before a pass saw it in play: it is noted
            // all the same, from the match it was played in.
            if (p.get() == partidaVista && !p->senalVista.estaActivo()) anotarTurnoPendiente(*p);
            return;
        }
        if (!textoChat.empty() && !chatEnviado && p->numeroTiro.load() >= 2) {
            chatEnviado = true;
            escribir(juego.enviarDatosChat(textoChat) ? "envio chat" : "envio chat rechazado");
        }
        SimData datos;
        try {
            juego.obtenerSimData(datos);
        } catch (const std::exception&) {
        }
        // The running shot ends at once: in a whole match through the controls, once per shot
        // (each change of the time scale is an event of the shot that the view must take
        // before the shot can end, so asking on every pass would keep the shot open).
        if (partidoEntero) {
            const bool enCurso = p->getSimulador().getAnillo().estaActivo();
            if (enCurso && !saltado && p->getFaseTurno() == faseTurno::TIRO_EN_CURSO) {
                juego.acelerarTiro();
                saltado = true;
            }
            if (!enCurso) saltado = false;
        } else {
            saltarMuestraTiro(*p, saltado);
        }
        if (p.get() != partidaVista) {
            partidaVista = p.get();
            tiroVisto = 0;
            disparado = -1;
        }
        const FaseTurno fase = p->getFaseTurno();
        const int tiro = p->numeroTiro.load();
        if (!terminado && juego.esTurnoLocal() && disparado != tiro &&
            (fase == faseTurno::APUNTANDO || fase == faseTurno::COLOCACION)) {
            if (partidoEntero && tiro >= kTirosConcesion) {
                // A game that goes on too long is conceded, which the other side also sees.
                if (concedida != p.get() && juego.terminarPartida(kMotivoConcesion, true)) {
                    concedida = p.get();
                    escribir("concede " + std::to_string(static_cast<int>(p->indiceJuego)));
                }
            } else {
                if (partidoEntero)
                    dispararElegido(*p);
                else
                    disparar(*p);
                disparado = tiro;
            }
        }
        if (!p->senalVista.estaActivo()) {
            // The match waits for the view: after a turn, its state has been exchanged.
            anotarTurnoPendiente(*p);
            if (!terminado) juego.despertarPartida();
        }
    }

    void anotarTurnoPendiente(PartidaBillar& p) {
        const int tiro = p.numeroTiro.load();
        if (tiro <= tiroVisto) return;
        tiroVisto = tiro;
        anotarTurno(p);
    }

    void disparar(PartidaBillar& p) {
        const Disparo& d = kDisparos[disparos++ % kDisparos.size()];
        juego.moverTaco(d.giro, true, false);
        p.velocidadForzada.store(d.velocidad);
        p.tiroForzado.exchange(1);
        p.senalApunte.activar();
    }

    // The whole match's shot: the cue turned from where it points to the chosen aim.
    void dispararElegido(PartidaBillar& p) {
        Disparo d{0.0f, kVelocidadDirecta};
        double actual = 0.0;
        {
            std::lock_guard<std::mutex> g(juego.cerrojoBolas);
            if (juego.bolas && p.getJugadorActual()) {
                d = elegirDisparo(p.getReglas(), *juego.bolas, p.getMesa());
                if (const std::shared_ptr<Taco> taco = p.getJugadorActual()->getTacoActual()) actual = taco->direction;
            }
        }
        double giro = std::fmod(static_cast<double>(d.giro) - actual, 360.0);
        if (giro > 180.0) giro -= 360.0;
        if (giro < -180.0) giro += 360.0;
        // Turned as the player's cue control turns it: re-adjusted, so that the match calls ball
        // and pocket for the final aim. The shot carries those calls; without them the other
        // side would make its own calls for the received aim and judge the shot differently.
        juego.moverTaco(static_cast<float>(giro), true, true);
        p.velocidadForzada.store(d.velocidad);
        p.tiroForzado.exchange(1);
        p.senalApunte.activar();
    }

    // What the view notes when it acknowledges state `e`.
    void alConfirmar(EstadoJuego e) {
        escribir("estado " + std::to_string(static_cast<int>(e)));
        if (e == estadoJuego::FIN_SERIE && partidoEntero) {
            std::int32_t tiros = -1;
            if (const std::shared_ptr<Replay> r = juego.replay) tiros = r->getNumTiros();
            escribir("replay " + std::to_string(tiros));
            finSerie = true;
        }
        if (e == estadoJuego::SALIENDO_SALA) saliendo = true;
        if (e == estadoJuego::INACTIVO && saliendo && finSerie) salaDejada = true;
    }

    void anotarTurno(PartidaBillar& p) {
        const std::string digesto = PartidaBillar::digestoEstado(p.getEstadoLocal());
        escribir("tiro " + std::to_string(static_cast<int>(p.indiceJuego)) + " " + std::to_string(tiroVisto) + " " +
                 digesto);
        if (partidoEntero) anotarImagen(p);
        if (partidoEntero || ++tirosAnotados < tirosPedidos) return;
        ByteVector bolasFinales;
        {
            std::lock_guard<std::mutex> g(juego.cerrojoBolas);
            p.bolasDespuesTiro.serialize(bolasFinales);
        }
        escribir("bolas " + hex(bolasFinales));
        escribir("fin");
        terminado = true;
    }

    // The whole image behind the digest, with the sizes of its blocks (match result, balls
    // after and before the shot, rules), to a file of its own: when the two sides' digests
    // differ, the first differing byte names the block.
    void anotarImagen(PartidaBillar& p) {
        ByteVector resultado, despues, antes, reglas;
        {
            std::lock_guard<std::mutex> g(juego.cerrojoBolas);
            if (juego.resultado) serializeEmbedded(resultado, *juego.resultado);
            serializeEmbedded(despues, p.bolasDespuesTiro);
            serializeEmbedded(antes, p.bolasAntesTiro);
        }
        serializeEmbedded(reglas, p.getReglas());
        imagenes << static_cast<int>(p.indiceJuego) << ' ' << tiroVisto << ' ' << resultado.size() << ' '
                 << despues.size() << ' ' << antes.size() << ' ' << reglas.size() << ' ' << hex(p.getEstadoLocal())
                 << std::endl;
    }

    // Every chat text held whole that was not written yet.
    void anotarChat() {
        std::vector<ChatMessage> nuevos;
        {
            std::lock_guard<std::mutex> g(juego.cerrojoChat);
            nuevos = juego.chatLocal.getMensajes(ultimoChat);
        }
        for (const ChatMessage& m : nuevos) {
            ultimoChat = std::max(ultimoChat, m.id);
            if (m.tipo == 1) escribir("chat " + std::to_string(m.idRemitente) + " " + m.texto);
        }
    }

    void escribir(const std::string& linea) {
        log << linea << std::endl;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        std::cout << ms.count() << " ms: " << linea << std::endl;
    }

    ElementoJuego venue{"Harbour Club", {}};
    RackBolas bolas = contenidoPool().bolas;
    Reglas8BallPrueba reglas;
    ListaCatalogo<Jugador> perfiles;
    JuegoBillar juego;
    std::size_t tirosPedidos;
    bool partidoEntero;
    std::string textoChat;
    bool chatEnviado = false;
    std::int32_t ultimoChat = 0;
    std::ofstream log;
    std::ofstream imagenes;
    std::chrono::steady_clock::time_point inicio = std::chrono::steady_clock::now();
    bool enSala = false;
    bool errorAnotado = false;
    bool saltado = false;
    const PartidaBillar* partidaVista = nullptr;
    int tiroVisto = 0;
    int disparado = -1;
    std::size_t disparos = 0;
    std::size_t tirosAnotados = 0;
    bool terminado = false;
    const PartidaBillar* concedida = nullptr;
    bool finSerie = false;
    bool saliendo = false;
    bool salaDejada = false;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> argumentos(argv, argv + argc);
    bool valido = true;
    const std::optional<OnlineLaunchParams> parametros = argc > 7 ? leerOpcionesPartida(argumentos, valido) : std::nullopt;
    if (!parametros || !valido) {
        std::cerr << "usage: " << argv[0]
                  << " authority shots log profiles replays|- chat|- --server S --port P --room_id R"
                     " --online_player U --online_pass W --user_type T\n";
        return 2;
    }
    struct sigaction accion {};
    accion.sa_handler = alTerminar;
    sigaction(SIGTERM, &accion, nullptr);

    WorkFolderScope carpetaTrabajo(contentDir() / "bin");
    IdiomaActual idioma("en");
    const auto opcional = [](const std::string& a) { return a == "-" ? std::string() : a; };
    Cliente cliente(*parametros, argumentos[1], static_cast<std::size_t>(std::stoul(argumentos[2])), argumentos[3],
                    argumentos[4], opcional(argumentos[5]), opcional(argumentos[6]));
    return cliente.ejecutar();
}
