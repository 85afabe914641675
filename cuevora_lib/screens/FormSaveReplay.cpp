/*
 * Lays the two radio options, the name label and the edit box into the frame of FormBasic, which
 * receives the accept and cancel actions as lambdas. Return in the name box goes through the same
 * onAcceptClicked as the button. acceptSave reads the widgets and hands both answers to the saver,
 * and it reports failure by throwing instead of returning. The owner is expected to replace saver
 * and onCancelled after construction, since the defaults save nothing.
 */
#include "screens/FormSaveReplay.h"

#include <CEGUI/CEGUI.h>

#include <stdexcept>

#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/WidgetBuilder.h"

namespace {

constexpr int BUTTON_SET_SAVE_CANCEL = 1;
constexpr int TEXT_SAVE_FAILED = 322;
constexpr unsigned CARRIAGE_RETURN = 13;

}  // namespace

// The base is constructed before saver and onCancelled exist, so the lambdas capture this and read
// those members when they run. That also lets an owner assign new callbacks later without
// registering anything again.
FormSaveReplay::FormSaveReplay(Vista* view_, JuegoBillar* game_)
    : FormBasic(view_, game_, BUTTON_SET_SAVE_CANCEL, [this] { acceptSave(); }, [this] { onCancelled(); }),
      saver([](const std::string&, bool) { return true; }),
      onCancelled([] {}) {
    CEGUI::Window* container = nullptr;
    createChildWindow(container, "DefaultWindow", pixels(0, 0), nullptr, nullptr, pixels(670, 100));
    container->setHorizontalAlignment(CEGUI::HA_CENTRE);
    CEGUI::Window* option = nullptr;
    createChildWindow(option, "Felt9/RadioButton", pixels(0, 40), container, "_90_", pixels(200, 30));
    wholeReplayOption = static_cast<CEGUI::RadioButton*>(option);
    createChildWindow(option, "Felt9/RadioButton", pixels(0, 66), container, "_91_", pixels(200, 30));
    singleShotOption = static_cast<CEGUI::RadioButton*>(option);
    createChildWindow(nameLabel, "Felt9/StaticText", pixels(250, 40), container, "_92_:", pixels(300, 30));
    createChildWindow(nameBox, "Felt9/Editbox", pixels(250, 70), container, nullptr, pixels(250, 30));
    // Added last and whole: the frame grows to the container's height plus its own room.
    cegui07::addChildWindow(frame, container);

    // The label's width follows its text, so a caption that changes is measured again.
    cegui07::subscribeEvent(nameLabel, cegui07::EventTextChanged, &fitButtonWidth);
    cegui07::subscribeEvent(nameBox, cegui07::EventCharacterKey,
                            [this](const CEGUI::EventArgs& args) { return onNameKey(args); });
}

void FormSaveReplay::onShow(GUIWindow* previousWindow) {
    FormBasic::onShow(previousWindow);
    wholeReplayOption->setSelected(true);
    singleShotOption->setSelected(false);
    cegui07::setText(nameBox, "");
}

void FormSaveReplay::afterShow(GUIWindow*) { nameBox->activate(); }

void FormSaveReplay::acceptSave() {
    const std::string name = cegui07::getText(nameBox);
    const bool whole = wholeReplayOption->isSelected();
    // An exception thrown by the saver itself, such as AnswerPending, passes through here
    // unchanged; a plain false is turned into the dictionary's message.
    if (!saver(name, whole)) throw std::runtime_error(uiDictionary.getText(TEXT_SAVE_FAILED));
}

bool FormSaveReplay::onNameKey(const CEGUI::EventArgs& args) {
    // A character event carries no scan code in this CEGUI release (the field is left unset):
    // Return arrives as the carriage return the platform layer types for it.
    if (cegui07::keyEventCodePoint(args) != CARRIAGE_RETURN) return false;
    onAcceptClicked(args);
    return true;
}
