// The renderer operations that act on the GUI, the head-up display, the sound settings, the
// match manager's requests and the avatar jobs.
#include "render/OGL.h"
#include "render/EscenarioPartida.h"

#include "app/ControlSonido_interface.h"
#include "app/GUIMessageBox_interface.h"
#include "app/SoundSystem_interface.h"
#include "app/TablasEstaticas.h"
#include "app/Vista.h"
#include "foundation/ElementoJuegoGrafico.h"
#include "foundation/EscenaGrafica.h"
#include "match/JuegoBillar.h"
#include "physics/Mesa.h"
#include "players/Jugador.h"
#include "players/RutasAvatar.h"
#include "foundation/TextUtils.h"
#include "foundation/FileHelpers.h"
#include "render/GUIJobOnlineAvatarRetrieve_interface.h"
#include "render/HeadUpDisplayInterface.h"
#include "render/SistemaVentanas_interface.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"
#include "rules/RestriccionesPartida.h"
#include "scene/RenderQuality.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <stdexcept>

namespace {

// The rules' signed 16-bit counter that decides whether a local turn shows the timed banner:
// how often the opening lag had to be repeated.
std::int16_t contadorReglas(const JuegoBillar* juego) {
    // Without a match, rules or rule state the count is 0, which keeps refreshHudTimers below its
    // threshold of 2.
    if (!juego || !juego->reglas || !juego->reglas->estado) return 0;
    return juego->reglas->estado->sorteo.repeticionesSorteo;
}

// A user id from the server: decimal digits that fit 32 bits, else nothing.
std::optional<std::uint32_t> uidAvatar(const std::string& uid) {
    // Ten digits are the longest a 32-bit number needs, and the cap also keeps the 64-bit sum
    // below from overflowing.
    if (uid.empty() || uid.size() > 10) return std::nullopt;
    std::uint64_t valor = 0;
    for (const char c : uid) {
        if (c < '0' || c > '9') return std::nullopt;
        valor = valor * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can still be too large: "4294967295" passes, "4294967296" gets through the loop
    // and is refused here.
    if (valor > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(valor);
}

// A name from the server with every path separator and every ".." taken out, so that it can
// only name a file of the avatar folder.
std::string nombreAvatarLimpio(const std::string& nombre) {
    std::string limpio;
    // Separators have to go before the dots: "./." turns into ".." only once its slash is out, so
    // the opposite order would let that pair through.
    for (const char c : nombre)
        if (c != '/' && c != '\\') limpio += c;
    // One pass is not enough for longer runs: "....x.png" loses two dots, then two more, and ends
    // as "x.png". The result can be empty.
    for (std::size_t p = limpio.find(".."); p != std::string::npos; p = limpio.find(".."))
        limpio.erase(p, 2);
    return limpio;
}

}  // namespace

// ---- clipboard, loading screen --------------------------------------------------------------

void OGL::pasteText(const std::string& text) {
    if (ventanas_) ventanas_->pegarTexto(text);
}

std::string OGL::copySelectedText(bool cut) { return ventanas_ ? ventanas_->copiarSeleccion(cut) : std::string(); }

// Draws and finishes a whole GUI frame by itself, so the loading code can call it between long
// steps. The matrices it replaces are put back before it returns.
void OGL::setLoadingProgress(const std::string& text, float value) {
    // This saves the enable flags only; the matrices are not part of the attribute stack and need
    // their own pushes below.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLint vista[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vista);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit equals one pixel of the current viewport: at origin (0, 0) with size 1280 x 720, x
    // runs from 0 to 1280 and y from 0 to 720.
    glOrtho(vista[0], vista[0] + vista[2], vista[1], vista[1] + vista[3], -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (ventanas_) ventanas_->setProgresoCarga(text + "...", value);
    renderGuiOnlyFrame();
    // Each pop acts on the stack of the selected matrix mode, so the mode is set before each one.
    // The method leaves GL_MODELVIEW selected, as glPopAttrib restores just the enable flags here.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

// ---- match start and scene refresh ----------------------------------------------------------

void OGL::resetHudState() {
    parFrame_ = {-1, -1};
    parFrameAnterior_ = {-1, -1};
    hud_->hideAnnouncement(true);
    // Having no match counts as not being in simulator mode 1, so the cameras are built then too.
    if (!juego_ || juego_->getModoSimulador() != 1) buildIntroCameras();
}

void OGL::resetAndUpdate() {
    stepIntroCameras();
    updateFrame();
}

void OGL::refreshScene() {
    repaintPlayersTexture();
    refreshPlayerTextures();
    updateTopViewFov();
    if (!juego_ || juego_->getModoSimulador() != 1) createHud();
    // The quality record is shared by the whole program, and the loads of the table, balls and
    // venue leave their own values in it. The cue values must therefore be set before
    // loadPlayerCues.
    applyQualityGlobals();
    loadPlayerCues();
}

void OGL::applyQualityGlobals() { fijarCalidadContenido(config_.shCues, config_.texCues, config_.gmtCues); }

// Writes the shared quality record that later loads use. The values stay until something
// overwrites them, so a loader calls this right before loading its own content. The three
// arguments vary by content; the rest comes from the configuration.
void OGL::fijarCalidadContenido(std::int32_t shader, std::int32_t textura, std::int32_t modelo) {
    RenderQuality& q = renderQuality();
    q.shaderQuality = shader;
    q.textureQuality = textura;
    q.modelQuality = modelo;
    q.shadowTextureQuality = config_.texShadows;
    q.reflectionTextureQuality = config_.texReflections;
    q.anisotropy = config_.texAnisotropy;
    q.maxLights = config_.maxLights;
    q.maxLightsPerObject = config_.maxLightsPerObject;
    // Drivers with few varying floats cannot pass more lights to the fragment stage.
    if (maxVaryingFloats() < 50) {
        // The minimum can only lower the setting: 8 lights become 2, while 1 stays 1.
        q.maxLights = std::min(q.maxLights, 2);
        q.maxLightsPerObject = std::min(q.maxLightsPerObject, 2);
    }
}

void OGL::resetHud() {
    hud_->hideAll();
    // Unlike resetHudState, this builds the intro cameras in simulator mode 1 as well.
    buildIntroCameras();
}

void OGL::setBallIndexList(const std::vector<std::int32_t>& list) { competidores_ = list; }

void OGL::refreshHudTimers() {
    const bool turnoLocalEnJuego =
        juego_ && juego_->esTurnoLocal() && !juego_->esVistaReplay() && juego_->getModoSimulador() != 1;
    // Covers a remote turn, a replay, simulator mode 1 and having no match: a visible banner fades
    // out, otherwise the display gets -1 in place of a duration.
    if (!turnoLocalEnJuego) {
        if (hud_->isBannerVisible())
            hud_->fadeOutBanner(0);
        else
            hud_->showBanner(-1);
    } else if (contadorReglas(juego_) >= 2) {
        // On a local turn with a count of 0 or 1 neither branch runs and the banner stays as it
        // was.
        hud_->showBanner(6000);
    }
    // Both records restart at the current frame time, so time that passed before this call does
    // not count as stillness. Record 0 is the one drawCalledBallMarker uses for its strength.
    for (std::size_t i = 0; i < 2; ++i) {
        suavizados_[i].ultimoTiempo = relojFrame_;
        suavizados_[i].ultimoMovimiento = relojFrame_;
    }
}

// ---- the window system ---------------------------------------------------------------------

void OGL::createGui() {
    ventanas_ = crearSistemaVentanas(juego_, vista_);
    // The pointer can stay null after this, which is why the methods below test it before each
    // use.
    if (!ventanas_) return;
    ventanas_->inicializar();
    ventanas_->pantallaMostrada = 1;
    const DisplayBlock& bloque = vista_ ? vista_->configuracion.current : config_.current;
    // The pointer starts in the middle of the display, for example at (960, 540) for 1920 x 1080,
    // before the welcome screen opens.
    injectMousePosition(static_cast<float>(bloque.width) * 0.5f, static_cast<float>(bloque.height) * 0.5f);
    ventanas_->mostrarBienvenida();
}

// The ball pointer refers to a set owned by juegoBolasGfx_, which loadBallGfx replaces and
// unloadTable destroys. Callers must not keep the result across either.
ObjetosEscena OGL::getSceneObjects() { return {bolasGfx_, mesa_, escenario_}; }

void OGL::togglePauseScreen() {
    if (!ventanas_) return;
    // The window system is asked for the state instead of a flag kept here, so the toggle stays
    // right when the screen was opened or closed by other means.
    if (ventanas_->pausaVisible())
        ventanas_->ocultarPausa();
    else
        showPauseScreen();
}

void OGL::showPauseScreen() {
    if (!ventanas_) return;
    ventanas_->pantallaMostrada = 1;
    ventanas_->mostrarPausa();
}

void OGL::hidePauseScreen() {
    if (ventanas_) ventanas_->ocultarPausa();
}

void OGL::showShotSensitivity() { hud_->showShotSensitivity(juego_ ? juego_->getPotencia() : 0.0f, 500); }

void OGL::refreshHudPlayers() {
    const Jugador* jugador = juego_ ? juego_->getJugadorActual() : nullptr;
    hud_->showTurnOptions(jugador && jugador->isRemoto());
}

void OGL::openChatInput() {
    if (!ventanas_) return;
    ventanas_->abrirChat(true, false);
    // The OR can raise the flag but not clear it: it stays 1 if another screen had set it, even
    // when the chat did not open.
    ventanas_->pantallaMostrada |= ventanas_->chatVisible() ? 1 : 0;
}

void OGL::hideChat() {
    if (ventanas_) ventanas_->ocultarChat();
}

void OGL::closeChatInput() {
    if (!ventanas_) return;
    ventanas_->abrirChat(false, juego_ && juego_->hayPartidaEnCurso() && juego_->esTurnoLocal());
}

bool OGL::isChatInputActive() { return ventanas_ && ventanas_->chatCapturaEntrada(); }

bool OGL::isMessageBoxVisible() { return ventanas_ && guiMessageBox().isVisible(); }

void OGL::showInGameWindow(bool show, std::int32_t index) {
    if (!ventanas_) return;
    if (show) {
        ventanas_->pantallaMostrada = 1;
        ventanas_->mostrarVentanaJuego(index);
    } else {
        // Hiding ignores the index and leaves pantallaMostrada unchanged.
        ventanas_->ocultarVentanasJuego();
    }
}

bool OGL::toggleDebugFlag() {
    banderaDebug_ = banderaDebug_ ? 0 : 1;
    return banderaDebug_ != 0;
}

std::int32_t OGL::cycleShotAidMode() {
    if (!juego_) return 0;
    const EstadoJuego estado = juego_->getEstado();
    Jugador* jugador = juego_->getJugadorReferencia();
    // Nothing changes outside JUGANDO or without a reference player; the result is then the number
    // of the game state, not an aid level.
    if (estado != estadoJuego::JUGANDO || !jugador) return static_cast<std::int32_t>(estado);
    std::int16_t& nivel = jugador->preferencias().aimLines;
    // The reference writes straight into the player's preferences, and the level runs 0, 1, 2 and
    // back to 0.
    nivel = static_cast<std::int16_t>((nivel + 1) % 3);
    return nivel;
}

bool OGL::toggleShotAid() {
    if (!juego_) return false;
    const EstadoJuego estado = juego_->getEstado();
    Jugador* jugador = juego_->getJugadorReferencia();
    if (estado != estadoJuego::JUGANDO || !jugador) return static_cast<std::int32_t>(estado) != 0;
    bool& ayuda = jugador->preferencias().straightShot;
    ayuda = !ayuda;
    return ayuda;
}

void OGL::showMouseCursor(bool show) {
    if (ventanas_ && ventanas_->cursorVisible() != show) ventanas_->setCursorVisible(show);
}

bool OGL::injectMousePosition(float x, float y) { return ventanas_ && ventanas_->inyectarPosicionRaton(x, y); }

void OGL::injectMouseButton(std::int32_t button, std::int32_t state) {
    if (!ventanas_ || button < 0 || button > 2) return;
    // The state is inverted on its way: 0 is passed on as true, any other value as false.
    ventanas_->inyectarBotonRaton(button, state == 0);
}

bool OGL::injectMouseWheel(float delta) { return ventanas_ && ventanas_->inyectarRuedaRaton(delta); }

void OGL::scrollChatUp() {
    if (ventanas_) ventanas_->setLineaHistorialChat(static_cast<std::int16_t>(ventanas_->lineaHistorialChat() + 1));
}

void OGL::scrollChatDown() {
    if (ventanas_) ventanas_->setLineaHistorialChat(static_cast<std::int16_t>(ventanas_->lineaHistorialChat() - 1));
}

bool OGL::changeHudScale(float direction) {
    // Only the sign of the direction counts: 3.0 and 0.1 both add 0.05, while 0 and negative
    // values subtract it.
    const float paso = direction > 0.0f ? 0.05f : -0.05f;
    // Kept in a local until it has been checked, so a refused step changes neither the
    // configuration nor the display.
    const float escala = config_.hudScale + paso;
    // At 0 or below the display would vanish or draw mirrored: such a step is not taken.
    if (!(escala > 0.0f)) return false;
    config_.hudScale = escala;
    hud_->setScale(escala);
    if (ventanas_) ventanas_->setEscalaChat(escala);
    // The new scale is already in effect here, so false can mean a refused step or a failed save.
    return saveGraphicsSettings(config_);
}

bool OGL::isReplayMenuVisible() { return ventanas_ && ventanas_->menuReplayVisible(); }

void OGL::updateHudShotClock() {
    if (juego_) hud_->setClockValue(static_cast<double>(juego_->relojPartida.load()));
}

std::int32_t OGL::toggleViewMode() {
    // Any value other than 2 becomes 2, so after the first call the setting alternates between 2
    // and 3.
    accionTrasGolpe_ = accionTrasGolpe_ == 2 ? 3 : 2;
    return accionTrasGolpe_;
}

bool OGL::setBackgroundVisible(bool visible) {
    config_.disableBackground = !visible;
    return visible;
}

void OGL::showReplayScreen(bool show) {
    if (!ventanas_) return;
    if (show) {
        // A second show must stop here: it would store the replay camera as the game's and lose
        // the one to return to.
        if (ventanas_->replayVisible()) return;
        ventanas_->mostrarReplay();
        // Each screen remembers its own camera. With camera 3 in play and 5 stored for replays,
        // showing saves 3 and activates 5; if the viewer then moves to 6, hiding saves 6 and
        // activates 3. The index must be saved before setActiveCamera switches.
        camaraJuego_ = indiceCamara_;
        setActiveCamera(camaraReplay_);
    } else {
        if (!ventanas_->replayVisible()) return;
        ventanas_->ocultarReplay();
        // The chat comes back only for a match in play in simulator mode 0.
        if (juego_ && juego_->getEstado() == estadoJuego::JUGANDO && juego_->getModoSimulador() == 0) {
            ventanas_->mostrarChat();
            ventanas_->pantallaMostrada |= ventanas_->chatVisible() ? 1 : 0;
        }
        camaraReplay_ = indiceCamara_;
        setActiveCamera(camaraJuego_);
    }
}

void OGL::closeWelcomeScreen() {
    if (!ventanas_) return;
    ventanas_->pantallaMostrada = 1;
    if (ventanas_->bienvenidaVisible())
        ventanas_->cerrarBienvenida();
    else
        ventanas_->mostrarVentanaPrincipal();
}

void OGL::showHudMessage(const std::string& text) { hud_->showMessage(text, 500); }

// ---- sound ------------------------------------------------------------------------------------

void OGL::setSoundLevel(const NivelSonido& nivel) {
    if (controlSonido_) controlSonido_->setMenuMusicLevel(nivel.ganancia, nivel.nivel);
}

void OGL::applySoundSettings(const VolumenesSonido& volumenes) {
    setSoundLevel({"", volumenes.sndMusicMenu});
    if (controlSonido_) controlSonido_->applyVolumes(volumenes.datos());
    // The button sounds go through the shell's sound system, so they get their volume even without
    // a controlSonido_. loadBallGfx calls this method after setting the ball sounds, with the
    // table already loaded.
    for (const std::shared_ptr<EventoSonido>& sonido : {buttonHoverSound, buttonClickSound})
        if (sonido) shellSoundSystem().setGainFactor(*sonido, "", volumenes.sndMenuFx);
    if (mesa_) mesa_->setGainFactor("", volumenes.sndTable);
}

// ---- replay screen -------------------------------------------------------------------------

bool OGL::isReplayScreenEnabled() { return ventanas_ && ventanas_->ventanaReplayHabilitada(); }

void OGL::toggleReplayScreenEnabled() {
    if (!ventanas_) return;
    // Any opacity above 0 counts as shown. Cursor, enabled flag and opacity change together, so
    // the three agree after each toggle.
    if (ventanas_->alfaVentanaReplay() > 0.0f) {
        ventanas_->setCursorVisible(false);
        ventanas_->setVentanaReplay(false, 0.0f);
    } else {
        ventanas_->setCursorVisible(true);
        ventanas_->setVentanaReplay(true, 1.0f);
    }
}

// ---- the match manager's requests ----------------------------------------------------------

void OGL::requestNewRack() {
    if (!juego_ || juego_->modoOnlineActivo()) return;
    const auto segundos = static_cast<std::uint32_t>(std::time(nullptr));
    // The product is unsigned so that it wraps instead of overflowing: 60000 * 76253 gives
    // 280212704. Two requests within the same second get the same seed.
    juego_->semillaRack = static_cast<std::int32_t>(segundos * 76253u);
    juego_->confirmarEstado();
    // Raised last, so that the new seed is in place by the time the request is seen.
    juego_->recolocarRack = 1;
}

// ---- avatar jobs -----------------------------------------------------------------------------

std::int32_t OGL::requestOnlineAvatar(const std::string& uid, const std::string& name, std::string& path) {
    // Both texts come from the server: only a numeric id and a cleaned name make a path.
    const std::optional<std::uint32_t> id = uidAvatar(uid);
    if (!id) return -1;
    const std::string nombre = nombreAvatarLimpio(name);
    const std::wstring ruta = rutaAvatarOnline(*id, nombre);
    // The caller's path is written only when the picture is already on disk; otherwise it keeps
    // its old content. The retrieval job below starts in both cases.
    if (fileExists(wideToUtf8(ruta)))
        path = wideToUtf8(ruta);
    else
        purgeStaleAvatarFiles(uid, nombre);

    // Finished jobs go first: the list holds the downloads under way.
    std::erase_if(trabajosAvatar_, [](const auto& trabajo) { return trabajo->terminado(); });
    // Counted after the finished jobs are gone, so only running downloads can reach the limit.
    if (trabajosAvatar_.size() >= MAX_TRABAJOS_AVATAR) throw std::length_error("list too long");
    std::unique_ptr<GUIJobOnlineAvatarRetrieve_interface> trabajo = crearTrabajoAvatar(siguienteIdTrabajo(), uid, nombre);
    if (!trabajo) return -1;
    trabajo->iniciar();
    trabajosAvatar_.push_back(std::move(trabajo));
    // The job was moved into the list, so its id has to be read from there.
    return trabajosAvatar_.back()->id;
}

// The list keeps ownership. The pointer dies with releaseAvatarEntry, and a finished job also goes
// at the next valid requestOnlineAvatar, after which its id yields null.
GUIJobOnlineAvatarRetrieve_interface* OGL::findAvatarEntry(std::int32_t id) {
    for (const auto& trabajo : trabajosAvatar_)
        if (trabajo->id == id) return trabajo.get();
    return nullptr;
}

bool OGL::releaseAvatarEntry(std::int32_t id) {
    const auto it = std::find_if(trabajosAvatar_.begin(), trabajosAvatar_.end(),
                                 [id](const auto& trabajo) { return trabajo->id == id; });
    if (it == trabajosAvatar_.end()) return false;
    // Erasing destroys the job object, whether or not it has finished.
    trabajosAvatar_.erase(it);
    return true;
}

// ---- scene helpers --------------------------------------------------------------------------

float OGL::aimElevationFromCamera(const Jugador* jugador, std::int32_t competidor, float d, float c, float b) {
    // The lowest level among the player's preference, the room's limit and the rules' limit wins:
    // 2, 1 and 2 give 1. Without a player the level starts at 0, which has the largest margin.
    std::int32_t nivel = jugador ? jugador->preferencias().aid_viewAngle : 0;
    // Only competitors 0 and 1 have limits; any other number would index past the two sides, so
    // the preference then stands alone.
    if (juego_ && competidor >= 0 && competidor < 2) {
        const auto lado = static_cast<std::size_t>(competidor);
        RestriccionesPartida sala;
        juego_->getRestriccionesPartida(sala);
        nivel = std::min(nivel, sala.valorLadoB[lado]);
        RestriccionesPartida reglas;
        if (juego_->reglas && juego_->reglas->getConfigTiempo(reglas)) nivel = std::min(nivel, reglas.valorLadoB[lado]);
    }
    double a = 0.025;
    if (nivel <= 0) {
        // Both factors are held at 1 or more, so the margin does not drop below 0.09. With c =
        // 0.02 and b = 2.5, u is 1.35 and v is 1.7, giving about 0.207.
        const double u = 1.0 + c * 0.35 / 0.02;
        const double v = 1.0 + (b - 1.5) * 0.35 * 2.0;
        a = 0.09 * std::max(1.0, v) * std::max(1.0, u);
    } else if (nivel == 1) {
        a = 0.0405;
    }
    // The margin a over the distance b becomes an angle in degrees added to d: level 1 with b = 1
    // and d = 10 gives about 12.32.
    return static_cast<float>(d + std::atan(a / b) * 180.0 / M_PI);
}

Vector3d OGL::tableEdgePoint(const Vector3d& punto, float rumbo) const {
    if (!mesa_) return punto;
    const Vector3d borde = mesa_->interseccionBorde(rumbo, static_cast<float>(punto.x), static_cast<float>(punto.y));
    const double dx = borde.x - punto.x;
    const double dy = borde.y - punto.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // The edge search works in floats: a point within their precision of the edge is on it.
    if (d < 1e-6) return {punto.x, punto.y, 0.7};
    // Continues one unit past the edge along the same line: from (0, 0) with the edge at (3, 4), d
    // is 5 and the result is (3.6, 4.8). The height is fixed at 0.7, whatever the point's own z.
    return {punto.x + dx / d * (d + 1.0), punto.y + dy / d * (d + 1.0), 0.7};
}

std::vector<EscenaGrafica*> OGL::escenasPrecalentar() {
    std::vector<EscenaGrafica*> escenas;
    if (mesa_ && mesa_->getEscena()) escenas.push_back(mesa_->getEscena());
    if (EscenaGrafica* venue = escenarioPartida_ ? escenarioPartida_->escena() : nullptr) escenas.push_back(venue);
    return escenas;
}

void OGL::warmUpScenes() {
    const std::vector<ElementoJuegoGrafico*> bolas = graficosBolas();
    const std::vector<EscenaGrafica*> escenas = escenasPrecalentar();
    if (escenas.size() > MAX_ESCENAS_PRECALENTAR) throw std::length_error("list too long");
    static constexpr std::array<std::array<int, 2>, 4> pares = {{{1, 1}, {0, 1}, {1, 0}, {0, 0}}};
    // Drawing everything once in each of the four flag combinations makes the driver do its
    // first-use work while the loading screen is up. loadTable calls this after waiting for
    // pending textures.
    for (const auto& par : pares) {
        for (ElementoJuegoGrafico* bola : bolas)
            if (bola) bola->pintarInfoGeometrica(par[0], par[1]);
        for (EscenaGrafica* escena : escenas)
            if (escena) escena->dibujarGeometria(par[0], par[1]);
    }
}

