/*
 * Edits a player's profile or creates a new player from the values of five panels. editProfile
 * stores the player, the lock and the return window, then fills the panels; onAccept gathers them
 * all through collectValues and either writes them into the stored player or builds and registers
 * a new one. Both ways go through applyValues, which limits the numbers and adds the cues. The
 * player pointer decides between the two ways, so editProfile has to run before onAccept. A
 * failure leaves the screen open with a text in the red line, while a success hides it and shows
 * the window to return to.
 */
#include "screens/PantallaCrearJugador.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "foundation/FileHelpers.h"
#include "foundation/UiLanguage.h"
#include "gui/ButtonFeedback.h"
#include "gui/SistemaVentanas.h"
#include "gui/WdgButtonFlash.h"
#include "gui/WidgetBuilder.h"
#include "match/JuegoBillar.h"
#include "physics/Flecha.h"
#include "physics/FlechaData.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "players/Jugador.h"

namespace {

// These are ids of dictionary texts for the error line and the title; setError keeps 0 for "no
// error".
constexpr int TEXT_DUPLICATE = 56;
constexpr int TEXT_SAVE_FAILED = 57;
constexpr int TEXT_MISSING_DATA = 230;
constexpr int TEXT_NEW_PLAYER = 233;
// A CEGUI colour rectangle: one ARGB value per corner, all four the same opaque red.
constexpr const char* RED = "tl:FFEE0000 tr:FFEE0000 bl:FFEE0000 br:FFEE0000";

// The tip hardness a slot gives: the one-piece butt's or the shaft's fixed tip, else the
// slot's choice.
double durezaSlot(const Porra& porra, const Flecha* flecha, float elegida) {
    // A butt with its own shaft serves as the shaft data itself; the cast gives both branches of
    // the conditional one pointer type. Without any shaft the pointer is null and the slot's
    // choice counts.
    const FlechaData* datos = porra.ownShaft ? static_cast<const FlechaData*>(&porra) : flecha;
    return datos && datos->hasTip ? datos->tipHardness : static_cast<double>(elegida);
}

// Whether slot `i` holds a cue that can be made: a butt, a shaft unless the butt carries its
// own, and a hardness above 0.01 and at most 1.
bool slotUsable(const CueCaseValues& c, std::size_t i) {
    // The order matters, because durezaSlot takes the butt by reference and so needs it not null.
    // Example: a butt and shaft without a fixed tip and a choice of 0 give no cue, while a choice
    // of 1 does. A fixed tip is held to the same range.
    const Porra* porra = c.butts[i];
    if (!porra) return false;
    if (!porra->ownShaft && !c.shafts[i]) return false;
    const double dureza = durezaSlot(*porra, c.shafts[i], c.tips[i]);
    return dureza > 0.01 && dureza <= 1.0;
}

// A sensitivity within 0.01..1 (nothing at or below 0 survives).
float sensibilidad(float valor) { return valor <= 0.0f ? 0.01f : std::clamp(valor, 0.01f, 1.0f); }

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes of 128 or more.
std::string minusculas(std::string texto) {
    for (char& c : texto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return texto;
}

}  // namespace

// The first comparison relies on the order of the states: whatever comes after INACTIVO counts as
// running, except the two states named.
bool juegoEnMarcha(const JuegoBillar* juego) {
    if (!juego) return false;
    const EstadoJuego e = juego->getEstado();
    return e > estadoJuego::INACTIVO && e != estadoJuego::ESPERANDO_SESION && e != estadoJuego::FIN_MODELO;
}

// All five panels are built even when two get no button, since editProfile fills them and
// collectValues reads them in every case. The two button pointers then stay null, so code that
// jumps to one of those panels after an error tests its button first.
PantallaCrearJugador::PantallaCrearJugador(Vista* view, JuegoBillar* game, Renderer* renderer,
                                           const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas)
    : PantallaMenu("_1_", view, game), juego(game) {
    // 2. The error line under the panels.
    const CEGUI::Sizef tamano = window->getPixelSize();
    // The line starts 10 pixels right of the menu column and ends 10 pixels before the window's
    // right edge. Example: with a window of 1280 and a column of 300 it starts at 310, is 960 wide
    // and ends at 1270.
    createChildWindow(errorLine, "Felt9/StaticText", pixels(menuColumnWidth + 10.0f, tamano.d_height * 0.95f), window,
                      nullptr, pixels(tamano.d_width - menuColumnWidth - 20.0f, 40.0f));
    if (errorLine) {
        cegui07::setProperty(errorLine, "HorzFormatting", "HorzCentred");
        cegui07::setProperty(errorLine, "TextColours", RED);
        cegui07::setProperty(errorLine, "FrameEnabled", "false");
        cegui07::setProperty(errorLine, "BackgroundEnabled", "false");
    }
    // 3. Identity and cues only while no session is on.
    panelGeneral = std::make_unique<PanelProfileGeneral>(this, window);
    panelCueCase = std::make_unique<PanelProfileCueCase>(this, window, porras, flechas);
    if (!juegoEnMarcha(game)) {
        botonGeneral = addMenuButton("_193_", panelGeneral.get());
        botonCueCase = addMenuButton("_231_", panelCueCase.get());
    }
    // 4.
    panelControls = std::make_unique<PanelProfileControls>(this, window);
    botonControls = addMenuButton("_171_", panelControls.get());
    panelAssistances = std::make_unique<PanelProfileAssistances>(this, window);
    botonAssistances = addMenuButton("_194_", panelAssistances.get());
    panelView = std::make_unique<PanelProfileView>(this, window, renderer);
    botonView = addMenuButton("_223_", panelView.get());
    // 5.
    actionButton->setCaption("_234_");
    window->setUsingAutoRenderingSurface(false);
    onClicked(*actionButton, [this](const CEGUI::EventArgs&) { return onAccept(); });
    installButtonFeedback(window);
}

PantallaCrearJugador::~PantallaCrearJugador() = default;

// The panels get their player and flags before they load, and the stored fields change first
// because the panels are filled from them. For the online client the argument for the lock is
// overridden and the return window dropped, so leave goes to the previous window. While a session
// is on, the controls panel is shown first instead of the general one.
void PantallaCrearJugador::editProfile(GUIWindow* returnTo_, GUIWindow* previous_, bool locked_, Jugador* player_) {
    // 1.
    player = player_;
    hasPlayer = player != nullptr;
    // 2.
    if (background && background->title)
        cegui07::setText(background->title, player ? player->getNickname() + " profile"
                                                   : uiDictionary.getText(TEXT_NEW_PLAYER));
    // 3.
    locked = clienteOnline ? true : locked_;
    returnTo = clienteOnline ? nullptr : returnTo_;
    setError(0);
    // 4.
    panelControls->jugador = player;
    panelControls->capturing = false;
    if (player)
        panelControls->loadFromPlayer();
    else
        panelControls->loadDefaults();
    panelControls->fitBindingColumns();
    panelCueCase->fill(locked, player);
    panelView->jugador = player;
    panelView->hasPlayer = hasPlayer;
    panelView->locked = locked;
    if (player)
        panelView->loadFromPlayer();
    else
        panelView->loadDefaults();
    panelView->filas->layout();
    panelAssistances->hasPlayer = hasPlayer;
    if (player)
        panelAssistances->loadFromPlayer(*player);
    else
        panelAssistances->loadDefaults();
    panelAssistances->filas->layout();
    panelGeneral->fill(locked, player);
    // 5.
    showPanel(juegoEnMarcha(juego) ? static_cast<GUIPanel*>(panelControls.get()) : panelGeneral.get());
    // 6.
    show(previous_);
}

// Reads the panels without checking or limiting anything; applyValues and slotUsable do that
// later. Both callers run it inside a try block, so an exception from a panel ends as the
// missing-data text.
ProfileValues PantallaCrearJugador::collectValues() const {
    ProfileValues v;
    GeneralValues general = panelGeneral->getValues();
    v.name = std::move(general.name);
    v.surname = std::move(general.surname);
    v.nickname = std::move(general.nickname);
    v.countryCode = std::move(general.countryCode);
    v.nameDisplayMode = general.nameDisplayMode;
    const AssistanceValues ayudas = panelAssistances->getValues();
    v.aimLines = ayudas.aimLines;
    v.straightShot = ayudas.straightShot != 0;
    v.shaftDeflection = ayudas.shaftDeflection != 0;
    v.aid_viewAngle = ayudas.aid_viewAngle;
    v.cueCase = panelCueCase->getValues();
    v.view = panelView->getValues();
    v.controls = panelControls->getValues();
    return v;
}

bool PantallaCrearJugador::onAccept() {
    setError(0);
    if (player)
        saveExistingPlayer();
    else
        createPlayer();
    return true;
}

// The steps run from harmless to final: gather, check the cues, empty the old ones, write the
// values, save the file. The two early returns come before the player is touched, so he is then
// unchanged.
void PantallaCrearJugador::saveExistingPlayer() {
    ProfileValues values;
    try {
        values = collectValues();
    } catch (const std::exception&) {
        setError(TEXT_MISSING_DATA);
        return;
    }
    if (!locked) {
        // The old cues go only when the slots give at least one new cue: the player is never
        // left without one.
        if (usableCueSlots(values.cueCase) == 0) {
            setError(TEXT_MISSING_DATA);
            if (botonCueCase) showPanel(panelCueCase.get());
            return;
        }
        player->vaciarTacos();
    }
    // This call stands outside the try block. Locked, it returns before the cues; unlocked, the
    // count above used the same slotUsable test, so at least one slot reaches agregarTaco.
    applyValues(values, *player, !locked);
    // An unlocked save has rebuilt the list of cues, so one is selected again. A locked save keeps
    // the current cue and only raises it to the new initial elevation: with an initial value of 5,
    // a cue at 3 goes to 5 and one at 8 stays. That needs the table and the balls, hence the
    // tests.
    if (!locked) {
        player->seleccionarTaco(1);
    } else if (const std::shared_ptr<Taco> taco = player->getTacoActual(); taco && juego && juego->mesa && juego->bolas) {
        const double inicial = player->preferencias().initialCueElevation;
        if (taco->getElevacion().usuario < inicial) taco->setElevacion(inicial, *juego->mesa, *juego->bolas);
    }
    // The player in memory already has the new values here; when the file cannot be written, the
    // editor stays open and accepting again repeats the save.
    if (!player->guardarPerfil()) {
        setError(TEXT_SAVE_FAILED);
        return;
    }
    setError(0);
    leave();
}

// The stored player is cleared first and set again only after registration, so after any failure
// the next accept tries to create once more.
void PantallaCrearJugador::createPlayer() {
    setError(0);
    player = nullptr;
    hasPlayer = false;
    try {
        std::unique_ptr<Jugador> nuevo = buildJugador(collectValues());
        // A player of the same identifying name is refused before anything is written.
        Jugador* existente = nullptr;
        if (juego && juego->catalogoJugadores &&
            buscarElementoPorNombre(nuevo->getIdentificador(), *juego->catalogoJugadores, existente)) {
            setError(TEXT_DUPLICATE);
            return;
        }
        // A name that makes no file name is missing data, like an empty one.
        if (componenteNombreArchivo(nuevo->getIdentificador()).empty()) throw std::runtime_error("No player data");
        // The raw pointer is taken beforehand, because agregarJugador receives the owning pointer
        // itself and may empty it.
        Jugador* registrado = nuevo.get();
        if (!juego || !juego->agregarJugador(nuevo)) {
            setError(TEXT_SAVE_FAILED);
            return;
        }
        player = registrado;
        hasPlayer = true;
    } catch (const std::exception&) {
        // Empty names, a first slot without a butt, a lack of usable cues and a panel's own
        // exception all arrive here.
        setError(TEXT_MISSING_DATA);
        if (botonGeneral) showPanel(panelGeneral.get());
        return;
    }
    leave();
}

// The previous window is read before hiding, so the choice below does not depend on what hide does
// to it. With neither window set, the screen just closes.
void PantallaCrearJugador::leave() {
    GUIWindow* antes = getPrevious();
    hide();
    if (returnTo)
        returnTo->show(antes);
    else if (antes)
        antes->show(nullptr);
}

// The names go in through the constructor because applyValues does not write them. A first slot
// with a butt but no shaft passes this test; if no other slot is usable, applyValues then throws.
std::unique_ptr<Jugador> PantallaCrearJugador::buildJugador(const ProfileValues& values) {
    if (values.name.empty() || values.surname.empty() || values.nickname.empty() || !values.cueCase.butts[0])
        throw std::runtime_error("No player data");
    auto jugador = std::make_unique<Jugador>(values.name, values.surname, values.nickname, values.nameDisplayMode,
                                             values.countryCode, "", false, 0, 0, false);
    applyValues(values, *jugador, true);
    return jugador;
}

int PantallaCrearJugador::usableCueSlots(const CueCaseValues& cues) {
    int n = 0;
    for (std::size_t i = 0; i < cues.butts.size(); ++i)
        if (slotUsable(cues, i)) ++n;
    return n;
}

// Every preference is written before the cues are considered, so a "No cues" exception leaves the
// player with the new preferences. buildJugador's player is simply discarded in that case.
void PantallaCrearJugador::applyValues(const ProfileValues& values, Jugador& jugador, bool withCues) {
    PreferenciasJugador& p = jugador.preferencias();
    const ControlsPanelValues& c = values.controls;
    const ViewValues& v = values.view;
    jugador.setNameDisplayMode(values.nameDisplayMode);
    jugador.setNationality(minusculas(values.countryCode));
    p.straightShot = values.straightShot;
    p.aimLines = std::clamp<std::int16_t>(values.aimLines, 0, 2);
    p.shaftDeflection = values.shaftDeflection;
    p.aid_viewAngle = values.aid_viewAngle;
    p.controles = c.controles;
    p.invert_x = c.invert_x;
    p.invert_y = c.invert_y;
    p.fov = v.fov;
    p.gamerulesTips = v.gamerulesTips;
    p.Xsens = sensibilidad(v.Xsens);
    p.Ysens = sensibilidad(c.Ysens);
    p.maxBackSwing = std::clamp(c.maxBackSwing, 0.25f, 2.0f);
    // Cues the player already holds, as in a locked save, take the new back swing limit at once.
    for (const std::shared_ptr<Taco>& taco : jugador.getTacosActuales())
        if (taco) taco->setRetroceso(p.maxBackSwing);
    p.backStrokeSpeedFactor = std::clamp(c.backStrokeSpeedFactor, 0.0f, 1.0f);
    // The accumulation is bounded first; the sampling then takes at most a quarter of it.
    p.shotSpeedAccum = static_cast<std::uint32_t>(std::clamp(c.shotSpeedAccum, 4, 250));
    // Example: an accumulation of 100 and a sampling of 40 give 25, a quarter of 100. The
    // accumulation is at least 4, so its quarter is at least 1 and the sampling cannot become 0.
    const std::int32_t muestreo = c.shotSampling <= 0 ? 1 : std::min(c.shotSampling, 50);
    p.shotSampling = std::min(static_cast<std::uint32_t>(muestreo), p.shotSpeedAccum / 4);
    jugador.setDistTipCueball(c.distTipCueball);
    p.initialCueElevation = static_cast<double>(c.initialCueElevation);
    p.initialHeadToBallDistance = static_cast<double>(v.initialHeadToBallDistance);
    p.camTurnMotionSpeed = std::clamp(v.camTurnMotionSpeed, 0.0f, 1.0f);
    p.camUseSmooth = v.camUseSmooth;
    p.resetCue = c.resetCue;
    p.actionAfterStroke = v.actionAfterStroke;
    p.englishAimingMode = v.englishAimingMode;
    p.headTilt = std::clamp(v.headTilt, 0.0f, 1.0f);
    if (!withCues) return;

    const CueCaseValues& cues = values.cueCase;
    for (std::size_t i = 0; i < cues.butts.size(); ++i) {
        if (!slotUsable(cues, i)) continue;
        Porra* porra = cues.butts[i];
        // A butt with its own shaft drops whatever shaft the slot still has chosen.
        Flecha* flecha = porra->ownShaft ? nullptr : cues.shafts[i];
        jugador.agregarTaco(porra, flecha, durezaSlot(*porra, flecha, cues.tips[i]));
    }
    if (jugador.getTacosActuales().empty()) throw std::runtime_error("No cues");
}

std::string PantallaCrearJugador::errorText() const { return errorLine ? cegui07::getText(errorLine) : std::string(); }

// The id 0 empties the line, which is how each new attempt clears the last error.
void PantallaCrearJugador::setError(int textId) {
    if (errorLine) cegui07::setText(errorLine, textId ? uiDictionary.getText(textId) : std::string());
}
