#include "gui/PantallaGUI.h"

#include <CEGUI/Window.h>

#include "gui/ButtonFeedback.h"
#include "gui/CeguiAdapter.h"

PantallaGUI::PantallaGUI(Vista* view_, JuegoBillar* game_, ScreenSize size)
    : GUIWindow(nullptr, "DefaultWindow"), game(game_), view(view_) {
    resize(size.width, size.height);
    window->setPosition(CEGUI::UVector2(CEGUI::UDim(0.0f, 0.0f), CEGUI::UDim(0.0f, 0.0f)));
    installButtonFeedback(window);
}

PantallaGUI::PantallaGUI(Vista* view_, JuegoBillar* game_, const std::string& layoutFile, GUIWindow* parent)
    : GUIWindow(layoutFile, parent), game(game_), view(view_) {
    installButtonFeedback(window);
}

PantallaGUI::PantallaGUI(Vista* view_, JuegoBillar* game_, GUIWindow* parent, const std::string& windowType)
    : GUIWindow(parent, windowType), game(game_), view(view_) {
    installButtonFeedback(window);
}
