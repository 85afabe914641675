// Two clients, each a program of the tests in a process of its own with its own home folder,
// log in to the game-server stand-in's room, are started in one match by the stand-in and play
// eight-ball through its relay: every shot is a forced shot of the client whose turn the rules
// give, simulated by the other from the shot it receives; after every shot both clients build
// the match state and compare its digest through the relay. Two processes, because the rules'
// generator, the physics generator and the finer-physics flag are process-wide. One test plays
// a fixed number of shots; another plays a whole match to its end, reports its games, closes
// the series and leaves the room the stand-in closes; a third plays the same with a spectator
// in a third process, who follows every shot and reports nothing, while a player's chat text
// reaches every client whole.
#include "match/NetAccion.h"
#include "online/PartidaEnLinea.h"
#include "online/RegistrosSesion.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/InicioPartidaPrueba.h"
#include "online/standin/RelePrueba.h"
#include "online/standin/ServidorJuegoPrueba.h"
#include "players/DatosSalaJuego.h"
#include "players/MatchTimeoutCfg.h"
#include "support/BytesRegistro.h"
#include "support/ContenidoMesa.h"
#include "support/Esperas.h"
#include "support/PartidaPrueba.h"
#include "support/SalaPrueba.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using namespace cuevora::test;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kTiros = 30;
// The longest the clients may take for their shots once the match has started; a hang fails
// the test and the clients are killed. The sanitizer build takes two and a half minutes on an
// idle machine and several times that on a loaded one (each forced shot shows its stroke in
// real time), so the bound is generous.
constexpr std::chrono::minutes kLimite{15};
// The longest a whole match may take; past it the clients are killed and the test fails.
constexpr std::chrono::minutes kLimitePartido{10};
// The user id of the spectator.
constexpr std::uint32_t ESPECTADOR = 1209;

