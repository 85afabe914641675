// The OpenGL renderer: the one object behind the Renderer interface. It owns what is drawn on
// the Graphics thread (cameras, frame targets, post passes, ball graphics, the head-up display,
// the GUI's window system) and answers the view, the input controllers and the screens. The main
// window object derives from it and overrides the operations that need the window.
//
// The operations whose whole behaviour lives here are implemented in OGLInterfaz.cpp; the frame
// in OGLFrame.cpp, the scene pass in OGLEscena.cpp, the post set-up and options in OGLPost.cpp;
// those that belong to the cameras and the table graphics are kept as the least that the view
// needs until their parts are built (OGLPendiente.cpp). The protected hooks with empty bodies are
// the steps that those parts fill in.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <mutex>
#include <map>
#include <optional>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GraphicsConfig.h"
#include "app/Renderer.h"
#include "foundation/EscuchaEventosBillar.h"
#include "foundation/RandomGeneratorUInt.h"
#include "foundation/StringsStore.h"
#include "foundation/Vector3d.h"
#include "match/LineasSeguimiento.h"
#include "render/Camara.h"
#include "render/AimSmoother.h"
#include "render/CameraTour.h"
#include "render/CameraTransition.h"
#include "render/GUI.h"
#include "render/RegistrosGraficos.h"
#include "render/SmoothingRecord.h"
#include "render/SoundSequence.h"
#include "scenegfx/PlanosFrustum.h"
#include "scene/Material3D.h"
#include "scene/ShaderProgram.h"

class BilliardsBallGfx;
class ContextoDibujo;
struct ContactoBlando;
class ControlSonido_interface;
class GameStateReader;
struct ListaLod;
class Luz;
class RackBolas;
class ReglasBillar;
class SpeechNickCache;
class SimpleTextureInterface;
class Taco;
struct SimData;
class EscenarioPartida;
class SimpleTextureInterface;
class FrameBufferObject;
class FXbloom;
class FXDepthField;
class FXSceneComposer;
struct ToneParams;
class FXSmaa;
class FXssao;
class FXReflectionsFix;
class PostFX;
class TexturaGL;
class DibujanteReglasGL;
class ReceptorOverlaySnooker;
class TextureStage;
struct TamanoPost;
class Malla3D;
class ObjetoDinamico;
struct FuncionesFbo;
class ElementoJuegoGrafico;
class EventoSonido;
class EscenaGrafica;
class HeadUpDisplayInterface;
class JuegoBillar;
class Jugador;
class MatchTimeout;
class ResultadoPartida;
class ResultadoPartido;
class SistemaVentanas_interface;
class Vista;

/// The settings with the high-quality preset when the card is one the game knows: the maker is
/// recognised by the whole words "amd" or "ati" (a list of AMD models) or "nvidia" (a list of
/// NVIDIA models) in `vendedor`, the model by the first list entry found in `renderizador`
/// (both compared in lower case). Otherwise the settings unchanged.
GraphicsConfig aplicarPresetTarjeta(const GraphicsConfig& config, const std::string& vendedor,
                                    const std::string& renderizador);

/// Viewport (0, 0, width, height); projection = perspective of vertical field of view `fov`
/// (degrees), aspect width / height, near plane `cerca` and far plane 100; model-view =
/// identity. The size is kept as the current viewport size.
void setViewportPerspective(std::int32_t width, std::int32_t height, float fov, float cerca);
/// The size the last setViewportPerspective set.
std::array<std::int32_t, 2> tamanoVistaActual();
/// Records a new viewport size (a resize).
void fijarTamanoVista(std::int32_t width, std::int32_t height);

class OGL : public Renderer, public GUI, public EscuchaEventosBillar {
public:
    /// The renderer's own content.
    static constexpr const char* RUTA_SOMBRA_BOLAS = "../Data/common/models/sombraBolas.xml";
    static constexpr const char* RUTA_TEXTURA_MIRA = "../data/common/textures/mira.tga";
    static constexpr const char* RUTA_SHADER_MIRA = "../data/common/shaders/color.shd";

    /// Most avatar jobs the renderer keeps at once.
    static constexpr std::size_t MAX_TRABAJOS_AVATAR = 1024;
    /// Most scenes warmUpScenes takes.
    static constexpr std::size_t MAX_ESCENAS_PRECALENTAR = 1024;

    /// Builds the renderer without touching GL (initGraphics starts GL later): `intercambiar`
    /// shows a drawn frame (swaps the window's buffers), `bombear` runs pending window messages
    /// during long loads. The renderer listens to the match manager's billiards events from now
    /// on.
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
    void imagenCambiada() override { imagenGuiVigente_ = false; }
    /// A window message or a queued call came: the next GUI-only frame checks the GUI.
    void entradaRecibida() { avisoEntrada_ = true; }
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

    // ---- GL start-up and the renderer's own routines -------------------------------------------
    /// Starts GL on the current context, once, at the end of initCameras: extensions, the
    /// frame-buffer entry points, the GL texts of the system information, the capability
    /// checks, the first-run quality preset, the default state, the quality values and the frame
    /// targets, calling the message pump between the last steps. Returns true; throws
    /// std::runtime_error "Error initializing Glew.", "Error initializing WGlew.", error text 2
    /// (no OpenGL 2.1) or "Your graphics card doesn't support FBO.".
    bool initGraphics();
    /// A copy of `config` with the high-quality preset when this GL's card is recognised.
    GraphicsConfig detectGpuQuality(const GraphicsConfig& config);
    /// Viewport (0, 0, width, height), an orthographic projection over origin .. origin +
    /// extent in x and y and depth -10..10, model-view identity; origin and extent are kept.
    void setOrthoProjection(std::int32_t width, std::int32_t height, const std::array<float, 3>& origen,
                            const std::array<float, 3>& extension);
    /// Refills the neighbour lists of the ball graphics: for each ball in play, up to
    /// min(limit, 6) balls in play whose gap is under 1.25 radii, taken in set order, weighted
    /// 1 / (20000 gap² + 1), coloured by their graphic or the colour table. With no limit or no
    /// colour table every list is emptied.
    void updateBallNeighbours(std::vector<VecinosBola>& registros) const;
    /// Draws the aim line at `punto` (metres, on the cloth) for a ball of radius `radioBola1`:
    /// the square marker, then one strip segment between each two aim-line heights.
    void drawAimLine(const Vector3d& punto, double radioBola1);
    /// Applies the cue's pose to the current matrix (position, bearing, elevation, tip offsets)
    /// and, seen from any camera but the plan view, the tip's bend near the ball.
    void applyCuePose(const PoseTaco& pose) const;
    /// The depth texture's share of the window's size for a blur quality: 1 from 3 on, else
    /// 1 / 2^min(3 - quality, 2).
    static float factorTexturaProfundidad(std::int32_t calidad);
    /// Destroys the depth-of-field pass and makes it again when `fixedDOF` or `blur` is on.
    void rebuildDepthOfField();
    /// Destroys the SMAA pass and makes it again when `smaa` is not 0.
    void rebuildSmaa();
    /// Destroys the multisample target and makes it again when `antialiasing` is above 0 and
    /// the driver offers multisampled frame buffers.
    void rebuildMultisampleTarget();

    // ---- the frame (OGLFrame.cpp) ----------------------------------------------------------------
    /// Draws, swaps, measures and paces one frame (the tiled capture calls it once per tile).
    void renderFrame();
    /// The off-screen composition: scene, post stages, overlay, then the composer on the screen.
    void renderPasses();
    /// Fills the overlay target: 3D overlays, the rules' overlay and the head-up display.
    void renderOverlay();
    /// The head-up display in a pixel projection; std::runtime_error "Memory error drawing HUD"
    /// when it runs out of memory.
    void renderHud();
    /// When a screenshot was asked for: saves the window as "scr_<frame clock>.png" in the
    /// screenshots folder and clears the request.
    void takeScreenshot();

