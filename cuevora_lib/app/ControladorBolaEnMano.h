// The children of the parent controller that work on the plan view: placing the ball in hand
// (ControladorBolaEnMano, turn phase 9: the left button picks a ball and drags it, the right
// button held snaps it to a grid of the table) and naming a ball or pocket
// (ControladorSelectBolaTronera, turn phase 10: a left click offers what lies under the pointer
// to the rules' call). Pointer reports at the window centre (where the cue controller parks the
// pointer) or at the last recorded position are ignored.
#pragma once

#include "app/Controlador.h"
#include "app/Renderer.h"

class ShotController;

/// Whether a pointer report at (x, y) is news: not the window centre nor the last recorded
/// position.
bool posicionNueva(std::int32_t x, std::int32_t y);

class ControladorBolaEnMano : public Controlador {
public:
    ControladorBolaEnMano(Vista* vista, GameStateReader* lector, ShotController* tiro, SDL_Window* ventana);

    void botonRaton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) override;
    void posicionRaton(std::int32_t x, std::int32_t y) override;
    void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) override;
    void teclaSoltada(std::int32_t, std::intptr_t) override {}
    void caracter(std::int32_t) override {}
    void ruedaRaton(std::int32_t) override {}
    /// Forgets the picked ball.
    void desactivar() override;

    /// The table position of a pointer at (x, y) for the picked ball: the plan view's extents
    /// scaled to the window, less the offset where the ball was grabbed; snapped to the grid
    /// while `rejilla`. Returns (pos_x, pos_y).
    std::pair<double, double> posicionMesa(std::int32_t x, std::int32_t y, bool rejilla) const;

    /// The picked ball (-1 none) and where it was grabbed.
    BolaElegida elegida;
    ShotController* tiro = nullptr;

private:
    void soltarBola();
};

class ControladorSelectBolaTronera : public Controlador {
public:
    ControladorSelectBolaTronera(Vista* vista, GameStateReader* lector, ShotController* tiro, SDL_Window* ventana);

    void botonRaton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) override;
    void posicionRaton(std::int32_t x, std::int32_t y) override;
    void teclaPulsada(std::int32_t, std::intptr_t) override {}
    void teclaSoltada(std::int32_t tecla, std::intptr_t lParam) override;
    void caracter(std::int32_t) override {}
    void ruedaRaton(std::int32_t) override {}

    ShotController* tiro = nullptr;
};
