// Base of the GUI's lightweight widgets: objects drawn with OpenGL in screen pixels by their
// owner's per-frame call, each owning the CEGUI window(s) that receive its input. The setters
// store the owner's wish first and then let the widget apply it; the widgets (carrousels,
// flash buttons, animated image buttons) override the apply steps.
#pragma once

#include <array>

#include "foundation/ElementoTraducible.h"

class GUIWidget : public ElementoTraducible {
public:
    GUIWidget() = default;
    ~GUIWidget() override = default;
    GUIWidget(const GUIWidget&) = delete;
    GUIWidget& operator=(const GUIWidget&) = delete;

    /// Per-frame update; drawing widgets draw here (under the screen projection: origin bottom
    /// left, one unit a pixel). The base does nothing.
    virtual void update() {}
    /// Drops the widget's contents before its owner is torn down. The base does nothing.
    virtual void release() {}
    /// Makes a new `position` take effect (the argument is what was stored). Nothing in the base.
    virtual void applyPosition(float x, float y, float z) { (void)x, (void)y, (void)z; }
    /// Makes a new `size` take effect. Nothing in the base.
    virtual void applySize(float width, float height, float depth) { (void)width, (void)height, (void)depth; }
    /// Makes `visible` take effect. Nothing in the base.
    virtual void applyVisible(bool visible) { (void)visible; }
    /// Effective visibility; the base: true.
    virtual bool isVisible() const { return true; }
    /// Makes `enabled` take effect. Nothing in the base.
    virtual void applyEnabled(bool enabled) { (void)enabled; }
    /// Effective enabled state; the base: true.
    virtual bool isEnabled() const { return true; }

    /// Stores the position (x, y in pixels as the widget's owner measures them, z the depth
    /// handed to OpenGL) and applies it.
    void setPosition(float x, float y, float z);
    /// Stores the size (width, height, depth in pixels) and applies it.
    void setSize(float width, float height, float depth);
    /// Stores the visibility wish and applies it.
    void setVisible(bool visible);
    /// Stores the enabled wish and applies it.
    void setEnabled(bool enabled);

    std::array<float, 3> position{0, 0, 0};  ///< as the owner placed the widget
    std::array<float, 3> size{0, 0, 0};      ///< width, height, depth in pixels
    bool visible = true;                     ///< the owner's visibility wish
    bool enabled = true;                     ///< the owner's enabled wish
};
