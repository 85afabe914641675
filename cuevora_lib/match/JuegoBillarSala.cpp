// The match manager's set-up of a room and a match: the room record names the content and the
// match settings, the match-start record names the teams, and each room user's record becomes a
// player profile with its cues. The game server sends these records online; the local set-up
// screen builds the same records and hands them to the same operations.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <rapidjson/document.h>

#include "foundation/EventoTurno.h"
#include "foundation/TextUtils.h"
#include "match/JuegoBillar.h"
#include "match/PartidaBillar.h"
#include "physics/BetaPhysics.h"
#include "physics/CommercialBrand.h"
#include "physics/CueBall.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "players/DatosSalaJuego.h"
#include "players/DatosUsuarioSala.h"
#include "players/ListaJugadores.h"
#include "players/MatchCompetitor.h"
#include "players/NetDatInitPartidoClient.h"
#include "players/ResultadoPartido.h"
#include "rules/AIPlayer.h"
#include "rules/ReglasBillar.h"

namespace {

// Status events of a room user.
constexpr std::int32_t EV_USUARIO_PRESENTE = 15;
constexpr std::int32_t EV_USUARIO_AUSENTE = 16;

// Tip hardness by the tip type of a cue slot, for parts that fix none.
constexpr double DUREZA_POR_TIPO[] = {0.70, 0.74, 0.78, 0.84, 0.88};

// The finer physics from the room data: only the JSON value true turns it on.
bool betaPhysicsDeDatosSala(const std::string& texto) {
    rapidjson::Document doc;
    doc.Parse(texto.c_str(), texto.size());
    if (doc.HasParseError()) throw std::runtime_error("Error parsing received game room data.");
    if (!doc.IsObject()) return false;
    const auto m = doc.FindMember("betaPhysics");
    return m != doc.MemberEnd() && m->value.IsTrue();
}

// The value of a rules option from its 4 received bytes; false when it is to be left as it was
// (a value that is not a finite number).
bool valorOpcionRecibido(const OpcionReglaBillar& opcion, std::int32_t bruto, bool enLinea, std::int32_t& valor) {
    using Tipo = TipoDataOpcionReglaBillar;
    if (enLinea) {
        const float f = std::bit_cast<float>(bruto);
        if (!std::isfinite(f)) return false;
        switch (opcion.dataType) {
            case Tipo::BOOL: valor = f != 0.0f ? 1 : 0; break;
            case Tipo::INT:
                valor = f >= 2147483647.0f   ? std::numeric_limits<std::int32_t>::max()
                        : f <= -2147483648.0f ? std::numeric_limits<std::int32_t>::min()
                                              : static_cast<std::int32_t>(f);
                break;
            case Tipo::FLOAT: valor = bruto; break;
        }
    } else {
        valor = bruto;
        if (opcion.dataType == Tipo::FLOAT && !std::isfinite(std::bit_cast<float>(bruto))) return false;
    }
    if (opcion.dataType == Tipo::INT) {
        valor = std::clamp(valor, opcion.minValue, std::max(opcion.minValue, opcion.maxValue));
    } else if (opcion.dataType == Tipo::FLOAT) {
        // A FLOAT option holds its bounds as floats too (a bound of 0.5 is a bound of 0.5).
        const float minimo = std::bit_cast<float>(opcion.minValue);
        const float maximo = std::bit_cast<float>(opcion.maxValue);
        float f = std::bit_cast<float>(valor);
        if (f > maximo) f = maximo;
        if (f < minimo) f = minimo;
        valor = std::bit_cast<std::int32_t>(f);
    }
    return true;
}

// The key a user record is matched to a player by: its nickname, or its name when the record
// carries no nickname (the local set-up screen fills only the name).
std::string claveUsuario(const DatosUsuarioSala& u) {
    std::string clave = u.nickname();
    return clave.empty() ? u.nombre() : clave;
}

const ListaCatalogo<Porra>& sinPorras() {
    static const ListaCatalogo<Porra> vacia;
    return vacia;
}
const ListaCatalogo<Flecha>& sinFlechas() {
    static const ListaCatalogo<Flecha> vacia;
    return vacia;
}

}  // namespace

