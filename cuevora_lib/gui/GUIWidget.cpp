#include "gui/GUIWidget.h"

void GUIWidget::setPosition(float x, float y, float z) {
    position = {x, y, z};
    applyPosition(x, y, z);
}

void GUIWidget::setSize(float width, float height, float depth) {
    size = {width, height, depth};
    applySize(width, height, depth);
}

void GUIWidget::setVisible(bool v) {
    visible = v;
    applyVisible(v);
}

void GUIWidget::setEnabled(bool e) {
    enabled = e;
    applyEnabled(e);
}
