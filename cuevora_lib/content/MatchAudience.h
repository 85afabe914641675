// The crowd of one match as the venue builds it: where the crowd sits, its murmur, its reaction
// sounds by kind and level, its coughs and the bounds of the pause between two coughs. This is
// the crowd's record only; the sound engine's crowd (programa/PublicoSonoro.h) derives from it
// and plays it (reactions, murmur levels, coughs at random positions). The venue creates one per
// match through SonidosEscenario::crearPublico.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FadeTimer.h"
#include "foundation/Vector3d.h"

class EventoSonido;

/// The murmur: its sound and the volume range it moves in.
struct EntradaSonidoPublico {
    float volMin = 0.0f;
    float volMax = 1.0f;
    std::shared_ptr<EventoSonido> sonido;
};

/// The murmur entry of (volMin, volMax, sound).
EntradaSonidoPublico makeCrowdSoundEntry(float volMin, float volMax, std::shared_ptr<EventoSonido> sonido);

class MatchAudience {
public:
    /// Reaction kinds, numbered as the crowd behaviour's reaction events number them.
    enum Reaccion : int { kAplauso = 0, kSorpresa = 1, kDecepcion = 2 };

    /// A crowd whose coughs are `pausaMinima` to `pausaMaxima` ms apart (0 maximum: none),
    /// its generator seeded with `semilla`.
    MatchAudience(std::int32_t pausaMinima, std::int32_t pausaMaxima, std::uint32_t semilla);
    virtual ~MatchAudience();

    virtual void clearCrowdPositions() { posiciones_.clear(); }
    virtual void addCrowdPosition(const Vector3d& punto) { posiciones_.push_back(punto); }
    virtual void addCoughSound(std::shared_ptr<EventoSonido> sonido) { toses_.push_back(std::move(sonido)); }
    /// A reaction sound of `tipo` (0 to 2) at `nivel` (from 1); other kinds or levels below 1
    /// are ignored.
    virtual void addReactionSound(int tipo, std::shared_ptr<EventoSonido> sonido, int nivel);
    virtual void setMurmurSound(const EntradaSonidoPublico& entrada) { murmullo_ = entrada; }

    std::int32_t pausaMinima() const { return pausaMinima_; }
    std::int32_t pausaMaxima() const { return pausaMaxima_; }
    std::uint32_t semilla() const { return semilla_; }
    const std::vector<Vector3d>& posiciones() const { return posiciones_; }
    const std::vector<std::shared_ptr<EventoSonido>>& toses() const { return toses_; }
    /// The reaction sounds of `tipo` by level: element 0 holds level 1.
    const std::vector<std::vector<std::shared_ptr<EventoSonido>>>& reacciones(int tipo) const;
    const EntradaSonidoPublico& murmullo() const { return murmullo_; }

    // ---- what the renderer drives every frame (the sound engine's crowd plays it) -----------
    /// A reaction of kind `tipo` (0 to 2) at intensity `nivel`; `forzar` interrupts a playing
    /// one. This record only re-arms the murmur timer to 1000 ms when its re-arm flag is set.
    virtual void playReaction(int tipo, int nivel, bool forzar);
    /// Whether the last reaction still plays; `detener` stops it. This record plays none.
    virtual bool isReactionPlaying(bool /*detener*/) { return false; }
    /// Starts a change of the murmur's level over `ms` milliseconds (from program time `ahora`).
    virtual void beginLevelChange(std::int32_t ms, std::uint32_t ahora);
    /// The murmur's gain for the current time (nothing in this record).
    virtual void updateMurmur() {}
    /// Sets the gain factor `nombre` to `valor` on the murmur, every cough and every reaction
    /// sound of the three kinds, through the venue's sound engine.
    virtual void applyVolume(const std::string& nombre, float valor);

    /// Re-arms the murmur timer at program time `ahora` with a rise of `fadeInMs`: the re-arm
    /// flag is cleared and the timer restarts now, or `fadeInMs` ago (so that it holds at its
    /// maximum) when its old start lies more than `fadeInMs` but at most `fadeInMs` + its hold
    /// in the past.
    void rearmarMurmullo(std::int32_t fadeInMs, std::uint32_t ahora);

    /// The murmur's level timer (rise, hold, fall; program clock) and whether it may be
    /// re-armed; the renderer re-arms it while shots run and players aim.
    FadeTimer temporizadorMurmullo{1.0f, 0.0f, 20000, 0, 5000};
    bool rearmeMurmullo = true;
    /// The last level change: its length and start (ms), and whether one was asked for.
    std::int32_t duracionCambioNivel = 0;
    std::uint32_t inicioCambioNivel = 0;
    bool cambioNivelPedido = false;

    /// The match set-up's start of the murmur: a pending level change is taken back and
    /// started again as one of `ms` from `ahora`; without a pending one nothing changes.
    virtual void retemporizarCambioNivel(std::int32_t ms, std::uint32_t ahora);

private:
    std::int32_t pausaMinima_;
    std::int32_t pausaMaxima_;
    std::uint32_t semilla_;
    std::vector<Vector3d> posiciones_;
    std::vector<std::shared_ptr<EventoSonido>> toses_;
    std::vector<std::vector<std::shared_ptr<EventoSonido>>> reacciones_[3];
    EntradaSonidoPublico murmullo_;
};