// ---- the room record --------------------------------------------------------------------------

std::int32_t JuegoBillar::parsearDatosSala(const DatosSalaJuego& sala) {
    // 1.
    const EstadoJuego e = estado.load();
    if (e != estadoJuego::INACTIVO && e != estadoJuego::CONECTANDO) return 4;

    // 2-3. The JSON is parsed before anything changes.
    bool beta = false;
    if (const std::optional<std::string> datos = sala.datosSala()) beta = betaPhysicsDeDatosSala(*datos);
    setBetaPhysics(beta);

    // 4. The elements, in order; the first missing one ends the set-up.
    ElementoJuego* escenarioSala = buscarEnCatalogo(catalogosReplay.escenarios, sala.nombreEscenario());
    if (!escenarioSala) return 1;
    fijarEscenario(escenarioSala);
    Mesa* mesaSala = buscarEnCatalogo(catalogosReplay.mesas, sala.nombreMesa());
    if (!mesaSala) return 1;
    mesa = mesaSala;
    ReglasBillar* reglasSala = buscarEnCatalogo(catalogosReplay.reglas, sala.nombreReglas());
    if (!reglasSala) return 1;
    reglas = reglasSala;
    RackBolas* bolasSala = buscarEnCatalogo(catalogosReplay.juegosBolas, sala.nombreJuegoBolas());
    if (!bolasSala) return 1;
    bolas = bolasSala;
    Tapete* tapete = buscarEnCatalogo(catalogosReplay.tapetes, sala.nombreTapete());
    if (!tapete || !tapete->buscarColor(sala.nombreColorTapete())) return 1;

    // 5. The cloth's wear, and the cloth on the table.
    tapete->useLevel = static_cast<std::int16_t>(sala.usoTapete());
    tapete->aplicarUso();
    mesa->tapete = tapete;

    // 6-7. The cue ball (another set only where the ball set takes one), the radius, the dirt.
    {
        std::lock_guard<std::mutex> g(cerrojoBolas);
        const CueBall* cueBall = buscarEnCatalogo(catalogosReplay.cueBalls, sala.nombreBolaBlanca());
        bolas->setCueBallEnUso(cueBall && bolas->acceptCueBall ? cueBall : nullptr);
        if (bolas->cueBallIndex < bolas->balls.size()) radioBola = bolas->balls[bolas->cueBallIndex].radius;
        bolas->setSuciedad(sala.suciedadBolas());
        for (Bola& b : bolas->balls) b.present = true;
    }

    // 8. The rules options.
    const bool enLineaActivo = modoOnlineActivo();
    const std::size_t numOpciones = std::min(reglas->opciones.size(), DatosSalaJuego::NUM_OPCIONES);
    for (std::size_t i = 0; i < numOpciones; ++i) {
        std::int32_t valor = 0;
        if (valorOpcionRecibido(reglas->opciones[i], sala.valorOpcion(i), enLineaActivo, valor))
            reglas->valoresOpciones[i] = valor;
    }

    // 9. The rule set takes the table's size from each match the manager makes with `mesa`.

    // 10. The match data, the brands, the ping interval; no competitors yet.
    datosPartido.setsPorPartido = sala.setsPorPartido();
    datosPartido.juegosPorSet = sala.juegosPorSet();
    datosPartido.saqueInicial = sala.saqueInicial();
    datosPartido.politicaSaque = sala.politicaSaque();
    sala.leerTemporizador(datosPartido.temporizador);
    marcasSala.clear();
    for (const auto& [nombre, grupo] : sala.marcasEscenario())
        if (CommercialBrand* marca = buscarEnCatalogo(catalogoMarcas, nombre)) marcasSala.emplace_back(marca, grupo);
    {
        std::lock_guard<std::mutex> g(cerrojoCompetidores);
        jugadores.clear();
        competidoresPropios.clear();
    }
    intervaloPing = sala.intervaloPing();

    // 11.
    if (enLineaActivo) {
        modoSimulador.store(0);
        viendoReplay.store(0);
    }
    return 0;
}

// ---- the match-start record -------------------------------------------------------------------

