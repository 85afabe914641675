/*
 * Gives push buttons their hover and click sounds and the skin's hand cursor by walking a window
 * tree once; afterwards CEGUI calls the two handlers, which take the button from the event and
 * replay the shared sound for it.
 */
#include "gui/ButtonFeedback.h"

#include <CEGUI/Window.h>

#include "app/SoundSystem_interface.h"
#include "gui/CeguiAdapter.h"
#include "gui/WidgetBuilder.h"

namespace {

// Plays `sound` again from its start, unless the event's button is disabled.
void playFeedbackSound(const CEGUI::EventArgs& args, const std::shared_ptr<EventoSonido>& sound) {
    const CEGUI::Window* button = cegui07::eventWindow(args);
    // The null test comes first because isDisabled reads through the pointer. Passing false makes
    // a button inside a disabled parent count as disabled too.
    if (!button || cegui07::isDisabled(button, false) || !sound) return;
    shellSoundSystem().playEvent(*sound, 1.0f);
}

void giveFeedback(CEGUI::Window* button) {
    cegui07::subscribeEvent(button, cegui07::EventMouseEnters, &playButtonHoverSound);
    cegui07::subscribeEvent(button, cegui07::EventMouseClick, &playButtonClickSound);
    cegui07::setMouseCursor(button, SKIN_IMAGESET, HAND_CURSOR_IMAGE);
}

}  // namespace

void installButtonFeedback(CEGUI::Window* window) {
    for (std::size_t i = 0; i < window->getChildCount(); ++i) {
        CEGUI::Window* child = window->getChildAtIdx(i);
        if (cegui07::testClassName(child, "PushButton"))
            giveFeedback(child);
        else if (!cegui07::testClassName(child, "Scrollbar"))
            installButtonFeedback(child);
    }
}

bool playButtonHoverSound(const CEGUI::EventArgs& args) {
    playFeedbackSound(args, buttonHoverSound);
    return true;
}

bool playButtonClickSound(const CEGUI::EventArgs& args) {
    playFeedbackSound(args, buttonClickSound);
    return true;
}
