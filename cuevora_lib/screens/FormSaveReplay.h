// The small modal form the replay viewer opens with its save button: save the whole replay or
// only the shot shown, under a typed file name. The form hands both answers to its owner's
// saver and shows a failed save in its red error line, staying open with the typed name; Enter
// in the name box accepts like the accept button. Graphics thread only.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "gui/FormBasic.h"

namespace CEGUI {
class EventArgs;
class RadioButton;
class Window;
}  // namespace CEGUI

class FormSaveReplay : public FormBasic {
public:
    /// Thrown by a saver that has asked the user something first: the form stays open with an
    /// empty error line, and the owner finishes or drops the save on the answer.
    struct AnswerPending : std::runtime_error {
        AnswerPending() : std::runtime_error("") {}
    };

    /// Builds the form (hidden): the two options, the name label and box, accept "_1_" and
    /// cancel "_93_".
    FormSaveReplay(Vista* view, JuegoBillar* game);

    /// Selects the whole replay and empties the name box, on every showing.
    void onShow(GUIWindow* previousWindow) override;
    /// The name box takes the keyboard.
    void afterShow(GUIWindow* previousWindow) override;

    CEGUI::Window* nameLabel = nullptr;            ///< "_92_:"
    CEGUI::RadioButton* singleShotOption = nullptr;  ///< "_91_": only the shot shown
    CEGUI::RadioButton* wholeReplayOption = nullptr;  ///< "_90_": every shot
    CEGUI::Window* nameBox = nullptr;              ///< the file name as typed
    /// Saves (the typed name as UTF-8, whether the whole replay); true when it was saved. By
    /// default it answers true without saving.
    std::function<bool(const std::string& name, bool whole)> saver;
    /// Run by cancel; by default nothing.
    std::function<void()> onCancelled;

private:
    // Accept: the saver's answer; a false one is the user's error, shown in the error line.
    void acceptSave();
    // Enter (a carriage return) in the name box accepts; other keys type.
    bool onNameKey(const CEGUI::EventArgs& args);
};
