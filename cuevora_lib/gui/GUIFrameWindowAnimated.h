// A CEGUI frame window type of the program's own ("GUIFrameWindowAnimated") that fades in
// through the GUI's animation "FadeIn" whenever it is shown, and can fade itself out over a
// quarter of a second and then hide. The hiding happens in the window's own rendering step, so
// it follows the frames that CEGUI draws; a window shown again is enabled again there too.
// Graphics thread only.
#pragma once

#include <CEGUI/widgets/FrameWindow.h>

namespace CEGUI {
class Animation;
class AnimationInstance;
}  // namespace CEGUI

class GUIFrameWindowAnimated : public CEGUI::FrameWindow {
public:
    /// The CEGUI window type name.
    static const CEGUI::String WidgetTypeName;

    GUIFrameWindowAnimated(const CEGUI::String& type, const CEGUI::String& name);
    ~GUIFrameWindowAnimated() override;

    /// Disables the window and starts its fade-out, after which it hides; nothing while a
    /// fade-out runs.
    virtual void fadeOutAndHide();

    bool closing = false;                                 ///< a fade-out runs
    CEGUI::Animation* fadeOutAnimation = nullptr;         ///< the fade-out, owned
    CEGUI::AnimationInstance* fadeOutInstance = nullptr;  ///< the fade-out aimed at this window, owned

private:
    bool onRenderingStep(const CEGUI::EventArgs& args);
};

/// Registers the window type "GUIFrameWindowAnimated" with CEGUI (once per CEGUI system).
void registerGUIFrameWindowAnimated();
