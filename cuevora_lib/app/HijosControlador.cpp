// The default children of the parent controller.
#include "app/ControladorPadre.h"
#include "app/ControladorTaco.h"

namespace {

// A child that takes its events and does nothing with them: the situations whose controllers
// come with their screens.
class ControladorSinAccion : public Controlador {
public:
    using Controlador::Controlador;
    void ruedaRaton(std::int32_t) override {}
    void teclaPulsada(std::int32_t, std::intptr_t) override {}
    void teclaSoltada(std::int32_t, std::intptr_t) override {}
    void caracter(std::int32_t) override {}
};

}  // namespace

std::unique_ptr<Controlador> crearHijoControlador(int clave, const PiezasEntrada& p) {
    if (clave == ControladorPadre::TACO)
        return std::make_unique<ControladorTaco>(p.vista, p.lector, p.tiro, p.replay, p.ventana);
    return std::make_unique<ControladorSinAccion>(p.vista, p.lector, p.ventana);
}