    /// Restarts the process-wide frame-rate window at frame clock `reloj` (ms).
    static void reiniciarVentanaFps(std::uint32_t reloj);
    /// The limiter's period in 100-ns units for a limit of `limite` frames per second and a
    /// measured rate `estimacion`: 10^7 / t with t = 2 L - trunc(0.955 estimate), or t = L when
    /// that is under 0.7 L or the estimate is no number an integer can hold.
    static std::int64_t periodoLimitador(std::int32_t limite, float estimacion);
    /// The fade level (0 clear, 1 black) at frame clock `ahora`: rising over the fade-in,
    /// falling over the fade-out; the callback runs once, from full black on.
    static float nivelFundido(CameraFade& fundido, std::uint32_t ahora);
    /// "scr_<reloj>.png" in `carpeta`, or with "_1", "_2", ... added while that file exists.
    static std::filesystem::path rutaCaptura(const std::filesystem::path& carpeta, std::uint32_t reloj);
    /// Whether the depth-of-field stage may run in game state `estado` (5, 7 to 12 and 14).
    static bool estadoConProfundidad(std::int32_t estado);
    /// A 100-ns monotonic clock (the limiter's).
    static std::int64_t relojSistema100ns();
    /// The rate of frames without a scene when limitFPS sets none.
    static constexpr std::int32_t kFpsSinEscena = 60;

    // ---- the scene pass (OGLEscena.cpp) ---------------------------------------------------------
    /// The venue model's floor lies this far below the cloth of a standard table, metres: the
    /// venue is drawn raised by this minus the table's height.
    static constexpr double kAlturaSueloEscenario = 0.77529;
    /// Places every venue light, in list order, as GL light i for the current view.
    void positionLights();
    /// The camera rotation the scene pass publishes from the camera-to-world matrix `m`: for
    /// i = 0, 1, 2 the triple (m[4i], -m[4i+2], m[4i+1]).
    static std::array<float, 9> rotacionCamara(const std::array<float, 16>& m);
    /// One ball's shadow blob: position on the table, height of the drawn object, scale and
    /// opacity.
    struct SombraBola {
        float x = 0.0f;
        float y = 0.0f;
        float altura = 0.0f;
        float escala = 0.0f;
        float opacidad = 0.0f;
    };
    /// The blob of ball `bola`, the `i`-th of the sorted list, over a table `ancho` (x) by
    /// `largo` (y) metres; none for a ball off the table, removed, pocketed, well below the
    /// cloth or outside the table's rectangle grown by its radius.
    static std::optional<SombraBola> sombraBola(const Bola& bola, std::size_t i, double ancho, double largo);
    /// The venue lists the top view draws: those whose names do not begin with "over".
    static std::vector<const ListaLod*> listasVistaSuperior(const std::vector<std::shared_ptr<ListaLod>>& listas);

    /// The frame-buffer functions initGraphics took.
    const FuncionesFbo& funcionesFbo() const { return *fbo_; }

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

    // ---- the cue, the aiming aids and picking (OGLOverlays.cpp) ---------------------------------
    /// The crosshairs' turn, degrees: it grows by 110 degrees a second of frame time for the
    /// whole run.
    static float& anguloMiras();
    /// The distance from `origen` along `direccion` to the edge of the rectangle |x| <= ancho / 2,
    /// |y| <= largo / 2 (metres), at most 1000.
    static double shotAidReach(const Vector3d& origen, const Vector3d& direccion, double ancho, double largo);
    /// The first ball (its index in the set) that the cue ball, sent from its centre along the
    /// unit table-plane direction `apunte`, meets; `recorrido` takes the cue ball's travel to
    /// the contact (metres). None when the line meets no ball on the table.
    static std::optional<std::size_t> primeraBolaEnLinea(const RackBolas& bolas, std::size_t blanca,
                                                         const Vector3d& apunte, double& recorrido);
    /// What the shot aid draws: the ghost ball where the cue ball meets the object ball, the
    /// object line's and the cue ball's line's directions and lengths.
    struct GeometriaAyuda {
        std::int32_t nivel = 0;      ///< 1 short lines, 2 long lines
        std::int32_t objeto = -1;    ///< index of the object ball in the set
        Vector3d fantasma;           ///< ghost ball centre, metres
        Vector3d apunte;             ///< unit aim direction
        Vector3d dirObjeto;          ///< unit direction the object ball leaves in
        Vector3d dirBlanca;          ///< unit direction the cue ball leaves in
        double largoObjeto = 0.0;    ///< metres
        double largoBlanca = 0.0;    ///< metres
    };
    /// The shot aid's level: the smallest of the current player's, the rules' and the room's
    /// limits for the side in turn.
    std::int32_t nivelAyudaTiro() const;
    /// The shot aid of this frame; none at level 0, outside aiming, for a remote player, for a
    /// detached camera in a running online match, or when the aim meets no ball.
    std::optional<GeometriaAyuda> geometriaAyudaTiro() const;
    /// Whether the cue is drawn in this frame's turn phase.
    bool tacoVisible(const Taco& taco) const;
    /// The aim marker's matrix where the tip meets the cue ball (world frame).
    std::array<float, 16> calcularMatrizMira(const Taco& taco) const;
    /// The tip's distance from the cue ball, metres: the gap at rest less the stroke position.
    static double distanciaPuntaBola(const Taco& taco);
    /// The last aim marker matrix taken (none before the first).
    const std::optional<std::array<float, 16>>& matrizMira() const { return matrizMira_; }
    /// The number of the ball last picked on the plan view (-1: none).
    std::int32_t bolaElegida() const { return bolaElegida_; }
    /// Turns the current matrix to look out of face `cara` (1 to 6) of a cube map; face 3
    /// looks straight down and is left as it is.
    static void orientarCaraCubo(std::int32_t cara);
    /// Draws the scene into one face of a cube map from `posicion`: bit 0 of `mascara` leaves
    /// out the table, bit 1 the venue, bit 5 the balls, bit 6 the balls' shadow blob; bit 7
    /// draws the table and the venue list by list without `excluida`. Face culling is on
    /// afterwards.
    void renderCubeFace(const ListaLod* excluida, const Vector3d& posicion, std::int32_t cara, std::uint8_t mascara);
    /// Blur passes of an environment map for a material's gloss: 20 - 20 x gloss, clamped to
    /// 0..20 and truncated (0 for a gloss that is not a number).
    static std::int32_t blurPassesForGloss(double gloss);
    /// Blur passes of the balls' shared map for the ball set's dirt level:
    /// trunc((dirt x 0.068)^3) + 1, at most 20.
    static std::int32_t blurPassesForDirt(std::int32_t suciedad);
    /// Renders the cube map of `material`'s reflection stages from `posicion`: the six faces
    /// (`mascara` with bit 5 added; `excluida` is the object left out under bit 7), each then
    /// blurred across its edges in 2 x `pasadas` passes (none for 0 or less). The face size is
    /// the material's reflection cube size. The window's view and framebuffer are back and the
    /// temporary textures deleted afterwards. False, with nothing drawn, when the material has
    /// no reflection stage, the size is below 1 or there is no frame target.
    virtual bool renderEnvironmentMap(const ListaLod* excluida, Material3D& material, const Vector3d& posicion,
                                      std::uint8_t mascara, std::int32_t pasadas);
    /// Draws face `cara` (1 to 6) of `caras` into the centre cell of a 3 x 3 grid of `lado`-pixel
    /// cells, and its four neighbours into the side cells, turned so that the edges they share
    /// with it meet; the corner cells stay black. The bound target, `lado` + 2 `margen` pixels a
    /// side, takes the centre cell and `margen` pixels of the grid around it (`margen` from 0 to
    /// `lado`; `lado`, the default, is the whole grid).
    void blurCubeFaces(const std::array<const SimpleTextureInterface*, 6>& caras, std::int32_t cara, std::int32_t lado,
                       std::int32_t margen = -1);
    /// Draws `textura` as a `lado`-pixel square with its lower left corner at (x, y) in the
    /// current pixel projection, with `coordenadas` at its lower left, lower right, upper right
    /// and upper left corners.
    static void drawCubeFaceQuad(const SimpleTextureInterface& textura, float x, float y, float lado,
                                 const std::array<std::array<float, 2>, 4>& coordenadas);
    /// The environment maps of every reflecting drawable of the loaded scenes of `escenas` (a
    /// reflection group's map once per list) and, `conBolas`, the one map all balls share.
    void updateEnvironmentMaps(const std::vector<ElementoJuegoGrafico*>& escenas, bool conBolas);
    /// Every cue of every player of every competitor, in competitor, player and cue order.
    std::vector<Taco*> currentCues() const;
    /// Blur quads the last environment map drew.
    std::int32_t quadsDifuminadoUltimoMapa() const { return quadsDifuminado_; }
    /// The rotating crosshairs over the balls while aiming (or on the plan view).
    void drawBallCrosshairs();
    /// The ghost ball and its direction lines.
    void drawShotAid();
    /// The tracking lines while the player aims: each predicted path that
    /// `fuenteLineasSeguimiento` gives, on the cloth in its ball's colours.
    void drawTrackingLines();
    /// Where the tracking lines come from (the offline program's shot preview); none: no lines.
    std::function<bool(LineasSeguimiento&)> fuenteLineasSeguimiento;

