#include "gui/PantallaGUIAnimada.h"

#include <CEGUI/Window.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "gui/CeguiAdapter.h"
#include "platform/Clock.h"

namespace {

// Default fade lengths, ms.
constexpr std::uint32_t DEFAULT_FADE_MS = 400;
// How far back the other fade's start is set, so that it reads as long finished, ms.
constexpr std::uint32_t LONG_AGO_MS = 1000;

// The shared message box and whether the first animated screen has made it.
struct SharedBox {
    MessageBoxFactory factory;
    bool created = false;
    GUIWindow* box = nullptr;
};

SharedBox& sharedBox() {
    static SharedBox shared;
    return shared;
}

std::uint32_t now() { return static_cast<std::uint32_t>(platform::programClockMs()); }

// Linear progress of a fade: time since `start` over `duration`, from unsigned differences of
// the clock; a zero duration is over at once.
float progress(std::uint32_t nowMs, std::uint32_t start, std::uint32_t duration) {
    if (duration == 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(nowMs - start) / static_cast<float>(duration);
}

// The alpha `eased` of the way from `from` to `to`, kept between the two.
float blend(float from, float to, float eased) {
    const float alpha = (to - from) * eased + from;
    if (std::isnan(alpha)) return to;
    return std::clamp(alpha, std::min(from, to), std::max(from, to));
}

int truncated(float value) {
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace

PantallaGUIAnimada::PantallaGUIAnimada(Vista* view_, JuegoBillar* game_, const std::string& layoutFile,
                                       GUIWindow* parentWindow)
    : PantallaGUI(view_, game_, layoutFile, parentWindow) {
    finishConstruction(parentWindow);
}

PantallaGUIAnimada::PantallaGUIAnimada(Vista* view_, JuegoBillar* game_, ScreenSize size)
    : PantallaGUI(view_, game_, size) {
    finishConstruction(nullptr);
}

PantallaGUIAnimada::PantallaGUIAnimada(Vista* view_, JuegoBillar* game_, GUIWindow* parentWindow,
                                       const std::string& windowType)
    : PantallaGUI(view_, game_, parentWindow, windowType) {
    finishConstruction(parentWindow);
}

void PantallaGUIAnimada::finishConstruction(GUIWindow* parentWindow) {
    SharedBox& shared = sharedBox();
    if (!shared.created) {
        // Set first: the box is an animated screen too, and must not make a box of its own.
        shared.created = true;
        if (shared.factory) shared.box = shared.factory(view, game, parentWindow);
    }
    initFade();
}

void PantallaGUIAnimada::initFade() {
    fadeInCurve = linearEase;
    fadeOutCurve = linearEase;
    fadeOutMs = DEFAULT_FADE_MS;
    fadeInMs = DEFAULT_FADE_MS;
    hiddenAlpha = 0.0f;
    startAlpha = 0.0f;
    shownAlpha = window->getAlpha();
    fadingOut = false;
    window->setAlpha(0.0f);
}

void PantallaGUIAnimada::beforeShow(GUIWindow* previousWindow) {
    if (!fadingOut && cegui07::isVisible(window, false)) return;
    onShow(previousWindow);
    const std::uint32_t t = now();
    fadingOut = false;
    fadeInStart = t;
    fadeOutStart = t - fadeOutMs - LONG_AGO_MS;
}

void PantallaGUIAnimada::hide() {
    if (fadingOut) return;
    const std::uint32_t t = now();
    fadingOut = true;
    fadeOutStart = t;
    fadeInStart = t - fadeInMs - LONG_AGO_MS;
}

bool PantallaGUIAnimada::isVisible() { return GUIWindow::isVisible() && !fadingOut; }

bool PantallaGUIAnimada::isOnScreen() { return isVisible() || fadingOut; }

bool PantallaGUIAnimada::update() {
    const bool visible = isVisible();
    if (!visible && !fadingOut) return true;
    const std::uint32_t t = now();
    if (fadingOut) {
        const float eased = fadeOutCurve(progress(t, fadeOutStart, fadeOutMs));
        window->setAlpha(blend(shownAlpha, hiddenAlpha, eased));
        if (eased >= 1.0f && onFadeOutEnd(truncated(eased))) finishHide();
        afterUpdate();
        return true;
    }
    const float eased = fadeInCurve(progress(t, fadeInStart, fadeInMs));
    const float alpha = blend(startAlpha, shownAlpha, eased);
    if (alpha != window->getAlpha()) window->setAlpha(alpha);
    if (cegui07::isDisabled(window, false)) window->enable();
    onFrame(eased);
    afterUpdate();
    return true;
}

void PantallaGUIAnimada::finishHide() {
    fadingOut = false;
    window->setAlpha(hiddenAlpha);
    GUIWindow::hide();
    onHidden();
}

void installMessageBoxFactory(MessageBoxFactory factory) {
    SharedBox& shared = sharedBox();
    shared.factory = std::move(factory);
    shared.created = false;
    shared.box = nullptr;
}

GUIWindow* sharedMessageBox() { return sharedBox().box; }

void destroySharedMessageBox() {
    GUIWindow* box = std::exchange(sharedBox().box, nullptr);
    delete box;
}
