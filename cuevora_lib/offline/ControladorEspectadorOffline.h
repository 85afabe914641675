// The offline program's share of the spectator controller: the move-cue-ball mode while aiming.
// Holding the player's "move cue ball" key in the aiming phase (when the shot controls accept a
// re-aim) moves the selected ball with the mouse; releasing it re-aims from the ball's new place.
// Outside the mode the per-frame update and the camera keys are the spectator's own, which this
// controller takes as callables (the replay controller's update, the camera controller's keys).
#pragma once

#include <cstdint>
#include <functional>

#include "app/Controlador.h"

class ShotController;

class ControladorEspectadorOffline : public Controlador {
public:
    /// Scale of a pending mouse movement (pixels) into a ball move: half the base sensitivity.
    static constexpr double ESCALA_MOVIMIENTO = 0.5 * 0.0065;

    ControladorEspectadorOffline(Vista* vista, GameStateReader* lector, ShotController* tiro, SDL_Window* ventana);

    /// In the mode: a pending movement (dx, dy) moves the selected ball by (-dx, -dy) x
    /// ESCALA_MOVIMIENTO through the renderer (adjusting it). Outside it: `actualizarEspectador`.
    void actualizar() override;
    /// The "move cue ball" key while aiming, with a re-aim possible: the mode starts.
    void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) override;
    /// The same key, when the re-aim from the new place is accepted, ends the mode; the key then
    /// goes to `teclaCamara`, as every released key does.
    void teclaSoltada(std::int32_t tecla, std::intptr_t lParam) override;
    void ruedaRaton(std::int32_t) override {}
    void caracter(std::int32_t) override {}

    /// Whether the move-cue-ball mode is on.
    bool moviendoBlanca() const { return modoMoverBlanca_; }

    /// The spectator's per-frame update outside the mode (nothing when empty).
    std::function<void()> actualizarEspectador;
    /// The camera keys' handler for a released key (nothing when empty).
    std::function<void(std::int32_t tecla)> teclaCamara;

private:
    ShotController* tiro_;
    bool modoMoverBlanca_ = false;
};
