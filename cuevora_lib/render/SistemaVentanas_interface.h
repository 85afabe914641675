// The window system (the GUI over the game: screens, forms, the chat, the cursor) as the renderer
// reaches it. The GUI library implements it and installs a factory; the renderer makes the one
// window system when it creates the GUI and owns it from then on. Until a factory is installed
// no window system is made and the renderer's GUI operations do nothing. Graphics thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class JuegoBillar;
class ReglasBillar;
class Vista;

class SistemaVentanas_interface {
public:
    virtual ~SistemaVentanas_interface() = default;

    /// Starts the window system (the GUI library, its skin, the first screens).
    virtual void inicializar() = 0;

    /// Pastes `texto` into the focused edit box, replacing its selection.
    virtual void pegarTexto(const std::string& texto) = 0;
    /// The selected text of the focused edit box, removed from it when `cortar`.
    virtual std::string copiarSeleccion(bool cortar) = 0;

    /// The loading screen shows `texto` and progress `valor` (0..1).
    virtual void setProgresoCarga(const std::string& texto, float valor) = 0;

    /// Whether the welcome screen is visible.
    virtual bool bienvenidaVisible() = 0;
    /// Shows the welcome screen.
    virtual void mostrarBienvenida() = 0;
    /// The main window becomes the welcome screen's previous window and the welcome screen
    /// hides (so the main window shows).
    virtual void cerrarBienvenida() = 0;
    /// Shows the main window.
    virtual void mostrarVentanaPrincipal() = 0;

    /// Whether the pause screen is visible.
    virtual bool pausaVisible() = 0;
    /// Shows the pause screen with no previous window.
    virtual void mostrarPausa() = 0;
    /// Hides the pause screen.
    virtual void ocultarPausa() = 0;

    /// Opens (`abrir`) or closes the chat's input, at once when `inmediato`.
    virtual void abrirChat(bool abrir, bool inmediato) = 0;
    /// Whether the chat screen is visible.
    virtual bool chatVisible() = 0;
    /// Shows the chat screen.
    virtual void mostrarChat() = 0;
    /// Hides the chat screen.
    virtual void ocultarChat() = 0;
    /// Whether the chat takes the keyboard.
    virtual bool chatCapturaEntrada() = 0;
    /// The chat history's line.
    virtual std::int16_t lineaHistorialChat() = 0;
    /// Sets the chat history's line.
    virtual void setLineaHistorialChat(std::int16_t linea) = 0;
    /// The chat's scale (the HUD's).
    virtual void setEscalaChat(float escala) = 0;

    /// Shows window `indice` (1-based) of the in-game window list; nothing for an index
    /// outside the list.
    virtual void mostrarVentanaJuego(std::int32_t indice) = 0;
    /// Hides every window of the in-game window list.
    virtual void ocultarVentanasJuego() = 0;

    /// Whether the GUI's mouse cursor is visible.
    virtual bool cursorVisible() = 0;
    /// Shows or hides the GUI's mouse cursor.
    virtual void setCursorVisible(bool visible) = 0;

    /// The GUI's mouse position, pixels; true when the GUI used it.
    virtual bool inyectarPosicionRaton(float x, float y) = 0;
    /// Mouse button `boton` (0 left, 1 right, 2 middle) down (`abajo`) or up; true when used.
    virtual bool inyectarBotonRaton(std::int32_t boton, bool abajo) = 0;
    /// A mouse wheel change; true when the GUI used it.
    virtual bool inyectarRuedaRaton(float delta) = 0;

    /// Whether the replay screen is visible.
    virtual bool replayVisible() = 0;
    /// Shows the replay screen.
    virtual void mostrarReplay() = 0;
    /// Hides the replay screen.
    virtual void ocultarReplay() = 0;
    /// Whether the replay screen's menu window is visible.
    virtual bool menuReplayVisible() = 0;
    /// Whether the replay screen's window is enabled.
    virtual bool ventanaReplayHabilitada() = 0;
    /// The replay screen's window alpha, 0..1.
    virtual float alfaVentanaReplay() = 0;
    /// Enables or disables the replay screen's window and sets its alpha.
    virtual void setVentanaReplay(bool habilitada, float alfa) = 0;

    /// The GUI's frame: time pulse, windows, drawing (over whatever the frame drew).
    virtual void renderizar() = 0;
    /// The GUI's frame in two steps, for a frame that shows nothing but the GUI and may be left
    /// out: avanzarFrame does all but the drawing and tells whether the drawing could differ
    /// from the last one drawn; dibujarFrame then draws. Without a way to tell, every frame may
    /// differ.
    virtual bool avanzarFrame() { return true; }
    virtual void dibujarFrame() { renderizar(); }
    /// The window's new size in pixels.
    virtual void redimensionar(std::int32_t width, std::int32_t height) = 0;
    /// Whether the online room screen is visible, and whether it captures the input.
    virtual bool playingVisible() = 0;
    virtual bool playingCapturaEntrada() = 0;
    /// The online room screen opens its choice list of the sub-rule sets of `reglas` (nothing
    /// without that screen).
    virtual void mostrarListaEleccion(ReglasBillar* /*reglas*/) {}
    /// The replay screen's playback bar follows the replay shown (every frame of the replay view).
    virtual void actualizarReproduccionReplay() = 0;

    // The end of a match load; a window system without a loading screen does nothing.
    /// Asks the loading screen to finish; true while it is still running.
    virtual bool terminarPantallaCarga() { return false; }
    /// Hides the loading screen's window.
    virtual void ocultarPantallaCarga() {}
    /// Prepares the in-match window for the local player.
    virtual void prepararVentanaPartida() {}
    /// Shows the replay windows (a replay is viewed).
    virtual void mostrarVentanasReplay() {}
    /// Sets up the in-match window hidden; whether it is visible afterwards.
    virtual bool prepararVentanaJuegoOculta() { return false; }
    /// The embedded web page's loading status text (the match engine's status events).
    virtual void gameLoadingStatus(const std::string& /*texto*/) {}

    /// Set while the GUI shows a screen over the game (the input controllers give it the
    /// keyboard and mouse then).
    std::uint8_t pantallaMostrada = 0;
};

/// Makes the window system for the match manager and the view.
using FabricaSistemaVentanas = std::function<std::unique_ptr<SistemaVentanas_interface>(JuegoBillar*, Vista*)>;

/// Installs the GUI library's factory (an empty callable removes it).
void instalarFabricaSistemaVentanas(FabricaSistemaVentanas fabrica);

/// A new window system from the installed factory, or null when none is installed.
std::unique_ptr<SistemaVentanas_interface> crearSistemaVentanas(JuegoBillar* juego, Vista* vista);
