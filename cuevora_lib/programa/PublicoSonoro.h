// The venue's crowd heard through the process's sound engine: a murmur from every crowd position
// that follows the crowd's level timer, reactions played from every position at once and chosen
// at random among the variants of a level, and coughs from a random position at random
// intervals. Each murmur source and each reaction variant holds one copy of its sound per crowd
// position; the copies share the first sound's buffer. The venue's record (MatchAudience) keeps
// the sounds it was given as they came.
//
// Filled while a match loads (positions first, then the sounds), then driven from the Graphics
// thread only: frame updates, reactions and volume changes. No lock of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/MatchAudience.h"
#include "foundation/RandomGeneratorUInt.h"

class SoundSystem;

class PublicoSonoro : public MatchAudience {
public:
    /// One reaction variant: one copy of its sound per crowd position.
    using Variante = std::vector<std::shared_ptr<EventoSonido>>;
    /// One murmur source: its volume range and its sound at one crowd position.
    struct FuenteMurmullo {
        float volMin = 0.0f;
        float volMax = 1.0f;
        std::shared_ptr<EventoSonido> sonido;
    };

    /// A crowd playing through `motor`, coughing `pausaMinima` to `pausaMaxima` ms apart (no
    /// coughs unless the maximum is above the minimum), its generator seeded with `semilla`. It
    /// is not calming at creation.
    PublicoSonoro(SoundSystem& motor, std::int32_t pausaMinima, std::int32_t pausaMaxima, std::uint32_t semilla);

    /// One murmur source per crowd position (none without positions): the first position plays
    /// the entry's sound itself, every further one a copy sharing its buffer and settings.
    void setMurmurSound(const EntradaSonidoPublico& entrada) override;
    /// A new variant at `nivel` (from 1) of reaction type `tipo` (0 to 2), one copy of `sonido`
    /// per crowd position; ignored for other types, levels below 1 or without positions.
    void addReactionSound(int tipo, std::shared_ptr<EventoSonido> sonido, int nivel) override;
    /// Adds a cough and shuffles the coughs.
    void addCoughSound(std::shared_ptr<EventoSonido> sonido) override;

    /// Every frame: sets each murmur source's "murmurCfg" from the level timer (starting the
    /// sources on the first call) and plays a cough when one is due.
    void updateMurmur() override;
    /// Plays a random variant of `tipo` at `nivel` (or the highest non-empty level below it)
    /// from every crowd position, unless a reaction plays and `forzar` is false; with `forzar`
    /// the playing one is stopped first. A reaction during calming brings the murmur back up
    /// over 1000 ms.
    void playReaction(int tipo, int nivel, bool forzar) override;
    /// Whether a copy of the last reaction still plays (any type); `detener` stops them all.
    /// The last reaction is forgotten when none plays or when they were stopped.
    bool isReactionPlaying(bool detener);
    /// Starts calming the murmur over `ms` milliseconds, unless a calming is in progress.
    void beginLevelChange(std::int32_t ms, std::uint32_t ahora) override;
    /// Re-times a pending first level change to `ms` milliseconds: the murmur falls from now.
    void retemporizarCambioNivel(std::int32_t ms, std::uint32_t ahora) override;
    /// Sets the gain factor `nombre` on every murmur source, every cough and every reaction copy.
    void applyVolume(const std::string& nombre, float valor) override;

    /// Whether a calming of the murmur is in progress.
    bool calmando() const { return rearmeMurmullo; }
    const std::vector<FuenteMurmullo>& fuentesMurmullo() const { return fuentes_; }
    /// The variants of `tipo` by level (element 0 holds level 1); empty for other types.
    const std::vector<std::vector<Variante>>& variantes(int tipo) const;
    /// The coughs in their current (shuffled) order, and the next to play.
    const std::vector<std::shared_ptr<EventoSonido>>& tosesBarajadas() const { return toses_; }
    std::size_t indiceTos() const { return indiceTos_; }
    /// Program clock (ms) before which no cough plays.
    std::uint32_t proximaTos() const { return proximaTos_; }
    /// The buffer of the reaction variant played last; none when forgotten.
    std::optional<std::uint32_t> reaccionActual() const { return reaccionActual_; }
    /// Whether the murmur sources were started.
    bool murmulloIniciado() const { return murmulloIniciado_; }
    /// Every random choice of the crowd.
    utiles_random::RandomGeneratorUInt aleatorio;

private:
    std::shared_ptr<EventoSonido> copiaEn(const EventoSonido& original, bool streamed, const Vector3d& punto);
    void actualizarNivelMurmullo();
    void toserSiToca();
    void barajarToses();

    SoundSystem& motor_;
    std::vector<FuenteMurmullo> fuentes_;
    std::vector<std::vector<Variante>> variantes_[3];
    std::vector<std::shared_ptr<EventoSonido>> toses_;
    std::size_t indiceTos_ = 0;
    std::uint32_t proximaTos_ = 0;
    std::optional<std::uint32_t> reaccionActual_;
    bool murmulloIniciado_ = false;
};
