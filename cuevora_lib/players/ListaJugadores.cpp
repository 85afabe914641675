/*
 * Looks up a profile by user id and uses that search to check an insertion before the catalogue
 * takes ownership.
 */
#include "players/ListaJugadores.h"

#include <algorithm>
#include <stdexcept>

void ListaJugadores::agregar(ListaCatalogo<Jugador>& jugadores, std::unique_ptr<Jugador>&& perfil) {
    if (perfil->isOnline() && porUid(jugadores, perfil->getUid()))
        throw std::runtime_error("Online profile with repeated uid\n");
    insertarOrdenado(jugadores, std::move(perfil));
}

Jugador* ListaJugadores::porUid(const ListaCatalogo<Jugador>& jugadores, std::uint32_t uid) {
    // Without this exit, 0 would match the first profile that has no account.
    if (uid == 0) return nullptr;
    const auto j = std::find_if(jugadores.begin(), jugadores.end(), [uid](const auto& p) { return p->getUid() == uid; });
    return j != jugadores.end() ? j->get() : nullptr;
}
