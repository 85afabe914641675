// The offline program's first menu: the program logo at the top right and a column of flash
// buttons on the left (play, multiplayer, profiles, replays, settings, and exit below them).
// Play opens the local match set-up, or the new-player editor first when there is no player;
// multiplayer, once confirmed, hands over to the online client and ends this program.
// Graphics thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/BackgroundLayout.h"
#include "gui/PantallaGUIAnimada.h"
#include "gui/WdgButtonFlashGroup.h"
#include "scene/Material3D.h"

struct CatalogosContenido;
class EditorPerfil;
class WdgButtonFlash;

class PantallaPrincipal : public PantallaGUIAnimada {
public:
    /// Buttons in the group's order, then exit.
    enum Boton { PLAY, MULTIPLAYER, PROFILES, REPLAYS, SETTINGS, EXIT };

    /// The menu over the screens it opens (any may be null: its button then does nothing);
    /// `editor` makes new players when Play finds none, `catalogos` holds the players.
    PantallaPrincipal(Vista* view, JuegoBillar* game, GUIWindow* partido, GUIWindow* opciones, GUIWindow* jugadores,
                      GUIWindow* replays, EditorPerfil* editor, CatalogosContenido& catalogos);
    ~PantallaPrincipal() override;

    /// The root window becomes width × height, then the layout.
    void resize(int width, int height) override;
    /// The buttons take the menu button font of the new language.
    void onLanguageChanged() override;
    /// Cursor, background, logo, the group and the exit button.
    bool onFrame(float eased) override;
    /// The menu music plays while the menu shows: it is turned on (musicaMenu; the playlist
    /// goes on from where it was) every time the menu fades in, the program's start included.
    void onShow(GUIWindow* previousWindow) override;

    /// Places the group and the exit button for a screen `height` pixels high.
    void layout(int height);
    /// The exit button's y for a screen `height` pixels high: height − clamp((h − 600) × 100 / 120
    /// + 100, 100, 200).
    static int exitButtonY(int height);

    bool onPlay();
    bool onMultiplayer();
    bool onProfiles();
    bool onReplays();
    bool onSettings();
    bool onExit();
    /// The confirmed hand-over: the pointer to (0, 0), the menu hidden, the online client
    /// started from the program folder, this process ended with 0.
    void startOnlineClient();

    GUIWindow* partido;
    GUIWindow* opciones;
    GUIWindow* jugadores;
    GUIWindow* replays;
    EditorPerfil* editor;
    CatalogosContenido& catalogos;

    std::unique_ptr<BackgroundLayout> background;
    Material3D logo{true};
    std::array<WdgButtonFlash*, 6> botones{};  ///< the first five owned by the group
    WdgButtonFlashGroup grupo;
    std::unique_ptr<WdgButtonFlash> botonSalir;

    /// Starts a program (UTF-8 path) without arguments; the answer is ignored.
    std::function<void(const std::string&)> iniciarPrograma;
    /// Ends the program with exit code 0 (the only code given), in order: the main loop stops and
    /// the threads are joined, as a close of the window does.
    std::function<void(int)> terminar;
    /// Asks the player to confirm (the shared box with texts 256 and 257).
    std::function<void(const std::string& texto, std::function<void(bool)> respuesta)> confirmar;
    /// Called before the settings screen shows, to prepare it as opened from this menu.
    std::function<void(GUIWindow* opciones)> prepararOpciones;
    /// Turns the menu music on: the view's sound controller's (nothing without one).
    std::function<void()> musicaMenu;

private:
    std::vector<cegui07::EventConnection> conexiones_;
};

/// Starts the program at `ruta` (UTF-8) with posix_spawn, no arguments, the environment of
/// this process; false when it could not be started.
bool iniciarProgramaSinArgumentos(const std::string& ruta);
