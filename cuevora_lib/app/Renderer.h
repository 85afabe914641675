// The renderer as the view, the input controllers and the screens see it: 102 operations in a
// fixed order (the order of the renderer's table of operations; a test reads this header and
// checks it). The OpenGL renderer implements all of them and its main window overrides a few
// that need the window. Everything here runs on the Graphics thread; other threads post a task
// to the match manager's task list instead.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/GraphicsConfig.h"
#include "foundation/Vector3d.h"

class BilliardsBallsetGfx;
class Escenario;
class GUIJobOnlineAvatarRetrieve_interface;
class Mesa;

/// The three scene objects the renderer currently holds (each null when none).
struct ObjetosEscena {
    BilliardsBallsetGfx* bolas = nullptr;  ///< the ball graphics of the match
    Mesa* mesa = nullptr;                  ///< the table
    Escenario* escenario = nullptr;        ///< the venue
};

/// A ball picked on the plan view: its number (-1 none) and where the mouse grabbed it
/// relative to its centre (metres along x and y), then 0.
struct BolaElegida {
    std::int32_t bola = -1;
    float du = 0.0f;
    float dv = 0.0f;
    float cero = 0.0f;
};

/// A named gain factor and its level (0..1) for the sound controller's menu music.
struct NivelSonido {
    std::string ganancia;
    float nivel = 0.0f;
};

/// The nine sound volumes of the graphics settings (0..1), in the order of their keys; the
/// fields are contiguous so that the sound controller can take them as one block.
struct VolumenesSonido {
    float sndBalls = 0.0f;
    float sndTable = 0.0f;
    float sndCue = 0.0f;
    float sndAmbiance = 0.0f;
    float sndCrowd = 0.0f;
    float sndReferee = 0.0f;
    float sndMusicMenu = 0.0f;
    float sndMusicInGame = 0.0f;
    float sndMenuFx = 0.0f;

    /// The nine volumes as one block, from `sndBalls` on.
    const float* datos() const { return &sndBalls; }
    /// The volumes held by `config`.
    static VolumenesSonido de(const GraphicsConfig& config) {
        return {config.sndBalls,    config.sndTable,     config.sndCue,
                config.sndAmbiance, config.sndCrowd,     config.sndReferee,
                config.sndMusicMenu, config.sndMusicInGame, config.sndMenuFx};
    }
};

class Renderer {
public:
    /// One pass of the main loop's frame step: whether to draw a frame, and whether the window
    /// asked the program to quit.
    using PasoFrame = std::function<void(bool render, bool quit)>;

    virtual ~Renderer() = default;

