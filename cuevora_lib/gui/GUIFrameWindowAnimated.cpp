#include "gui/GUIFrameWindowAnimated.h"

#include <CEGUI/CEGUI.h>

#include "gui/CeguiAdapter.h"
#include "gui/CeguiWindowType.h"

namespace {

// Length of the fade-out, seconds.
constexpr float FADE_OUT_SECONDS = 0.25f;
// The GUI's fade-in animation, defined in the animation data.
const CEGUI::String FADE_IN_ANIMATION = "FadeIn";

}  // namespace

const CEGUI::String GUIFrameWindowAnimated::WidgetTypeName = "GUIFrameWindowAnimated";

GUIFrameWindowAnimated::GUIFrameWindowAnimated(const CEGUI::String& type, const CEGUI::String& name)
    : CEGUI::FrameWindow(type, name) {
    CEGUI::AnimationManager& animations = CEGUI::AnimationManager::getSingleton();
    if (animations.isAnimationPresent(FADE_IN_ANIMATION))
        animations.instantiateAnimation(FADE_IN_ANIMATION)->setTargetWindow(this);

    // Each window has a fade-out definition of its own: definition names are unique in CEGUI.
    fadeOutAnimation = animations.createAnimation("GUIFrameWindowAnimatedFadeOut/" + getNamePath());
    fadeOutAnimation->setDuration(FADE_OUT_SECONDS);
    fadeOutAnimation->setReplayMode(CEGUI::Animation::RM_Once);
    CEGUI::Affector* alpha = fadeOutAnimation->createAffector("Alpha", "float");
    alpha->createKeyFrame(0.0f, "1.0");
    alpha->createKeyFrame(FADE_OUT_SECONDS, "0.0");
    fadeOutInstance = animations.instantiateAnimation(fadeOutAnimation);
    fadeOutInstance->setTargetWindow(this);

    subscribeEvent(EventRenderingStarted, CEGUI::Event::Subscriber(&GUIFrameWindowAnimated::onRenderingStep, this));
    // When the fade-out ends nothing else may change on screen: ask for one more drawing so
    // that the rendering step sees the end and hides the window.
    for (const CEGUI::String& ended : {CEGUI::AnimationInstance::EventAnimationEnded,
                                       CEGUI::AnimationInstance::EventAnimationStopped}) {
        subscribeEvent(ended, CEGUI::Event::Subscriber([this](const CEGUI::EventArgs&) {
                           invalidate();
                           return true;
                       }));
    }
}

GUIFrameWindowAnimated::~GUIFrameWindowAnimated() {
    CEGUI::AnimationManager* animations = CEGUI::AnimationManager::getSingletonPtr();
    if (!animations) return;
    // The fade-in instance aimed at this window was not kept; it must not outlive the window.
    for (std::size_t i = animations->getNumAnimationInstances(); i-- > 0;) {
        CEGUI::AnimationInstance* instance = animations->getAnimationInstanceAtIdx(i);
        if (instance != fadeOutInstance && instance->getTarget() == this) animations->destroyAnimationInstance(instance);
    }
    if (fadeOutInstance) animations->destroyAnimationInstance(fadeOutInstance);
    if (fadeOutAnimation) animations->destroyAnimation(fadeOutAnimation);
}

void GUIFrameWindowAnimated::fadeOutAndHide() {
    if (closing) return;
    closing = true;
    setEnabled(false);
    fadeOutInstance->start();
}

bool GUIFrameWindowAnimated::onRenderingStep(const CEGUI::EventArgs&) {
    if (!closing) {
        if (cegui07::isVisible(this, false) && cegui07::isDisabled(this, true)) setEnabled(true);
        return true;
    }
    if (!fadeOutInstance->isRunning()) {
        hide();
        closing = false;
    }
    return true;
}

void registerGUIFrameWindowAnimated() { cegui07::registerWindowType<GUIFrameWindowAnimated>(); }
