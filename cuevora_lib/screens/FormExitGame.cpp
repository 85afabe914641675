/*
 * Shows the leave-or-quit question with abandon, yes and no buttons, as content of the shared
 * message box. Each button first hides that box and then acts through the match engine or the
 * program's exit hooks. Whether yes leaves the match or quits the program depends on exitMode,
 * which is raised when the question comes from closing the window. Quitting takes two stages,
 * tracked by closeRequested: a close request first, then termination if asked again.
 */
#include "screens/FormExitGame.h"

#include <CEGUI/CEGUI.h>

#include <boost/property_tree/ptree.hpp>

#include "gui/CeguiAdapter.h"
#include "gui/GUIMessageBox.h"
#include "gui/WidgetBuilder.h"
#include "screens/SalidaPrograma.h"

namespace {

constexpr float FORM_HEIGHT = 180.0f;
constexpr float BAR_X = 200.0f;
constexpr float BAR_Y = -20.0f;
constexpr float BUTTON_WIDTH = 30.0f;
constexpr unsigned ESCAPE_SCAN_CODE = 1;

}  // namespace

// An engine passed in is used as it is; without one, it is derived from the game.
FormExitGame::FormExitGame(Vista* view_, JuegoBillar* game_, std::shared_ptr<MotorPartido> motor_)
    : PantallaGUI(view_, game_, nullptr, "DefaultWindow"), motor(motor_ ? std::move(motor_) : motorDeJuego(game_)) {
    // The button feedback ran on the still-empty window: these buttons stay quiet.
    buttons.reserve(3);
    buttonBar = cegui07::createWindow("GUIBotonera", "");
    cegui07::addChildWindow(window, buttonBar);
    buttonBar->setVerticalAlignment(CEGUI::VA_BOTTOM);
    buttonBar->setHorizontalAlignment(CEGUI::HA_CENTRE);
    // The bar is aligned to the bottom, so the negative y lifts it 20 pixels above the window's
    // lower edge.
    buttonBar->setPosition(pixels(BAR_X, BAR_Y));

    createChildWindow(question, "Felt9/StaticText", pixels(0.0f, 10.0f), window, "_325_",
                      {CEGUI::UDim(0.9f, 0.0f), CEGUI::UDim(0.0f, 100.0f)});
    question->setHorizontalAlignment(CEGUI::HA_CENTRE);
    cegui07::subscribeEvent(question, cegui07::EventTextChanged, &fitButtonWidth);

    CEGUI::Window* button = nullptr;
    createChildWindow(button, "Felt9/Button", pixels(10.0f, 0.0f), buttonBar, "_403_", pixels(BUTTON_WIDTH, 0.0f));
    buttons.push_back(button);
    // A blank spacer between abandoning and the yes/no pair.
    CEGUI::Window* spacer = cegui07::createWindow("DefaultWindow", "");
    cegui07::setText(spacer, "   ");
    spacer->setPosition(pixels(30.0f, 0.0f));
    cegui07::setSize(spacer, pixels(BUTTON_WIDTH, 0.0f));
    cegui07::addChildWindow(buttonBar, spacer);
    createChildWindow(button, "Felt9/Button", pixels(20.0f, 0.0f), buttonBar, "_256_", pixels(BUTTON_WIDTH, 0.0f));
    buttons.push_back(button);
    createChildWindow(button, "Felt9/Button", pixels(30.0f, 0.0f), buttonBar, "_257_", pixels(BUTTON_WIDTH, 0.0f));
    buttons.push_back(button);

    // The indices follow the push order above: 0 abandons, 1 is yes, 2 is no. The spacer is not in
    // the list, so moving it does not shift them.
    cegui07::subscribeEvent(buttons[0], cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) { return onAbandon(); });
    cegui07::subscribeEvent(buttons[1], cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) { return onYes(); });
    cegui07::subscribeEvent(buttons[2], cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) { return onNo(); });

    cegui07::setSize(window, {CEGUI::UDim(1.0f, 0.0f), CEGUI::UDim(0.0f, FORM_HEIGHT)});
    window->setHorizontalAlignment(CEGUI::HA_CENTRE);
    cegui07::subscribeEvent(window, cegui07::EventKeyDown, [this](const CEGUI::EventArgs& args) { return onKeyDown(args); });
}

FormExitGame::~FormExitGame() {
    // Only the installed form clears the registration, so destroying another one leaves the
    // current form in place.
    if (formExitGame() == this) instalarFormExitGame(nullptr);
}

// Abandon is offered only during a running online match in which some competitor is a human at
// this machine. The search stops at the first one found, and in every other case the button is
// hidden.
bool FormExitGame::update() {
    bool localHuman = false;
    if (motor && motor->enSesionOnline() && motor->hayPartidaEnCurso()) {
        for (int side = 0; side < motor->getNumCompetidores() && !localHuman; ++side)
            for (int member = 0; member < motor->getNumMiembros(side) && !localHuman; ++member)
                localHuman = motor->esCompetidorLocalHumano(side, member);
    }
    buttons[0]->setVisible(localHuman);
    return true;
}

void FormExitGame::show(GUIWindow* previousWindow) {
    beforeShow(previousWindow);
    // A null argument keeps the window remembered from an earlier call.
    if (previousWindow) previous = previousWindow;
    window->show();
    window->activate();
    afterShow(previousWindow);
}

bool FormExitGame::isVisible() { return cegui07::getParent(window) && cegui07::isVisible(window, false); }

void FormExitGame::hideBox() {
    if (GUIMessageBox* box = GUIMessageBox::shared()) box->hide();
}

// The first call sets the flag and requests a close; a later call with the flag still set
// terminates with code 0. A hook that is not set is skipped.
void FormExitGame::exitProgram() {
    SalidaPrograma& salida = salidaPrograma();
    if (closeRequested) {
        if (salida.terminar) salida.terminar(0);
        return;
    }
    closeRequested = true;
    if (salida.solicitarCierre) salida.solicitarCierre();
}

bool FormExitGame::onAbandon() {
    hideBox();
    if (motor) motor->salirDePartida(true);
    if (exitMode) {
        // Clearing the flag makes exitProgram request a close again, even if one was already
        // requested, instead of terminating at once.
        closeRequested = false;
        exitProgram();
    }
    return true;
}

bool FormExitGame::onYes() {
    hideBox();
    // Exit mode takes precedence: the engine is then not told here to leave the match. With
    // neither exit mode nor an engine, yes just closes the box.
    if (exitMode)
        exitProgram();
    else if (motor)
        motor->salirDePartida(false);
    return true;
}

bool FormExitGame::onNo() {
    hideBox();
    return true;
}

bool FormExitGame::onKeyDown(const CEGUI::EventArgs& args) {
    // Escape acts like no. Other keys change nothing but are still reported as handled.
    if (cegui07::keyEventScanCode(args) == ESCAPE_SCAN_CODE) hideBox();
    return true;
}

bool FormExitGame::mostrado() const { return cegui07::getParent(window) && cegui07::isVisible(window, false); }

void FormExitGame::mostrarPorCierre() {
    // Both flags are set before the box appears, so any answer already takes the exit path.
    askedByWindowClose = true;
    exitMode = true;
    GUIMessageBox::showContent(this, boost::property_tree::ptree());
}
