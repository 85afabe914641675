/*
 * Keeps a row of child buttons packed and sizes the bar to fit them. Adding a child records it in
 * order and subscribes to its events; removing it undoes both, and each change ends in layout. A
 * new caption or font refits the child's width, and the resulting size event runs layout again.
 */
#include "gui/GUIBotonera.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "gui/CeguiAdapter.h"
#include "gui/CeguiWindowType.h"
#include "gui/WidgetBuilder.h"

const CEGUI::String GUIBotonera::WidgetTypeName = "GUIBotonera";

GUIBotonera::GUIBotonera(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::DefaultWindow(type, name) {
    cegui07::subscribeEvent(this, cegui07::EventChildAdded,
                            [this](const CEGUI::EventArgs& args) { return onChildAddedToBar(args); });
    cegui07::subscribeEvent(this, cegui07::EventChildRemoved,
                            [this](const CEGUI::EventArgs& args) { return onChildRemovedFromBar(args); });
}

bool GUIBotonera::onChildAddedToBar(const CEGUI::EventArgs& args) {
    CEGUI::Window* child = cegui07::eventChild(args);
    if (!child) return true;
    order.push_back(child);
    auto relayout = [this](const CEGUI::EventArgs&) {
        layout();
        return true;
    };
    // Kept per child so that removal can cut exactly these subscriptions.
    std::vector<CEGUI::Event::Connection>& kept = connections[child];
    for (const char* name : {cegui07::EventTextChanged, cegui07::EventFontChanged})
        kept.push_back(child->subscribeEvent(cegui07::eventName(name), CEGUI::Event::Subscriber(&fitButtonWidth)));
    kept.push_back(child->subscribeEvent(cegui07::eventName(cegui07::EventSized), CEGUI::Event::Subscriber(relayout)));
    layout();
    return true;
}

bool GUIBotonera::onChildRemovedFromBar(const CEGUI::EventArgs& args) {
    CEGUI::Window* child = cegui07::eventChild(args);
    const auto found = connections.find(child);
    // A child the bar never saw added (one that was there before the bar subscribed) is ignored.
    if (found == connections.end()) return true;
    // A removed child may live on elsewhere; still connected, its size changes would go on calling
    // into this bar.
    for (CEGUI::Event::Connection& connection : found->second) connection->disconnect();
    connections.erase(found);
    std::erase(order, child);
    layout();
    return true;
}

// Buttons 100 and 80 wide and 40 high go to x 0 and 110, and the bar becomes 200 by 40, including
// the gap after the last. With no children it shrinks to zero.
void GUIBotonera::layout() {
    float x = 0.0f;
    float height = 0.0f;
    for (CEGUI::Window* child : order) {
        if (!isChild(child)) continue;
        child->setXPosition(CEGUI::UDim(0.0f, x));
        const CEGUI::Sizef size = child->getPixelSize();
        x += size.d_width + spacing;
        height = std::max(height, size.d_height);
    }
    cegui07::setSize(this, CEGUI::UVector2(CEGUI::UDim(0.0f, x), CEGUI::UDim(0.0f, height)));
}

// Must run before the first window of this type is created, since CEGUI creates only types it
// knows.
void registerGUIBotonera() { cegui07::registerWindowType<GUIBotonera>(); }