    // ---- table and ball graphics, match load and unload (OGLMesa.cpp) --------------------------
    /// The rack-template texture and programs (the aim line's strip and its square marker).
    static constexpr const char* RUTA_TEXTURA_RACK = "../data/common/textures/rack_template.png";
    static constexpr const char* RUTA_SHADER_RACK = "../data/common/shaders/rack_template.shd";
    static constexpr const char* RUTA_SHADER_RACK_SOMBRA = "../data/common/shaders/rack_template_shadow.shd";
    /// The common ball shadow texture, used when the venue has none of its own.
    static constexpr const char* RUTA_SOMBRA_BOLAS_COMUN = "..\\Data\\common\\textures\\sombraBolas.tga";
    /// The aim line's heights: how many, and their range (metres above the cloth).
    static constexpr std::size_t kNumAlturasLinea = 40;
    static constexpr double kAlturaLineaMinima = 0.0002;
    static constexpr double kAlturaLineaMaxima = 0.00042;
    /// Most rule subscriptions the renderer keeps.
    static constexpr std::size_t MAX_SUSCRIPCIONES_REGLAS = 64;

    /// The fixed wait (ms) of the match load while the match thread finishes its own set-up.
    std::uint32_t esperaCargaMs = 4000;

    /// Loads the table's graphics: quality values, sponsor, lightmap and cloth-brand renaming
    /// rules (removed after the load), the gamma-lightmap define around it, the table's size
    /// defines, the cushion sounds, the rack-template materials and 40 new aim-line heights.
    void loadTableGfx();
    /// Adds one renaming rule "phSponsor_<i>_<j>_" -> "<name>_<i>_" (".pngx") for every name of
    /// every slot i (1 up to 100) not in `excluidos`, j counting the names taken in the slot.
    static void registerSponsorTextures(const std::vector<std::vector<std::string>>& listas,
                                        const std::vector<std::string>& excluidos);
    /// Loads the ball graphics: the shadow texture (the venue's own first), quality values, the
    /// new ball set graphics with their drawables, the ball shader options, the colour table
    /// and the impact and rolling sounds.
    void loadBallGfx();
    /// The colour table again from the ball set's colour map; std::out_of_range for a ball
    /// number missing from the map.
    void rebuildBallColourTable();
    /// Ends the loading screen and shows the in-match (or replay) windows.
    void finishLoadingScreen();
    /// The called ball's marker turned toward `punto` (a ring in the plan view).
    void drawCalledBallMarker(const Vector3d& punto);
    /// The called pocket's marker turned toward `punto` (an arrow in the plan view).
    void drawCalledPocketMarker(const Vector3d& punto);

    /// The first three columns of the inverse of the current model-view matrix, each turned
    /// from the y-up camera frame into the z-up world frame as (x, -z, y). NoInverseMatrix for
    /// a singular matrix.
    static std::array<Vector3d, 3> viewBasisFromModelview();
    /// One face of a 3 x 3 cube cross: its four corner texture coordinates and its four
    /// neighbouring faces (0 where the identity layout stands).
    struct DisposicionCara {
        std::array<std::array<float, 2>, 4> coordenadas{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
        /// Above, right, below and left of the face as it was rendered.
        std::array<std::int32_t, 4> vecinas{};
        /// Quarter turns (counter-clockwise) each neighbour's picture takes to meet the face.
        std::array<std::int32_t, 4> giros{};
    };
    /// The layout of face `cara` (1 to 6); any other face: the identity layout.
    static DisposicionCara cubeCrossFaceLayout(std::int32_t cara);
    /// A square's texture coordinates (lower left, lower right, upper right, upper left) that
    /// show a picture turned by `giros` quarter turns counter-clockwise.
    static std::array<std::array<float, 2>, 4> coordenadasGiradas(std::int32_t giros);
    /// Draws `textura` without `borde` texels along each side over the whole viewport
    /// (orthographic, depth test off, texturing on).
    static void drawCentre(const SimpleTextureInterface& textura, int borde);

    /// Scene pass: the table's opaque (`transparente` false) or transparent objects.
    void dibujarMesa(ContextoDibujo* contexto, bool transparente);
    /// Scene pass: every ball of `orden`, in that order, that is on the table, not removed and
    /// shown (a graphic culled by the frustum draws nothing).
    void dibujarBolas(const std::vector<DibujableBola>& orden, ContextoDibujo* contexto);
    /// The ball drawables the ball graphics registered (empty without a match).
    const std::vector<BilliardsBallGfx*>& dibujablesBolas() const { return dibujablesBolas_; }
    /// The ball graphics of the match (null without one).
    BilliardsBallsetGfx* graficosJuegoBolas() const { return juegoBolasGfx_.get(); }
    /// The venue of the match as the load and the scene pass see it (null: none); the game
    /// programs install one over the match's venue.
    EscenarioPartida* escenarioPartida() const { return escenarioPartida_; }
    /// Uses `escenario` (not owned; it must outlive the renderer or be replaced first).
    void usarEscenarioPartida(EscenarioPartida* escenario);
    /// Uses `escenario` and keeps it for the renderer's life.
    void usarEscenarioPartida(std::unique_ptr<EscenarioPartida> escenario);
    /// The number of rule subscriptions held.
    std::size_t numSuscripcionesReglas() const { return suscripcionesReglas_.size(); }

    /// Writes "gfx.ini" whole from `config`; true when it was written. Shows nothing.
    static bool saveGraphicsSettings(const GraphicsConfig& config);

    // ---- cameras (OGLCamaras.cpp) ----------------------------------------------------------------
    /// The numbers of the camera set.
    enum NumeroCamara : std::int32_t {
        kCamaraCabeza,       ///< head camera: aims along the cue while the player aims
        kCamaraPlanta,       ///< plan view (orthographic)
        kCamaraCaptura,      ///< capture camera of the tiled capture
        kCamaraLibre,        ///< free camera
        kCamaraFondoMas,     ///< end camera beyond +y
        kCamaraFondoMenos,   ///< end camera beyond -y
        kCamaraCenital,      ///< overhead camera
        kNumCamaras
    };
    /// The camera of number `numero` as the set defines it, its update function bound to this
    /// renderer; std::runtime_error "Camera not initialized" for a number the set lacks.
    std::shared_ptr<Camara> crearCamara(std::int32_t numero);
    /// The LOD distance factor of a field of view (degrees): 1 + (fov - 20) × 0.95 / 7, held
    /// within [0.00001, 10000].
    static float lodDistanceFactor(float fov);
    /// The plan view's box for a window of w × h pixels over a table of length `largo` (y) and
    /// width `ancho` (x), metres, with margin factor `margen` (1.25 or 1.55): left, bottom, 0,
    /// width, height, 5.
    static std::array<float, 6> cajaVistaPlanta(std::int32_t w, std::int32_t h, double largo, double ancho,
                                                double margen);
    /// One smooth-steering value over `t` seconds: the acceleration, or -10 × the velocity when
    /// it is 0, moves the value and the velocity (a velocity that would change sign stops); the
    /// acceleration is spent. The change of the value (0 when both are 0).
    static float integrateCameraValue(float& aceleracion, float& velocidad, float t);

