// The button bar: a CEGUI window type ("GUIBotonera") that lays its child buttons out in a row,
// left to right in the order they were added with a 10-pixel gap after each, and keeps its own
// size that of the row. A child's caption or font change refits the child's width to its text
// and the row follows; a removed child closes its gap. Message boxes and forms put their
// buttons in one. Graphics thread only.
#pragma once

#include <CEGUI/widgets/DefaultWindow.h>

#include <map>
#include <vector>

class GUIBotonera : public CEGUI::DefaultWindow {
public:
    /// The CEGUI window type name.
    static const CEGUI::String WidgetTypeName;

    GUIBotonera(const CEGUI::String& type, const CEGUI::String& name);

    /// Places the children in a row and sizes the bar to it.
    void layout();

    float spacing = 10.0f;  ///< gap after each button, pixels

private:
    bool onChildAddedToBar(const CEGUI::EventArgs& args);
    bool onChildRemovedFromBar(const CEGUI::EventArgs& args);

    /// The bar's subscriptions on each child.
    std::map<CEGUI::Window*, std::vector<CEGUI::Event::Connection>> connections;
    /// The children in the order they were added.
    std::vector<CEGUI::Window*> order;
};

/// Registers the window type "GUIBotonera" with CEGUI (once per CEGUI system).
void registerGUIBotonera();
