#include "programa/PublicoSonoro.h"

#include <AL/al.h>

#include <algorithm>
#include <array>

#include "platform/Clock.h"
#include "sound/EventoSonido.h"
#include "sound/SoundSystem.h"

namespace {

constexpr double kDosA32 = 4294967296.0;
// The rise of the murmur when a reaction ends a calming, ms.
constexpr std::int32_t kSubidaTrasReaccionMs = 1000;

std::array<float, 3> aFloat(const Vector3d& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

bool fuenteSonando(const EventoSonido& sonido) {
    if (!sonido.hasSource()) return false;
    ALint estado = 0;
    alGetSourcei(sonido.source(), AL_SOURCE_STATE, &estado);
    return estado == AL_PLAYING;
}

std::uint32_t ahoraMs() { return static_cast<std::uint32_t>(platform::programClockMs()); }

}  // namespace

PublicoSonoro::PublicoSonoro(SoundSystem& motor, std::int32_t pausaMinima, std::int32_t pausaMaxima,
                             std::uint32_t semilla)
    : MatchAudience(pausaMinima, pausaMaxima, semilla), motor_(motor) {
    aleatorio.reseed(semilla);
    rearmeMurmullo = false;
}

std::shared_ptr<EventoSonido> PublicoSonoro::copiaEn(const EventoSonido& original, bool streamed,
                                                     const Vector3d& punto) {
    std::shared_ptr<EventoSonido> copia;
    motor_.loadSound(copia, original.name, streamed, original.refDist, original.buffer());
    copia->copyFrom(original);
    copia->moveTo(aFloat(punto));
    return copia;
}

void PublicoSonoro::setMurmurSound(const EntradaSonidoPublico& entrada) {
    MatchAudience::setMurmurSound(entrada);
    if (!entrada.sonido) return;
    const std::vector<Vector3d>& puntos = posiciones();
    for (std::size_t i = 0; i < puntos.size(); ++i) {
        std::shared_ptr<EventoSonido> fuente = entrada.sonido;
        if (i == 0)
            fuente->moveTo(aFloat(puntos[0]));
        else
            fuente = copiaEn(*entrada.sonido, entrada.sonido->isStreamed(), puntos[i]);
        fuentes_.push_back({entrada.volMin, entrada.volMax, std::move(fuente)});
    }
}

void PublicoSonoro::addReactionSound(int tipo, std::shared_ptr<EventoSonido> sonido, int nivel) {
    MatchAudience::addReactionSound(tipo, sonido, nivel);
    if (tipo < 0 || tipo > 2 || nivel < 1 || !sonido || posiciones().empty()) return;
    auto& niveles = variantes_[tipo];
    if (niveles.size() < static_cast<std::size_t>(nivel)) niveles.resize(static_cast<std::size_t>(nivel));
    Variante variante;
    for (const Vector3d& punto : posiciones()) variante.push_back(copiaEn(*sonido, false, punto));
    niveles[static_cast<std::size_t>(nivel) - 1].push_back(std::move(variante));
}

void PublicoSonoro::addCoughSound(std::shared_ptr<EventoSonido> sonido) {
    MatchAudience::addCoughSound(sonido);
    if (!sonido) return;
    toses_.push_back(std::move(sonido));
    barajarToses();
    indiceTos_ = std::min(indiceTos_, toses_.size() - 1);
}

void PublicoSonoro::barajarToses() {
    // Fisher-Yates over the crowd's own generator, so that a seed gives one order.
    for (std::size_t i = toses_.size(); i > 1; --i) std::swap(toses_[i - 1], toses_[aleatorio.draw() % i]);
}

const std::vector<std::vector<PublicoSonoro::Variante>>& PublicoSonoro::variantes(int tipo) const {
    static const std::vector<std::vector<Variante>> ninguna;
    return tipo < 0 || tipo > 2 ? ninguna : variantes_[tipo];
}

void PublicoSonoro::updateMurmur() {
    actualizarNivelMurmullo();
    toserSiToca();
}

void PublicoSonoro::actualizarNivelMurmullo() {
    const float x = temporizadorMurmullo.value();
    for (FuenteMurmullo& f : fuentes_) {
        const float bajo = std::min(f.volMin, f.volMax);
        const float alto = std::max(f.volMin, f.volMax);
        f.sonido->setGainFactor("murmurCfg", std::clamp(f.volMin + (f.volMax - f.volMin) * x, bajo, alto));
    }
    if (murmulloIniciado_) return;
    for (FuenteMurmullo& f : fuentes_) motor_.playEvent(*f.sonido, f.sonido->position, 1.0f, 1.0f);
    murmulloIniciado_ = true;
}

void PublicoSonoro::toserSiToca() {
    const std::uint32_t ahora = ahoraMs();
    // The clock is compared through a signed difference, so a wrap does not stop the coughs.
    if (static_cast<std::int32_t>(ahora - proximaTos_) <= 0) return;
    if (pausaMaxima() == 0 || pausaMaxima() <= pausaMinima() || toses_.empty() || posiciones().empty()) return;

    // 1-3. A random position, the next cough at a random pitch and gain.
    const Vector3d& punto = posiciones()[aleatorio.draw() % posiciones().size()];
    EventoSonido& tos = *toses_[indiceTos_];
    const float tono = static_cast<float>(0.8 + 0.4 * (aleatorio.draw() / kDosA32));
    const float ganancia = static_cast<float>(0.06 + 0.04 * (aleatorio.draw() / kDosA32));
    motor_.playEvent(tos, aFloat(punto), tono, ganancia);

    // 4. The next cough comes minSeparation to maxSeparation from now.
    const auto tramo = static_cast<std::uint32_t>(pausaMaxima() - pausaMinima());
    proximaTos_ = ahora + static_cast<std::uint32_t>(pausaMinima()) + aleatorio.draw() % tramo;

    // 5. After the last cough the list is shuffled again.
    if (++indiceTos_ >= toses_.size()) {
        barajarToses();
        indiceTos_ = 0;
    }
}

void PublicoSonoro::playReaction(int tipo, int nivel, bool forzar) {
    if (tipo < 0 || tipo > 2) return;
    if (isReactionPlaying(forzar) && !forzar) return;
    if (rearmeMurmullo) {
        rearmeMurmullo = false;
        // The timer's fall is timed from the end of its rise: the start moves with the new
        // rise length, so that the level rises from where it stands now.
        FadeTimer& t = temporizadorMurmullo;
        t.start -= static_cast<std::uint32_t>(kSubidaTrasReaccionMs - t.fadeInMs);
        t.fadeInMs = kSubidaTrasReaccionMs;
        t.fadeIn();
    }

    // The level asked, or the highest level below it that has a variant.
    const auto& niveles = variantes_[tipo];
    if (nivel < 1 || niveles.empty()) return;
    std::size_t i = std::min(static_cast<std::size_t>(nivel), niveles.size());
    while (i > 0 && niveles[i - 1].empty()) --i;
    if (i == 0) return;

    const std::vector<Variante>& opciones = niveles[i - 1];
    const Variante& variante = opciones[aleatorio.draw() % opciones.size()];
    for (const auto& copia : variante) motor_.playEvent(*copia, copia->position, 1.0f, 1.0f);
    const SharedBuffer& buffer = variante.front()->buffer();
    if (buffer)
        reaccionActual_ = *buffer;
    else
        reaccionActual_.reset();
}

bool PublicoSonoro::isReactionPlaying(bool detener) {
    if (!reaccionActual_) return false;
    bool sonando = false;
    for (const auto& niveles : variantes_)
        for (const auto& nivel : niveles)
            for (const Variante& variante : nivel)
                for (const auto& copia : variante) {
                    if (!copia->buffer() || *copia->buffer() != *reaccionActual_) continue;
                    sonando = fuenteSonando(*copia) || sonando;
                    if (detener) copia->stop();
                }
    if (!sonando || detener) reaccionActual_.reset();
    return sonando;
}

void PublicoSonoro::beginLevelChange(std::int32_t ms, std::uint32_t ahora) {
    MatchAudience::beginLevelChange(ms, ahora);
    if (rearmeMurmullo) return;
    temporizadorMurmullo.fadeOutMs = ms;
    temporizadorMurmullo.fadeOut();
    rearmeMurmullo = true;
}

void PublicoSonoro::retemporizarCambioNivel(std::int32_t ms, std::uint32_t ahora) {
    const bool pendiente = cambioNivelPedido;
    MatchAudience::retemporizarCambioNivel(ms, ahora);
    if (!pendiente) return;
    temporizadorMurmullo.fadeOutMs = ms;
    temporizadorMurmullo.fadeOut();
}

void PublicoSonoro::applyVolume(const std::string& nombre, float valor) {
    for (FuenteMurmullo& f : fuentes_) f.sonido->setGainFactor(nombre, valor);
    for (const auto& tos : toses_) tos->setGainFactor(nombre, valor);
    for (const auto& niveles : variantes_)
        for (const auto& nivel : niveles)
            for (const Variante& variante : nivel)
                for (const auto& copia : variante) copia->setGainFactor(nombre, valor);
}