    /// The first step of the frame's camera work: chooses the drawn camera for the game state,
    /// the screen and the turn phase (and re-poses the head camera while the local player aims).
    void chooseCamera();
    /// Poses `camara` (an orbit camera; nothing for another kind or without a cue) from the cue,
    /// the cue ball and the current player's settings.
    void aimHeadCamera(Camara& camara);
    /// Runs the drawn camera's update function, sets the LOD distance factor from its field of
    /// view and takes its view matrix for the frame.
    void prepararCamaraDibujada();
    /// Smooth steering of `camara` (default: the drawn camera) over this frame (the last step
    /// of the camera work).
    void smoothCameraStep(Camara* camara = nullptr);
    /// The frame's camera work: choice, update function, LOD factor and view matrix, smooth
    /// steering. Returns whether a fade exists.
    virtual bool updateCamera();
    /// The tiled capture: 16 tiles of the active (orbit) camera's view, 4 rows from the top, 4
    /// columns from the left, each drawn by `dibujarFrame` through the capture camera at a
    /// quarter of the field of view; the active index and the source's field of view are put
    /// back afterwards. Nothing for a yaw-pitch-roll source.
    void renderTiledCapture(const std::function<void()>& dibujarFrame);
    /// Draws the red target marker of a detached camera on the cloth (overlay scene).
    void drawCameraTargetMarker();
    /// Whether a plan view is drawn: the active camera's top-view flag, or the from-snapshot's
    /// while a transition exists.
    virtual bool isTopViewInUse() const;
    /// The drawn camera's view matrix of this frame (column-major).
    virtual std::array<float, 16> matrizVista() const { return matrizVista_.m; }
    /// The camera set (empty before initCameras).
    const std::vector<std::shared_ptr<Camara>>& camaras() const { return camaras_; }
    /// The camera drawn this frame.
    const std::shared_ptr<Camara>& camaraActual() const { return camaraActual_; }
    /// Takes the snapshot's values that the cameras read: turn phase, ball set, cue, rules and
    /// the called ball.
    void tomarInstantaneaCamaras(const SimData& datos);

    // ---- camera update functions (run every frame for the drawn camera) ---------------------
    /// Viewport over the window (recorded), perspective of the camera's field of view and near
    /// plane, far plane 100, model-view identity.
    void setPerspective(Camara& camara);
    void plainCameraUpdate(Camara& camara);
    /// setPerspective, then the ball follow.
    void followCameraUpdate(Camara& camara);
    /// setPerspective and, unless a transition exists, the end view from beyond `signo` × y.
    void sideCameraUpdate(Camara& camara, float signo);
    /// setPerspective and, unless a transition exists, the view from (0, 0, 8).
    void overheadCameraUpdate(Camara& camara);
    /// The orthographic plan view over the table, its box kept for getProjectionParams.
    void topCameraUpdate(Camara& camara);

    /// Takes the queued billiards events and callables of the renderer (once per pass).
    void processQueuedEvents();

    // ---- camera transitions, fades and turn views (OGLTransiciones.cpp) -----------------------
    /// 1 / (1 + e^e), held within [0, 1].
    static float logistica(float e);
    /// The progress of a turn transition of speed `s` (0..1) after `tau` seconds:
    /// logistica(11.5 - (16 s + 8) tau); done from 0.9995.
    static float progresoTurno(float s, float tau);
    /// The progress of a panoramic-view transition of speed `s` after `tau` seconds:
    /// logistica(11 - 30 s tau); done from 0.995.
    static float progresoVista(float s, float tau);
    /// Timing functions that move the animated camera by interpolateCamera (angles too).
    static CameraTransition::FuncionTiempo turnTransitionCurve(float s);
    static CameraTransition::FuncionTiempo viewTransitionCurve(float s);
    /// The view cut through black to camera `vista` over 400 ms: no camera moves; the constant
    /// fade level rises to 1 over the first half, the active index takes `vista` and the level
    /// falls over the second.
    CameraTransition::FuncionTiempo cutThroughBlack(std::int32_t vista);
    /// Moves `destino` a share `p` of the way from `desde` to `hasta`: field of view (held in
    /// 2..120) and near plane; an orbit camera from an orbit camera by its eye, target, up,
    /// roll and offset; an orbit camera from any other takes `hasta`'s pose; a yaw-pitch-roll
    /// camera by its position and (with `angulos`) its yaw, pitch and roll.
    static void interpolateCamera(Camara& destino, const Camara& desde, const Camara& hasta, float p, bool angulos);
    /// The focus view's eye for an orbit camera with target `objetivo` and azimuth `azimut`
    /// (degrees): beyond the table edge behind the target, at height 1.2 (metres).
    Vec3f focusEyePoint(const Vec3f& objetivo, float azimut) const;
    /// The view of a new turn: called ball and pocket forgotten, panoramic and focus views
    /// off, every camera updated, the turn text and notice on the HUD, the turn view pending,
    /// and the engine told the state was seen.
    void beginTurnView();
    /// The turn transitions that startTurnView starts after a shot.
    void transitionToLastView();
    void reaimHeadCameraAnimated();
    /// The transition in place (null: none).
    const CameraTransition* transicion() const { return transicion_.get(); }
    /// The fade in place (null: none).
    const CameraFade* fundido() const { return fundido_.get(); }
    /// The constant fade level used while no fade exists (0 clear, 1 black).
    float nivelFundidoConstante() const { return nivelFundidoConstante_; }
    /// The last view chosen by selectCameraView (3 to 6).
    std::int32_t ultimaVista() const { return ultimaVista_; }

    // ---- events and the per-frame game logic (OGLEventos.cpp) ----------------------------------
    /// A billiards event on the producer's thread: the HUD countdown (13 and 14 with the flag
    /// outside phase 1, 36), the announcer and the countdown (12), a crowd reaction (24) and
    /// the loading text (32) act at once; other types are queued for the Graphics thread. An
    /// exception comes out with "/OGL::onEventNoticed" added to its text.
    void onEventNoticed(const EventoTurno& evento) override;
    /// The Graphics thread's answer to a queued event: a new turn (type 20) repaints the
    /// scoreboard, flashes the window and closes the chat when it is the local player's turn,
    /// and starts a crowd level change.
    void onQueuedEvent(const EventoTurno& evento);
    /// Adds a frame task: its callable runs every `periodo` + 1 frames and answers its new
    /// status; status 1 removes the task.
    void agregarTareaFrame(std::function<std::int32_t()> tarea, std::int32_t periodo);
    /// Any thread: queues `llamada` to run once on the Graphics thread (processQueuedEvents).
    void publicarLlamada(std::function<void()> llamada);
    /// What a selectable scene object's selection event calls (from any thread): it only queues
    /// one Graphics-thread call (publicarLlamada), which, when the match has rules by then,
    /// opens the online room's choice list of their sub-rule sets.
    std::function<void()> avisoSeleccion();
    /// The frame tasks' step (updateGameFrame, step 1).
    void ejecutarTareasFrame();
    /// Most speech entries the announcer keeps queued.
    static constexpr std::size_t MAX_LOCUCIONES = 64;
    /// The announcer's level threshold: the rules' levels (2 to 4) are all spoken.
    static constexpr std::int32_t UMBRAL_LOCUCIONES = 4;
    /// The announcer's step: takes the rules' speech, plays the head entry's items one after
    /// the other, each placed at the announcer; std::length_error "list too long" when the
    /// queue is full.
    void updateSpeechQueue();
    /// The players' spoken names: the installed cache, else one made on first use over the
    /// speech folder and the installation's members site.
    SpeechNickCache& speechNicks();
    /// Installs the spoken-name cache (start-up and tests).
    void usarSpeechNicks(std::unique_ptr<SpeechNickCache> cache);
    /// During an online match: loads the spoken name of the player of side `lado` and starts
    /// its background checks. Graphics thread.
    void prepareSpeechNick(std::int32_t lado);
    /// The hand-over: every side's cached spoken names go to `reglas`, read under the cache's
    /// lock. Graphics thread.
    void entregarLocucionesApodos(ReglasBillar& reglas);
    /// The HUD's match state and the venue's shot-clock warnings.
    void refreshHud();
    /// A received aim for the remote player (smoothed toward while aiming).
    struct ApunteRemoto {
        double rumbo = 0.0;       ///< bearing, degrees
        double elevacion = 0.0;   ///< degrees
        double desvioX = 0.0;     ///< tip offset across, metres
        double desvioY = 0.0;     ///< tip offset up, metres
        bool salto = false;       ///< jump there at once
    };
    /// Hands the renderer a received remote aim.
    void recibirApunteRemoto(const ApunteRemoto& apunte);
    /// Whether the remote aim is being smoothed.
    bool suavizadoApunteActivo() const { return suavizadorActivo_; }

