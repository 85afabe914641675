// A screen that fades in when shown and fades out before it hides. Its alpha follows an easing
// curve of the program clock: from `startAlpha` to `shownAlpha` over `fadeInMs` after a show,
// from `shownAlpha` to `hiddenAlpha` over `fadeOutMs` after a hide; only then is the CEGUI
// window hidden. Subclasses hook in when a fade-in starts (onShow), every frame while shown
// (onFrame, where screens draw their own OpenGL content), when the fade-out ends (onFadeOutEnd,
// which may postpone the hiding) and after hiding (onHidden).
//
// The first animated screen built also creates the GUI's shared message box, through the
// factory the message box installs (installMessageBoxFactory).
// Graphics thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/EasingCurves.h"
#include "gui/PantallaGUI.h"

class PantallaGUIAnimada : public PantallaGUI {
public:
    /// The screen of a layout file (no size set).
    PantallaGUIAnimada(Vista* view, JuegoBillar* game, const std::string& layoutFile, GUIWindow* parent);
    /// A full-screen "DefaultWindow" of `size` pixels.
    PantallaGUIAnimada(Vista* view, JuegoBillar* game, ScreenSize size);
    /// A window of `windowType` under `parent` (no size set).
    PantallaGUIAnimada(Vista* view, JuegoBillar* game, GUIWindow* parent, const std::string& windowType);
    ~PantallaGUIAnimada() override = default;

    /// Starts the fade-out (nothing when one runs); the window hides when it ends.
    void hide() override;
    /// One fade step: the alpha of the running fade-out or fade-in, the hooks. Returns true.
    bool update() override;
    /// Visible as a window and not fading out.
    bool isVisible() override;
    /// Visible, or still fading out.
    bool isOnScreen() override;
    /// Starts a fade-in unless the screen is shown and not fading out.
    void beforeShow(GUIWindow* previousWindow) override;

    /// Called when a fade-in starts.
    virtual void onShow(GUIWindow* previousWindow) {}
    /// Called after the window is finally hidden.
    virtual bool onHidden() { return true; }
    /// Asked once the fade-out curve reaches 1 (`value`: the curve's value, truncated); false
    /// keeps the window at hiddenAlpha, fading out, and asks again next frame.
    virtual bool onFadeOutEnd(int value) { return true; }
    /// Called every frame while shown, with the eased fade-in value.
    virtual bool onFrame(float eased) { return true; }
    /// Called at the end of every fade step.
    virtual void afterUpdate() {}
    /// Ends the fade-out: alpha hiddenAlpha, the window hidden (handing the GUI sheet to the
    /// remembered previous window), then onHidden.
    virtual void finishHide();

    std::uint32_t fadeOutMs = 400;  ///< length of the fade-out, ms
    std::uint32_t fadeInMs = 400;   ///< length of the fade-in, ms
    float hiddenAlpha = 0;          ///< alpha at the end of the fade-out
    float startAlpha = 0;           ///< alpha at the start of the fade-in
    float shownAlpha = 1;           ///< alpha when fully shown (the window's alpha when built)
    EasingCurve fadeInCurve;        ///< easing of the fade-in
    EasingCurve fadeOutCurve;       ///< easing of the fade-out
    bool fadingOut = false;         ///< a fade-out runs
    std::uint32_t fadeOutStart = 0; ///< program clock at the start of the last fade-out, ms
    std::uint32_t fadeInStart = 0;  ///< program clock at the start of the last fade-in, ms

private:
    // The common end of the constructors: the shared message box, then initFade.
    void finishConstruction(GUIWindow* parent);
    // Identity curves, 400 ms each way, alphas 0 to the window's alpha; the window at alpha 0.
    void initFade();
};

/// Builds the shared message box with the first animated screen's view, game and parent.
using MessageBoxFactory = std::function<GUIWindow*(Vista* view, JuegoBillar* game, GUIWindow* parent)>;
/// Installs the factory of the shared message box; the next animated screen built creates the
/// box with it (an empty factory creates none).
void installMessageBoxFactory(MessageBoxFactory factory);
/// The shared message box; null until created.
GUIWindow* sharedMessageBox();
/// Destroys the shared message box (before CEGUI stops); the factory stays installed but
/// makes no further box.
void destroySharedMessageBox();
