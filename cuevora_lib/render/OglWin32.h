// The main window object: the window with its GL context (GUI_GLWINAPI) and the renderer (OGL)
// in one, created once at start-up on the Graphics thread. It runs the message pump that drives
// the main loop one message per pass, switches display modes (Alt+Enter), handles the close
// request, and calls the player's attention when a turn comes.
#pragma once

#include <cstdint>
#include <memory>

#include "render/GUI_GLWINAPI.h"
#include "render/OGL.h"

class EventoSonido;

class OglWin32 : public GUI_GLWINAPI, public OGL {
public:
    /// Creates the window and context for `config` (through `sistema`; SDL2 when null), then the
    /// renderer, and loads the turn-notification sound. When the window or context cannot be
    /// made, the reason has been shown and the process ends with exit code 1.
    OglWin32(JuegoBillar* juego, Vista* vista, ControlSonido_interface* sonido, GraphicsConfig* config,
             std::unique_ptr<platform::WindowSystem> sistema = nullptr);
    ~OglWin32() override;

    std::int32_t windowProc(const platform::WindowMessage& mensaje) override;
    /// During a match shows the exit form once; in the web menu closes the browsers first (the
    /// close comes again when the last one has closed); then posts the quit that ends the loop.
    void onClose() override;

    void resize(std::int32_t width, std::int32_t height, std::int32_t mode) override;
    void flashWindow() override;
    /// Keeps the setting and sets the window's swap interval (1 with vertical sync, else 0).
    void setVsync(bool on) override;
    bool applyDisplayMode() override;
    void pumpMessageStep(const PasoFrame& paso) override;

    /// True while a pass holds its stored frame step.
    bool tienePasoGuardado() const { return pasoGuardado_ != nullptr; }
    /// The settings as the window keeps them (the renderer's copy).
    GraphicsConfig& configuracion() { return config_; }

    /// The turn-notification sound ("..\data\sound\ui/notify_turn.wav"), or null when it
    /// cannot be loaded.
    std::shared_ptr<EventoSonido> sonidoTurno;

private:
    std::unique_ptr<PasoFrame> pasoGuardado_;
};

/// Hands one message of the main window to the input filter and then to the main window object
/// of the view; messages before the view exists are not handled.
std::int32_t windowProc(const platform::WindowMessage& mensaje);

/// Installs the input filter of the main window's messages (true: the message was taken);
/// empty: none.
void instalarFiltroMensajes(std::function<bool(const platform::WindowMessage&)> filtro);

/// Takes every pending message now. A quit is kept for the next pass of the pump.
void drainWindowMessages();

/// Takes at most 50 pending messages (long loads call it between steps). A quit is kept for the
/// next pass of the pump.
void callbackCarga();

/// Whether a quit was taken outside the pump and waits for its next pass.
bool quitPendiente();
