// Keys and characters handed to the GUI: the input controllers of the menus, the web menu and
// the replay screen turn key messages into the GUI's scan codes (the PC keyboard's set-1 codes,
// 0x80 added for extended keys) and pass typed characters on. The GUI library installs the one
// injector; until then nothing reaches a GUI. Graphics thread.
#pragma once

#include <cstdint>

#include "platform/WindowMessages.h"

class Vista;

class InyectorGUI {
public:
    virtual ~InyectorGUI() = default;
    /// The key with scan code `scan` went down.
    virtual void teclaAbajo(std::uint32_t scan) = 0;
    /// The key with scan code `scan` went up.
    virtual void teclaArriba(std::uint32_t scan) = 0;
    /// A typed character (a Unicode code point).
    virtual void caracter(std::uint32_t codigo) = 0;
    /// The window system's Ctrl and Shift flags (set while the key is down).
    virtual void setControl(bool pulsada) = 0;
    virtual void setMayusculas(bool pulsada) = 0;
    /// A main-window message for the window system (nothing by default).
    virtual void procesarMensaje(const platform::WindowMessage&) {}
    /// The embedded browser's zoom (the window system's kept value when there is no browser);
    /// below 0 while unknown.
    virtual float escalaNavegador() { return -1.0f; }
};

/// Installs the injector (kept alive by the caller); null removes it.
void instalarInyectorGUI(InyectorGUI* inyector);
/// The installed injector, or null.
InyectorGUI* inyectorGUI();

/// The GUI's scan code of a key message: with any of lParam's bits 24 to 27 set (an extended
/// key), the key's scan code with bit 7 set; else lParam's bits 16 to 23.
std::uint32_t codigoEscaneoGUI(std::int32_t tecla, std::intptr_t lParam);

/// Hands a key down (`abajo`) or up to the GUI with its scan code; Ctrl (17) and Shift (16) set
/// or clear the window system's flags. With Ctrl held (`control`) on key down, C copies, V pastes
/// and X cuts through the view's clipboard.
void inyectarTeclaGUI(Vista* vista, std::int32_t tecla, std::intptr_t lParam, bool abajo, bool control);
