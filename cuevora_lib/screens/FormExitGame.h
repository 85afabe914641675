// The confirmation of leaving, shown inside the shared message box: exiting the program (exit
// mode) or leaving the online room. Its question has three buttons in a button bar: abandon the
// match first (shown only while a local human plays an online match in progress), confirm and
// cancel; Escape cancels too. The box forwards its keys to the form and calls its update every
// frame. The main window's close request shows it while a match is played.
// Graphics thread only.
#pragma once

#include <memory>
#include <vector>

#include "gui/PantallaGUI.h"
#include "render/ServiciosVentana.h"
#include "screens/MotorPartido.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

class FormExitGame : public PantallaGUI, public FormExitGame_interface {
public:
    /// Builds the form (hidden, 100 % wide and 180 pixels high); `motor` is the match manager
    /// as the form asks it (the one over `game` when null).
    FormExitGame(Vista* view, JuegoBillar* game, std::shared_ptr<MotorPartido> motor = nullptr);
    ~FormExitGame() override;

    /// The abandon button visible exactly while online, with a match in progress and a local
    /// human among the competitors' members. True.
    bool update() override;
    /// Nothing: the form keeps its size inside the box.
    void resize(int width, int height) override {}
    /// Shown inside the box: its window is shown where the box holds it (never as the sheet).
    void show(GUIWindow* previousWindow) override;
    /// Shown while its window and every ancestor are.
    bool isVisible() override;

    bool onAbandon();
    bool onYes();
    bool onNo();
    bool onKeyDown(const CEGUI::EventArgs& args);

    // The main window's close request.
    bool mostrado() const override;
    void mostrarPorCierre() override;

    /// abandon ("_403_"), confirm ("_256_"), cancel ("_257_").
    std::vector<CEGUI::Window*> buttons;
    CEGUI::Window* question = nullptr;
    CEGUI::Window* buttonBar = nullptr;
    /// True: confirming exits the program; false: it leaves the room.
    bool exitMode = true;
    /// The orderly close has been asked for.
    bool closeRequested = false;
    /// The form was shown for the main window's close request.
    bool askedByWindowClose = false;
    std::shared_ptr<MotorPartido> motor;

private:
    void hideBox();
    // Asks for the orderly close, or ends the program when one is pending already.
    void exitProgram();
};
