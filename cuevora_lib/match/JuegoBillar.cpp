#include "match/JuegoBillar.h"

#include "foundation/EventoTurno.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "foundation/LanguageFiles.h"
#include "foundation/TextUtils.h"
#include "match/Abortion.h"
#include "match/MatchTimeout.h"
#include "match/PartidaBillar.h"
#include "match/Replay.h"
#include "physics/BetaPhysics.h"
#include "physics/SimConfig.h"

namespace {

// The misc dictionary's folder, relative to the installation's program folder.
constexpr const char* carpetaTextosMisc = "..\\lang\\misc";

// How often liberarPartida looks whether the other holders have let the game go.
constexpr std::chrono::milliseconds pausaLiberacion{50};

}  // namespace

const JuegoBillar::Accion JuegoBillar::nada = [] {};

JuegoBillar::JuegoBillar(std::optional<OnlineLaunchParams> lanzamiento)
    : lanzamientoAplicacion_(std::move(lanzamiento)) {
    const std::string principal = getLanguageFile(carpetaTextosMisc);
    const std::string respaldo = getDefaultLanguageFile(carpetaTextosMisc);
    textosMisc.load(utf8ToWide(principal), utf8ToWide(respaldo));
}

JuegoBillar::~JuegoBillar() {
    std::cout << "Destroying JuegoBillar" << std::endl;
    // Leave every producer before any part of this object goes, so that no producer hands an
    // event to a half-destroyed manager; the producer base then detaches our own listeners.
    cerrar();
}

// ---- Model thread ---------------------------------------------------------------------------

void JuegoBillar::bucleModelo() {
    try {
        ejecutarBucleModelo();
    } catch (const Abortion&) {
        // The Graphics side has ended: the normal end of the match side.
    } catch (const std::exception& e) {
        registrarError(e.what());
    } catch (...) {
        registrarError("Unknown exception.");
    }
    // A Graphics thread that still waits for the manager to be ready must not stay blocked.
    if (!cv_init.estaActivo()) cv_init.activar();
    estado.store(estadoJuego::FIN_MODELO);
}

void JuegoBillar::ejecutarBucleModelo() {
    enLinea.store(1);

    const bool lanzado = lanzamientoAplicacion_.has_value();
    if (lanzado) {
        senalInicioSesion.activar([this] { parametrosLanzamiento = *lanzamientoAplicacion_; });
    } else {
        cambiarEstado(estadoJuego::ESPERANDO_SESION, true);
        senalInicioSesion.fijar(false);
    }

    cv_init.activar();
    std::cout << "JuegoBillar cv_init habilitado" << std::endl;

    for (;;) {
        senalInicioSesion.esperar();
        std::optional<OnlineLaunchParams> parametros;
        senalInicioSesion.fijar(false, [&] { parametros = parametrosLanzamiento; });
        // abortar raises the start flag too, so that a loop waiting for a session ends.
        if (abortado.load()) throw Abortion();

        if (modoSimulador.load() == 1) {
            sesionReplay();
        } else {
            bucleSesionOnline(std::move(parametros));
        }

        if (lanzado) break;
        cambiarEstado(estadoJuego::ESPERANDO_SESION, true);
    }
}

void JuegoBillar::sesionReplay() { throw std::runtime_error("Replay playback is not available."); }

void JuegoBillar::bucleSesionOnline(std::optional<OnlineLaunchParams>) {
    throw std::runtime_error("Online sessions are not available.");
}

void JuegoBillar::registrarError(const std::string& texto) {
    std::lock_guard<std::mutex> guard(cerrojoError_);
    textoError_ = texto;
    errorDuranteSesion_ = true;
}

std::string JuegoBillar::getTextoError() const {
    std::lock_guard<std::mutex> guard(cerrojoError_);
    return textoError_;
}

bool JuegoBillar::getErrorDuranteSesion() const {
    std::lock_guard<std::mutex> guard(cerrojoError_);
    return errorDuranteSesion_;
}

