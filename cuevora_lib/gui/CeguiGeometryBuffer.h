// Geometry buffers whose draw runs the program's own OpenGL code instead of CEGUI's textured
// quads, so that a carrousel or a renderer texture is drawn in CEGUI's render queue, in order
// with the windows around it. Part of the CEGUI adapter: the buffer interface is CEGUI 0.8's.
// Each draw saves the model-view and projection matrices, the client attributes and the enable
// bits, sets the screen projection (0…W, 0…H, from the viewport CEGUI's target set, that is
// the display), binds no texture, draws, and restores everything it saved (also the shader
// program and active texture unit the drawing may change). Vertices, textures, clipping and
// effects given by CEGUI are ignored and read back as none.
// Graphics thread only, inside CEGUI's rendering.
#pragma once

#include <CEGUI/GeometryBuffer.h>

#include "gui/DrawableInterface.h"
#include "gui/WdgCarrousel.h"

namespace cegui07 {

/// Runs `drawTarget(target)` under the screen projection with the state saved and restored as
/// every program buffer does; `unclipped` turns scissor testing off for the drawing.
void drawUnderScreenProjection(bool unclipped, void (*drawTarget)(void*), void* target);

/// The CEGUI buffer operations every program buffer ignores.
class ProgramGeometryBuffer : public CEGUI::GeometryBuffer {
public:
    void setTranslation(const CEGUI::Vector3f&) override {}
    void setRotation(const CEGUI::Quaternion&) override {}
    void setPivot(const CEGUI::Vector3f&) override {}
    void setClippingRegion(const CEGUI::Rectf&) override {}
    void appendVertex(const CEGUI::Vertex&) override {}
    void appendGeometry(const CEGUI::Vertex* const, CEGUI::uint) override {}
    void setActiveTexture(CEGUI::Texture*) override {}
    void reset() override {}
    CEGUI::Texture* getActiveTexture() const override { return nullptr; }
    CEGUI::uint getVertexCount() const override { return 0; }
    CEGUI::uint getBatchCount() const override { return 0; }
    void setRenderEffect(CEGUI::RenderEffect*) override {}
    CEGUI::RenderEffect* getRenderEffect() override { return nullptr; }
    void setClippingActive(const bool) override {}
    bool isClippingActive() const override { return false; }
};

/// Draws one target object: a carrousel through its per-frame update, a drawable through draw.
inline void drawProgramObject(WdgCarrousel& carrousel) { carrousel.update(); }
inline void drawProgramObject(DrawableInterface& drawable) { drawable.draw(); }

}  // namespace cegui07

namespace CEGUI {

/// Draws a `WdgCarrousel` or a `DrawableInterface` (not owned), keeping CEGUI's scissor state.
template <class T>
class GeometryBufferCustom : public cegui07::ProgramGeometryBuffer {
public:
    explicit GeometryBufferCustom(T* drawn) : target(drawn) {}
    void draw() const override {
        cegui07::drawUnderScreenProjection(
            false, [](void* t) { cegui07::drawProgramObject(*static_cast<T*>(t)); }, target);
    }

    T* target;  ///< the object drawn; not owned
};

}  // namespace CEGUI

/// Draws a `WdgCarrousel` (not owned) with scissor testing off: never cut by CEGUI's clipping.
class GeometryBufferWdgCarrousel : public cegui07::ProgramGeometryBuffer {
public:
    explicit GeometryBufferWdgCarrousel(WdgCarrousel* drawn) : target(drawn) {}
    void draw() const override {
        cegui07::drawUnderScreenProjection(
            true, [](void* t) { cegui07::drawProgramObject(*static_cast<WdgCarrousel*>(t)); }, target);
    }

    WdgCarrousel* target;  ///< the carrousel drawn; not owned
};
