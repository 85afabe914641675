// Feedback of push buttons: a sound when the mouse enters a button and one when it is clicked,
// and the skin's hand cursor over it. Screens install it on their whole window tree; buttons
// inside scroll bars stay quiet, and a disabled button plays nothing.
// Graphics thread only.
#pragma once

#include <memory>

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

class EventoSonido;

/// The hover and click sounds of every push button; null until loadButtonSounds.
extern std::shared_ptr<EventoSonido> buttonHoverSound;
extern std::shared_ptr<EventoSonido> buttonClickSound;

/// The files of the two sounds.
inline constexpr const wchar_t* BUTTON_HOVER_SOUND_FILE = L"../Data/sound/game/botonClick.wav";
inline constexpr const wchar_t* BUTTON_CLICK_SOUND_FILE = L"../Data/sound/game/botonBeep.wav";

/// Loads both sounds through the sound engine, heard without attenuation (reference distance
/// 1). A sound that cannot be loaded stays null (its button feedback is silent) and the error
/// is reported on standard error.
void loadButtonSounds();

/// Walks the children of `window` in index order: a push button gets the feedback (and is not
/// walked into); any other child except a scroll bar is walked recursively.
void installButtonFeedback(CEGUI::Window* window);

/// Event handlers: when the event's button is enabled (its ancestors included), the sound is
/// stopped and played again from its start at gain 1 and pitch 1. Both return true.
bool playButtonHoverSound(const CEGUI::EventArgs& args);
bool playButtonClickSound(const CEGUI::EventArgs& args);