std::int32_t JuegoBillar::prepararPartidaOnline(const NetDatInitPartidoClient& inicio,
                                                std::unique_lock<std::mutex>* conexionRetenida) {
    // 1.
    semillaAleatoria = static_cast<std::uint32_t>(inicio.semilla);

    // 2-3. The players of the users, in order.
    const bool enLineaActivo = modoOnlineActivo();
    std::vector<Jugador*> encontrados;
    std::size_t usuarios = 0;
    {
        std::lock_guard<std::recursive_mutex> g(cerrojoSala);
        for (const NetDataMatchTeam& equipo : inicio.equipos)
            for (const DatosUsuarioSala& u : equipo.usuarios) {
                ++usuarios;
                if (!catalogoJugadores) continue;
                Jugador* p = nullptr;
                if (enLineaActivo)
                    p = ListaJugadores::porUid(*catalogoJugadores, u.uid());
                else
                    buscarElementoPorNombre(claveUsuario(u), *catalogoJugadores, p);
                if (p) encontrados.push_back(p);
            }
    }
    if (encontrados.size() != usuarios) return 1;

    // 5.1 (first) A player whose nickname no user has goes to the last team, judged by its last
    // user; without such a user there is nobody to judge it by.
    const std::size_t numEquipos = inicio.equipos.size();
    auto equipoDeJugador = [&](Jugador* p, const std::vector<std::vector<Jugador*>>& grupos, std::size_t& equipo,
                               const DatosUsuarioSala*& usuario) {
        for (std::size_t t = 0; t < numEquipos; ++t) {
            if (std::find(grupos[t].begin(), grupos[t].end(), p) != grupos[t].end()) continue;
            for (const DatosUsuarioSala& u : inicio.equipos[t].usuarios)
                if (claveUsuario(u) == p->getNickname()) {
                    equipo = t;
                    usuario = &u;
                    return true;
                }
        }
        if (numEquipos == 0 || inicio.equipos.back().usuarios.empty()) return false;
        equipo = numEquipos - 1;
        usuario = &inicio.equipos.back().usuarios.back();
        return true;
    };

    // 4. The room's restrictions: side i from team i's users, the last one winning; sides past
    // the second keep the reset values.
    {
        std::lock_guard<std::mutex> g(cerrojoCompetidores);
        restriccionesSala.reiniciar();
        for (std::size_t t = 0; t < numEquipos && t < 2; ++t)
            for (const DatosUsuarioSala& u : inicio.equipos[t].usuarios) {
                restriccionesSala.valorLadoA[t] = u.ladoValorA();
                restriccionesSala.banderaLadoA[t] = u.ladoBanderaA();
                restriccionesSala.banderaLadoB[t] = u.ladoBanderaB();
                restriccionesSala.valorLadoB[t] = u.ladoValorB();
            }
    }

    // 5. The competitors, rebuilt.
    bool faltaTaco = false;
    {
        std::lock_guard<std::mutex> g(cerrojoCompetidores);
        jugadores.clear();
        competidoresPropios.clear();
        std::vector<std::vector<Jugador*>> grupos(numEquipos);
        Jugador* referencia = enLineaActivo ? getJugadorReferencia() : nullptr;
        for (Jugador* p : encontrados) {
            std::size_t t = 0;
            const DatosUsuarioSala* usuario = nullptr;
            if (!equipoDeJugador(p, grupos, t, usuario)) return 1;
            if (usuario->marcaIA() && reglas && reglas->flagReglasB()) {
                std::unique_ptr<Jugador> ia(reglas->crearJugadorIA(
                    p->getNombre(), wideToUtf8(p->getRutaArchivo()), listaPorras ? *listaPorras : sinPorras(),
                    listaFlechas ? *listaFlechas : sinFlechas()));
                p = ia.get();
                competidoresPropios.push_back(std::move(ia));
            }
            p->setRemoto(enLineaActivo && (!referencia || p->getUid() != referencia->getUid()));
            if (p->getTacosActuales().empty()) faltaTaco = true;
            if (reglas) p->elegirTacoPartida(*reglas);
            grupos[t].push_back(p);
        }
        for (std::size_t t = 0; t < numEquipos; ++t) {
            if (grupos[t].size() == 1) {
                jugadores.push_back(grupos[t][0]);
            } else if (grupos[t].size() > 1) {
                auto equipo = std::make_unique<MatchCompetitor>(grupos[t], true, inicio.equipos[t].nombre,
                                                                inicio.equipos[t].nacionalidad);
                jugadores.push_back(equipo.get());
                competidoresPropios.push_back(std::move(equipo));
            }
        }
    }

    // 6.
    if (encontrados.empty() || faltaTaco) return 8;

    // 7.
    if (bolas) {
        std::lock_guard<std::mutex> g(cerrojoBolas);
        for (Bola& b : bolas->balls) b.limpiarEstadoContacto();
    }

    // 8. A live session exchanges the match hash, then reads the configuration block; both use
    // the stream under the caller's hold of its lock, or under one of their own.
    if (estado.load() > 0 && enLinea.load()) {
        std::unique_lock<std::mutex> propia;
        if (!conexionRetenida) propia = std::unique_lock<std::mutex>(cerrojoConexion);
        if (!intercambiarHashPartida()) return 9;
        if (!leerBloqueConfiguracion()) return 5;
        if (propia.owns_lock()) propia.unlock();
        EventoTurno ev = EventoTurno::ahora(17);
        ev.setPeso(1.0f);
        notifyEvent(ev);
    }

    // 10. The result first: the raise of step 9 wakes the local loop, which then sets up its
    // own series result; a result written after the raise could replace that one under it.
    std::size_t competidores = 0;
    {
        std::lock_guard<std::mutex> g(cerrojoCompetidores);
        competidores = jugadores.size();
    }
    fijarResultado(std::make_shared<ResultadoPartido>(datosPartido, static_cast<std::int32_t>(competidores)));

    // 9.
    if (!enLinea.load()) {
        modoSimulador.store(0);
        viendoReplay.store(0);
        senalVista.activar();
    }
    return 0;
}

