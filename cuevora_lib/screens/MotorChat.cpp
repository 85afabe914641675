#include "screens/MotorChat.h"

#include "foundation/EventoTurno.h"
#include "match/JuegoBillar.h"

namespace {

// The match manager itself: the chat store and the room lists under the manager's own locks.
class MotorChatJuegoBillar : public MotorChat {
public:
    explicit MotorChatJuegoBillar(JuegoBillar& juego) : juego(juego) {}

    std::vector<ChatMessage> mensajesDesde(std::int32_t ultimoId) override {
        std::lock_guard<std::mutex> g(juego.cerrojoChat);
        return juego.chatLocal.getMensajes(ultimoId);
    }
    bool enviarDatosChat(const std::string& texto) override { return juego.enviarDatosChat(texto); }
    void enviarAccion(const NetAccion& accion) override { juego.enviarAccion(accion); }
    void notificarEvento(const EventoTurno& evento) override { juego.notifyEvent(evento); }
    bool esJugadorDePartida(const Jugador* jugador) const override { return juego.esJugadorDePartida(jugador); }
    bool enLinea() const override { return juego.modoOnlineActivo(); }
    Jugador* getJugadorLocal() const override { return juego.getJugadorReferencia(); }
    Jugador* getJugadorActual() const override { return juego.getJugadorActual(); }
    std::int32_t getFaseTurno() const override { return juego.getFaseTurno(); }
    // The block of user ids the game server sends with a match's start, right before the
    // preparation event; read on the graphics thread after that event arrived.
    std::vector<std::int32_t> usuariosPartidaPreparada() const override {
        return {juego.bloqueConfiguracion.begin(), juego.bloqueConfiguracion.end()};
    }

private:
    JuegoBillar& juego;
};

}  // namespace

std::shared_ptr<MotorChat> motorChatDeJuego(JuegoBillar* juego) {
    if (!juego) return nullptr;
    return std::make_shared<MotorChatJuegoBillar>(*juego);
}
