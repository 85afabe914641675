// The OpenGL renderer: the one object behind the Renderer interface. It owns what is drawn on
// the Graphics thread (cameras, frame targets, post passes, ball graphics, the head-up display,
// the GUI's window system) and answers the view, the input controllers and the screens. The main
// window object derives from it and overrides the operations that need the window.
//
// The operations whose whole behaviour lives here are implemented in OGLInterfaz.cpp; those that
// belong to the frame, the cameras, the graphics options and the table graphics are kept as the
// least that the view needs until their parts are built (OGLPendiente.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GraphicsConfig.h"
#include "app/Renderer.h"
#include "foundation/EscuchaEventosBillar.h"
#include "foundation/StringsStore.h"
#include "foundation/Vector3d.h"
#include "render/GUI.h"
#include "render/SmoothingRecord.h"

class ControlSonido_interface;
class ElementoJuegoGrafico;
class EscenaGrafica;
class HeadUpDisplayInterface;
class JuegoBillar;
class Jugador;
class SistemaVentanas_interface;
class Vista;

class OGL : public Renderer, public GUI, public EscuchaEventosBillar {
public:
    /// Most avatar jobs the renderer keeps at once.
    static constexpr std::size_t MAX_TRABAJOS_AVATAR = 1024;
    /// Most scenes warmUpScenes takes.
    static constexpr std::size_t MAX_ESCENAS_PRECALENTAR = 1024;

    /// Starts the renderer on the current context: `intercambiar` shows a drawn frame (swaps the
    /// window's buffers), `bombear` runs pending window messages during long loads. Throws
    /// std::runtime_error when GLEW cannot start or the context lacks OpenGL 2.1 with frame-buffer
    /// objects.
    OGL(JuegoBillar* juego, Vista* vista, const GraphicsConfig& config, ControlSonido_interface* sonido,
        std::function<void()> intercambiar, std::function<void()> bombear);
    ~OGL() override;
    OGL(const OGL&) = delete;
    OGL& operator=(const OGL&) = delete;

