// The GUI's share of the input controllers' injection: scan codes, characters and the Ctrl and
// Shift flags handed to CEGUI through the adapter, and the main window's messages handed to the
// window system, which passes them on to the embedded page while the web screen shows it.
// Installed once by the program; Graphics thread.
#pragma once

#include <functional>

#include "app/InyectorGUI.h"

class SistemaVentanas;

class InyeccionCegui : public InyectorGUI {
public:
    void teclaAbajo(std::uint32_t scan) override;
    void teclaArriba(std::uint32_t scan) override;
    void caracter(std::uint32_t codigo) override;
    void setControl(bool pulsada) override { control = pulsada; }
    void setMayusculas(bool pulsada) override { mayusculas = pulsada; }
    /// Hands the message to the window system `ventanas` gives (SistemaVentanas::enviarEventoNavegador).
    void procesarMensaje(const platform::WindowMessage& mensaje) override;

    /// Set while Ctrl / Shift are down for the GUI.
    bool control = false;
    bool mayusculas = false;
    /// The window system the main window's messages go to (null, or none set: they go nowhere).
    std::function<SistemaVentanas*()> ventanas;
};

/// Makes the process's injector, its messages going to the window system `ventanas` gives, and
/// installs it for the input controllers.
void instalarInyeccionCegui(std::function<SistemaVentanas*()> ventanas = {});
