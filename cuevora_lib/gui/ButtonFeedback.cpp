#include "gui/ButtonFeedback.h"

#include <CEGUI/Window.h>

#include <cstdio>
#include <exception>
#include <optional>

#include "gui/CeguiAdapter.h"
#include "gui/WidgetBuilder.h"
#include "sound/EventoSonido.h"
#include "sound/SoundSystem.h"

std::shared_ptr<EventoSonido> buttonHoverSound;
std::shared_ptr<EventoSonido> buttonClickSound;

namespace {

// Plays `sound` again from its start, unless the event's button is disabled.
void playFeedbackSound(const CEGUI::EventArgs& args, const std::shared_ptr<EventoSonido>& sound) {
    const CEGUI::Window* button = cegui07::eventWindow(args);
    if (!button || cegui07::isDisabled(button, false) || !sound) return;
    sound->stop();
    soundSystem().playEvent(*sound, std::nullopt, 1.0f, 1.0f);
}

void giveFeedback(CEGUI::Window* button) {
    cegui07::subscribeEvent(button, cegui07::EventMouseEnters, &playButtonHoverSound);
    cegui07::subscribeEvent(button, cegui07::EventMouseClick, &playButtonClickSound);
    cegui07::setMouseCursor(button, SKIN_IMAGESET, HAND_CURSOR_IMAGE);
}

void loadButtonSound(std::shared_ptr<EventoSonido>& sound, const wchar_t* file) {
    try {
        soundSystem().loadSoundEvent(sound, file, false, 1.0f, true);
    } catch (const std::exception& error) {
        sound.reset();
        std::fprintf(stderr, "Button sound not loaded: %s\n", error.what());
    }
}

}  // namespace

void loadButtonSounds() {
    loadButtonSound(buttonHoverSound, BUTTON_HOVER_SOUND_FILE);
    loadButtonSound(buttonClickSound, BUTTON_CLICK_SOUND_FILE);
}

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
