#include "gui/WdgButtonAnimated.h"

#include <CEGUI/CEGUI.h>

WdgButtonAnimated::WdgButtonAnimated(const std::string& image, CEGUI::Window* parent) {
    button = cegui07::createWindow("Felt9/ImageButton");
    if (!button) return;
    button->setSize(CEGUI::USize(CEGUI::UDim(0, 20), CEGUI::UDim(0, 22)));
    for (const char* state : {"HoverImage", "NormalImage", "PushedImage", "DisabledImage"})
        cegui07::setProperty(button, state, image);
    if (parent) cegui07::addChildWindow(parent, button);
    enters_ = cegui07::subscribeEvent(button, cegui07::EventMouseEnters, [this](const CEGUI::EventArgs&) {
        fade.fadeIn();
        return true;
    });
    leaves_ = cegui07::subscribeEvent(button, cegui07::EventMouseLeaves, [this](const CEGUI::EventArgs&) {
        fade.fadeOut();
        return true;
    });
    // Destroyed with an ancestor: forget the window rather than destroy it again.
    gone_ = cegui07::subscribeEvent(button, cegui07::EventDestructionStarted, [this](const CEGUI::EventArgs&) {
        button = nullptr;
        return true;
    });
}

WdgButtonAnimated::~WdgButtonAnimated() {
    enters_.disconnect();
    leaves_.disconnect();
    gone_.disconnect();
    if (button) cegui07::destroyWindow(button);
}

void WdgButtonAnimated::update() {
    if (button) button->setAlpha(fade.value());
}

void WdgButtonAnimated::applyVisible(bool v) {
    if (button) button->setVisible(v);
}

void WdgButtonAnimated::applyEnabled(bool e) {
    if (button) button->setEnabled(e);
}
