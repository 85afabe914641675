// A match manager for the match screens' tests: the online test, the match in progress, the
// competitors with their members and which are local humans, the local player, the rule set's
// mask and the answers of the match operations are set by the test; every operation the
// screens start is recorded. The replay cursor is a real one.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "match/ReplayCursor.h"
#include "screens/MotorPartido.h"

class MotorFalso : public MotorPartido {
public:
    bool enSesionOnline() const override { return online; }
    bool hayPartidaEnCurso() const override { return partidaEnCurso; }
    Jugador* getJugadorLocal() const override { return jugadorLocal; }
    int getNumCompetidores() const override { return static_cast<int>(miembros.size()); }
    int getNumMiembros(int lado) const override {
        return lado >= 0 && lado < static_cast<int>(miembros.size()) ? miembros[static_cast<std::size_t>(lado)] : 0;
    }
    bool esCompetidorLocalHumano(int lado, int miembro) const override {
        const auto found = locales.find({lado, miembro});
        return found != locales.end() && found->second;
    }
    std::optional<std::int32_t> mascaraReglas() const override { return mascara; }
    bool jugadorPuedeTirar(bool) override { return puedeTirar; }
    bool puedeTerminarPartida() override { return puedeTerminar; }
    bool terminarPartida(std::int32_t motivo, bool forzar) override {
        llamadas.push_back("terminarPartida(" + std::to_string(motivo) + ", " + std::to_string(forzar) + ")");
        return true;
    }
    void abandonarPartida(std::int32_t motivo) override { llamadas.push_back("abandonarPartida(" + std::to_string(motivo) + ")"); }
    void salirDePartida(bool terminar) override { llamadas.push_back("salirDePartida(" + std::to_string(terminar) + ")"); }
    std::pair<std::string, std::string> textosInicioPartido() const override { return textos; }
    ReplayCursor& getCursorReplay() override { return cursor; }
    bool irATiro(std::int32_t tiro) override {
        llamadas.push_back("irATiro(" + std::to_string(tiro) + ")");
        return respuestaIrATiro;
    }

    std::int32_t getModoSimulador() const override { return modoSimulador; }
    void avanzarReplay() override { llamadas.push_back("avanzarReplay()"); }

    bool online = false;
    bool partidaEnCurso = false;
    Jugador* jugadorLocal = nullptr;
    std::vector<int> miembros;
    std::map<std::pair<int, int>, bool> locales;
    std::optional<std::int32_t> mascara;
    bool puedeTirar = true;
    bool puedeTerminar = true;
    bool respuestaIrATiro = true;
    std::pair<std::string, std::string> textos;
    std::int32_t modoSimulador = 0;
    ReplayCursor cursor;
    /// The operations started (not the queries), in order, as "name(arguments)" (booleans as 0
    /// and 1).
    std::vector<std::string> llamadas;
};
