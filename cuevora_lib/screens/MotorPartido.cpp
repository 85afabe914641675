/*
 * Adapts the match manager to the interface the match screens use. Most calls are forwarded
 * unchanged, so their results and locking are the manager's own. The competitor queries take a
 * shared pointer to the match first and answer 0 when there is none. The adapter keeps no state
 * besides a reference to the manager, so answers are read afresh on each call.
 */
#include "screens/MotorPartido.h"

#include "match/JuegoBillar.h"
#include "players/Jugador.h"
#include "rules/ReglasBillar.h"

namespace {

// The match manager itself: each read takes what the manager's own lock discipline asks.
class MotorJuegoBillar : public MotorPartido {
public:
    // The manager is held by reference and not owned, so it must outlive this object and every
    // screen still calling through it.
    explicit MotorJuegoBillar(JuegoBillar& juego) : juego(juego) {}

    bool enSesionOnline() const override { return juego.modoOnlineActivo(); }
    bool hayPartidaEnCurso() const override { return juego.hayPartidaEnCurso(); }
    Jugador* getJugadorLocal() const override { return juego.getJugadorReferencia(); }
    int getNumCompetidores() const override {
        // The local shared pointer keeps the match alive until the count is read, even if the
        // manager lets go of it meanwhile.
        const std::shared_ptr<PartidaBillar> partida = juego.getPartida();
        return partida ? static_cast<int>(partida->getCompetidores().size()) : 0;
    }
    int getNumMiembros(int lado) const override {
        const std::shared_ptr<PartidaBillar> partida = juego.getPartida();
        // The range is checked before the cast to an unsigned index, where -1 would become a huge
        // value. With two competitors, sides 0 and 1 pass and side 2 answers 0.
        if (!partida || lado < 0 || lado >= static_cast<int>(partida->getCompetidores().size())) return 0;
        const Jugador* competidor = partida->getCompetidores()[static_cast<std::size_t>(lado)];
        return competidor ? competidor->getNumMiembros() : 0;
    }
    bool esCompetidorLocalHumano(int lado, int miembro) const override {
        return juego.esCompetidorLocalHumano(lado, miembro);
    }
    std::optional<std::int32_t> mascaraReglas() const override {
        // An empty result means no rule set, which a caller can tell apart from a rule set whose
        // mask is 0.
        if (!juego.reglas) return std::nullopt;
        return juego.reglas->gameTypeMask;
    }
    bool jugadorPuedeTirar(bool forzar) override { return juego.jugadorPuedeTirar(forzar); }
    bool puedeTerminarPartida() override { return juego.puedeTerminarPartida(); }
    bool terminarPartida(std::int32_t motivo, bool forzar) override { return juego.terminarPartida(motivo, forzar); }
    void abandonarPartida(std::int32_t motivo) override { juego.abandonarPartida(motivo); }
    void salirDePartida(bool terminar) override { juego.salirDePartida(terminar); }
    std::pair<std::string, std::string> textosInicioPartido() const override {
        return {juego.textoPartidoA, juego.textoPartidoB};
    }
    // Hands out the manager's own cursor, not a copy, so changes made through it act on the
    // manager's replay.
    ReplayCursor& getCursorReplay() override { return juego.getCursorReplay(); }
    bool irATiro(std::int32_t tiro) override { return juego.irATiro(tiro); }
    std::int32_t getModoSimulador() const override { return juego.getModoSimulador(); }
    void avanzarReplay() override { juego.avanzarReplay(); }

private:
    JuegoBillar& juego;
};

}  // namespace

std::shared_ptr<MotorPartido> motorDeJuego(JuegoBillar* juego) {
    if (!juego) return nullptr;
    return std::make_shared<MotorJuegoBillar>(*juego);
}
