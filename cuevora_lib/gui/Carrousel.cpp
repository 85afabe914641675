/*
 * Implements the window type by letting the object be its own drawing source: the buffer gets a
 * pointer to the WdgCarrousel base and is queued after the window's own drawing.
 */
#include "gui/Carrousel.h"

#include <CEGUI/RenderingContext.h>
#include <CEGUI/RenderingSurface.h>

#include "gui/CeguiWindowType.h"

namespace CEGUI {

const String Carrousel::WidgetTypeName = "Carrousel";

Carrousel::Carrousel(const String& type, const String& name)
    : DefaultWindow(type, name),
      WdgCarrousel(static_cast<Window*>(this), false),
      geometry(std::make_unique<GeometryBufferCustom<WdgCarrousel>>(static_cast<WdgCarrousel*>(this))) {}

Carrousel::~Carrousel() { geometry.reset(); }

void Carrousel::addItem(WdgCarrouselItem* item) {
    WdgCarrousel::addItem(item);
    // Scale 0 leaves only the pixel offsets, so the parent's size has no effect.
    Window::setSize(USize(UDim(0, size[0]), UDim(0, size[1])));
}

void Carrousel::drawSelf(const RenderingContext& ctx) {
    DefaultWindow::drawSelf(ctx);
    if (ctx.surface && geometry) ctx.surface->addGeometryBuffer(ctx.queue, *geometry);
}

}  // namespace CEGUI

void registerCarrousel() { cegui07::registerWindowType<CEGUI::Carrousel>(); }