    /// The window system, once the GUI was created (null before).
    SistemaVentanas_interface* sistemaVentanas() const { return ventanas_.get(); }
    /// The head-up display in place (the empty one outside a match).
    HeadUpDisplayInterface& hud() const { return *hud_; }
    /// The misc texts of the renderer.
    const StringsStore& textosMisc() const { return textosMisc_; }

protected:
    /// What the GL context offers, as the start-up tests it.
    struct CapacidadesGL {
        bool glew = false;    ///< the extension loader started
        bool glx = false;     ///< the window-system extension loader started
        bool gl21 = false;    ///< OpenGL 2.1
        bool gl30 = false;    ///< OpenGL 3.0
        bool arbFbo = false;  ///< GL_ARB_framebuffer_object
        bool extFbo = false;  ///< GL_EXT_framebuffer_object
    };
    /// Starts the extension loaders and reads what the context offers.
    virtual CapacidadesGL consultarCapacidades();
    /// Runs the window's message pump (long steps call it between them).
    virtual void bombear();

    // ---- steps that other parts of the renderer fill in ----------------------------------------
    /// The active camera's field of view, degrees (the default view's until cameras exist).
    virtual float campoVisionCamaraActiva() const;
    /// GL start-up: loads the two shared blur programs.
    virtual void loadBlurShaders();
    /// GL start-up and every resize: (re)creates the scene, overlay, fade and depth textures.
    virtual void createPostTextures();
    /// GL start-up: creates the frame target (texture mode, no GL object until the first bind).
    virtual void createFrameTarget();
    /// GL start-up: loads the nine post-processing programs; a build error passes through.
    virtual void loadPostShaders();
    /// GL start-up: creates the ambient-occlusion and luminance passes, the bloom pass when on,
    /// the depth-of-field pass and the composer.
    virtual void createPostEffects();
    // ---- steps of the frame that other parts of the renderer fill in ---------------------------
    /// Reads the match's snapshot (JuegoBillar::SimDataNotAvailableException when there is none).
    virtual void leerSimData(SimData& datos);
    /// Takes the frame's copies from the snapshot (turn phase, player pair, ball set, rules, cue).
    virtual void applySnapshot(const SimData& datos);
    /// Plays a crowd reaction of the venue's audience: kind 0 to 2, intensity level, force flag.
    virtual void reproducirReaccion(std::int32_t tipo, std::int32_t nivel, std::uint8_t forzar);
    /// The ball set's graphics add their drawables to the frame's list: ball graphic k draws
    /// ball k of the snapshot's set (of the match's set when the snapshot names none) from now
    /// on; a set with another number of balls pairs the first ones only.
    virtual void anadirDibujablesBolas(std::vector<DibujableBola>& lista);
    /// The per-frame game logic: crowd ambience, the replay's HUD, the live game's frame
    /// (OGLEventos.cpp).
    virtual void updateCrowdAmbience();
    virtual void refreshReplayHud();
    virtual void updateGameFrame();
    /// The replay screen's playback bar.
    virtual void actualizarBarraReplay();
    /// The tiled capture of this frame (renderFrame once per tile); clears its flag.
    virtual void capturarMosaico();
    /// Draws the 3D scene into the bound target: std::runtime_error "Error calculating inverse
    /// matrix" when the camera's view matrix has no inverse.
    virtual void renderScene();
    /// The in-game 3D overlays and the rules' overlay.
    virtual void renderOverlayScene();
    virtual void renderRulesOverlay();
    /// What the depth of field focuses on this frame.
    virtual DatosFoco datosFoco() const;
    /// The objects of the depth pass (cue, table, venue, balls), drawn with the forced program.
    virtual void dibujarProfundidad();

    // ---- steps of the scene pass that other parts of the renderer fill in -----------------------
    /// The venue's graphic element (null without a venue), its lights in list order, and one
    /// step of its running LED-screen animations.
    /// By default the installed venue's (EscenarioPartida), and nothing without one.
    virtual ElementoJuegoGrafico* graficoEscenario();
    virtual std::vector<Luz*> lucesEscenario();
    virtual void avanzarAnimacionesLed();
    /// The table's height above the venue model's floor, metres: the depth of the loaded table
    /// model below the cloth (its legs stand on the floor), or kAlturaSueloEscenario while no
    /// table model with vertices below the cloth is loaded.
    virtual double alturaMesa() const;
    /// Draws the cue at its pose when the turn phase shows it (tacoVisible); with `matrizMira`
    /// and the aim marker on, the marker's matrix is taken too.
    virtual void drawCue(Taco* taco, const float* rotacion, bool matrizMira);
    /// With the finer physics: the soft contacts of the frame's balls handed to the table,
    /// which sends their impact points to its cushion programs.
    virtual void enviarImpactosMesa();
    /// The ball graphics' visits: before the balls are drawn, the reflection fix pass's, the
    /// neighbour reflections, and the second pass of one ball.
    virtual void prepararBolas() {}
    /// By default: every ball graphic takes the reflection fix's two textures (depth, position).
    virtual void visitarArregloReflejos();
    /// The reflection fix's pre-pass over the ball graphics and the venue, with the current view
    /// and the camera-to-world matrix made from it.
    void pasadaReflejosBolas();
    /// By default: the neighbour lists of every ball graphic refilled (updateBallNeighbours).
    virtual void actualizarVecinosBolas();
    virtual void segundaPasadaBola(DibujableBola& /*bola*/) {}
    /// Marks the objects of `elemento`'s scene visible or not against `planos`.
    virtual void recortarElemento(ElementoJuegoGrafico& elemento, const PlanosFrustum& planos);
    /// The screenshots folder.
    virtual std::filesystem::path carpetaCapturas();

    /// Whether the driver offers multisampled frame buffers; a software rasteriser counts as one
    /// without them.
    virtual bool multimuestraDisponible();
    /// The number of shots of the current replay (0 without one), read under its lock.
    virtual std::int32_t tirosReplayActual();
    /// Releases the aim marker's texture and program and the ball shadow's mesh, texture,
    /// program and buffers (what loadResources made); a later loadResources makes them again.
    void liberarRecursos();
    /// Loads the scene at `ruta` and gives the mesh and material of its first object; false
    /// when the scene has no object. The scene loader's errors pass through.
    virtual bool cargarPrimerObjeto(const std::string& ruta, std::shared_ptr<Malla3D>& malla, Material3D& material);

    // ---- camera state ---------------------------------------------------------------------------
    /// Acceleration and velocity of one smoothly steered value.
    struct EjeSuave {
        float aceleracion = 0.0f;
        float velocidad = 0.0f;
    };
    /// The smooth-steering state: azimuth (or yaw), elevation (or pitch), distance, field of view.
    struct SuavizadoCamara {
        EjeSuave azimut, elevacion, distancia, campo;
    };
    /// The snapshot's values the cameras read, copied at the start of each frame.
    struct InstantaneaCamaras {
        std::int32_t faseTurno = 1;
        const RackBolas* bolas = nullptr;
        std::shared_ptr<Taco> taco;
        ReglasBillar* reglas = nullptr;
        std::int32_t bolaNominada = -1;
    };
    /// Builds the camera set and resets the camera state (initCameras without its texts and GL):
    /// competitor pairs -1, smoothing 0, cameras 0 to 6, camera 0 current and attached, the
    /// snapshot's values forgotten.
    void construirCamaras();
    /// The match's game-state reader (null without a match manager).
    const GameStateReader* lector() const;
    /// The camera [active index], or null when the set has no such camera.
    Camara* camaraActiva() const;
    /// Whether smooth steering applies to `camara`: its smooth flag and the local player's
    /// "camUseSmooth".
    bool suavizadoAplica(const Camara* camara) const;
    /// The frame's seconds for steering: max(frame ms, 1) × 0.001.
    float segundosFrame() const;
    /// Whether a transition exists that is not done.
    bool transicionEnCurso() const { return transicion_ && !transicion_->terminada; }
    /// The lowest elevation of the head camera for the current cue at distance `distancia`.
    float elevacionMinimaCabeza(float distancia);
    /// The second half of followCameraUpdate: eases an orbit camera's target toward the
    /// followed ball during the local player's shot.
    void seguirBola(Camara& camara);
    /// The view direction the last scene pass published, and its unit horizontal normal and
    /// direction in the table plane (false when it has no horizontal length).
    bool ejesPaneo(Vector3d& normal, Vector3d& frente) const;
    /// The focus view's eye placement of aimHeadCamera: the eye moves to focusEyePoint, the
    /// target stays.
    virtual void aplicarOjoFoco(CameraHandlingParamsCircular& parametros);
    /// Brings the head camera back when direct control ends while aiming (a turn transition).
    virtual void transitionToHeadCamera();

