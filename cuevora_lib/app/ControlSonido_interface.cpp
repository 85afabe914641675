/*
 * Reopens the sound rate limiters from the frame time and keeps the menu-music level, which the
 * setter and the getter reach under one mutex so that they may run on different threads.
 */
#include "app/ControlSonido_interface.h"

#include <cstdlib>

namespace {

void reabrirSi(LimitadorSonido& limitador, bool pasado) {
    if (pasado) limitador.permitido = true;
}

}  // namespace

void reabrirLimitadores(LimitadoresSonido& l, std::uint32_t t) {
    // The gap is strict: a limiter closed with its last sound at 1000 ms stays closed at 1001 and
    // opens at 1002.
    reabrirSi(l.choqueOEmbocada, t - l.choqueOEmbocada.ultimo > 1);
    reabrirSi(l.boteSuperficie, t - l.boteSuperficie.ultimo > 200);
    // The cloth bounce compares the distance both ways, as a signed difference.
    const std::int64_t distancia = static_cast<std::int64_t>(t) - static_cast<std::int64_t>(l.boteTapete.ultimo);
    reabrirSi(l.boteTapete, std::llabs(distancia) > 2);
    reabrirSi(l.banda, t - l.banda.ultimo > 2);
    reabrirSi(l.golpeTaco, t - l.golpeTaco.ultimo > 5);
    reabrirSi(l.choqueFuerte, t - l.choqueFuerte.ultimo > 5);
}

void ControlSonido_interface::setMenuMusicLevel(const std::string&, float nivel) {
    std::lock_guard<std::mutex> lock(cerrojoMusicaMenu_);
    nivelMusicaMenu_ = nivel;
}

float ControlSonido_interface::menuMusicLevel() const {
    std::lock_guard<std::mutex> lock(cerrojoMusicaMenu_);
    return nivelMusicaMenu_;
}