// ---- room users -------------------------------------------------------------------------------

bool JuegoBillar::buscarTaco(const DatosUsuarioSala& usuario, std::size_t slot, Porra*& porra, Flecha*& flecha,
                             double& durezaPunta) const {
    porra = nullptr;
    flecha = nullptr;
    const DatosUsuarioSala::SlotTaco datos = usuario.taco(slot);
    // 1.
    if (datos.porra.empty()) return false;
    // 2.
    porra = buscarEnCatalogo(catalogosReplay.porras, datos.porra);
    if (!porra) throw std::runtime_error("Cue not found");
    // 3.
    const FlechaData* punta = porra;
    if (!porra->ownShaft) {
        flecha = buscarEnCatalogo(catalogosReplay.flechas, datos.flecha);
        if (!flecha) throw std::runtime_error("Shaft not found");
        punta = flecha;
    }
    // 4.
    if (punta->hasTip) {
        durezaPunta = punta->tipHardness;
    } else {
        if (datos.tipoPunta < 0 || datos.tipoPunta > 4) throw std::runtime_error("Tip type out of bounds");
        durezaPunta = DUREZA_POR_TIPO[datos.tipoPunta];
    }
    return true;
}

EventoTurno JuegoBillar::cargarTacosJugador(const DatosUsuarioSala& usuario, Jugador*& jugador,
                                            std::int32_t tipoUsuario, bool remoto) {
    std::lock_guard<std::recursive_mutex> sala(cerrojoSala);
    std::vector<Jugador*>& lista = tipoUsuario == 0 ? jugadoresSala : espectadoresSala;
    const std::uint32_t id = usuario.uid();

    // 1. Already in the room's list.
    Jugador* p = nullptr;
    for (Jugador* j : lista)
        if (j->getUid() == id) {
            p = j;
            break;
        }

    // 2. An online profile of the catalogue.
    if (!p && catalogoJugadores) {
        p = ListaJugadores::porUid(*catalogoJugadores, id);
        if (p) {
            p->name = usuario.nombre();
            p->setSurname(usuario.apellido());
            p->setNickname(usuario.nickname());
            p->setNationality(usuario.nacionalidad());
            p->setAvatarHash(usuario.avatarHash());
            p->setNameDisplayMode(usuario.modoNombre());
            p->setPubUid(usuario.pubUid());
            lista.push_back(p);
        }
    }

    // 3. A new profile, with the preferences of the local profiles shown by the same name.
    std::unique_ptr<Jugador> nuevo;
    if (!p) {
        nuevo = std::make_unique<Jugador>(usuario.nombre(), usuario.apellido(), usuario.nickname(),
                                          usuario.modoNombre(), usuario.nacionalidad(), usuario.avatarHash(), true, id,
                                          usuario.pubUid(), remoto);
        bool copiadas = false;
        if (catalogoJugadores) {
            for (const auto& j : *catalogoJugadores)
                if (j->getNombreMostrado() == nuevo->getNombreMostrado()) {
                    nuevo->copiarPreferencias(*j);
                    copiadas = true;
                }
            if (!copiadas && !catalogoJugadores->empty()) nuevo->copiarPreferencias(*catalogoJugadores->front());
        }
        p = nuevo.get();
    }

    // 4.
    p->usarTacosPartida();
    p->setEnSala(usuario.enSala());
    p->setPresente(usuario.presente());
    p->setRemoto(remoto);

    // 5. A player's rating, level and cues.
    if (tipoUsuario == 0) {
        p->setValoracion(usuario.valoracion());
        p->setNivel(usuario.nivel());
        p->vaciarTacosPartida();
        p->setTacoPartida(-1);
        for (std::size_t i = 0; i < DatosUsuarioSala::NUM_TACOS; ++i) {
            Porra* porra = nullptr;
            Flecha* flecha = nullptr;
            double dureza = 0.0;
            if (buscarTaco(usuario, i, porra, flecha, dureza)) p->agregarTaco(porra, flecha, dureza);
        }
        if (p->getTacosActuales().empty())
            throw std::runtime_error("No cues found for player " + p->getNombreMostrado());
    }

    // 6. The local user's profile is kept.
    if (!remoto) {
        if (!p->getRutaArchivo().empty())
            p->guardarPerfil();
        else
            p->guardarPerfil(carpetaPerfiles + L"/online_" + utf8ToWide(std::to_string(id)) + L".ply");
    }

    // 7.
    if (nuevo) {
        if (catalogoJugadores) {
            ListaJugadores::agregar(*catalogoJugadores, std::move(nuevo));
        } else {
            usuariosPropios.push_back(std::move(nuevo));  // kept alive without a catalogue
        }
        lista.push_back(p);
    }

    // 8. With a match on: the cues of the player in turn at the cue ball, and whether the user
    // plays in the match.
    bool competidor = false;
    if (const std::shared_ptr<PartidaBillar> actual = getPartida()) {
        std::lock_guard<std::mutex> turno(actual->cerrojoTurno);
        if (Jugador* enTurno = actual->getJugadorActual(); enTurno && bolas) {
            std::lock_guard<std::mutex> g(cerrojoBolas);
            if (bolas->cueBallIndex < bolas->balls.size()) {
                const Bola& blanca = bolas->balls[bolas->cueBallIndex];
                for (const std::shared_ptr<Taco>& taco : enTurno->getTacosActuales()) {
                    taco->colocarEnBola(blanca);
                    taco->girar(0.0);
                    taco->corregirAltura(actual->getMesa(), *bolas);
                }
            }
        }
        competidor = actual->esUsuarioDePartida(id);
    }

    // 9.
    jugador = p;
    EventoTurno ev = EventoTurno::ahora(usuario.presente() != 0 ? EV_USUARIO_PRESENTE : EV_USUARIO_AUSENTE);
    ev.escribir<std::int32_t>(EventoTurno::EventoSala::usuario, static_cast<std::int32_t>(id));
    ev.escribir<std::int32_t>(EventoTurno::EventoSala::valor, tipoUsuario);
    ev.escribir<std::uint8_t>(EventoTurno::EventoSala::bandera, competidor ? 1 : 0);
    ev.escribir<std::uint8_t>(EventoTurno::EventoSala::bandera2, 0);
    return ev;
}
