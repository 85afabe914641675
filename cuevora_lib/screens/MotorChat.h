// What the room's chat asks of the match manager: the chat store's messages after an id, the
// sending of a typed text and of a game-server message, the local user, the player in turn and
// the turn phase, whether the manager plays online, the users of the match being prepared,
// whether a user plays in the running match, and the manager's event producer. The chat holds
// it through this interface so that its tests can script the store, the users and the teams;
// motorChatDeJuego gives the one over JuegoBillar. Graphics thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "match/ChatAcumulador.h"

class EventoTurno;
class JuegoBillar;
class Jugador;
class NetAccion;

class MotorChat {
public:
    virtual ~MotorChat() = default;

    /// The finished messages of the chat store whose id is above `ultimoId`.
    virtual std::vector<ChatMessage> mensajesDesde(std::int32_t ultimoId) = 0;
    /// Sends a typed text to the room; false when the manager refuses it.
    virtual bool enviarDatosChat(const std::string& texto) = 0;
    /// Sends one game-server message.
    virtual void enviarAccion(const NetAccion& accion) = 0;
    /// Hands a billiards event to the manager's listeners.
    virtual void notificarEvento(const EventoTurno& evento) = 0;
    /// Whether `jugador` is a member of one of the running match's competitors.
    virtual bool esJugadorDePartida(const Jugador* jugador) const = 0;
    /// A state above 0 is set and the model loop plays online.
    virtual bool enLinea() const = 0;
    /// The logged-in user while online (else the player in turn); null when none.
    virtual Jugador* getJugadorLocal() const = 0;
    /// The player in turn, or null; and the turn phase of the running match.
    virtual Jugador* getJugadorActual() const = 0;
    virtual std::int32_t getFaseTurno() const = 0;
    /// The user ids of the match being prepared, as the game server sent them before the
    /// preparation event.
    virtual std::vector<std::int32_t> usuariosPartidaPreparada() const = 0;
};

/// The match manager `juego` as the chat sees it (null `juego`: null).
std::shared_ptr<MotorChat> motorChatDeJuego(JuegoBillar* juego);
