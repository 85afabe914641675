#include "players/ListaJugadores.h"

#include <algorithm>
#include <stdexcept>

void ListaJugadores::agregar(ListaCatalogo<Jugador>& jugadores, std::unique_ptr<Jugador>&& perfil) {
    if (perfil->isOnline() && perfil->getUid() != 0) {
        const std::uint32_t uid = perfil->getUid();
        if (std::any_of(jugadores.begin(), jugadores.end(), [uid](const auto& j) { return j->getUid() == uid; }))
            throw std::runtime_error("Online profile with repeated uid\n");
    }
    insertarOrdenado(jugadores, std::move(perfil));
}
