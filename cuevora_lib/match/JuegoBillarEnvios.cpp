// What the match manager sends to the game server: one gate for every message (a spectator
// sends only chat, status and results; a failed write ends the match), the aim throttled to one
// update every 200 ms with the latest change parked for the reader's idle call, ball positions,
// turn options, the online match configuration and chat texts.
#include "match/FlujoTls.h"
#include "match/JuegoBillar.h"
#include "match/NetConnectionManager.h"
#include "match/PartidaBillar.h"
#include "match/connection_error.h"

#include "foundation/EventoTurno.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "platform/Clock.h"
#include "players/Jugador.h"

#include <algorithm>

namespace {

std::uint32_t relojPrograma() { return static_cast<std::uint32_t>(platform::programClockMs()); }

bool esApunte(const JuegoBillar::AccionDiferida& d) {
    return d.accion.tipo() == tipoNetAccion::ACCION_AIM_UPDATE;
}

}  // namespace

bool JuegoBillar::esJugadorDePartida(const Jugador* jugador) const {
    if (!jugador || !getPartida()) return false;
    std::lock_guard<std::mutex> g(cerrojoCompetidores);
    for (Jugador* competidor : jugadores) {
        if (!competidor) continue;
        for (int i = 0; i < competidor->getNumMiembros(); ++i)
            if (competidor->getJugador(i) == jugador) return true;
    }
    return false;
}

void JuegoBillar::enviarAccion(const NetAccion& accion) {
    std::string error;
    try {
        const TipoNetAccion tipo = accion.tipo();
        // The series closes itself only for a player of the match, which it checks on its own:
        // a match decided before its first game has no running match to check against.
        const bool libre = tipo == tipoNetAccion::ACCION_CHAT || tipo == tipoNetAccion::ACCION_USER_STATUS ||
                           tipo == tipoNetAccion::ACCION_MATCH_RESULT || tipo == tipoNetAccion::ACCION_GAME_CLOSED;
        if (!libre && !esJugadorDePartida(getJugadorReferencia())) return;
        std::lock_guard<std::mutex> g(cerrojoConexion);
        if (!sesionActiva.load() || !conexion || !conexion->lowest_layer().is_open()) return;
        try {
            enviarNetAccion(*conexion, accion);
        } catch (const boost::system::system_error& e) {
            error = textoErrorSistema(e);
        }
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown exception.";
    }
    if (error.empty()) return;
    try {
        if (const std::shared_ptr<PartidaBillar> p = getPartida()) {
            p->abortarConMensaje(error);
        } else {
            std::lock_guard<std::mutex> g(cerrojoConexion);
            if (conexion) cerrarSocket(*conexion);
        }
    } catch (...) {
    }
}

void JuegoBillar::enviarApunte() {
    // 1.
    const std::shared_ptr<PartidaBillar> p = getPartida();
    if (!p || !enLinea.load()) return;
    const FaseTurno fase = p->getFaseTurno();
    if (fase != faseTurno::APUNTANDO && fase != faseTurno::GOLPE) return;
    Jugador* jugador = p->getJugadorActual();
    if (!jugador || jugador->isRemoto()) return;
    const std::shared_ptr<Taco> taco = jugador->getTacoActual();
    if (!taco) return;

    // 2.
    NetAccion accion = NetAccion::deMatch(tipoNetAccion::ACCION_AIM_UPDATE, static_cast<std::uint8_t>(p->indiceJuego),
                                          static_cast<std::int16_t>(p->numeroTiro.load()), p->numeroPartida);
    const auto [efectoX, efectoY] = taco->getOffsetPunta();
    accion.escribir(camposNetAccion::ELEVACION, taco->getElevacion().total());
    accion.escribir(camposNetAccion::EFECTO_X, efectoX);
    accion.escribir(camposNetAccion::EFECTO_Y, efectoY);
    accion.escribir(camposNetAccion::DIRECCION, taco->direction);
    accion.escribir(camposNetAccion::POSICION_GOLPE, taco->strokePosition);
    accion.escribir(camposNetAccion::NUMERO_TACO, static_cast<std::int16_t>(jugador->getIndiceTaco() + 1));

    // 3. Too soon after the last send: parked, the latest aim replacing a parked one.
    const std::uint32_t ahora = relojPrograma();
    const std::uint32_t ultimo = ultimoEnvioApunte.load();
    if (ahora - ultimo < INTERVALO_APUNTE_MS) {
        std::lock_guard<std::mutex> g(cerrojoDiferido);
        const auto parked = std::find_if(envioDiferido.begin(), envioDiferido.end(), esApunte);
        if (parked != envioDiferido.end())
            parked->accion = accion;
        else
            envioDiferido.push_back({ultimo + INTERVALO_APUNTE_MS, accion});
        return;
    }

    // 4.
    {
        std::lock_guard<std::mutex> g(cerrojoDiferido);
        std::erase_if(envioDiferido, esApunte);
    }
    enviarAccion(accion);
    ultimoEnvioApunte.store(ahora);
}