void JuegoBillar::cambiarEstado(EstadoJuego nuevo, bool conCerrojo) {
    if (!conCerrojo) {
        estado.store(nuevo);
        return;
    }
    if (abortado.load()) throw Abortion();
    {
        std::lock_guard<std::mutex> guard(cerrojoEstado);
        estado.store(nuevo);
    }
    if (abortado.load()) throw Abortion();
}

void JuegoBillar::ejecutarEnVista(EstadoJuego nuevo, const Accion& antes, const Accion& despues) {
    if (!antes || !despues) throw std::bad_function_call();
    // The state is written and the flag cleared under the flag's own lock: a view that
    // acknowledges as soon as it sees the new state waits for the lock, and its raise then
    // reaches this thread's wait.
    senalVista.ejecutarYEsperar(
        [&] {
            if (abortado.load()) throw Abortion();
            estado.store(nuevo);
            antes();
            if (abortado.load()) throw Abortion();
        },
        despues);
    if (abortado.load()) throw Abortion();
}

void JuegoBillar::liberarPartida() {
    std::shared_ptr<PartidaBillar> ultima;
    {
        std::lock_guard<std::recursive_mutex> guard(cerrojoPartida);
        ultima = std::move(partida);
        partida.reset();
    }
    while (ultima && ultima.use_count() >= 2) std::this_thread::sleep_for(pausaLiberacion);
    ultima.reset();
}

std::shared_ptr<PartidaBillar> JuegoBillar::crearPartidaBillar(std::shared_ptr<Replay>& replay) {
    // 1. The replay sampling interval by fidelity.
    static constexpr std::uint32_t intervalos[] = {20, 10, 5, 2, 1};
    const std::uint32_t pasoReplay = intervalos[std::clamp(replayFidelity, 0, 4)];

    // 2.
    if (bolas) rackInicial = *bolas;

    // 4. The room's clock settings; an extension length counts only with extensions.
    auto plantilla = std::make_shared<MatchTimeout>();
    MatchTimeoutCfg cfg = datosPartido.temporizador;
    if (cfg.extensions <= 0) cfg.secondsExt = 0;
    plantilla->setConfiguracion(cfg);

    // 5.
    SimConfig simConfig;
    simConfig.numMarcos = simBufferSize;
    simConfig.intervaloMs = simBufferInterval_ms;
    simConfig.dt = betaPhysics() ? 0.0005 : 0.001;
    simConfig = simConfig.normalizado();

    // 6.
    PartidaBillar::Configuracion config;
    config.simConfig = simConfig;
    config.numeroPartida = numeroPartidaActual;
    config.reglas = reglas;
    {
        std::lock_guard<std::mutex> guard(cerrojoCompetidores);
        config.competidores = jugadores;
    }
    config.mesa = mesa;
    config.bolas = bolas;
    config.cerrojoBolas = &cerrojoBolas;
    config.escenario = escenario;
    config.escuchaEscenario = escuchaEscenario;
    config.resultadoPartido = resultado;
    config.plantillaReloj = plantilla;
    config.enLinea = enLinea.load() != 0;
    config.replay = replay;
    config.pasoReplay = pasoReplay;
    auto nueva = std::make_shared<PartidaBillar>(std::move(config));

    // 7. The manager listens to the match and wakes the view on its game-system events.
    nueva->addListener(this);
    using billiardsGame::eventsSystem::Event;
    nueva->subscribe(Event::EVENTO_PLANIFICACION_HECHA, [this](auto) { publicarTarea([] {}); });
    nueva->subscribe(Event::EVENTO_PLANIFICACION_INICIADA, [this](auto) { publicarTarea([] {}); });

    // 8. The shared balls wait far off any table until the match racks them.
    for (Bola& bola : bolas->balls) bola.position = Vector3d(10000.0, 10000.0, 0.0);
    return nueva;
}

// ---- Graphics thread ------------------------------------------------------------------------

