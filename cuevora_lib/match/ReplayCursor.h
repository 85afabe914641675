// The playback position over a replay: which shot is shown, how far into it (milliseconds from
// the start of its stroke), whether playback runs, is paused or is idle, and at what speed.
// Each rendered frame the match manager asks the cursor to fill the frame record from the
// current shot and to move on with the program clock; the replay controls, the replay viewer
// and the replay input controller move it (play and pause, shots, seek, speed, deletion).
//
// Threads: the Graphics thread plays, the controllers write the mode, position and speed, the
// Model thread re-points the cursor at a new replay. A small lock guards the fields; it is held
// for each operation but never while a shot plays: the shot (and its replay) are held by shared
// references meanwhile, and what playback found is written back only when nobody re-pointed or
// moved the cursor in between. The replay's own lock is taken inside the cursor's, only to read
// the shot count or take a shot.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

class Replay;
struct SimData;

class ReplayCursor {
public:
    /// Playback modes.
    static constexpr std::int32_t REPRODUCIENDO = 0;  ///< playing with the clock
    static constexpr std::int32_t PAUSADO = 1;        ///< paused at `posicion`
    static constexpr std::int32_t INACTIVO = 2;       ///< nothing is played
    /// The speed factor's limits.
    static constexpr float VELOCIDAD_MINIMA = 0.025f;
    static constexpr float VELOCIDAD_MAXIMA = 1.0f;

    /// Idle, no replay, shot 0 at position 0, speed 1.
    ReplayCursor() = default;
    ReplayCursor(const ReplayCursor&) = delete;
    ReplayCursor& operator=(const ReplayCursor&) = delete;

    /// Points at `replay` (may be empty): first shot, position 0, paused; the speed is kept.
    void apuntarA(std::shared_ptr<Replay> replay);
    /// Idle, no replay.
    void soltar();
    /// Plays shot `n` (1-based) from its start; below 1 counts as 1, past the last as the last;
    /// 0 resumes the current shot from `posicion`. Without a replay or without shots nothing
    /// changes (not even the mode).
    void iniciarTiro(std::int32_t n);
    /// Graphics thread, once per frame: fills `sim` (rule set, table, the shooter, the shot's
    /// cue, the balls and the events due) for the current moment and moves on. False when
    /// there is nothing to show (no replay, no shots, a shot without frames). A current shot
    /// beyond the last (the replay was trimmed) is pulled back to the last one, from 0.
    bool obtenerDatosVista(SimData& sim);
    /// Plays the current shot into `sim` at the cursor's time and moves the cursor on: paused,
    /// the frame at `posicion`; playing, the frame at the clock's time (the next shot from its
    /// start when this one ended, or paused at the end of the last); idle, nothing (true).
    /// Every event of `sim` then carries the speed as its weight.
    bool avanzar(SimData& sim);
    /// The current shot's length in milliseconds (stroke plus ball motion); 0 without one.
    std::uint32_t duracionTiro() const;
    /// Removes shot `n` (1-based; nothing outside 1 .. count) and moves to the shot that takes
    /// its place, from position 0; a paused cursor stays paused, any other plays.
    void eliminarTiro(std::int32_t n);
    /// The speed := `v` held within 0.025 .. 1 (a value that is not a number changes nothing);
    /// playback goes on from the position reached, without a jump.
    void cambiarVelocidad(float v);

    // ---- the fields (each read or written under the cursor's lock) -------------------------
    std::shared_ptr<Replay> getReplay() const;
    std::int32_t getModo() const;
    /// Writing the mode is how the users pause (1) a playing cursor.
    void setModo(std::int32_t modo);
    std::int32_t getIndiceTiro() const;
    std::uint32_t getPosicion() const;
    /// Seeking: the playback time within the current shot, milliseconds.
    void setPosicion(std::uint32_t posicion);
    float getVelocidad() const;

private:
    // iniciarTiro with the lock held and the shot count read.
    void iniciarTiroBloqueado(std::int32_t n, std::int32_t numTiros);

    mutable std::mutex cerrojo_;
    std::shared_ptr<Replay> replay_;
    std::int32_t modo_ = INACTIVO;
    std::int32_t indiceTiro_ = 0;
    std::uint32_t posicion_ = 0;        // ms from the start of the stroke
    std::uint32_t inicioReloj_ = 0;     // program clock when playing last started or re-anchored
    std::uint32_t posicionInicio_ = 0;  // `posicion_` at that moment
    float velocidad_ = 1.0f;
    // Moves on with every change made by a user of the cursor, so that playback that ran
    // without the lock writes its result back only over the state it started from.
    std::uint64_t cambios_ = 0;
};
