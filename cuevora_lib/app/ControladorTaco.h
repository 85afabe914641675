// The cue controller: the child controller of the local player's turn while aiming (turn phases
// 4 to 8). Mouse motion aims the cue, raises it, moves the spin point or the camera, or - while
// the shoot key is held in the stroke phase - drives the stroke of the player's selected cue:
// each motion report becomes a speed sample of the cue (backswings scaled by the player's
// backstroke factor, forward pushes by 1.01) and advances the stroke on the match engine.
// Keys switch modes, start and end the stroke, call balls and reach the view's and the HUD's
// options, each through the binding of the current player's key profile.
//
// Threads: movimientoRaton runs on the input thread; every other operation on the Graphics
// thread. The cue's sample lists are shared under the cue lock (cerrojoTacos); the stroke-armed
// flag is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/Controlador.h"

class ReplayModeController;
class ShotController;
class Taco;

class ControladorTaco : public Controlador {
public:
    /// A controller of the view, the match engine's reader, shot controller and replay
    /// controller, and the main window; blocks until the view's first screen is up.
    ControladorTaco(Vista* vista, GameStateReader* lector, ShotController* tiro, ReplayModeController* replay,
                    SDL_Window* ventana);

    void perderFoco() override;
    void desactivar() override;
    void activar() override;
    void reiniciarModos() override;
    void actualizar() override;
    bool usaRatonRelativo() const override { return true; }
    bool guiTieneFoco() const override { return false; }
    void ruedaRaton(std::int32_t delta) override;
    void movimientoRaton(std::int32_t dx, std::int32_t dy) override;
    void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) override;
    void teclaSoltada(std::int32_t tecla, std::intptr_t lParam) override;
    void caracter(std::int32_t codigo) override;

    /// Empties the cue's sample and trace lists (under the cue lock), stops its backswing,
    /// copies the stroke settings of `jugador` into it and clears the stroke counters.
    void reiniciarMuestras(Taco& taco, const Jugador& jugador);
    /// Copies the player's stroke settings into the cue: sample window, estimate interval,
    /// stroke sensitivity and input curve.
    static void copiarAjustesGolpe(Taco& taco, const Jugador& jugador);

    std::uint8_t modoCamara = 0;            ///< the free camera moves with the mouse
    std::uint8_t copiaControlCamara = 0;    ///< the renderer's camera control when last asked
    std::uint8_t modoBolaBlanca = 0;        ///< the cue ball moves with the mouse
    std::int32_t acumuladorGolpe = 0;       ///< vertical counts since the last stroke sample
    std::int32_t indiceDireccion = 0;       ///< 1 while the cue is pushed forward, 0 while drawn back
    std::int32_t ultimoIndiceDireccion = 0;
    std::uint8_t reinicioApunte = 0;        ///< set when the shoot key is released
    std::uint32_t selloSoltarTiro = 0;      ///< program clock of the last counted shoot-key release, ms
    std::atomic<std::uint8_t> golpeArmado{0};  ///< a stroke is armed
    ShotController* tiro = nullptr;
    ReplayModeController* replay = nullptr;

private:
    /// The stroke step of one motion report (shoot key held in phase 6).
    void golpear(Taco& taco, const Jugador& jugador, std::int32_t dy);
    /// The shoot key went down with the camera control and the camera-move mode off.
    void empezarGolpe();
    /// The player's selected cue, or null.
    static std::shared_ptr<Taco> tacoDe(const Jugador* jugador);
    /// Puts the pointer back in the middle of the main window.
    static void centrarPuntero();
};

/// The program clock of the last stroke sample, ms (shared by every cue controller).
std::int32_t& ultimaMuestraGolpe();
