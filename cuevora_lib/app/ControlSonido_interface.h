// What the view asks of the game's sound controller each frame. The controller is a billiards
// event listener: events queue on it as they fall due, and the frame step drains the queue and
// plays each event. Some event kinds would stack into noise when many arrive within a few
// milliseconds (a rack breaking, balls bouncing), so each of six kinds has a rate limiter: the
// controller plays such an event only while its limiter allows, and then closes it; the frame
// step opens it again once enough time has passed (reabrirLimitadores).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/EscuchaEventosBillar.h"

class EventoTurno;

/// One rate limiter: when its kind last played, and whether it may play now.
struct LimitadorSonido {
    std::uint32_t ultimo = 0;  ///< frame time of the last sound of the kind, ms
    bool permitido = true;
};

/// The six limiters, by the billiards event kinds they guard.
struct LimitadoresSonido {
    LimitadorSonido choqueOEmbocada;  ///< types 0 and 2: ball contact, pocketed ball
    LimitadorSonido boteSuperficie;   ///< type 27: a bounce on a flat table element
    LimitadorSonido boteTapete;       ///< type 4: a bounce on the cloth
    LimitadorSonido banda;            ///< type 1: cushion
    LimitadorSonido golpeTaco;        ///< type 5: cue strike
    LimitadorSonido choqueFuerte;     ///< type 0 with a second parameter above 1
};

/// Opens each limiter whose gap has passed at frame time `t` (ms), comparing by unsigned
/// difference so that a last time ahead of `t` (the clock wrapped) opens it too. Never closes one.
void reabrirLimitadores(LimitadoresSonido& limitadores, std::uint32_t t);

/// The nine sound volumes of the settings (0 to 1), in the order of their keys "sndBalls",
/// "sndTable", "sndCue", "sndAmbiance", "sndCrowd", "sndReferee", "sndMusicMenu",
/// "sndMusicInGame", "sndMenuFx".
inline constexpr int NUM_VOLUMENES_SONIDO = 9;

class ControlSonido_interface : public EscuchaEventosBillar {
public:
    /// Plays the sound of one queued event at frame time `t` (ms), consulting and closing its
    /// limiter first. Graphics thread only.
    virtual void playEventSound(const EventoTurno& evento, std::uint32_t t) = 0;

    /// Applies the nine volumes (`volumenes` points at NUM_VOLUMENES_SONIDO floats) to the
    /// groups of sounds they govern.
    virtual void applyVolumes(const float* volumenes) = 0;
    /// Replaces the ball-hit sounds of strength `nivel` with `copias` copies of the file at the
    /// game path `ruta` (UTF-8). Throws std::runtime_error when the file cannot be loaded.
    virtual void setBallHitSounds(const std::string& ruta, int copias, int nivel) = 0;
    /// Replaces the rolling sounds with `copias` copies of one file; no ball keeps its sound.
    virtual void setRollingSounds(const std::string& ruta, int copias) = 0;
    /// The table's cushion response: the gain multiplier and the low and high curves
    /// (x0, y0, x1, y1) of "sound.cushion.multiplier", "sound.cushion.low" and ".high".
    virtual void setCushionResponse(float multiplicador, const std::array<float, 4>& bajo,
                                    const std::array<float, 4>& alto) = 0;

    /// Empties the ball-hit lists of every strength and the rolling sounds (a match's balls are
    /// released). The base has none.
    virtual void clearBallSounds() {}
    /// Stops the referee's or a nickname's speech that is playing now. The base speaks none.
    virtual void stopCurrentSpeech() {}
    /// Under the music lock: fades the current music out over `ms` when it still plays (or is
    /// marked to keep playing). The base plays no music.
    virtual void fadeOutMusic(std::uint32_t ms) {}

    /// Speaks the nickname of room player `jugador` (its cached nickname audio). The base has
    /// none to speak.
    virtual void playSpeechNick(std::int32_t /*jugador*/) {}

    /// Turns the menu music on: a track starts with a short fade-in and the playlist goes on.
    virtual void startMenuMusic() = 0;
    /// Turns the menu music off and fades the playing track out.
    virtual void stopMenuMusic() = 0;
    /// Fades the loading music in unless it is playing.
    virtual void startLoadingMusic() = 0;
    /// Fades the loading music out when it is playing.
    virtual void stopLoadingMusic() = 0;

    /// The menu music's gain factor `ganancia` takes `nivel`, which is kept as the menu-music
    /// level. The base keeps the level only; a controller with menu music overrides it and
    /// calls the base.
    virtual void setMenuMusicLevel(const std::string& ganancia, float nivel);
    /// The menu-music level last set (0 until set).
    float menuMusicLevel() const;

    /// The controller's limiters; the frame step reopens them.
    LimitadoresSonido limitadores;

private:
    mutable std::mutex cerrojoMusicaMenu_;
    float nivelMusicaMenu_ = 0.0f;
};
