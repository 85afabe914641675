// The window system of the online client: the one object that starts CEGUI on the renderer's
// OpenGL context (resource folders, the Felt9 skin, the language-dependent font aliases,
// animations, cursor, the program's own window types) and owns the screens of the game. It
// listens to the view's billiards events (queued, drained on the Graphics thread). The renderer
// makes it once the game window and its context exist and keeps it for the rest of the run.
// Graphics thread only (except the event queue).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/EscuchaEventosBillar.h"

class GameStateReader;
class GUIWindow;
class JuegoBillar;
class ProductorEventoBillar;
class Renderer;
class Vista;

/// Pixel metrics of the menu screens, set from the display size by updateMenuMetrics.
extern float menuColumnWidth;
extern float menuHeaderHeight;
/// menuColumnWidth = min(400, 300 + (width − 1024) × 50 / 256); menuHeaderHeight = height × 0.16.
void updateMenuMetrics(float width, float height);

class SistemaVentanas : public EscuchaEventosBillar {
public:
    /// Makes the welcome screen (a stand-in until the real screen installs its maker).
    using ConstructorPantalla = std::function<GUIWindow*(Vista* view, JuegoBillar* game)>;

    /// Keeps the match manager, the view (handed to every screen), the view's event producer
    /// and its renderer (whose graphics settings give the display size) and the login-ticket
    /// source; writes "webcore\n" to standard output. Touches no CEGUI.
    SistemaVentanas(JuegoBillar* juego, Vista* vista, ProductorEventoBillar* eventosVista, Renderer* renderer,
                    std::shared_ptr<void> fuenteTicketsLogin);
    ~SistemaVentanas() override;
    SistemaVentanas(const SistemaVentanas&) = delete;
    SistemaVentanas& operator=(const SistemaVentanas&) = delete;

    /// Starts CEGUI: the UI texts, renderer and system ("Error in CEGUI\n" + CEGUI's message
    /// when either fails), resource groups, skin (a missing skin or cursor lets start-up go
    /// on), fonts of the current language, animations, window types and mappings, menu
    /// metrics, the welcome screen, the translation of every window, and this object as a
    /// listener of the view.
    void inicializar();

    /// One GUI frame, after the scene and before the buffer swap: the event drain (once the
    /// screens exist), the rule of actualizarVentanas with the seconds since the previous
    /// frame, and the drawing of the GUI when it is active or the browser is shown.
    void renderizar();
    /// Whether the GUI is pulsed and drawn this frame (see the .cpp); `elapsed` in seconds.
    bool actualizarVentanas(float elapsed);
    /// The browser's frame step; whether the browser is shown (never, until the browser exists).
    bool actualizarNavegador();
    /// Whether the embedded browser is shown.
    bool navegadorMostrado() const;
    /// A new display size: menu metrics, every window resized in list order, CEGUI told.
    void redimensionar(int width, int height);
    /// Handles one billiards event of the queue (the online room's events; none handled yet).
    virtual void procesarEventoOnline(const EventoTurno& evento) {}

    /// Drops events of type 23; queues the others.
    void onEventNoticed(const EventoTurno& evento) override;

    /// Installs the maker of the welcome screen (an empty one puts the stand-in back).
    static void instalarConstructorWelcome(ConstructorPantalla constructor);

    JuegoBillar* juego = nullptr;
    Vista* vista = nullptr;
    ProductorEventoBillar* eventosVista = nullptr;
    Renderer* renderer = nullptr;
    /// The match state as the frame rule reads it (turn phase, game state); null reads phase 0.
    GameStateReader* lectorEstado = nullptr;
    /// The welcome screen, once inicializar made it.
    GUIWindow* pantallaWelcome = nullptr;
    /// The in-match screen and the replay viewer, once built (the frame rule asks them).
    GUIWindow* pantallaPlaying = nullptr;
    GUIWindow* pantallaReplay = nullptr;
    bool pantallasCreadas = false;
    bool guiActiva = false;
    float escalaNavegador = 0;
    float fundidoNavegador = 0;
    int inicioFundidoNavegador = 0;
    std::shared_ptr<void> fuenteTicketsLogin;
    /// Where the page view sits in the game window, from its bottom left: x, y, z.
    std::array<float, 3> margenNavegador{0.0f, 44.0f, 0.0f};
    int anchoPantalla = 0;
    int altoPantalla = 0;

private:
    /// Program clock of the previous GUI frame, ms; unset before the first.
    std::optional<std::uint32_t> previousFrameMs;
};
