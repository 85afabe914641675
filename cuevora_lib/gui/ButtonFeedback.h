// Feedback of push buttons: a sound when the mouse enters a button and one when it is clicked,
// and the skin's hand cursor over it. Screens install it on their whole window tree; buttons
// inside scroll bars stay quiet, and a disabled button plays nothing.
// Graphics thread only.
#pragma once

#include <memory>

// The two sounds (buttonHoverSound, buttonClickSound) are the process's own, loaded at start-up.
#include "app/TablasEstaticas.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

/// Walks the children of `window` in index order: a push button gets the feedback (and is not
/// walked into); any other child except a scroll bar is walked recursively.
void installButtonFeedback(CEGUI::Window* window);

/// Event handlers: when the event's button is enabled (its ancestors included), the sound is
/// stopped and played again from its start at gain 1 and pitch 1, through the process's sound
/// engine (shellSoundSystem). Both return true.
bool playButtonHoverSound(const CEGUI::EventArgs& args);
bool playButtonClickSound(const CEGUI::EventArgs& args);
