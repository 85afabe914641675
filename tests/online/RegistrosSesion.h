// What the game-server stand-in sends and the tests expect during an online session: numbers
// as the wire carries them, the client identification the tests configure, the local and
// remote users' records, and a listener that keeps the manager's events.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/EscuchaEventosBillar.h"
#include "foundation/EventoTurno.h"
#include "physics/Flecha.h"
#include "physics/Porra.h"
#include "players/DatosUsuarioSala.h"
#include "support/CatalogoTacos.h"

namespace cuevora::test {

inline std::vector<std::uint8_t> u32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

inline std::array<std::uint8_t, 32> constante() {
    std::array<std::uint8_t, 32> c{};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(0xC0 + i);
    return c;
}

inline std::vector<std::uint8_t> usuarioLocal(std::uint32_t uid) {
    DatosUsuarioSala u;
    u.escribir<std::uint32_t>(DatosUsuarioSala::UID, uid);
    u.setTexto(DatosUsuarioSala::NOMBRE, DatosUsuarioSala::ANCHO_NOMBRE, "Ana");
    u.setTexto(DatosUsuarioSala::NICKNAME, DatosUsuarioSala::ANCHO_NICKNAME, "ana");
    u.bytes[DatosUsuarioSala::PRESENTE] = 1;
    return {u.bytes.begin(), u.bytes.end()};
}

// A remote user's record: a player carries one of the shipped cues.
inline std::vector<std::uint8_t> usuarioRemoto(std::uint32_t uid) {
    const Porra* porra = nullptr;
    for (const auto& p : catalogoTacos().porras)
        if (!p->ownShaft) porra = p.get();
    const Flecha* flecha = catalogoTacos().flechas.front().get();
    DatosUsuarioSala u;
    u.escribir<std::uint32_t>(DatosUsuarioSala::UID, uid);
    u.setTexto(DatosUsuarioSala::NOMBRE, DatosUsuarioSala::ANCHO_NOMBRE, "User " + std::to_string(uid));
    u.bytes[DatosUsuarioSala::PRESENTE] = 1;
    u.setTaco(0, {porra->getIdentificador(), flecha->getIdentificador(), 2});
    return {u.bytes.begin(), u.bytes.end()};
}

struct Oyente : EscuchaEventosBillar_interface {
    std::mutex cerrojo;
    std::vector<EventoTurno> eventos;
    void linkProducer(ProductorEventoBillar*, bool) override {}
    void onEventNoticed(const EventoTurno& e) override {
        std::lock_guard<std::mutex> g(cerrojo);
        eventos.push_back(e);
    }
};

}  // namespace cuevora::test