std::string leerArchivo(const std::filesystem::path& ruta) {
    std::ifstream f(ruta);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> lineas(const std::filesystem::path& ruta) {
    std::istringstream s(leerArchivo(ruta));
    std::vector<std::string> r;
    for (std::string l; std::getline(s, l);) r.push_back(l);
    return r;
}

// Where the state images of two clients first differ (each client's "imagenes.txt": per turn the
// game, the shot, the sizes of the match result, the balls after and before the shot and the
// rules state, then the image in hexadecimal, its digest last): the first turn whose digests
// differ and the block that holds the first differing byte.
std::string primeraDiferencia(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::vector<std::string> la = lineas(a), lb = lineas(b);
    for (std::size_t k = 0; k < std::min(la.size(), lb.size()); ++k) {
        std::istringstream sa(la[k]), sb(lb[k]);
        std::string juego, tiro, imagenA, imagenB;
        std::size_t tamanos[4] = {}, otros[4] = {};
        sa >> juego >> tiro >> tamanos[0] >> tamanos[1] >> tamanos[2] >> tamanos[3] >> imagenA;
        sb >> juego >> tiro >> otros[0] >> otros[1] >> otros[2] >> otros[3] >> imagenB;
        // The digest text and its NUL close the image: 33 bytes, 66 hexadecimal digits.
        const auto digesto = [](const std::string& h) { return h.size() < 66 ? h : h.substr(h.size() - 66); };
        if (digesto(imagenA) == digesto(imagenB)) continue;
        std::size_t i = 0;
        while (i < imagenA.size() && i < imagenB.size() && imagenA[i] == imagenB[i]) ++i;
        const std::size_t byte = i / 2;
        static const char* const nombres[] = {"match result", "balls after the shot", "balls before the shot",
                                              "rules state"};
        std::string bloque = "match record";
        std::size_t hasta = 0;
        for (std::size_t n = 0; n < 4; ++n) {
            hasta += tamanos[n];
            if (byte < hasta) {
                bloque = nombres[n];
                break;
            }
        }
        return "the states first differ after game " + juego + " shot " + tiro + ", at byte " + std::to_string(byte) +
               " (" + bloque + ")\n";
    }
    return {};
}

// One client program, started with its own HOME and XDG folders inside `carpeta`; its output
// goes to a file there. Killed by its process id if it is still running when this ends.
class ProcesoCliente {
public:
    /// `tiros` forced shots of the fixed table, or with 0 the whole match with its replays in
    /// the folder's "replays". A user of type 1 watches; a player given `chat` sends that text.
    ProcesoCliente(const std::filesystem::path& carpeta, std::uint16_t puerto, const std::filesystem::path& autoridad,
                   std::uint32_t uid, std::size_t tiros = kTiros, int tipoUsuario = 0, const std::string& chat = {})
        : carpeta_(carpeta) {
        std::filesystem::create_directories(carpeta_ / "home");
        std::filesystem::create_directories(carpeta_ / "perfiles");
        std::vector<std::string> entorno;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0) continue;
            entorno.push_back(v);
        }
        const std::string home = (carpeta_ / "home").string();
        entorno.push_back("HOME=" + home);
        entorno.push_back("XDG_CONFIG_HOME=" + home + "/.config");
        entorno.push_back("XDG_DATA_HOME=" + home + "/.local/share");
        entorno.push_back("XDG_CACHE_HOME=" + home + "/.cache");
        // The program's own values first, then the launch options of the online client.
        std::vector<std::string> palabras = {CLIENTE_PARTIDA_PROGRAM,
                                             autoridad.string(),
                                             std::to_string(tiros),
                                             registro().string(),
                                             (carpeta_ / "perfiles").string(),
                                             tiros == 0 ? replays().string() : "-",
                                             chat.empty() ? "-" : chat,
                                             "--server",
                                             "127.0.0.1",
                                             "--port",
                                             std::to_string(puerto),
                                             "--room_id",
                                             "5",
                                             "--online_player",
                                             std::to_string(uid),
                                             "--online_pass",
                                             "clave" + std::to_string(uid),
                                             "--user_type",
                                             std::to_string(tipoUsuario)};
        std::vector<char*> argv, envp;
        for (std::string& p : palabras) argv.push_back(p.data());
        argv.push_back(nullptr);
        for (std::string& v : entorno) envp.push_back(v.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t acciones;
        ::posix_spawn_file_actions_init(&acciones);
        const std::string salida = (carpeta_ / "salida.txt").string();
        ::posix_spawn_file_actions_addopen(&acciones, STDOUT_FILENO, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::posix_spawn_file_actions_adddup2(&acciones, STDOUT_FILENO, STDERR_FILENO);
        if (::posix_spawn(&pid_, argv[0], &acciones, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        ::posix_spawn_file_actions_destroy(&acciones);
    }
    ~ProcesoCliente() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ProcesoCliente(const ProcesoCliente&) = delete;
    ProcesoCliente& operator=(const ProcesoCliente&) = delete;

    bool iniciado() const { return pid_ > 0; }
    std::filesystem::path registro() const { return carpeta_ / "registro.txt"; }
    std::filesystem::path replays() const { return carpeta_ / "replays"; }
    std::filesystem::path imagenes() const { return carpeta_ / "imagenes.txt"; }
    std::vector<std::string> lineasRegistro() const { return lineas(registro()); }
    bool anoto(const std::string& linea) const {
        const auto l = lineasRegistro();
        return std::find(l.begin(), l.end(), linea) != l.end();
    }
    /// Its log and output, for a failure's message.
    std::string informe() const {
        return "--- log of " + carpeta_.filename().string() + ":\n" + leerArchivo(registro()) + "--- output:\n" +
               leerArchivo(carpeta_ / "salida.txt");
    }

    /// Asks the program to end (SIGTERM) and waits for it; its exit status, or -1 when it had
    /// to be killed or did not end normally.
    int terminar(std::chrono::milliseconds plazo) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int estado = 0;
        const bool fin = esperarQue([&] { return ::waitpid(pid_, &estado, WNOHANG) == pid_; }, plazo);
        if (!fin) return -1;
        pid_ = 0;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }

    /// Whether the program has ended (crashed or exited); its status is kept.
    bool termino() {
        if (pid_ <= 0) return true;
        int estado = 0;
        if (::waitpid(pid_, &estado, WNOHANG) != pid_) return false;
        pid_ = 0;
        salida_ = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
        return true;
    }
    /// Waits for the program to end by itself; its exit status, or -1 when it did not end
    /// normally within `plazo` (then it is killed).
    int esperarFin(std::chrono::milliseconds plazo) {
        if (!esperarQue([&] { return termino(); }, plazo)) return -1;
        return salida_;
    }

private:
    std::filesystem::path carpeta_;
    pid_t pid_ = 0;
    int salida_ = -1;
};

class PartidaDosClientesTest : public ::testing::Test {
protected:
    PartidaDosClientesTest() { autoridad_ = carpeta_.write("autoridad.pem", certificadosPrueba().autoridadPem); }

    // The room: the shipped pool content, the eight-ball rules, one set of two games; the
    // server's keep-alive far longer than the match.
    DatosSalaJuego registroSala() {
        ContenidoMesa& c = contenidoPool();
        DatosSalaJuego r = salaConContenido({reglas_.getIdentificador(), c.mesa.getIdentificador(),
                                             c.tapete.getIdentificador(), c.tapete.colours.front().getNombre(),
                                             c.bolas.getIdentificador(), "Harbour Club", 1, 2});
        poner(r.bytes, DatosSalaJuego::INTERVALO_PING, 600, 4);
        if (segundosReloj_ > 0) {
            MatchTimeoutCfg reloj;
            r.leerTemporizador(reloj);
            reloj.enabled = true;
            reloj.seconds = segundosReloj_;
            r.escribirTemporizador(reloj);
        }
        if (!datosSala_.empty()) ponerTexto(r.bytes, DatosSalaJuego::DATOS_SALA, datosSala_, DatosSalaJuego::ANCHO_DATOS_SALA);
        return r;
    }

    // A user's record as the room knows it: a player with a shipped cue and a nickname, which
    // places it in its team.
    static std::vector<std::uint8_t> usuario(std::uint32_t uid) {
        const DatosUsuarioSala u = registroJugador(uid);
        return {u.bytes.begin(), u.bytes.end()};
    }

    // The server's side of a client's log-in, room and user list: the two players of the room
    // (the client's own record first when it is one of them), then the spectator when the room
    // has one.
    void entrarEnSala(ConexionPrueba& c, std::uint32_t uid, bool conEspectador = false) {
        ASSERT_TRUE(c.esperarBytes(77, 60s));
        ASSERT_TRUE(c.enviar(u32(0)));
        ASSERT_TRUE(c.enviar(usuario(uid)));
        ASSERT_TRUE(c.enviar(registroSala().bytes));
        // The room is loaded: the ready word.
        ASSERT_EQ(c.esperarBytes(4, 120s), std::optional(u32(0)));
        std::vector<std::uint8_t> lista = u32(2);
        for (std::uint8_t b : u32(conEspectador ? 1 : 0)) lista.push_back(b);
        std::vector<std::uint32_t> usuarios = {uid == RIVAL ? RIVAL : LOCAL, uid == RIVAL ? LOCAL : RIVAL};
        if (conEspectador) usuarios.push_back(ESPECTADOR);
        for (std::uint32_t u : usuarios) {
            const auto r = usuario(u);
            lista.insert(lista.end(), r.begin(), r.end());
        }
        ASSERT_TRUE(c.enviar(lista));
    }

    // Log-in of the clients, one at a time so that connection i is client i, and their room:
    // the two players, the first of them with `chat` to send, then a spectator when asked.
    void entrarTodos(ServidorJuegoPrueba& servidor, std::vector<std::unique_ptr<ProcesoCliente>>& clientes,
                     std::vector<ConexionPrueba>& conexiones, std::size_t tiros, bool conEspectador = false,
                     const std::string& chat = {}) {
        const std::uint32_t uids[] = {LOCAL, RIVAL, ESPECTADOR};
        const std::size_t cuantos = conEspectador ? 3 : 2;
        for (std::size_t i = 0; i < cuantos; ++i) {
            clientes.push_back(std::make_unique<ProcesoCliente>(carpeta_.path() / ("cliente" + std::to_string(i)),
                                                                servidor.puerto(), autoridad_, uids[i], tiros,
                                                                i == 2 ? 1 : 0, i == 0 ? chat : std::string()));
            ASSERT_TRUE(clientes[i]->iniciado());
            auto c = servidor.esperarConexion(i, 60s);
            ASSERT_TRUE(c) << clientes[i]->informe();
            conexiones.push_back(*c);
            entrarEnSala(*c, uids[i], conEspectador);
            if (HasFatalFailure()) FAIL() << clientes[i]->informe();
        }
    }

    // What a whole match left behind: the clients' logs by kind and what the relay counted.
    struct PartidoJugado {
        std::vector<std::vector<std::string>> turnos, replays, estados, chats;
        std::vector<bool> carpetaReplays;  ///< by client: its replay folder holds a file
        RelePrueba::Cuentas cuentas;
        std::string informe;
    };

    // A whole match of two games with a 60 s shot clock and the finer physics, played to its end
    // by the two players (and followed by a spectator when asked), then the room the stand-in
    // closes is left by every client. Checks what every client must show: the same hash, the
    // series ended (14), the room left (16, then 1), exit status 0, the same turns, every digest
    // answered as equal and no message out of its layout.
    void jugarPartidoEntero(bool conEspectador, const std::string& chat, PartidoJugado& jugado) {
        segundosReloj_ = 60;
        datosSala_ = R"({"betaPhysics": true})";
        ServidorJuegoPrueba servidor;
        std::vector<std::unique_ptr<ProcesoCliente>> clientes;
        std::vector<ConexionPrueba> conexiones;
        entrarTodos(servidor, clientes, conexiones, 0, conEspectador, chat);
        if (HasFatalFailure()) return;
        const std::size_t n = clientes.size();
        const auto informes = [&] {
            std::string r;
            for (auto& c : clientes) r += c->informe();
            return r;
        };
        const auto todos = [&](const std::string& linea) {
            return std::all_of(clientes.begin(), clientes.end(), [&](auto& c) { return c->anoto(linea); });
        };
        ASSERT_TRUE(esperarQue([&] { return todos("sala"); }, 60s)) << informes();

        AjustesInicioPrueba ajustes;
        ajustes.registro.equipos = {EquipoInicioPrueba{"local", "", {usuario(LOCAL)}},
                                    EquipoInicioPrueba{"rival", "", {usuario(RIVAL)}}};
        const std::vector<ClienteInicioPrueba> inicio = iniciarPartida(conexiones, ajustes);
        ASSERT_EQ(inicio.size(), n);
        for (const ClienteInicioPrueba& c : inicio) {
            ASSERT_EQ(c.respuesta, 15) << informes();
            ASSERT_EQ(c.hash.size(), 32u);
            EXPECT_EQ(c.hash, inicio[0].hash);
        }

        // The match to its end on every side, or a client's error or end first.
        bool terminaron = false;
        {
            RelePrueba rele(conexiones);
            const auto falla = [&](ProcesoCliente& c) {
                const auto l = c.lineasRegistro();
                return c.termino() ||
                       std::any_of(l.begin(), l.end(), [](const std::string& x) { return x.rfind("error", 0) == 0; });
            };
            esperarQue(
                [&] {
                    terminaron = todos("estado 14");
                    return terminaron || std::any_of(clientes.begin(), clientes.end(), [&](auto& c) { return falla(*c); });
                },
                kLimitePartido);
            // A client notes the series' end once it has queued its close, which the relay may
            // not have taken yet: the counts are read once every player's close has come (or
            // after a short wait, for the checks below to name what is missing).
            if (terminaron)
                esperarQue(
                    [&] {
                        const RelePrueba::Cuentas c = rele.cuentas();
                        for (std::size_t i = 0; i < 2 && i < c.informes.size(); ++i) {
                            const auto& informes = c.informes[i];
                            if (informes.empty() || informes.back().tipo() != tipoNetAccion::ACCION_GAME_CLOSED)
                                return false;
                        }
                        return c.informes.size() >= 2;
                    },
                    10s);
            jugado.cuentas = rele.cuentas();
        }
        // A shot whose state came out differently on two sides is repaired by the stand-in with
        // the shooter's state; every shot must agree without it. The failure names the first
        // turn and the block of the state in which the sides differ.
        if (jugado.cuentas.reenviados > 0) {
            std::string donde;
            for (std::size_t i = 1; i < clientes.size(); ++i)
                donde += primeraDiferencia(clientes[0]->imagenes(), clientes[i]->imagenes()) + " ";
            FAIL() << "a shot's state differed between the clients and was repaired: " << donde << informes();
        }
        ASSERT_TRUE(terminaron) << informes();

        // The stand-in closes the room: every client leaves it and ends.
        for (ConexionPrueba& c : conexiones) {
            MensajeServidor cierre = MensajeServidor::nuevo(37);
            EXPECT_TRUE(c.enviarMensaje(cierre));
        }
        std::vector<int> salidas;
        for (auto& c : clientes) salidas.push_back(c->esperarFin(120s));
        jugado.informe = informes();
        const std::string& informe = jugado.informe;
        EXPECT_EQ(salidas, std::vector<int>(n, 0)) << informe;

        jugado.turnos.resize(n);
        jugado.replays.resize(n);
        jugado.estados.resize(n);
        jugado.chats.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            for (const std::string& l : clientes[i]->lineasRegistro()) {
                if (l.rfind("tiro ", 0) == 0) jugado.turnos[i].push_back(l);
                if (l.rfind("replay ", 0) == 0) jugado.replays[i].push_back(l);
                if (l.rfind("estado ", 0) == 0) jugado.estados[i].push_back(l);
                if (l.rfind("chat ", 0) == 0) jugado.chats[i].push_back(l);
            }
            std::error_code error;
            jugado.carpetaReplays.push_back(!std::filesystem::is_empty(clientes[i]->replays(), error) && !error);
            SCOPED_TRACE(i);
            // The series ended (14), then the room was left (16) and the session is over (1).
            const auto& estados = jugado.estados[i];
            const auto fin = std::find(estados.begin(), estados.end(), "estado 14");
            ASSERT_NE(fin, estados.end()) << informe;
            const auto sale = std::find(fin, estados.end(), "estado 16");
            ASSERT_NE(sale, estados.end()) << informe;
            EXPECT_NE(std::find(sale, estados.end(), "estado 1"), estados.end()) << informe;
        }
        // Every shot played is the same shot with the same state on every side.
        ASSERT_FALSE(jugado.turnos[0].empty()) << informe;
        for (std::size_t i = 1; i < n; ++i)
            EXPECT_EQ(jugado.turnos[0], jugado.turnos[i])
                << primeraDiferencia(clientes[0]->imagenes(), clientes[i]->imagenes()) << informe;
        // Every client but the shooter sent its digest of every shot; each was answered as
        // equal, and no layout was broken.
        EXPECT_EQ(jugado.cuentas.digestos, (n - 1) * jugado.turnos[0].size()) << informe;
        EXPECT_EQ(jugado.cuentas.iguales, jugado.cuentas.digestos);
        EXPECT_EQ(jugado.cuentas.reenviados, 0u);
        EXPECT_TRUE(jugado.cuentas.errores.empty()) << jugado.cuentas.errores.front();
        ASSERT_EQ(jugado.cuentas.informes.size(), n);
    }

    TempDir carpeta_;
    std::filesystem::path autoridad_;
    Reglas8BallPrueba reglas_;
    // The room's shot clock (enabled, seconds) and room data, for the whole match.
    int segundosReloj_ = 0;
    std::string datosSala_;
};

TEST_F(PartidaDosClientesTest, ThirtyShotsOfEightBallThroughTheRelayKeepBothClientsStatesEqual) {
    ServidorJuegoPrueba servidor;
    std::vector<std::unique_ptr<ProcesoCliente>> clientes;
    std::vector<ConexionPrueba> conexiones;
    const std::uint32_t uids[] = {LOCAL, RIVAL};
    for (std::size_t i = 0; i < 2; ++i) {
        clientes.push_back(std::make_unique<ProcesoCliente>(carpeta_.path() / ("cliente" + std::to_string(i)),
                                                            servidor.puerto(), autoridad_, uids[i]));
        ASSERT_TRUE(clientes[i]->iniciado());
        // One at a time, so that connection i is client i.
        auto c = servidor.esperarConexion(i, 60s);
        ASSERT_TRUE(c) << clientes[i]->informe();
        conexiones.push_back(*c);
        entrarEnSala(*c, uids[i]);
        if (HasFatalFailure()) FAIL() << clientes[i]->informe();
    }
    const auto informes = [&] { return clientes[0]->informe() + clientes[1]->informe(); };
    ASSERT_TRUE(esperarQue([&] { return clientes[0]->anoto("sala") && clientes[1]->anoto("sala"); }, 60s)) << informes();

    // The match starts: both clients answer the ping and agree on the match hash.
    AjustesInicioPrueba ajustes;
    ajustes.registro.equipos = {EquipoInicioPrueba{"local", "", {usuario(LOCAL)}},
                                EquipoInicioPrueba{"rival", "", {usuario(RIVAL)}}};
    const std::vector<ClienteInicioPrueba> inicio = iniciarPartida(conexiones, ajustes);
    ASSERT_EQ(inicio.size(), 2u);
    for (const ClienteInicioPrueba& c : inicio) {
        ASSERT_EQ(c.respuesta, 15) << informes();
        ASSERT_EQ(c.hash.size(), 32u);
        EXPECT_EQ(c.veredicto, 0u);
    }
    EXPECT_EQ(inicio[0].hash, inicio[1].hash);

    RelePrueba rele(conexiones);
    // Both finish their shots, or one fails first.
    const auto falla = [&](const ProcesoCliente& c) {
        const auto l = c.lineasRegistro();
        return std::any_of(l.begin(), l.end(), [](const std::string& x) { return x.rfind("error", 0) == 0; });
    };
    bool terminaron = false;
    esperarQue(
        [&] {
            terminaron = clientes[0]->anoto("fin") && clientes[1]->anoto("fin");
            return terminaron || falla(*clientes[0]) || falla(*clientes[1]);
        },
        kLimite);
    const RelePrueba::Cuentas cuentas = rele.cuentas();
    const std::string informe = informes();
    std::vector<int> salidas;
    for (auto& c : clientes) salidas.push_back(c->terminar(60s));
    ASSERT_TRUE(terminaron) << informe;

    // Every shot's (game, shot, digest) is the same on both sides, and so are the balls after
    // the last shot.
    std::vector<std::string> turnos[2], bolas[2];
    for (std::size_t i = 0; i < 2; ++i) {
        for (const std::string& l : clientes[i]->lineasRegistro()) {
            if (l.rfind("tiro ", 0) == 0) turnos[i].push_back(l);
            if (l.rfind("bolas ", 0) == 0) bolas[i].push_back(l);
        }
    }
    ASSERT_EQ(turnos[0].size(), kTiros) << informe;
    EXPECT_EQ(turnos[0], turnos[1]) << informe;
    ASSERT_EQ(bolas[0].size(), 1u);
    EXPECT_GT(bolas[0][0].size(), 6u);
    EXPECT_EQ(bolas[0], bolas[1]);

    // Every digest was answered as equal to the shooter's image; no layout was broken.
    EXPECT_EQ(cuentas.digestos, kTiros);
    EXPECT_EQ(cuentas.iguales, kTiros);
    EXPECT_EQ(cuentas.reenviados, 0u);
    EXPECT_TRUE(cuentas.errores.empty()) << cuentas.errores.front();
    EXPECT_GE(cuentas.imagenes, kTiros);
    EXPECT_EQ(salidas, (std::vector<int>{0, 0})) << informe;
}

}  // namespace