    // ---- the Renderer interface, in its order ----------------------------------------------
    void pasteText(const std::string& text) override;
    std::string copySelectedText(bool cut) override;
    void resize(std::int32_t width, std::int32_t height, std::int32_t mode) override;
    void reservedOperation() override {}
    void initCameras() override;
    void loadResources() override;
    void renderGuiOnlyFrame() override;
    void loadTable() override;
    void unloadTable() override;
    void setLoadingProgress(const std::string& text, float value) override;
    void resetHudState() override;
    void resetAndUpdate() override;
    void refreshScene() override;
    void resetHud() override;
    void setActiveCamera(std::int32_t index) override;
    void updateFrame() override;
    void updateCameraMode() override;
    void setBallIndexList(const std::vector<std::int32_t>& list) override;
    void refreshHudTimers() override;
    void createGui() override;
    ObjetosEscena getSceneObjects() override;
    void panCamera(float a, float b, bool snap) override;
    void rotateCamera(float delta) override;
    void orbitCamera(float delta) override;
    void updateCameraFollow() override;
    void zoomCamera(float delta) override;
    Vector3d getCameraDirection(float length) override;
    Vector3d getViewDirection(float sideways, float vertical) override;
    void tiltCamera(float delta) override;
    void selectCameraView() override;
    void renderCallbackFrame() override;
    void togglePauseScreen() override;
    void showPauseScreen() override;
    void hidePauseScreen() override;
    void showShotSensitivity() override;
    void refreshHudPlayers() override;
    void onF12Key() override {}
    void openChatInput() override;
    void hideChat() override;
    void closeChatInput() override;
    bool isChatInputActive() override;
    bool isMessageBoxVisible() override;
    void showInGameWindow(bool show, std::int32_t index) override;
    bool isCameraAnimating() override;
    void setCameraControl(bool on, bool previous) override;
    bool getCameraControl() override;
    void setBloom(bool on) override;
    void setFixedDepthOfField(bool on) override;
    void setVsync(bool on) override;
    void setSmaa(std::int32_t level) override;
    void setBlur(bool on) override;
    void setBlurQuality(std::int32_t quality) override;
    void cycleSsao() override;
    void setAntialiasing(std::int32_t level) override;
    bool toggleDebugFlag() override;
    std::int32_t cycleShotAidMode() override;
    bool toggleShotAid() override;
    void showMouseCursor(bool show) override;
    void setSoundLevel(const NivelSonido& nivel) override;
    BolaElegida pickBall(std::int32_t x, std::int32_t y) override;
    std::array<float, 6> getProjectionParams() override;
    bool injectMousePosition(float x, float y) override;
    void clearPickedBall() override;
    void injectMouseButton(std::int32_t button, std::int32_t state) override;
    void scrollChatUp() override;
    void scrollChatDown() override;
    bool changeHudScale(float direction) override;
    bool injectMouseWheel(float delta) override;
    void resetCameraDistance() override;
    void onF8Key() override;
    void onF9Key() override;
    bool isReplayMenuVisible() override;
    void findBallAt(std::int32_t x, std::int32_t y) override;
    void moveBallInHand(float a, float b, bool fromInput) override;
    void placeBallInHand(float angle, const Vector3d& axis) override;
    void updateHudShotClock() override;
    void flashWindow() override {}
    std::int32_t toggleViewMode() override;
    bool setBackgroundVisible(bool visible) override;
    void setPanoramicView(bool on, bool aim) override;
    bool isPanoramicView() override;
    void setFocusView(bool on) override;
    void showReplayScreen(bool show) override;
    void closeWelcomeScreen() override;
    void showHudMessage(const std::string& text) override;
    bool applyGraphicsConfig(const GraphicsConfig& config) override;
    bool applyDisplayMode() override { return false; }
    void applySoundSettings(const VolumenesSonido& volumenes) override;
    bool isReplayScreenEnabled() override;
    void toggleReplayScreenEnabled() override;
    void setAimCameraFlag(bool on) override;
    void markCameraDirty() override;
    void adjustExposure(float delta) override;
    void adjustGamma(float delta) override;
    void adjustGrayMix(float delta) override;
    void requestNewRack() override;
    std::int32_t requestOnlineAvatar(const std::string& uid, const std::string& name, std::string& path) override;
    GUIJobOnlineAvatarRetrieve_interface* findAvatarEntry(std::int32_t id) override;
    bool releaseAvatarEntry(std::int32_t id) override;
    void markEventPending() override;
    void pumpMessageStep(const PasoFrame& paso) override;
    void getGraphicsConfig(GraphicsConfig& config) override { config = config_; }

    // ---- further operations ----------------------------------------------------------------
    /// The camera elevation (degrees) that keeps a player's aiming view above the cue: base
    /// angle `d` raised by atan(A / b) for the height term `c` and distance `b` (metres), A
    /// chosen by the player's camera-aid level, limited per competitor `competidor` by the
    /// room's and the rules' restrictions.
    float aimElevationFromCamera(const Jugador* jugador, std::int32_t competidor, float d, float c, float b);
    /// The point one metre beyond the table's edge seen from `punto` at `rumbo` degrees (the
    /// table's bearing convention), at height 0.7; `punto` itself (at 0.7) when it lies on the
    /// edge. Without a table: `punto` unchanged.
    Vector3d tableEdgePoint(const Vector3d& punto, float rumbo) const;
    /// Draws every ball graphic's geometry and every scene of the table, the venue and the
    /// players' cues once for each of the flag pairs (1, 1), (0, 1), (1, 0), (0, 0), so that
    /// every program and buffer they use exists before the first frame. std::length_error
    /// ("list too long") beyond MAX_ESCENAS_PRECALENTAR scenes.
    void warmUpScenes();
    /// Loads the renderer's misc texts from "..\lang\misc" (current language over English).
    void loadMiscTexts();

    /// Writes "gfx.ini" whole from `config`; true when it was written. Shows nothing.
    static bool saveGraphicsSettings(const GraphicsConfig& config);

