#include "content/MatchAudience.h"

#include "content/SonidosEscenario.h"
#include "platform/Clock.h"

#include <stdexcept>
#include <utility>

EntradaSonidoPublico makeCrowdSoundEntry(float volMin, float volMax, std::shared_ptr<EventoSonido> sonido) {
    return {volMin, volMax, std::move(sonido)};
}

MatchAudience::MatchAudience(std::int32_t pausaMinima, std::int32_t pausaMaxima, std::uint32_t semilla)
    : pausaMinima_(pausaMinima), pausaMaxima_(pausaMaxima), semilla_(semilla) {}

MatchAudience::~MatchAudience() = default;

void MatchAudience::addReactionSound(int tipo, std::shared_ptr<EventoSonido> sonido, int nivel) {
    if (tipo < 0 || tipo > 2 || nivel < 1) return;
    auto& niveles = reacciones_[tipo];
    if (niveles.size() < static_cast<std::size_t>(nivel)) niveles.resize(static_cast<std::size_t>(nivel));
    niveles[static_cast<std::size_t>(nivel) - 1].push_back(std::move(sonido));
}

const std::vector<std::vector<std::shared_ptr<EventoSonido>>>& MatchAudience::reacciones(int tipo) const {
    if (tipo < 0 || tipo > 2) throw std::out_of_range("No crowd reaction kind " + std::to_string(tipo));
    return reacciones_[tipo];
}

void MatchAudience::playReaction(int /*tipo*/, int /*nivel*/, bool /*forzar*/) {
    if (rearmeMurmullo) rearmarMurmullo(1000, static_cast<std::uint32_t>(platform::programClockMs()));
}

void MatchAudience::rearmarMurmullo(std::int32_t fadeInMs, std::uint32_t ahora) {
    FadeTimer& t = temporizadorMurmullo;
    const std::int64_t desde = static_cast<std::uint32_t>(ahora - t.start);
    const std::int64_t hold = t.hold < 0 ? FadeTimer::FOREVER_MS : t.hold;
    rearmeMurmullo = false;
    t.fadeInMs = fadeInMs;
    t.start = desde > fadeInMs && desde <= fadeInMs + hold ? ahora - static_cast<std::uint32_t>(fadeInMs) : ahora;
}

void MatchAudience::beginLevelChange(std::int32_t ms, std::uint32_t ahora) {
    duracionCambioNivel = ms;
    inicioCambioNivel = ahora;
    cambioNivelPedido = true;
}

void MatchAudience::retemporizarCambioNivel(std::int32_t ms, std::uint32_t ahora) {
    if (!cambioNivelPedido) return;
    cambioNivelPedido = false;
    duracionCambioNivel = ms;
    inicioCambioNivel = ahora;
}

void MatchAudience::applyVolume(const std::string& nombre, float valor) {
    SonidosEscenario& sonidos = sonidosEscenario();
    if (murmullo_.sonido) sonidos.setGainFactor(*murmullo_.sonido, nombre, valor);
    for (const auto& tos : toses_)
        if (tos) sonidos.setGainFactor(*tos, nombre, valor);
    for (const auto& niveles : reacciones_)
        for (const auto& nivel : niveles)
            for (const auto& sonido : nivel)
                if (sonido) sonidos.setGainFactor(*sonido, nombre, valor);
}