namespace {

TEST_F(PartidaDosClientesTest, AWholeMatchIsPlayedToItsEndAndBothClientsLeaveTheClosedRoom) {
    PartidoJugado jugado;
    jugarPartidoEntero(false, {}, jugado);
    if (HasFatalFailure()) return;
    const std::string& informe = jugado.informe;

    // Each saved one replay holding the same shots.
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(jugado.replays[i].size(), 1u) << informe;
        EXPECT_TRUE(jugado.carpetaReplays[i]) << i;
    }
    EXPECT_EQ(jugado.replays[0], jugado.replays[1]) << informe;
    EXPECT_NE(jugado.replays[0].front(), "replay 0");
    EXPECT_NE(jugado.replays[0].front(), "replay -1");

    // Both reported the same games with the same result fields, then one close.
    const auto& informes = jugado.cuentas.informes;
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& v = informes[i];
        ASSERT_GE(v.size(), 3u) << informe;
        const auto cierre = [](const MensajeServidor& m) { return m.tipo() == tipoNetAccion::ACCION_GAME_CLOSED; };
        EXPECT_EQ(std::count_if(v.begin(), v.end(), cierre), 1);
        EXPECT_EQ(v.back().tipo(), tipoNetAccion::ACCION_GAME_CLOSED);
    }
    ASSERT_EQ(informes[0].size(), informes[1].size());
    for (std::size_t k = 0; k < informes[0].size(); ++k)
        EXPECT_EQ(informes[0][k].bytes, informes[1][k].bytes) << "report " << k;
}

TEST_F(PartidaDosClientesTest, ASpectatorFollowsEveryShotReportsNothingAndAPlayersChatReachesEveryone) {
    // Longer than one fragment of 70 bytes, with characters of two and three bytes that a cut
    // may split.
    const std::string chat = "Buen tiro, señor: ¿otra partida después? " + std::string(60, '-') + " ¡vamos! — fin €";
    PartidoJugado jugado;
    jugarPartidoEntero(true, chat, jugado);
    if (HasFatalFailure()) return;
    const std::string& informe = jugado.informe;

    // The players reported their games and closed the series; the spectator sent neither.
    EXPECT_FALSE(jugado.cuentas.informes[0].empty()) << informe;
    EXPECT_EQ(jugado.cuentas.informes[0].size(), jugado.cuentas.informes[1].size()) << informe;
    EXPECT_TRUE(jugado.cuentas.informes[2].empty()) << informe;

    // The text reached every client whole, once, with its sender.
    const std::vector<std::string> esperado = {"chat " + std::to_string(LOCAL) + " " + chat};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(jugado.chats[i], esperado) << "client " << i << "\n" << informe;
}

}  // namespace