void JuegoBillar::confirmarEstado() {
    const EstadoJuego actual = estado.load();
    // The new code is stored under the flag's lock before the flag rises; compare-exchange so
    // that a code changed meanwhile is never overwritten.
    auto pasarA = [this, actual](EstadoJuego nuevo) {
        senalVista.activar([this, actual, nuevo] {
            EstadoJuego esperado = actual;
            estado.compare_exchange_strong(esperado, nuevo);
        });
    };
    switch (actual) {
        case estadoJuego::INACTIVO:
        case estadoJuego::ERROR_VISIBLE:
        case estadoJuego::CARGANDO:
        case estadoJuego::FIN_SERIE:
        case estadoJuego::CONFIRMABLE:
        case estadoJuego::SALIENDO_SALA:
            senalVista.activar();
            break;
        case estadoJuego::ESPERANDO_INICIO:
        case estadoJuego::FIN_PARTIDA:
            pasarA(estadoJuego::ENTRE_PARTIDAS);
            break;
        case estadoJuego::INICIO_PARTIDA:
            pasarA(estadoJuego::JUGANDO);
            break;
        default:
            break;
    }
}

void JuegoBillar::abortar(const std::string&) {
    abortado.store(1);
    // A started match is ended and its turn loop run to its end first.
    if (const std::shared_ptr<PartidaBillar> actual = getPartida();
        actual && actual->getFaseTurno() >= faseTurno::INICIADA) {
        try {
            actual->abortar();
        } catch (...) {
        }
    }
    // Whatever runs, the Model thread may be waiting for the view (also after a game, while
    // the game object is still in place) or for the next session: release both waits. Each
    // hand-over it reaches afterwards throws Abortion; a raised flag is left as it is.
    if (!senalVista.estaActivo()) senalVista.activar();
    senalInicioSesion.activar();
}

void JuegoBillar::salirDePartida(bool) {
    if (hayPartidaEnCurso()) return;
    {
        std::lock_guard<std::mutex> guard(cerrojoSalida);
        motivoSalida = 4;
    }
    condicionSalida.notify_all();
}

void JuegoBillar::despertarPartida() {
    const std::shared_ptr<PartidaBillar> actual = getPartida();
    if (actual && actual->getFaseTurno() >= faseTurno::INICIADA) actual->despertar();
}

void JuegoBillar::cerrarConexion() {
    // The session's connection objects arrive with the online session; the status text is
    // what the listeners see of a closed connection.
    try {
        EventoTurno estado = EventoTurno::ahora(EventoTurno::TIPO_TEXTO);
        estado.setTexto({});
        notifyEvent(estado);
    } catch (...) {
    }
}

bool JuegoBillar::modoOnlineActivo() const { return estado.load() > 0 && enLinea.load() != 0; }

// ---- task list ------------------------------------------------------------------------------

void JuegoBillar::publicarTarea(std::function<void()> tarea) {
    std::lock_guard<std::mutex> guard(cerrojoTareas);
    tareasGraficas.push_back(std::move(tarea));
}

void JuegoBillar::ejecutarTareas() {
    std::lock_guard<std::mutex> guard(cerrojoTareas);
    std::size_t hechas = 0;
    try {
        for (; hechas < tareasGraficas.size(); ++hechas) {
            if (tareasGraficas[hechas]) tareasGraficas[hechas]();
        }
    } catch (...) {
        tareasGraficas.erase(tareasGraficas.begin(), tareasGraficas.begin() + static_cast<std::ptrdiff_t>(hechas + 1));
        throw;
    }
    tareasGraficas.clear();
}

// ---- reads ----------------------------------------------------------------------------------

std::shared_ptr<PartidaBillar> JuegoBillar::getPartida() const {
    std::lock_guard<std::recursive_mutex> guard(cerrojoPartida);
    return partida;
}

std::int32_t JuegoBillar::getFaseTurno() const {
    const std::shared_ptr<PartidaBillar> actual = getPartida();
    return actual ? actual->getFaseTurno() : faseTurno::CREADA;
}

bool JuegoBillar::hayPartidaEnCurso() const {
    const std::shared_ptr<PartidaBillar> actual = getPartida();
    return actual && actual->getFaseTurno() > faseTurno::CREADA;
}
