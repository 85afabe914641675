// The CEGUI window type "Carrousel": a window that is also a carrousel selector. When CEGUI
// draws the window it queues a geometry buffer that draws the carrousel with the program's
// OpenGL code, so the carrousel appears in CEGUI's order among the windows around it. The
// window takes the carrousel's size each time an item is added. Layouts name it through the
// skin's "Felt9/Carrousel" (the "Felt9/StaticText" look). Graphics thread only.
#pragma once

#include <CEGUI/widgets/DefaultWindow.h>

#include <memory>

#include "gui/CeguiGeometryBuffer.h"
#include "gui/WdgCarrousel.h"

namespace CEGUI {

class Carrousel : public DefaultWindow, public WdgCarrousel {
public:
    /// The CEGUI window type name.
    static const String WidgetTypeName;

    /// Made by the window factory: the window, then the horizontal carrousel inside it, then
    /// the buffer that draws it.
    Carrousel(const String& type, const String& name);
    /// Deletes the buffer, then the carrousel part goes, then the window.
    ~Carrousel() override;

    /// The base addition, then the window takes the carrousel's size in pixels.
    void addItem(WdgCarrouselItem* item) override;

    std::unique_ptr<GeometryBufferCustom<WdgCarrousel>> geometry;  ///< draws the carrousel part

protected:
    /// Draws the window as CEGUI does, then queues `geometry` on the rendering surface.
    void drawSelf(const RenderingContext& ctx) override;
};

}  // namespace CEGUI

/// Registers the window type "Carrousel" with CEGUI (once per CEGUI system).
void registerCarrousel();
