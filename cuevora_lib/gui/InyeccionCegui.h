// The GUI's share of the input controllers' key injection: scan codes, characters and the Ctrl
// and Shift flags handed to CEGUI through the adapter. Installed once by the program; Graphics
// thread.
#pragma once

#include "app/InyectorGUI.h"

class InyeccionCegui : public InyectorGUI {
public:
    void teclaAbajo(std::uint32_t scan) override;
    void teclaArriba(std::uint32_t scan) override;
    void caracter(std::uint32_t codigo) override;
    void setControl(bool pulsada) override { control = pulsada; }
    void setMayusculas(bool pulsada) override { mayusculas = pulsada; }

    /// Set while Ctrl / Shift are down for the GUI.
    bool control = false;
    bool mayusculas = false;
};

/// Makes the process's injector and installs it for the input controllers.
void instalarInyeccionCegui();
