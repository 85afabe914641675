// A screen: a full-screen top-level window that knows the match manager and the view, handed
// to every screen by the window system, and whose push buttons give sound and cursor feedback.
// Graphics thread only.
#pragma once

#include <string>

#include "gui/GUIWindow.h"

class JuegoBillar;
class Vista;

/// A screen's size in pixels.
struct ScreenSize {
    int width = 0;
    int height = 0;
};

class PantallaGUI : public GUIWindow {
public:
    /// A "DefaultWindow" of `size` pixels at (0, 0), without parent; button feedback installed.
    PantallaGUI(Vista* view, JuegoBillar* game, ScreenSize size);

    /// The match manager (not owned).
    JuegoBillar* game;
    /// The game view (not owned); its renderer gives the screen size.
    Vista* view;

protected:
    /// The screen of a layout file, with button feedback on the loaded tree; no size is set.
    PantallaGUI(Vista* view, JuegoBillar* game, const std::string& layoutFile, GUIWindow* parent);
    /// A window of `windowType` under `parent`, with button feedback; no size is set.
    PantallaGUI(Vista* view, JuegoBillar* game, GUIWindow* parent, const std::string& windowType);
};
