// What the match screens (result, pause, exit form, controls help) ask of the match manager:
// whether it plays online, the match in progress with its competitors, the local player, the
// running rule set's game-type mask, the match operations they start, the two texts of the
// match start and the instant replay. The screens hold it through this interface so that the
// manager's threads stay out of their tests; motorDeJuego gives the one over JuegoBillar.
// Graphics thread (the manager's own operations hand their work to its threads).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class JuegoBillar;
class Jugador;
class ReplayCursor;

class MotorPartido {
public:
    virtual ~MotorPartido() = default;

    /// Online: a state above 0 is set and the manager's online flag is set.
    virtual bool enSesionOnline() const = 0;
    /// A match exists and has started (phase above 1).
    virtual bool hayPartidaEnCurso() const = 0;
    /// The local player: the connected user's player online, else the player in turn; null
    /// when there is none.
    virtual Jugador* getJugadorLocal() const = 0;
    /// The running match's competitors and the members of competitor `lado` (0 out of range).
    virtual int getNumCompetidores() const = 0;
    virtual int getNumMiembros(int lado) const = 0;
    /// Whether member `miembro` of competitor `lado` is a human at this computer.
    virtual bool esCompetidorLocalHumano(int lado, int miembro) const = 0;
    /// The game-type mask of the running rule set; empty without one.
    virtual std::optional<std::int32_t> mascaraReglas() const = 0;

    virtual bool jugadorPuedeTirar(bool forzar) = 0;
    virtual bool puedeTerminarPartida() = 0;
    virtual bool terminarPartida(std::int32_t motivo, bool forzar) = 0;
    virtual void abandonarPartida(std::int32_t motivo) = 0;
    virtual void salirDePartida(bool terminar) = 0;

    /// The two texts of the match start, first and second (empty in local matches).
    virtual std::pair<std::string, std::string> textosInicioPartido() const = 0;
    /// The manager's replay cursor and its instant replay (see ReplayModeController).
    virtual ReplayCursor& getCursorReplay() = 0;
    virtual bool irATiro(std::int32_t tiro) = 0;
    /// 1 while a replay file plays as a session of its own, else 0.
    virtual std::int32_t getModoSimulador() const = 0;
    /// Ends the viewing of a replay file.
    virtual void avanzarReplay() = 0;
};

/// The match manager `juego` as the screens see it (null `juego`: null).
std::shared_ptr<MotorPartido> motorDeJuego(JuegoBillar* juego);
