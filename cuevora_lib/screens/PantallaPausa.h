// The pause menu over a match: a column of buttons (resume, restart the game or the match,
// retire, concede, the player's profile, the options, leave the room, exit) loaded from its
// layout under the room screen. Each show lays the column out for the state of that moment
// (restarts offline only, leaving the room online only, the concede caption by the rule set);
// the enabled states follow the match every frame. Retiring asks first; exit and leave show the
// exit form in the matching mode. A button missing from the layout is left out.
// Graphics thread only.
#pragma once

#include <memory>
#include <string>

#include "gui/PantallaGUIAnimada.h"
#include "screens/MotorPartido.h"

namespace CEGUI {
class Window;
}  // namespace CEGUI

class FormExitGame;

class PantallaPausa : public PantallaGUIAnimada {
public:
    /// Loads `layoutFile` under `parent`; the profile editor, the options screen and the exit
    /// form may be null (their buttons then do nothing). `motor`: the match manager as the menu
    /// asks it (the one over `game` when null).
    PantallaPausa(Vista* view, JuegoBillar* game, const std::string& layoutFile, GUIWindow* parent,
                  GUIWindow* profileScreen, GUIWindow* optionsScreen, FormExitGame* exitForm,
                  std::shared_ptr<MotorPartido> motor = nullptr);

    /// Sizes the parent screen's window (the menu keeps its own).
    void resize(int width, int height) override;
    /// Captions, visibility, enabled states and the column for the state of this moment.
    void onShow(GUIWindow* previousWindow) override;
    /// The enabled states from the match, every frame on screen.
    void afterUpdate() override;

    bool onRestartGame();
    bool onRestartMatch();
    bool onRetire();
    bool onResume();
    bool onConcede();
    bool onProfile();
    bool onOptions();
    bool onExit();
    bool onLeaveRoom();
    /// The retirement confirmed in the message box.
    void onRetirementConfirmed();

    GUIWindow* profileScreen = nullptr;
    GUIWindow* optionsScreen = nullptr;
    FormExitGame* exitForm = nullptr;
    CEGUI::Window* btnReiniciarPartida = nullptr;
    CEGUI::Window* btnReiniciarPartido = nullptr;
    CEGUI::Window* btnRetirarse = nullptr;
    CEGUI::Window* btnJugar = nullptr;
    CEGUI::Window* btnConcederPartida = nullptr;
    CEGUI::Window* btnOpcionesPerfil = nullptr;
    CEGUI::Window* btnOpcionesGfx = nullptr;
    CEGUI::Window* btnSalir = nullptr;
    CEGUI::Window* btnSalirSala = nullptr;
    CEGUI::Window* txtTitulo = nullptr;
    std::shared_ptr<MotorPartido> motor;

private:
    void layoutColumn();
    void showExitForm(bool exitMode);
};