    std::vector<std::shared_ptr<Camara>> camaras_;
    std::shared_ptr<Camara> camaraActual_;
    /// A yaw-pitch-roll camera at the origin, drawn in the menus when no intro camera exists.
    std::shared_ptr<Camara> camaraMenu_;
    /// The intro cameras and the intro index.
    std::vector<std::shared_ptr<Camara>> camarasIntro_;
    std::int32_t indiceIntro_ = 0;
    /// The one camera transition (none while null).
    std::unique_ptr<CameraTransition> transicion_;
    SuavizadoCamara suavizadoCamara_;
    /// The elevation last given to the head camera, degrees.
    float elevacionCabeza_ = 15.0f;
    /// The panoramic view's field of view, degrees.
    float campoPanoramico_ = 25.0f;
    std::uint8_t panoramica_ = 0;
    std::uint8_t panoramicaApunte_ = 0;
    std::uint8_t vistaFoco_ = 0;
    std::uint8_t focoAplicado_ = 0;
    /// Set when a shot starts, cleared when aiming starts.
    std::uint8_t seguimientoIniciado_ = 0;
    /// The ball follow eases at a fixed 2 m/s.
    std::uint8_t sinSuavizadoSeguimiento_ = 0;
    /// The plan view's box: left, bottom, 0, width, height, 5.
    std::array<float, 6> cajaPlanta_{};
    /// The free-flight point that getCameraDirection and getViewDirection move.
    Vector3d puntoVuelo_{0.0, 2.0, -1.0};
    /// The drawn camera's view matrix of this frame.
    Matrix4f matrizVista_;
    InstantaneaCamaras instantanea_;

    /// Builds the intro cameras shown while a match is set up: three drifting yaw-pitch-roll
    /// cameras around the table, the first one started now.
    virtual void buildIntroCameras();
    /// Steps the intro-camera sequence: the current entry drifts, or when its display time
    /// has passed another one (neither the current nor the previous) starts.
    virtual void stepIntroCameras();
    /// refreshScene, step 1: repaints the players texture when it exists (paintPlayers with
    /// the competitors' display names and countries), then the active camera's perspective.
    virtual void repaintPlayersTexture();
    /// refreshScene, step 2: hands each player's named textures to the rules.
    virtual void refreshPlayerTextures() {}
    /// refreshScene, step 3: the overhead camera's field of view for the window and table.
    virtual void updateTopViewFov() {}
    /// refreshScene, step 4 (not in replay mode), and the match load: a new head-up display
    /// with the competitors' records (hudPlayerRecords) over the match's rules, the misc texts,
    /// the window size and the HUD scale replaces the current one; nothing without rules.
    virtual void createHud();
    /// refreshScene, step 5: the process-wide quality values take the configured ones.
    virtual void applyQualityGlobals();
    /// refreshScene, step 6: loads every player's cue pieces that are not loaded and renders
    /// their environment maps.
    virtual void loadPlayerCues() {}
    /// Deletes the player's cached online avatars other than the current one
    /// (purgarAvataresAntiguos).
    virtual void purgeStaleAvatarFiles(const std::string& uid, const std::string& nombre);
    /// The ball graphics warmUpScenes draws (each ball's graphic element).
    virtual std::vector<ElementoJuegoGrafico*> graficosBolas();
    /// The scenes warmUpScenes draws: the table's, the venue's and both pieces of every cue of
    /// every player.
    virtual std::vector<EscenaGrafica*> escenasPrecalentar();
    /// The driver's GL_MAX_VARYING_FLOATS.
    virtual std::int32_t maxVaryingFloats();
    /// The process-wide quality values for loading one kind of content (cues, table, balls):
    /// its shader, texture and model qualities, with the shared shadow, reflection, anisotropy
    /// and light settings.
    void fijarCalidadContenido(std::int32_t shader, std::int32_t textura, std::int32_t modelo);

    // ---- steps of the match load that other parts fill in (OGLMesa.cpp) ----------------------
    /// Reads a snapshot from the match manager and takes its table, ball set and venue.
    virtual void leerInstantaneaCarga();
    /// The venue's preparation for the match's table: the venue's quality (at most 2 lights on
    /// drivers with fewer than 50 varying floats), the cloth colour, the sponsor and lightmap
    /// renaming rules and the lightmap handlers around the venue's own set-up (all gone after
    /// it, even when it fails), the crowd's murmur start and volume, the exposure (the venue's,
    /// else kExposicionPorDefecto), the ambience volume, and the players and scoreboard screens,
    /// the players screen painted at once.
    virtual void setUpVenueForMatch();
    /// For a table whose lightmaps this venue keeps in gamma space: handlers on the graphics
    /// engine's material events that set "USE_GAMMA_SPACE_IN_LIGHTMAPS" while a material with
    /// one of the table's lightmaps is built. The subscription ids (none, or two).
    std::vector<std::uint64_t> subscribeLightmapHandlers();
    /// The final composition's exposure for a venue that gives none.
    static constexpr float kExposicionPorDefecto = 3.0f;
    /// The lit cloth colour: the table alone seen straight down from 0.25 above its centre
    /// (field of view 25 degrees, 128 pixels square), averaged onto one pixel and read back,
    /// becomes the shader define "CLOTH_COLOR_ILUM". The temporary textures go afterwards.
    virtual void measureClothColor();
    /// The table in one face of an environment map: whole, or list by list without `excluida`.
    virtual void dibujarMesaCara(const ListaLod* excluida, bool porListas, const Vector3d& punto,
                                 ContextoDibujo* contexto);
    /// The colour measureClothColor read last (RGBA) and the names of the textures it made.
    std::array<float, 4> colorTelaMedido_{};
    std::array<unsigned, 2> texturasTemporales_{};
    /// The table, the venue and both parts of every current cue, with the balls, get their
    /// environment maps.
    virtual void collectReflectiveObjects();
    /// Blur quads the last environment map drew.
    std::int32_t quadsDifuminado_ = 0;
    /// The graphics of ball set `juego`.
    virtual std::unique_ptr<BilliardsBallsetGfx> crearGraficosBolas(const RackBolas& juego);
    /// The match's sponsor names, one list per sponsor slot.
    virtual std::vector<std::vector<std::string>> listasPatrocinio() const { return {}; }
    /// Whether the view shows the loading screen (its state 3).
    virtual bool pantallaCargaActiva() const;
    /// Waits `ms` milliseconds.
    virtual void esperar(std::uint32_t ms);
    /// Empties the announcer's speech queue.
    virtual void vaciarLocuciones();
    /// Reloads the rules' graphic resources (a Graphics-thread task).
    virtual void recargarGfxReglas();
    /// The ball set of the match (null without one).
    RackBolas* juegoBolas() const;
    /// The current cue's bearing, degrees (0 without a cue).
    virtual double rumboTacoActual() const;
    /// Whether the drawn camera is the plan view.
    virtual bool vistaPlanta() const { return isTopViewInUse(); }

    /// Whether the side in turn is a local human.
    virtual bool turnoLocal() const;
    /// Whether the running match marks a shot as under way (none is reported: false).
    virtual bool tiroMarcadoPartida() const;
    /// The cue's pose for applyCuePose.
    PoseTaco poseTaco(const Taco& taco) const;
    /// applyCuePose, then on to the tip: the frame the cue's models are drawn in.
    void aplicarMarcoPunta(const PoseTaco& pose) const;
    /// The cue ball's radius (of the snapshot's set, else the match's; a pool ball's without).
    double radioBlanca() const;
    /// Draws the aim marker's quad in its matrix.
    void dibujarMira();
    /// The world point (x, y) under window pixel (x, y) on the plan view.
    std::array<double, 2> puntoPlanta(std::int32_t x, std::int32_t y) const;
    /// Every ball's place on the plan view, in set order (balls off the table set aside beside
    /// it while balls are placed).
    std::vector<std::array<double, 2>> lugaresBolas() const;
    std::optional<std::array<float, 16>> matrizMira_;
    std::int32_t bolaElegida_ = -1;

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

