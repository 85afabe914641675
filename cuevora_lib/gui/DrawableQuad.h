// The CEGUI window type "DrawableQuad": a window that shows a texture of the renderer (a
// render target, a photo) at its natural size, drawn with the program's OpenGL code in CEGUI's
// render queue. Without a texture it is a plain window. Graphics thread only.
#pragma once

#include <CEGUI/widgets/DefaultWindow.h>

#include <memory>

#include "gui/CeguiGeometryBuffer.h"
#include "gui/DrawableInterface.h"

class SimpleTextureInterface;

namespace CEGUI {

class DrawableQuad : public DrawableInterface, public DefaultWindow {
public:
    /// The CEGUI window type name.
    static const String WidgetTypeName;

    /// Made by the window factory: the window and the buffer that draws it; no texture.
    DrawableQuad(const String& type, const String& name);
    /// Deletes the buffer, releases the texture, then the window goes.
    ~DrawableQuad() override;

    /// Keeps `texture` (the previous one is released); a texture sizes the window to its
    /// width × height in pixels.
    void setDrawable(std::shared_ptr<SimpleTextureInterface> texture);
    /// Draws the texture unscaled with its top-left corner on the window's; nothing without one.
    void draw() override;

    std::unique_ptr<GeometryBufferCustom<DrawableInterface>> geometry;  ///< draws this window
    std::shared_ptr<SimpleTextureInterface> drawable;                   ///< the texture shown

protected:
    /// Draws the window as CEGUI does, then queues `geometry` on the rendering surface.
    void drawSelf(const RenderingContext& ctx) override;
};

}  // namespace CEGUI

/// Registers the window type "DrawableQuad" with CEGUI (once per CEGUI system).
void registerDrawableQuad();
