#include "gui/GUIPanel.h"

#include <CEGUI/Window.h>

#include <algorithm>

#include "gui/CeguiAdapter.h"
#include "gui/SistemaVentanas.h"

GUIPanel::GUIPanel(void* owner_, CEGUI::Window* host) : GUIWindow(nullptr, "DefaultWindow"), owner(owner_) {
    window->hide();
    if (host) {
        cegui07::addChildWindow(host, window);
        const CEGUI::Sizef size = host->getPixelSize();
        GUIPanel::resize(static_cast<int>(size.d_width), static_cast<int>(size.d_height));
    }
}

bool GUIPanel::isVisible() { return cegui07::isVisible(window, true); }

void GUIPanel::resize(int width, int height) {
    window->setSize(CEGUI::USize(CEGUI::UDim(0, static_cast<float>(width) - menuColumnWidth),
                                 CEGUI::UDim(0, static_cast<float>(height) - menuHeaderHeight)));
    window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, menuColumnWidth), CEGUI::UDim(0, menuHeaderHeight)));
}

void GUIPanel::beginShow() {
    if (cegui07::isVisible(window, true) || hiding) return;
    fade.fadeIn();
    window->setAlpha(0.01f);
    window->show();
    hiding = false;
}

void GUIPanel::beginHide() {
    hiding = true;
    fade.fadeOut();
}

void GUIPanel::stepFade() {
    const float v = std::max(0.0f, fade.value());
    if (v == 0.0f && hiding) {
        window->hide();
        hiding = false;
    }
    window->setAlpha(v);
}
