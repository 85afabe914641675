// A client of the online tests in a process of its own: one match manager of the real library,
// launched for the game-server stand-in's room, with its real model loop and a headless view.
// The view acknowledges every state handed to it, reads the frames so that shot events reach
// the rules, shows every running shot at once and wakes the match; on the local player's turn
// it fires a forced shot taken from a fixed table of turns and speeds. After every turn it
// writes the game, the shot and the digest of the match state to its log; after the given
// number of shots, the balls after the last shot and "fin"; an error shown, "error" and its
// text. It ends on SIGTERM or when its model loop ends.
//
// Arguments: port, authority file, user id, shots, log file, profile folder.
#include "foundation/ElementoJuego.h"
#include "match/JuegoBillar.h"
#include "match/PartidaBillar.h"
#include "physics/RackBolas.h"
#include "online/RegistrosSesion.h"
#include "support/CatalogoTacos.h"
#include "support/ContenidoMesa.h"
#include "support/IdiomaActual.h"
#include "support/PartidaPrueba.h"
#include "support/TestSupport.h"

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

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

std::string hex(const ByteVector& bytes) {
    std::ostringstream s;
    s << std::hex << std::setfill('0');
    for (std::uint8_t b : bytes) s << std::setw(2) << static_cast<int>(b);
    return s.str();
}

class Cliente {
public:
    Cliente(OnlineLaunchParams parametros, const std::filesystem::path& autoridad, std::size_t tiros, const std::string& registro,
            const std::string& carpetaPerfiles)
        : juego(parametros), tirosPedidos(tiros), log(registro) {
        juego.carpetaPerfiles = std::filesystem::path(carpetaPerfiles).wstring();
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
        while (!terminar && juego.getEstado() != estadoJuego::FIN_MODELO) {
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
        if (confirmables.count(e) && !juego.senalVista.estaActivo()) juego.confirmarEstado();
        const std::shared_ptr<PartidaBillar> p = juego.getPartida();
        if (!p || e != estadoJuego::JUGANDO) return;
        SimData datos;
        try {
            juego.obtenerSimData(datos);
        } catch (const std::exception&) {
        }
        saltarMuestraTiro(*p, saltado);
        if (p.get() != partidaVista) {
            partidaVista = p.get();
            tiroVisto = 0;
            disparado = -1;
        }
        const FaseTurno fase = p->getFaseTurno();
        const int tiro = p->numeroTiro.load();
        if (!terminado && juego.esTurnoLocal() && disparado != tiro &&
            (fase == faseTurno::APUNTANDO || fase == faseTurno::COLOCACION)) {
            disparar(*p);
            disparado = tiro;
        }
        if (!p->senalVista.estaActivo()) {
            // The match waits for the view: after a turn, its state has been exchanged.
            if (tiro > tiroVisto) {
                tiroVisto = tiro;
                anotarTurno(*p);
            }
            if (!terminado) juego.despertarPartida();
        }
    }

    void disparar(PartidaBillar& p) {
        const Disparo& d = kDisparos[disparos++ % kDisparos.size()];
        juego.moverTaco(d.giro, true, false);
        p.velocidadForzada.store(d.velocidad);
        p.tiroForzado.exchange(1);
        p.senalApunte.activar();
    }

    void anotarTurno(PartidaBillar& p) {
        const std::string digesto = PartidaBillar::digestoEstado(p.getEstadoLocal());
        escribir("tiro " + std::to_string(static_cast<int>(p.indiceJuego)) + " " + std::to_string(tiroVisto) + " " +
                 digesto);
        if (++tirosAnotados < tirosPedidos) return;
        ByteVector bolasFinales;
        {
            std::lock_guard<std::mutex> g(juego.cerrojoBolas);
            p.bolasDespuesTiro.serialize(bolasFinales);
        }
        escribir("bolas " + hex(bolasFinales));
        escribir("fin");
        terminado = true;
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
    std::ofstream log;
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
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: " << argv[0] << " port authority uid shots log profiles\n";
        return 2;
    }
    struct sigaction accion {};
    accion.sa_handler = alTerminar;
    sigaction(SIGTERM, &accion, nullptr);

    WorkFolderScope carpetaTrabajo(contentDir() / "bin");
    IdiomaActual idioma("en");
    OnlineLaunchParams parametros;
    parametros.server = "127.0.0.1";
    parametros.port = static_cast<std::uint16_t>(std::stoi(argv[1]));
    parametros.roomId = 5;
    parametros.playerId = static_cast<std::uint32_t>(std::stoul(argv[3]));
    parametros.userType = 0;
    Cliente cliente(parametros, argv[2], static_cast<std::size_t>(std::stoul(argv[4])), argv[5], argv[6]);
    return cliente.ejecutar();
}
