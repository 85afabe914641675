// Doubles for the renderer's tests: a head-up display and a window system that write every call
// into one shared journal (so that tests can check the order across them), an avatar job that
// records its start, a match manager whose turn reads the test sets, and the renderer itself
// opened up for the tests (its hooks recorded, its display and scene objects settable).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "match/JuegoBillar.h"
#include "render/GUIJobOnlineAvatarRetrieve_interface.h"
#include "render/HeadUpDisplayFake.h"
#include "render/OGL.h"
#include "render/SistemaVentanas_interface.h"

namespace cuevora::test {

/// Calls in the order they were made, as "object.operation(arguments)".
using Diario = std::vector<std::string>;

// std::to_string writes six decimals, so the trailing zeros go first and then a point left bare:
// 12.5 gives "12.500000" and then "12.5", while 64 gives "64.000000", "64." and then "64". The
// zeros of a whole number such as 100 survive, because the search from the right stops at the
// point. Rounding to six decimals also hides float noise, so 0.1f reads "0.1"; a difference
// smaller than that does not show in the journal.
inline std::string num(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

/// The empty display with the operations the renderer's tests watch written into the journal.
class HudGrabador : public HeadUpDisplayFake {
public:
    // Holds only a reference, so the journal must outlive this display, also after the renderer
    // has taken ownership of it through usarHud.
    explicit HudGrabador(Diario& diario) : d(diario) {}
    Diario& d;
    // Set by the test; showBanner and fadeOutBanner below only write to the journal and leave it
    // as it is.
    bool banner = false;
    float escala = 1.0f;

    void hideAll() override { d.push_back("hud.hideAll"); }
    // Keeps the value as well as recording it, so a later getScale returns what was set last.
    void setScale(float g) override {
        escala = g;
        d.push_back("hud.setScale(" + num(g) + ")");
    }
    bool isBannerVisible() override { return banner; }
    // The level follows the flag with no fade between: 1 while the banner shows, otherwise 0.
    float getBannerLevel() override { return banner ? 1.0f : 0.0f; }
    // The state itself is left out of the journal, so a test can check that the call came and
    // when, but not its argument. The same goes for setMatchResult and fadeOutBanner.
    void onMatchState(HudMatchState) override { d.push_back("hud.onMatchState"); }
    void startCountdown(std::int32_t s) override { d.push_back("hud.startCountdown(" + std::to_string(s) + ")"); }
    void hideCountdown() override { d.push_back("hud.hideCountdown"); }
    float getScale() override { return escala; }
    void render() override { d.push_back("hud.render"); }
    void setScreenSize(std::int32_t w, std::int32_t h) override {
        d.push_back("hud.setScreenSize(" + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    void hideAnnouncement(bool i) override { d.push_back(std::string("hud.hideAnnouncement(") + (i ? "1" : "0") + ")"); }
    void setMatchResult(std::int32_t, std::shared_ptr<ResultadoPartido>) override { d.push_back("hud.setMatchResult"); }
    void showBanner(std::int32_t ms) override { d.push_back("hud.showBanner(" + std::to_string(ms) + ")"); }
    void fadeOutBanner(std::int32_t) override { d.push_back("hud.fadeOutBanner"); }
    void setStatusRight(const std::string& t) override { d.push_back("hud.setStatusRight(" + t + ")"); }
    void showShotSensitivity(float v, std::int32_t ms) override {
        d.push_back("hud.showShotSensitivity(" + num(v) + "," + std::to_string(ms) + ")");
    }
    void showMessage(const std::string& t, std::int32_t ms) override {
        d.push_back("hud.showMessage(" + t + "," + std::to_string(ms) + ")");
    }
    void showTurnOptions(bool sinTeclas) override {
        d.push_back(std::string("hud.showTurnOptions(") + (sinTeclas ? "1" : "0") + ")");
    }
    void setClockValue(double v) override { d.push_back("hud.setClockValue(" + num(v) + ")"); }
};

// A window system without windows: showing or hiding one flips a flag that the matching query
// returns, so the renderer sees the effect of its own earlier calls. The flags are public, so a
// test can also set a starting state without leaving an entry in the journal.
class VentanasGrabadoras : public SistemaVentanas_interface {
public:
    explicit VentanasGrabadoras(Diario& diario) : d(diario) {}
    Diario& d;
    // At the start the windows are closed, the cursor is visible and the replay window is enabled.
    bool bienvenida = false, pausa = false, chat = false, capturaChat = false, cursor = true, replay = false,
         menuReplay = false, replayHabilitada = true;
    float alfaReplay = 1.0f;
    std::int16_t linea = 0;
    // What copiarSeleccion returns; cutting does not empty it, so a second copy gives the same
    // text.
    std::string seleccion = "sel";

    void inicializar() override { d.push_back("gui.inicializar"); }
    void pegarTexto(const std::string& t) override { d.push_back("gui.pegarTexto(" + t + ")"); }
    std::string copiarSeleccion(bool cortar) override {
        d.push_back(std::string("gui.copiarSeleccion(") + (cortar ? "1" : "0") + ")");
        return seleccion;
    }
    void setProgresoCarga(const std::string& t, float v) override {
        d.push_back("gui.setProgresoCarga(" + t + "," + num(v) + ")");
    }
    bool bienvenidaVisible() override { return bienvenida; }
    void mostrarBienvenida() override {
        bienvenida = true;
        d.push_back("gui.mostrarBienvenida");
    }
    void cerrarBienvenida() override {
        bienvenida = false;
        d.push_back("gui.cerrarBienvenida");
    }
    void mostrarVentanaPrincipal() override { d.push_back("gui.mostrarVentanaPrincipal"); }
    bool pausaVisible() override { return pausa; }
    void mostrarPausa() override {
        pausa = true;
        d.push_back("gui.mostrarPausa");
    }
    void ocultarPausa() override {
        pausa = false;
        d.push_back("gui.ocultarPausa");
    }
    // Opening shows the chat and gives it the input. Closing only takes the input away: the chat
    // stays visible until ocultarChat, so after abrirChat(false, true) chatVisible can still be
    // true while chatCapturaEntrada is false.
    void abrirChat(bool abrir, bool inmediato) override {
        if (abrir) chat = true;
        capturaChat = abrir;
        d.push_back(std::string("gui.abrirChat(") + (abrir ? "1" : "0") + "," + (inmediato ? "1" : "0") + ")");
    }
    bool chatVisible() override { return chat; }
    void mostrarChat() override {
        chat = true;
        d.push_back("gui.mostrarChat");
    }
    // Leaves capturaChat untouched; only abrirChat, or the test, changes that flag.
    void ocultarChat() override {
        chat = false;
        d.push_back("gui.ocultarChat");
    }
    bool chatCapturaEntrada() override { return capturaChat; }
    std::int16_t lineaHistorialChat() override { return linea; }
    // Stored without a journal entry, so moving through the history does not disturb tests that
    // compare the whole journal.
    void setLineaHistorialChat(std::int16_t l) override { linea = l; }
    void setEscalaChat(float e) override { d.push_back("gui.setEscalaChat(" + num(e) + ")"); }
    void mostrarVentanaJuego(std::int32_t i) override { d.push_back("gui.mostrarVentanaJuego(" + std::to_string(i) + ")"); }
    void ocultarVentanasJuego() override { d.push_back("gui.ocultarVentanasJuego"); }
    bool cursorVisible() override { return cursor; }
    void setCursorVisible(bool v) override {
        cursor = v;
        d.push_back(std::string("gui.setCursorVisible(") + (v ? "1" : "0") + ")");
    }
    // The injected mouse calls answer true whatever the position, button or wheel step, so a test
    // cannot use this double to see what happens when the windows leave an input unused.
    bool inyectarPosicionRaton(float x, float y) override {
        d.push_back("gui.posicion(" + num(x) + "," + num(y) + ")");
        return true;
    }
    bool inyectarBotonRaton(std::int32_t b, bool abajo) override {
        d.push_back("gui.boton(" + std::to_string(b) + "," + (abajo ? "abajo" : "arriba") + ")");
        return true;
    }
    bool inyectarRuedaRaton(float delta) override {
        d.push_back("gui.rueda(" + num(delta) + ")");
        return true;
    }
    bool replayVisible() override { return replay; }
    void mostrarReplay() override {
        replay = true;
        d.push_back("gui.mostrarReplay");
    }
    void ocultarReplay() override {
        replay = false;
        d.push_back("gui.ocultarReplay");
    }
    // No method of this double changes menuReplay; the test sets it directly. The same holds for
    // the two playing flags further down.
    bool menuReplayVisible() override { return menuReplay; }
    bool ventanaReplayHabilitada() override { return replayHabilitada; }
    float alfaVentanaReplay() override { return alfaReplay; }
    // Both values are kept before the entry is written, so ventanaReplayHabilitada and
    // alfaVentanaReplay agree with the last call recorded.
    void setVentanaReplay(bool habilitada, float alfa) override {
        replayHabilitada = habilitada;
        alfaReplay = alfa;
        d.push_back(std::string("gui.setVentanaReplay(") + (habilitada ? "1" : "0") + "," + num(alfa) + ")");
    }
    void renderizar() override { d.push_back("gui.renderizar"); }
    void redimensionar(std::int32_t w, std::int32_t h) override {
        d.push_back("gui.redimensionar(" + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    bool playing = false, capturaPlaying = false;
    bool playingVisible() override { return playing; }
    bool playingCapturaEntrada() override { return capturaPlaying; }
    void actualizarReproduccionReplay() override { d.push_back("gui.actualizarReproduccionReplay"); }
    void gameLoadingStatus(const std::string& t) override { d.push_back("gui.gameLoadingStatus(" + t + ")"); }
    ReglasBillar* listaEleccion = nullptr;  ///< the rules of the last choice list opened
    // Stores the bare pointer, which may be null, and takes no ownership; a test compares it with
    // the address of its own rules.
    void mostrarListaEleccion(ReglasBillar* reglas) override {
        listaEleccion = reglas;
        d.push_back("gui.mostrarListaEleccion");
    }
};

// Starting the job sets a flag and does nothing else, so no avatar is fetched; the inherited
// constructors let it be built with the arguments of the interface.
class TrabajoAvatarGrabador : public GUIJobOnlineAvatarRetrieve_interface {
public:
    using GUIJobOnlineAvatarRetrieve_interface::GUIJobOnlineAvatarRetrieve_interface;
    bool iniciado = false;
    void iniciar() override { iniciado = true; }
};

/// A match manager whose turn, players and shot power the test sets.
class JuegoPrueba : public JuegoBillar {
public:
    bool turnoLocal = false;
    // Both players are plain pointers that this class never deletes; they stay null until the test
    // assigns them.
    Jugador* referencia = nullptr;
    Jugador* actual = nullptr;
    float potencia = 0.0f;

    bool esTurnoLocal() const override { return turnoLocal; }
    Jugador* getJugadorReferencia() const override { return referencia; }
    Jugador* getJugadorActual() const override { return actual; }
    float getPotencia() override { return potencia; }
};

/// The renderer with its hooks written into the journal and its parts reachable.
class OGLPrueba : public OGL {
public:
    // The swap callback captures the diario parameter and not the member d, because the base is
    // constructed before d is bound. As the parameter is a reference, the callback still refers to
    // the caller's journal after the constructor returns. Virtual calls made while OGL itself is
    // being constructed reach its own versions and not the recording hooks below.
    OGLPrueba(JuegoBillar* juego, const GraphicsConfig& config, ControlSonido_interface* sonido, Diario& diario)
        : OGL(juego, nullptr, config, sonido, [&diario] { diario.push_back("swap"); }, [] {}), d(diario) {}
    Diario& d;
    std::int32_t variacionesMaximas = 64;

    // Takes ownership. createHud below creates nothing, so a test that needs a display has to hand
    // one over here.
    void usarHud(std::unique_ptr<HeadUpDisplayInterface> hud) { hud_ = std::move(hud); }
    // Stores a plain pointer: the table stays with the test and has to live as long as the
    // renderer uses it.
    void usarMesa(Mesa* mesa) { mesa_ = mesa; }
    void usarEscenas(std::vector<EscenaGrafica*> escenas) { escenas_ = std::move(escenas); }
    void usarBolas(std::vector<ElementoJuegoGrafico*> bolas) { bolas_ = std::move(bolas); }
    std::int32_t camaraActiva() const { return indiceCamara_; }
    std::int32_t camaraJuegoGuardada() const { return camaraJuego_; }
    std::int32_t camaraReplayGuardada() const { return camaraReplay_; }
    // Sets the frame clock directly, so timed behaviour can be tested at exact milliseconds
    // without waiting.
    void setRelojFrame(std::uint32_t t) { relojFrame_ = t; }
    // The index is not checked; it must lie within suavizados_.
    const SmoothingRecord& suavizado(std::size_t i) const { return suavizados_[i]; }
    // Returns the renderer's own configuration and not a copy, so a test can change settings after
    // construction.
    GraphicsConfig& configuracion() { return config_; }

    // Written down before the real work runs, so that the entry precedes those the base version
    // causes. applyQualityGlobals follows the same order.
    void renderGuiOnlyFrame() override {
        d.push_back("renderGuiOnlyFrame");
        OGL::renderGuiOnlyFrame();
    }
    // Only recorded: the base version does not run, so a test of the surrounding loop stays free
    // of the frame's own work.
    void updateFrame() override { d.push_back("updateFrame"); }

protected:
    void buildIntroCameras() override { d.push_back("buildIntroCameras"); }
    void stepIntroCameras() override { d.push_back("stepIntroCameras"); }
    void repaintPlayersTexture() override { d.push_back("repaintPlayersTexture"); }
    void refreshPlayerTextures() override { d.push_back("refreshPlayerTextures"); }
    void updateTopViewFov() override { d.push_back("updateTopViewFov"); }
    void createHud() override { d.push_back("createHud"); }
    void applyQualityGlobals() override {
        d.push_back("applyQualityGlobals");
        OGL::applyQualityGlobals();
    }
    void loadPlayerCues() override { d.push_back("loadPlayerCues"); }
    std::vector<ElementoJuegoGrafico*> graficosBolas() override { return bolas_; }
    std::vector<EscenaGrafica*> escenasPrecalentar() override { return escenas_; }
    // Answers from a field, so a test can play a card with few or many varyings whatever the real
    // one offers.
    std::int32_t maxVaryingFloats() override { return variacionesMaximas; }

private:
    // Neither list owns its elements; the base receives copies of the pointers through the two
    // hooks above.
    std::vector<EscenaGrafica*> escenas_;
    std::vector<ElementoJuegoGrafico*> bolas_;
};

}  // namespace cuevora::test
