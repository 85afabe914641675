// The offline program's share of the spectator controller: the move-cue-ball mode while aiming.
// Holding the player's "move cue ball" key in the aiming phase (when the shot controls accept a
// re-aim) moves the selected ball with the mouse; releasing it re-aims from the ball's new place.
// Outside the mode the controller is the spectator (camera motion and keys); the per-frame update
// and the released keys can be replaced by callables.
#pragma once

#include <cstdint>
#include <functional>

#include "app/ControladorCamaras.h"

class ShotController;

class ControladorEspectadorOffline : public ControladorEspectador {
public:
    /// Scale of a pending mouse movement (pixels) into a ball move: half the base sensitivity.
    static constexpr double ESCALA_MOVIMIENTO = 0.5 * 0.0065;

    ControladorEspectadorOffline(Vista* vista, GameStateReader* lector, ShotController* tiro, SDL_Window* ventana,
                                 ReplayModeController* replay = nullptr);

    /// In the mode: a pending movement (dx, dy) moves the selected ball by (-dx, -dy) x
    /// ESCALA_MOVIMIENTO through the renderer (adjusting it). Outside it: `actualizarEspectador`,
    /// else the spectator's camera motion.
    void actualizar() override;
    /// The "move cue ball" key while aiming, with a re-aim possible: the mode starts; other keys
    /// are the spectator's.
    void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) override;
    /// The same key, when the re-aim from the new place is accepted, ends the mode; the key then
    /// goes to `teclaCamara` (the spectator's key-up when empty), as every released key does.
    void teclaSoltada(std::int32_t tecla, std::intptr_t lParam) override;

    /// Whether the move-cue-ball mode is on.
    bool moviendoBlanca() const { return modoMoverBlanca_; }

    /// The per-frame update outside the mode (the spectator's when empty).
    std::function<void()> actualizarEspectador;
    /// The handler of a released key (the spectator's when empty).
    std::function<void(std::int32_t tecla)> teclaCamara;

private:
    ShotController* tiro_;
    bool modoMoverBlanca_ = false;
};