void JuegoBillar::enviarAccionesDiferidas() {
    std::lock_guard<std::mutex> g(cerrojoDiferido);
    const std::shared_ptr<PartidaBillar> p = getPartida();
    if (!p || envioDiferido.empty()) return;
    const std::uint32_t ahora = relojPrograma();
    for (auto it = envioDiferido.begin(); it != envioDiferido.end();) {
        const NetAccion& a = it->accion;
        const bool pendiente = static_cast<std::int32_t>(ahora - it->vence) < 0;
        const bool otroTiro = a.numeroPartida() != p->numeroPartida ||
                              a.indiceJuego() != static_cast<std::uint8_t>(p->indiceJuego) ||
                              a.numeroTiro() != static_cast<std::int16_t>(p->numeroTiro.load());
        if (pendiente || otroTiro) {
            ++it;
            continue;
        }
        {
            std::lock_guard<std::mutex> c(cerrojoConexion);
            try {
                if (conexion && conexion->lowest_layer().is_open()) enviarNetAccion(*conexion, a);
            } catch (const boost::system::system_error&) {
                throw connection_error(textosMisc.getText(27) + " (8)");
            }
        }
        it = envioDiferido.erase(it);
    }
}

void JuegoBillar::enviarPosicionBola(std::int32_t indice) {
    const std::shared_ptr<PartidaBillar> p = getPartida();
    if (!p || !enLinea.load()) return;
    const Jugador* jugador = p->getJugadorActual();
    if (!jugador || jugador->isRemoto()) return;
    NetAccion accion = NetAccion::deMatch(tipoNetAccion::ACCION_BALL_POSITION, static_cast<std::uint8_t>(p->indiceJuego),
                                          static_cast<std::int16_t>(p->numeroTiro.load()), p->numeroPartida);
    {
        std::lock_guard<std::mutex> g(cerrojoBolas);
        if (!bolas || indice < 0 || static_cast<std::size_t>(indice) >= bolas->balls.size()) return;
        const Vector3d& pos = bolas->balls[static_cast<std::size_t>(indice)].position;
        accion.escribir(camposNetAccion::INDICE_BOLA, indice);
        accion.escribir(camposNetAccion::POSICION_BOLA, pos.x);
        accion.escribir(CampoNetAccion<double>{camposNetAccion::POSICION_BOLA.offset + 8}, pos.y);
        accion.escribir(CampoNetAccion<double>{camposNetAccion::POSICION_BOLA.offset + 16}, pos.z);
    }
    const std::uint32_t ahora = relojPrograma();
    enviarAccion(accion);
    ultimoEnvioApunte.store(ahora);
}