    /// Pastes `text` into the focused edit box of the GUI, replacing its selection.
    virtual void pasteText(const std::string& text) = 0;
    /// The selected text of the focused edit box of the GUI, removed from it when `cut`.
    virtual std::string copySelectedText(bool cut) = 0;
    /// The window's client area is now `width` x `height` pixels in display `mode`: viewport,
    /// frame targets, passes, GUI and HUD follow and the settings are saved.
    virtual void resize(std::int32_t width, std::int32_t height, std::int32_t mode) = 0;
    /// Does nothing (a slot kept in the table).
    virtual void reservedOperation() = 0;
    /// Builds the camera set, then starts GL (extensions, default state, frame targets).
    virtual void initCameras() = 0;
    /// Loads the renderer's own resources (ball shadow, aim marker); after initCameras.
    virtual void loadResources() = 0;
    /// Draws a frame with the GUI only (no scene).
    virtual void renderGuiOnlyFrame() = 0;
    /// Loads the table and ball graphics of the match.
    virtual void loadTable() = 0;
    /// Releases the match graphics.
    virtual void unloadTable() = 0;
    /// Shows `text` followed by "..." and `value` (0..1) on the loading screen and draws a
    /// frame at once.
    virtual void setLoadingProgress(const std::string& text, float value) = 0;
    /// Match start: forgets the players of the last frames, resets the HUD's turn memory and
    /// builds the intro cameras (not in replay mode).
    virtual void resetHudState() = 0;
    /// Steps the intro cameras, then draws one full frame.
    virtual void resetAndUpdate() = 0;
    /// Reloads what the scene needs after a change of players or cues.
    virtual void refreshScene() = 0;
    /// Resets the HUD and builds the intro cameras.
    virtual void resetHud() = 0;
    /// Makes camera `index` the active one.
    virtual void setActiveCamera(std::int32_t index) = 0;
    /// Draws one full frame.
    virtual void updateFrame() = 0;
    /// Sets the cameras up for a new turn.
    virtual void updateCameraMode() = 0;
    /// Replaces the renderer's competitor list with a copy of `list`.
    virtual void setBallIndexList(const std::vector<std::int32_t>& list) = 0;
    /// Restarts the HUD timers for the turn.
    virtual void refreshHudTimers() = 0;
    /// Creates and starts the window system and shows the welcome screen.
    virtual void createGui() = 0;
    /// The ball graphics, the table and the venue currently held.
    virtual ObjetosEscena getSceneObjects() = 0;
    /// Moves an orbit camera's target sideways by `a` and forwards by `b` (metres); `snap`
    /// moves it without easing.
    virtual void panCamera(float a, float b, bool snap) = 0;
    /// Turns the active camera's elevation by `delta` degrees.
    virtual void rotateCamera(float delta) = 0;
    /// Moves the head nearer to or farther from the ball by `delta`.
    virtual void orbitCamera(float delta) = 0;
    /// Lets the camera follow the play again.
    virtual void updateCameraFollow() = 0;
    /// Zooms the active camera by `delta`.
    virtual void zoomCamera(float delta) = 0;
    /// The published camera direction as a step of `length` metres (zero when none).
    virtual Vector3d getCameraDirection(float length) = 0;
    /// A step of `sideways` across and `vertical` up the screen, in world coordinates.
    virtual Vector3d getViewDirection(float sideways, float vertical) = 0;
    /// Turns the active camera's azimuth by `delta` degrees.
    virtual void tiltCamera(float delta) = 0;
    /// Cuts to the next camera view.
    virtual void selectCameraView() = 0;
    /// Draws the GUI over the back buffer and shows it.
    virtual void renderCallbackFrame() = 0;
    /// Hides the pause screen when it is visible, else shows it.
    virtual void togglePauseScreen() = 0;
    /// Marks the GUI as showing a screen and shows the pause screen.
    virtual void showPauseScreen() = 0;
    /// Hides the pause screen.
    virtual void hidePauseScreen() = 0;
    /// The HUD shows the shot power for 500 ms.
    virtual void showShotSensitivity() = 0;
    /// The HUD shows the players as seen by the current player (remote or not).
    virtual void refreshHudPlayers() = 0;
    /// Does nothing (the F12 key has no renderer action).
    virtual void onF12Key() = 0;
    /// Opens the chat for typing.
    virtual void openChatInput() = 0;
    /// Hides the chat screen.
    virtual void hideChat() = 0;
    /// Closes the chat's input.
    virtual void closeChatInput() = 0;
    /// Whether the chat takes the keyboard.
    virtual bool isChatInputActive() = 0;
    /// Whether the shared message box is visible (false before the GUI exists).
    virtual bool isMessageBoxVisible() = 0;
    /// Shows the `index`-th (1-based) in-game window when `show`, else hides all of them.
    virtual void showInGameWindow(bool show, std::int32_t index) = 0;
    /// Whether a camera transition runs.
    virtual bool isCameraAnimating() = 0;
    /// The player takes (`on`) or gives back the camera; `previous` restores the camera the
    /// player had before.
    virtual void setCameraControl(bool on, bool previous) = 0;
    /// Whether the player holds the camera.
    virtual bool getCameraControl() = 0;
    /// Bloom on or off.
    virtual void setBloom(bool on) = 0;
    /// Depth of field at a fixed focus on or off.
    virtual void setFixedDepthOfField(bool on) = 0;
    /// Vertical sync on or off.
    virtual void setVsync(bool on) = 0;
    /// SMAA level 0..4.
    virtual void setSmaa(std::int32_t level) = 0;
    /// Depth of field on or off.
    virtual void setBlur(bool on) = 0;
    /// Depth-of-field blur quality.
    virtual void setBlurQuality(std::int32_t quality) = 0;
    /// Steps the ambient-occlusion mode.
    virtual void cycleSsao() = 0;
    /// Multisample level.
    virtual void setAntialiasing(std::int32_t level) = 0;
    /// Flips the debug flag; returns its new value.
    virtual bool toggleDebugFlag() = 0;
    /// While a match is played (state 5): the turn player's shot-aid level steps 0, 1, 2, 0 and
    /// is returned; otherwise the game state is returned and nothing changes.
    virtual std::int32_t cycleShotAidMode() = 0;
    /// While a match is played (state 5): flips the turn player's shot-aid flag and returns it;
    /// otherwise the game state is returned (as a flag) and nothing changes.
    virtual bool toggleShotAid() = 0;
    /// Shows or hides the GUI mouse cursor.
    virtual void showMouseCursor(bool show) = 0;
    /// The menu music's gain factor `nivel.ganancia` takes `nivel.nivel`.
    virtual void setSoundLevel(const NivelSonido& nivel) = 0;
    /// The ball under the mouse at (x, y) on the plan view.
    virtual BolaElegida pickBall(std::int32_t x, std::int32_t y) = 0;
    /// The plan view's box: six values.
    virtual std::array<float, 6> getProjectionParams() = 0;
    /// The GUI's mouse position; true when the GUI used it.
    virtual bool injectMousePosition(float x, float y) = 0;
    /// Forgets the picked ball.
    virtual void clearPickedBall() = 0;
    /// A GUI mouse button (0, 1, 2) went down (`state` 0) or up (`state` 1).
    virtual void injectMouseButton(std::int32_t button, std::int32_t state) = 0;
    /// The chat history shows one line further back.
    virtual void scrollChatUp() = 0;
    /// The chat history shows one line further on.
    virtual void scrollChatDown() = 0;
    /// The HUD scale rises by 0.05 for a `direction` above 0, else falls by 0.05; the HUD and
    /// the chat follow and "gfx.ini" is written; true when it was written.
    virtual bool changeHudScale(float direction) = 0;
    /// A GUI mouse wheel change; true when the GUI used it.
    virtual bool injectMouseWheel(float delta) = 0;
    /// Puts the head back at the player's initial distance from the ball.
    virtual void resetCameraDistance() = 0;
    /// Asks for a screenshot with the next frame.
    virtual void onF8Key() = 0;
    /// Asks for a tiled capture with the next frame.
    virtual void onF9Key() = 0;
    /// Whether the replay screen's menu is visible.
    virtual bool isReplayMenuVisible() = 0;
    /// Offers the ball or pocket under the mouse at (x, y) on the plan view to the rules' call.
    virtual void findBallAt(std::int32_t x, std::int32_t y) = 0;
    /// Moves the ball in hand by `a` across and `b` along the view (metres). The cue and replay
    /// controllers pass true as `fromInput`; the move is the same either way.
    virtual void moveBallInHand(float a, float b, bool fromInput) = 0;
    /// Turns the ball in hand by `angle` radians about `axis`.
    virtual void placeBallInHand(float angle, const Vector3d& axis) = 0;
    /// The HUD takes the match manager's clock value.
    virtual void updateHudShotClock() = 0;
    /// Calls the player's attention to the window (when it is not in front).
    virtual void flashWindow() = 0;
    /// The view after a stroke switches between 2 and 3 (3 when it was 2, else 2); returns it.
    virtual std::int32_t toggleViewMode() = 0;
    /// The venue's background is drawn when `visible`; returns `visible`.
    virtual bool setBackgroundVisible(bool visible) = 0;
    /// Enters (`on`) or leaves the panoramic view; `aim` looks along the cue.
    virtual void setPanoramicView(bool on, bool aim) = 0;
    /// Whether the panoramic view is on.
    virtual bool isPanoramicView() = 0;
    /// The camera follows the ball in play (`on`) or not.
    virtual void setFocusView(bool on) = 0;
    /// Shows the replay screen with the replay camera (`show`), or hides it and goes back to
    /// the game camera.
    virtual void showReplayScreen(bool show) = 0;
    /// Leaves the welcome screen for the main window.
    virtual void closeWelcomeScreen() = 0;
    /// The HUD shows `text` for 500 ms.
    virtual void showHudMessage(const std::string& text) = 0;
    /// Applies changed graphics settings (rebuilding only what each needs); true when saved.
    virtual bool applyGraphicsConfig(const GraphicsConfig& config) = 0;
    /// Applies the display mode of the current display block; false when the display refused it.
    virtual bool applyDisplayMode() = 0;
    /// The sound controller, the interface sounds and the table take the volumes.
    virtual void applySoundSettings(const VolumenesSonido& volumenes) = 0;
    /// Whether the replay screen's window is enabled.
    virtual bool isReplayScreenEnabled() = 0;
    /// Disables and hides the replay screen's window (with the cursor) when it shows, else
    /// enables and shows it.
    virtual void toggleReplayScreenEnabled() = 0;
    /// The aim marker is drawn at the cue tip while `on`.
    virtual void setAimCameraFlag(bool on) = 0;
    /// The next camera follow moves without easing.
    virtual void markCameraDirty() = 0;
    /// The final frame's exposure changes by `delta`.
    virtual void adjustExposure(float delta) = 0;
    /// The final frame's gamma changes by `delta`.
    virtual void adjustGamma(float delta) = 0;
    /// The final frame's grey mix changes by `delta`.
    virtual void adjustGrayMix(float delta) = 0;
    /// Asks for a new rack (not in an online match).
    virtual void requestNewRack() = 0;
    /// Starts the download of the online avatar of user `uid` (decimal digits) named `name`;
    /// `path` receives the cached file when it exists. Returns the job's id, -1 when no job
    /// was made. Throws std::length_error ("list too long") when the job list is full.
    virtual std::int32_t requestOnlineAvatar(const std::string& uid, const std::string& name, std::string& path) = 0;
    /// The avatar job with `id`, or null.
    virtual GUIJobOnlineAvatarRetrieve_interface* findAvatarEntry(std::int32_t id) = 0;
    /// Deletes the avatar job with `id`; false (nothing changed) when there is none.
    virtual bool releaseAvatarEntry(std::int32_t id) = 0;
    /// The camera's follow has started.
    virtual void markEventPending() = 0;
    /// One pass of the main loop: takes at most one window message, then runs `paso`.
    virtual void pumpMessageStep(const PasoFrame& paso) = 0;
    /// Copies the renderer's graphics settings into `config`.
    virtual void getGraphicsConfig(GraphicsConfig& config) = 0;
    /// Something that no GUI window tells of changed what a GUI-only frame shows (a texture
    /// was uploaded): the next one is drawn even when the GUI is unchanged.
    virtual void imagenCambiada() {}
};