    /// The orbit camera's controller values.
    struct ControlOrbita {
        float azimut = 270.0f;          ///< degrees
        float elevacion = 15.0f;        ///< degrees
        float factorDistancia = 1.0f;
    };

    std::unique_ptr<FuncionesFbo> fbo_;
    std::array<float, 3> origenOrto_{};
    std::array<float, 3> extensionOrto_{};
    /// The aim marker, the aim line's strip and its square marker, and the fade.
    Material3D materialMira_;
    Material3D materialLineaTira_;
    Material3D materialLineaMarca_;
    Material3D materialFundido_;
    /// The ball shadow: the shadow scene's first mesh with a transparent copy of its material,
    /// turned and scaled by the renderer.
    std::unique_ptr<ObjetoDinamico> sombraBolas_;
    /// Set when the aim marker's matrix is wanted with the next frame.
    std::uint8_t pedirMatrizMira_ = 0;
    /// Most neighbours a ball graphic takes, and the colours of ball numbers (RGBA).
    std::int32_t limiteVecinos_ = 0;
    std::map<int, std::vector<std::array<float, 4>>> coloresBolas_;
    /// The aim line's heights above the cloth, metres.
    std::vector<float> alturasLinea_;
    /// A text-keyed map handed to the head-up display when it is made.
    std::map<std::string, std::int32_t> mapaTextos_;
    utiles_random::RandomGeneratorUInt generador_;
    std::int32_t segundoIndiceCamara_ = 3;
    /// The zoom and panoramic cameras' value.
    float valorCamara_ = 35.0f;
    ControlOrbita orbita_;
    /// Frame time (ms) since the last frame, and the frame clock before it.
    std::uint32_t deltaFrame_ = 1;
    std::uint32_t relojAnterior_ = 0;

    // ---- frame targets, post programs and passes ----------------------------------------------
    /// The post programs, in the order of kArchivosPost.
    enum ProgramaPost : std::size_t {
        kPrgFrame, kPrgFinalFrame, kPrgNormalDepth, kPrgNormalDepthSsao, kPrgSsaoMezcla, kPrgFalloff,
        kPrgSoloGeometria
    };
    static constexpr const char* kCarpetaShaders = "../data/common/shaders/";
    static constexpr std::array<const char*, 7> kArchivosPost{
        "frame.shd", "finalFrame.shd", "normaldepth.shd", "normaldepthSSAO.shd", "SSAOMezcla.shd", "falloff.shd",
        "sologeometria.shd"};
    /// The longest wait for the match engine to let the replay's shots go (out of memory in a
    /// resize).
    static constexpr std::chrono::seconds kEsperaTirosReplay{3};

    /// The size records of bloom, depth of field and SMAA ({w, h, 60, 32}) and of the others
    /// ({w, h, colour depth, 32}).
    TamanoPost tamanoPases() const;
    TamanoPost tamanoPasesColor() const;
    /// Steps 2 to 7 of a resize.
    void redimensionarObjetivos(std::int32_t width, std::int32_t height);
    /// Stops the instant replay and waits (kEsperaTirosReplay at most) until the current replay
    /// holds no shots; whether it held any. std::runtime_error when the wait runs out.
    bool liberarTirosReplay();
    /// Changes the composer's tone value `valor` by `delta` (kept at 0 or above when asked) and
    /// sends the four again.
    void ajustarCompositor(float ToneParams::*valor, float delta, bool sinNegativos);

    std::array<ShaderProgram, 7> programasPost_;
    std::shared_ptr<FrameBufferObject> objetivoFrame_;
    std::unique_ptr<FrameBufferObject> objetivoMultimuestra_;
    std::unique_ptr<TexturaGL> texturaEscena_;
    std::unique_ptr<TexturaGL> texturaOverlay_;
    std::unique_ptr<TexturaGL> texturaFundido_;
    std::unique_ptr<TexturaGL> texturaProfundidad_;
    std::unique_ptr<FXbloom> bloom_;
    std::unique_ptr<FXDepthField> profundidadCampo_;
    std::unique_ptr<FXSmaa> smaa_;
    /// Made by the first step of the SSAO option (it takes no part in the frame).
    std::unique_ptr<FXssao> ssao_;
    std::unique_ptr<FXSceneComposer> compositor_;
    /// The ball-reflection fix pass, made with the ball graphics (none until they exist).
    std::unique_ptr<FXReflectionsFix> arreglarReflejos_;

    /// The ball graphics of the match, their drawables, and the rule subscriptions (emitter,
    /// subscription id).
    std::unique_ptr<BilliardsBallsetGfx> juegoBolasGfx_;
    std::vector<BilliardsBallGfx*> dibujablesBolas_;
    std::vector<std::pair<ReglasBillar*, std::uint64_t>> suscripcionesReglas_;
    EscenarioPartida* escenarioPartida_ = nullptr;
    std::unique_ptr<EscenarioPartida> escenarioPropio_;
    /// The scene pass's working lists (kept to reuse their memory from frame to frame): the
    /// ball graphics' neighbour records and the soft contacts of the frame's balls.
    std::vector<VecinosBola> vecinosFrame_;
    std::vector<ContactoBlando> impactosFrame_;
    /// The ball shadow's texture path of the last ball load.
    std::string texturaSombra_;
    /// The window size when the match was loaded.
    std::array<std::int32_t, 2> tamanoPartida_{0, 0};

    // ---- the frame's state (OGLFrame.cpp) -------------------------------------------------------
    /// One post stage: takes the current texture, gives the next.
    using EtapaPost = const SimpleTextureInterface* (OGL::*)(const SimpleTextureInterface*);
    /// The post stages in the order the frame runs them: bloom, depth of field, SMAA, fade.
    static const std::array<EtapaPost, 4> kEtapasPost;
    /// Bloom's glow of the frame, for the composer to add (null with bloom off); it gives the
    /// frame on unchanged.
    const SimpleTextureInterface* bloomStage(const SimpleTextureInterface* t);
    const SimpleTextureInterface* depthOfFieldStage(const SimpleTextureInterface* t);
    const SimpleTextureInterface* smaaStage(const SimpleTextureInterface* t);
    const SimpleTextureInterface* fadeStage(const SimpleTextureInterface* t);
    /// Binds `textura` as the frame target's only colour and draws into it, through the
    /// multisample target and a blit when antialiasing is on and that target exists.
    void dibujarEnObjetivo(TexturaGL& textura, const std::function<void()>& dibujar);
    /// Binds the window's frame buffer.
    void enlazarFrameBufferPantalla();
    /// Swap, then the frame clock and delta.
    void intercambiarYMedir();
    /// The frame clock and delta of a frame, swapped or left out.
    void medirFrame();
    /// The window's picture is the last GUI-only frame's and still shows it (no other frame
    /// was swapped since, the window was neither resized nor uncovered, no texture changed):
    /// a GUI-only frame with nothing new may be left out.
    bool imagenGuiVigente_ = false;
    /// A GUI at rest (its check found nothing new kFramesHastaReposo frames in a row, and no
    /// window message or queued call came since) is checked on every kTicksPorComprobacion-th
    /// tick only: nothing but time (a timer, an animation) can change it then, and a quarter
    /// of the ticks still catches that within 50 ms. A window message (a move of the pointer,
    /// a click, a key, an expose) or a queued call has the check made at once and the GUI
    /// leave its rest, so a hover or a click is drawn at the next tick as before.
    static constexpr std::int32_t kFramesHastaReposo = 60;
    static constexpr std::int32_t kTicksPorComprobacion = 4;
    std::int32_t framesGuiSinCambio_ = 0;
    std::int32_t ticksSinComprobar_ = 0;
    bool avisoEntrada_ = false;
    /// The feedback record of a GUI-only frame's step (floats), and the digest of the one
    /// last drawn (unset before the first).
    static constexpr std::size_t kTamanoRetroalimentacion = 1 << 18;
    std::vector<float> retroalimentacion_;
    std::optional<std::uint64_t> resumenDibujado_;
    /// A digest of `cuantos` floats.
    static std::uint64_t resumenValores(const float* valores, std::size_t cuantos);
    /// Waits out the frame's share of limitFPS unless vsync is on or no limit is set.
    void limitarFrames(float estimacion);
    /// Sleeps until `periodo` (100-ns units) has passed since the previous released frame, then
    /// marks this frame released. The thread sleeps rather than spins: a waiting renderer
    /// leaves the processor to the rasteriser's threads and to other programs.
    void esperarPeriodo(std::int64_t periodo);
    /// Frames without a scene: paced at limitFPS, or at kFpsSinEscena when no limit is set,
    /// whether or not vsync is on (a window system without vsync would otherwise draw an idle
    /// menu as fast as it can).
    void limitarFramesSinEscena();
    /// The ball list, farthest first from the published camera position.
    static void ordenarBolasPorDistancia(std::vector<DibujableBola>& lista);