void JuegoBillar::enviarOpcionTurno(std::int32_t clave, std::uint8_t valor) {
    if (!enLinea.load()) return;
    const std::shared_ptr<PartidaBillar> p = getPartida();
    if (!p) return;
    const Jugador* jugador = p->getJugadorActual();
    if (!jugador || jugador->isRemoto()) return;
    NetAccion accion = NetAccion::deMatch(tipoNetAccion::ACCION_TURN_OPTION, static_cast<std::uint8_t>(p->indiceJuego),
                                          static_cast<std::int16_t>(p->numeroTiro.load()), p->numeroPartida);
    accion.escribir(camposNetAccion::CLAVE_OPCION, clave);
    accion.escribir(camposNetAccion::VALOR_OPCION, valor);
    enviarAccion(accion);
}

void JuegoBillar::enviarConfiguracionOnline(const OnlineMatchConfiguration& configuracion) {
    ByteVector datos;
    configuracion.serialize(datos);
    const NetAccion accion = NetAccion::deSesion(tipoNetAccion::ACCION_MATCH_CONFIGURATION);
    {
        std::lock_guard<std::recursive_mutex> sala(cerrojoSala);
        configuracionOnline = configuracion;
    }
    std::lock_guard<std::mutex> g(cerrojoConexion);
    try {
        if (conexion && conexion->lowest_layer().is_open())
            enviarNetAccion(*conexion, accion, std::span<const std::uint8_t>(datos.data(), datos.size()));
    } catch (const std::exception&) {
        // A lost connection is noticed and reported by the reader.
    }
}

OnlineMatchConfiguration JuegoBillar::copiarConfiguracionOnline() const {
    std::lock_guard<std::recursive_mutex> sala(cerrojoSala);
    return configuracionOnline;
}

std::vector<Jugador*> JuegoBillar::copiarUsuariosSala() const {
    std::lock_guard<std::recursive_mutex> sala(cerrojoSala);
    std::vector<Jugador*> usuarios = jugadoresSala;
    usuarios.insert(usuarios.end(), espectadoresSala.begin(), espectadoresSala.end());
    return usuarios;
}

bool JuegoBillar::enviarDatosChat(const std::string& texto) {
    const EstadoJuego actual = estado.load();
    if (actual < estadoJuego::JUGANDO || actual > estadoJuego::FIN_SERIE) return false;
    if (texto.size() > maximoBytesChat) return false;

    bool enviado = false;
    if (enLinea.load()) {
        // Every fragment goes, then every fragment is shown: a long own text appears whole.
        const Jugador* yo = getJugadorReferencia();
        const ClaveChat clave{yo ? yo->getUid() : 0u, 1, relojPrograma()};
        const std::vector<FragmentoChat> fragmentos = trocearTextoChat(clave, texto);
        std::string error;
        std::vector<FragmentoChat> escritos;
        {
            std::lock_guard<std::mutex> g(cerrojoConexion);
            for (const FragmentoChat& f : fragmentos) {
                if (!conexion || !conexion->lowest_layer().is_open()) break;
                NetAccion accion = NetAccion::deSesion(tipoNetAccion::ACCION_CHAT);
                f.escribirEn(accion);
                try {
                    enviarNetAccion(*conexion, accion);
                } catch (const boost::system::system_error& e) {
                    error = textoErrorSistema(e);
                    break;
                }
                escritos.push_back(f);
                enviado = true;
            }
        }
        if (!error.empty()) {
            if (const std::shared_ptr<PartidaBillar> p = getPartida()) {
                p->abortarConMensaje(error);
            } else {
                std::lock_guard<std::mutex> g(cerrojoConexion);
                if (conexion) cerrarSocket(*conexion);
            }
        }
        std::lock_guard<std::mutex> g(cerrojoChat);
        for (const FragmentoChat& f : escritos) chatLocal.agregar(f);
    }
    notifyEvent(EventoTurno::ahora(EVENTO_CHAT));
    return enviado;
}

void JuegoBillar::escribirEnConexion(const NetAccion& accion) {
    std::lock_guard<std::mutex> g(cerrojoConexion);
    try {
        if (conexion && conexion->lowest_layer().is_open()) enviarNetAccion(*conexion, accion);
    } catch (const std::exception&) {
    }
}