    /// Takes the queued billiards events and callables of the renderer (once per pass).
    void processQueuedEvents() {}

    /// The window system, once the GUI was created (null before).
    SistemaVentanas_interface* sistemaVentanas() const { return ventanas_.get(); }
    /// The head-up display in place (the empty one outside a match).
    HeadUpDisplayInterface& hud() const { return *hud_; }
    /// The misc texts of the renderer.
    const StringsStore& textosMisc() const { return textosMisc_; }

protected:
    // ---- steps that other parts of the renderer fill in ----------------------------------------
    /// Builds the intro cameras shown while a match is set up.
    virtual void buildIntroCameras() {}
    /// Steps the intro-camera sequence.
    virtual void stepIntroCameras() {}
    /// refreshScene, step 1: repaints the players texture when it exists.
    virtual void repaintPlayersTexture() {}
    /// refreshScene, step 2: hands each player's named textures to the rules.
    virtual void refreshPlayerTextures() {}
    /// refreshScene, step 3: the overhead camera's field of view for the window and table.
    virtual void updateTopViewFov() {}
    /// refreshScene, step 4 (not in replay mode): makes the head-up display again with the
    /// players' names.
    virtual void createHud() {}
    /// refreshScene, step 5: the process-wide quality values take the configured ones.
    virtual void applyQualityGlobals();
    /// refreshScene, step 6: loads every player's cue pieces that are not loaded and renders
    /// their environment maps.
    virtual void loadPlayerCues() {}
    /// Deletes the player's cached online avatars other than the current one.
    virtual void purgeStaleAvatarFiles(const std::string& /*uid*/, const std::string& /*nombre*/) {}
    /// The ball graphics warmUpScenes draws (each ball's graphic element).
    virtual std::vector<ElementoJuegoGrafico*> graficosBolas() { return {}; }
    /// The scenes warmUpScenes draws: the table's, the venue's and both pieces of every cue of
    /// every player.
    virtual std::vector<EscenaGrafica*> escenasPrecalentar();
    /// The driver's GL_MAX_VARYING_FLOATS.
    virtual std::int32_t maxVaryingFloats();

    // ---- members -----------------------------------------------------------------------------
    JuegoBillar* juego_;
    Vista* vista_;
    GraphicsConfig config_;
    ControlSonido_interface* controlSonido_;
    std::function<void()> intercambiar_;
    std::function<void()> bombear_;

    std::unique_ptr<HeadUpDisplayInterface> hud_;
    std::unique_ptr<SistemaVentanas_interface> ventanas_;
    StringsStore textosMisc_;

    /// The competitors of the match, as the snapshot copies them every frame.
    std::vector<std::int32_t> competidores_;
    /// (side, player) in turn, and the pair of the current and of the previous frame.
    std::array<std::int32_t, 2> parTurno_{0, 0};
    std::array<std::int32_t, 2> parFrame_{-1, -1};
    std::array<std::int32_t, 2> parFrameAnterior_{-1, -1};

    std::uint8_t banderaDebug_ = 0;
    std::uint8_t banderaMira_ = 0;
    /// The active camera index, and the saved game and replay camera indices.
    std::int32_t indiceCamara_ = 3;
    std::int32_t camaraJuego_ = 3;
    std::int32_t camaraReplay_ = 3;
    /// The turn player's "actionAfterStroke", copied when the turn starts.
    std::int32_t accionTrasGolpe_ = 0;

    /// Smoothing of the called-ball marker, the ball crosshairs and the depth-of-field focus.
    std::array<SmoothingRecord, 3> suavizados_;
    /// The frame clock (ms since program start, taken after each buffer swap).
    std::uint32_t relojFrame_ = 0;

    /// The scene objects of the match (not owned).
    Mesa* mesa_ = nullptr;
    BilliardsBallsetGfx* bolasGfx_ = nullptr;
    Escenario* escenario_ = nullptr;

    /// The avatar jobs, oldest first.
    std::vector<std::unique_ptr<GUIJobOnlineAvatarRetrieve_interface>> trabajosAvatar_;
};
