// The player catalogue: every local profile of the user (and the profiles online users get),
// kept in catalogue order like every other catalogue, owned for the whole run. An online
// account has one profile only: a second profile with the same user id is refused.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/CatalogoElementos.h"
#include "players/Jugador.h"

struct ListaJugadores {
    /// Adds `perfil` to `jugadores` in catalogue order. An online profile (with a user id other
    /// than 0) whose id a profile of the list already has, online or not, is refused with
    /// std::runtime_error "Online profile with repeated uid\n": the list is unchanged and
    /// `perfil` stays with the caller.
    static void agregar(ListaCatalogo<Jugador>& jugadores, std::unique_ptr<Jugador>&& perfil);
    /// The profile of `jugadores` with online user id `uid`; null when none has it and for 0
    /// (no account: local profiles have it).
    static Jugador* porUid(const ListaCatalogo<Jugador>& jugadores, std::uint32_t uid);
};
