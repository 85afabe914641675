// The screens of the GUI as the view's screen state machine drives them: the welcome screen and
// the main window, the web menu, the match loading screen, the in-match screen with the in-game
// windows, the chat, the result screen and the replay viewer, and the GUI-active flag. The GUI's
// window system implements it and hands itself to the view (`Vista::pantallas`) when it starts;
// until then the view drives nothing (PantallasNulas). Graphics thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class PantallasVista {
public:
    virtual ~PantallasVista() = default;

    // ---- start-up -----------------------------------------------------------------------------
    /// Creates the embedded browser of the web menu.
    virtual void crearNavegador() = 0;
    /// Builds every screen once, calling `progreso` between them.
    virtual void crearPantallas(std::function<void()> progreso) = 0;
    /// The alpha of the GUI sheet on screen (1 when there is none): the welcome screen's fade.
    virtual float alfaHojaActiva() = 0;
    /// Completes one finished background job of the GUI (nothing when none has finished).
    virtual void completarTrabajoTerminado() = 0;

    // ---- menus ----------------------------------------------------------------------------------
    /// The GUI is drawn and pulsed from now on (the GUI-active flag).
    virtual void activarGUI() = 0;
    virtual bool bienvenidaVisible() = 0;
    /// Hides the welcome screen, the main window being the window to return to.
    virtual void cerrarBienvenida() = 0;
    /// Shows the main window.
    virtual void mostrarVentanaPrincipal() = 0;
    /// Whether the main window is the current window.
    virtual bool ventanaPrincipalActual() = 0;
    /// Shows (`mostrar`) or hides the web menu's screen.
    virtual void mostrarPantallaWeb(bool mostrar) = 0;
    virtual bool pantallaWebVisible() = 0;
    /// The web page's zoom.
    virtual void fijarEscalaNavegador(float escala) = 0;
    /// Tells the web page that the match it was loading is over ("stopGameLoad();").
    virtual void terminarCargaWeb() = 0;

    // ---- match loading ------------------------------------------------------------------------
    /// Sets the loading screen's background picture (UTF-8 path) and shows the screen.
    virtual void mostrarPantallaCarga(const std::string& fondo) = 0;
    /// The loading screen's fade-in length and when it last started to show (program clock, ms).
    virtual std::uint32_t fundidoPantallaCarga() = 0;
    virtual std::uint32_t inicioPantallaCarga() = 0;

    // ---- the match ------------------------------------------------------------------------------
    /// Shows the in-match screen (with the GUI-active flag).
    virtual void mostrarPlaying() = 0;
    virtual void ocultarPlaying() = 0;
    /// Hides every window of the in-game window list.
    virtual void ocultarVentanasJuego() = 0;
    virtual void mostrarChat() = 0;
    virtual void ocultarChat() = 0;
    /// Whether the chat's input is open.
    virtual bool chatAbierto() = 0;
    /// Opens the chat's input again.
    virtual void reabrirEntradaChat() = 0;
    /// The chat in its match mode (closed lines fade quickly) or out of it.
    virtual void modoPartidaChat(bool activo) = 0;
    /// Empties the chat.
    virtual void reiniciarChat() = 0;
    virtual void escalaChat(float escala) = 0;

    // ---- results and replays --------------------------------------------------------------------
    /// The result screen's start form (only its Exit button).
    virtual void mostrarResultadoInicial() = 0;
    virtual void ocultarResultado() = 0;
    /// The final result of the match, or the standings between games.
    virtual void mostrarResultadoPartido() = 0;
    virtual void mostrarResultadoParcial() = 0;
    /// Shows the replay viewer.
    virtual void mostrarReplay() = 0;
};

/// No GUI: every operation does nothing; no screen is visible, the sheet is fully shown, the
/// main window counts as current.
class PantallasNulas : public PantallasVista {
public:
    void crearNavegador() override {}
    void crearPantallas(std::function<void()>) override {}
    float alfaHojaActiva() override { return 1.0f; }
    void completarTrabajoTerminado() override {}
    void activarGUI() override {}
    bool bienvenidaVisible() override { return false; }
    void cerrarBienvenida() override {}
    void mostrarVentanaPrincipal() override {}
    bool ventanaPrincipalActual() override { return true; }
    void mostrarPantallaWeb(bool) override {}
    bool pantallaWebVisible() override { return false; }
    void fijarEscalaNavegador(float) override {}
    void terminarCargaWeb() override {}
    void mostrarPantallaCarga(const std::string&) override {}
    std::uint32_t fundidoPantallaCarga() override { return 0; }
    std::uint32_t inicioPantallaCarga() override { return 0; }
    void mostrarPlaying() override {}
    void ocultarPlaying() override {}
    void ocultarVentanasJuego() override {}
    void mostrarChat() override {}
    void ocultarChat() override {}
    bool chatAbierto() override { return false; }
    void reabrirEntradaChat() override {}
    void modoPartidaChat(bool) override {}
    void reiniciarChat() override {}
    void escalaChat(float) override {}
    void mostrarResultadoInicial() override {}
    void ocultarResultado() override {}
    void mostrarResultadoPartido() override {}
    void mostrarResultadoParcial() override {}
    void mostrarReplay() override {}
};
