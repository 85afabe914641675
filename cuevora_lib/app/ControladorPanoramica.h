// Two small children of the parent controller: the panoramic view (ControladorPanoramica: the
// mouse zooms with the right button held and otherwise turns the camera; the left button looks
// along the cue) and the pre-match screens (ControladorPrevioPartido: any key or button moves the
// screen state machine on with its first signal).
#pragma once

#include "app/Controlador.h"

class ControladorPanoramica : public Controlador {
public:
    using Controlador::Controlador;

    void actualizar() override;
    void movimientoRaton(std::int32_t dx, std::int32_t dy) override;
    void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) override;
    void teclaSoltada(std::int32_t tecla, std::intptr_t lParam) override;
    void caracter(std::int32_t) override {}
    void ruedaRaton(std::int32_t) override {}
    bool usaRatonRelativo() const override { return true; }
};

class ControladorPrevioPartido : public Controlador {
public:
    using Controlador::Controlador;

    void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) override;
    void botonRaton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) override;
    void teclaSoltada(std::int32_t, std::intptr_t) override {}
    void caracter(std::int32_t) override {}
    void ruedaRaton(std::int32_t) override {}

private:
    /// Sends the current screen state its smallest signal, when it has any.
    void avanzarPantalla();
};