    /// The turn phase of the previous frame (this frame's is the cameras' snapshot copy).
    std::int32_t faseAnterior_ = 1;
    /// The player pair of the last aiming phase.
    std::array<std::int32_t, 2> parApunte_{-1, -1};
    /// The ball drawables of the frame, farthest first.
    std::vector<DibujableBola> listaBolas_;
    /// A camera cut's fade (made and deleted by the camera code) and a constant fade level.
    std::unique_ptr<CameraFade> fundido_;
    float nivelFundidoConstante_ = 0.0f;
    /// This frame's glow from bloom (null for none) and how far the fade stage darkened it
    /// (0 to 1): the composer adds the glow as faded as the frame.
    const SimpleTextureInterface* brilloFrame_ = nullptr;
    float nivelFundidoFrame_ = 0.0f;
    bool pedirCaptura_ = false;
    bool capturaMosaico_ = false;
    /// The frame buffer a frame ends in (the window's: 0).
    unsigned framebufferPantalla_ = 0;
    /// When the limiter released the previous paced frame (relojSistema100ns).
    std::int64_t selloLimitador_ = 0;

    /// The avatar jobs, oldest first.
    std::vector<std::unique_ptr<GUIJobOnlineAvatarRetrieve_interface>> trabajosAvatar_;

    // ---- transitions, turn views and the match hand-over (OGLTransiciones.cpp) -----------------
    /// The match engine's answers the turn views use; tests replace them to count and steer.
    /// Lets the match thread go on (at most once while the turn phase `fase` lasts: a second
    /// call could release the next wait and skip a turn view).
    void despertarPartida(std::int32_t fase);
    virtual void despertarJuego();
    /// Whether the rules hold the match over (true without a match).
    virtual bool estadoReglas() const;
    /// Whether player `jugador` of side `lado` is a local human.
    virtual bool competidorLocalHumano(std::int32_t lado, std::int32_t jugador) const;
    /// Whether the match is played online.
    virtual bool partidaEnLinea() const;
    /// Installs `t` as the transition (the old one is destroyed without its callbacks), runs
    /// its on-start and starts it at the frame clock.
    void iniciarTransicion(std::unique_ptr<CameraTransition> t);
    /// A transition animating `animada` from a copy of `desde` to a copy of `hasta`.
    static std::unique_ptr<CameraTransition> crearTransicion(const std::string& nombre, const Camara& desde,
                                                            const Camara& hasta, std::shared_ptr<Camara> animada,
                                                            CameraTransition::FuncionTiempo funcion,
                                                            std::function<void()> alTerminar = {},
                                                            std::function<void()> alEmpezar = {});
    /// The turn view after a shot (or of a pending new turn): the transition that fits the
    /// change of sides, or the wake-up of the match.
    void startTurnView();
    /// updateCamera after the drawn camera is prepared: the fade's end, the hand-over, the
    /// transition step and smooth steering. Whether a fade exists.
    bool pasoCamara();
    /// The hand-over step of updateCamera.
    void pasoEntregaTurno();
    /// The transition step of updateCamera.
    void pasoTransicion();
    /// The local player (the reference player) and its preferences' speed of turn moves.
    Jugador* jugadorLocal() const;
    /// The phase whose wake-up was sent (-1: none).
    std::int32_t faseDespertada_ = -1;
    std::int32_t ultimaVista_ = 3;
    /// The camera saved by the panoramic and focus views.
    std::shared_ptr<Camara> camaraGuardada_;
    /// Set by beginTurnView, cleared by startTurnView.
    std::uint8_t vistaTurnoPendiente_ = 0;
    /// Called ball and pocket of the view (-1: none).
    std::int32_t bolaLlamada_ = -1;
    std::int32_t troneraLlamada_ = -1;
    /// The intro cameras' tour stops.
    std::vector<CameraTourEntry> entradasIntro_;
    std::int32_t indiceIntroAnterior_ = 0;

    // ---- events and game logic (OGLEventos.cpp) ---------------------------------------------
    struct TareaFrame {
        std::int32_t estado = 0;
        std::int32_t contador = 0;
        std::int32_t periodo = 0;
        std::function<std::int32_t()> llamada;
    };
    std::vector<TareaFrame> tareasFrame_;
    std::vector<std::function<void()>> llamadas_;
    std::mutex cerrojoLlamadas_;
    /// The announcer's queue: the sequence playing first, then those waiting behind it.
    std::deque<SoundSequence> locuciones_;
    std::unique_ptr<SpeechNickCache> speechNicks_;
    /// Plays item `i` at the venue's announcer.
    void placeSpeechSource(EventoSonido& sonido);
    /// The frame's remote aim smoothing.
    void suavizarApunteRemoto();
    /// The cue turned to the camera's bearing after a shot (screen 6, phase 8).
    void aimFromCamera();
    /// The view's screen state (-1 without one).
    std::int32_t pantallaVista() const;
    /// How many balls of the running match still move (any thread).
    virtual std::int32_t bolasEnMovimiento() const;
    /// Repaints the venue's scoreboard texture when it exists (a new turn).
    virtual void repaintScoreboardTexture();
    /// Paints the scoreboard into `textura`: with the current game's result, its two scores and
    /// (in a points game) the games of the set in brackets, or the games; nothing without a
    /// game result. The perspective projection of the active camera is set again afterwards.
    void paintScoreboardTexture(const SimpleTextureInterface& textura);
    /// The venue's players and scoreboard textures of the match (none when it has no such
    /// screen), taken when the venue is set up.
    std::shared_ptr<TextureStage> texturaJugadores_, texturaMarcador_;
    /// The drawing interface the rules draw their markings, strips and overlays through,
    /// installed for every rule set when a match's rules load their graphics.
    std::unique_ptr<DibujanteReglasGL> dibujanteReglas_;
    /// The receiver of the snooker rules' overlay while a snooker match is loaded.
    std::unique_ptr<ReceptorOverlaySnooker> receptorSnooker_;
    /// The HUD scale the rules' strips were last told (cambiarEscalaHUD); none before.
    std::optional<float> escalaReglas_;
    /// Installs the rules' drawing interface and head-up icons and loads `reglas`' graphics; a
    /// snooker rule set gets the overlay receiver.
    void cargarGraficosReglas(ReglasBillar& reglas);
    /// Releases `reglas`' graphics and the overlay receiver.
    void descargarGraficosReglas(ReglasBillar& reglas);
    /// Takes the rules' drawing interface and icons back when they are this renderer's.
    void retirarDibujanteReglas();
    /// The snapshot's values the HUD and the remote aim take (applySnapshot).
    struct InstantaneaJuego {
        MatchTimeout* reloj = nullptr;
        std::shared_ptr<ResultadoPartido> resultado;
        std::shared_ptr<ResultadoPartida> resultadoPartida;
        Jugador* actual = nullptr;
    };
    InstantaneaJuego instantaneaJuego_;
    void tomarInstantaneaJuego(const SimData& datos);
    ApunteRemoto apunteRecibido_;
    bool apunteNuevo_ = false;
    AimSmoother suavizadorApunte_;
    bool suavizadorActivo_ = false;
    std::mutex cerrojoApunte_;
};
