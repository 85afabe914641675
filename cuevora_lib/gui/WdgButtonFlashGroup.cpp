#include "gui/WdgButtonFlashGroup.h"

#include <GL/glew.h>

#include <utility>

void WdgButtonFlashGroup::update() {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        WdgButtonFlash& button = *buttons[i];
        button.size = buttonSize;
        button.applySize(buttonSize[0], buttonSize[1], buttonSize[2]);
        button.position = {position[0], position[1] + static_cast<float>(i) * (buttonSize[1] + gap), position[2]};
        button.applyPosition(button.position[0], button.position[1], button.position[2]);
        glPushMatrix();
        button.update();
        glPopMatrix();
    }
}

WdgButtonFlash* WdgButtonFlashGroup::add(std::unique_ptr<WdgButtonFlash> button) {
    buttons.push_back(std::move(button));
    return buttons.back().get();
}
