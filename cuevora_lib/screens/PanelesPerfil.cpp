/*
 * Builds the pages of a player's profile: two pages of option rows, for assistances and view, and
 * one with the names, the display name and the country. Each page copies a player's values or
 * defaults into its widgets and reads them back through getValues, so the widgets hold the state
 * being edited. The row pages share a base that lays out and draws the rows and turns stored
 * fractions into bar steps. The view page also writes the field of view straight into the player
 * as it changes. On the general page the three text boxes feed the display-name list, which is
 * rebuilt after they are edited.
 */
#include "screens/PanelesPerfil.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/Renderer.h"
#include "app/TablasEstaticas.h"
#include "foundation/FontSelector.h"
#include "foundation/TextUtils.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIBotonera.h"
#include "gui/MyListBoxTextItem.h"
#include "gui/OptionsLayout.h"
#include "gui/WdgCarrouselBool.h"
#include "gui/TabNavigation.h"
#include "gui/WdgCarrouselInt.h"
#include "gui/WdgCarrouselItemPais.h"
#include "gui/WdgCarrouselItemText.h"
#include "gui/WdgCarrouselStepbar.h"
#include "gui/WidgetBuilder.h"
#include "players/Jugador.h"

namespace {

// Where the rows start in the panel, pixels.
constexpr float FILAS_X = 80.0f;
constexpr float FILAS_Y = 100.0f;
// The colour of the first ("off") item of the assistance lists.
constexpr float APAGADO[4] = {WdgCarrouselItemText::kOffColour[0], WdgCarrouselItemText::kOffColour[1],
                              WdgCarrouselItemText::kOffColour[2], 0.2f};

// Steps of the three bars and the ranges of the two number rows.
constexpr int PASOS_SENSIBILIDAD = 50;
// One step is worth one over the bar's count, so this bar stores hundredths while the sensitivity
// bar stores fiftieths.
constexpr int PASOS_GIRO = 100;
constexpr int PASOS_INCLINACION = 100;
// The lower bound is also the offset between index and value: getValues adds minValue to the
// selected index, so index 10 means 30.
constexpr int FOV_MIN = 20;
constexpr int FOV_MAX = 120;
// The row works in whole hundredths while the preference is in metres, so loading multiplies by
// 100 and getValues multiplies by 0.01. The default 120 is index 95 and is stored as 1.2.
constexpr int DISTANCIA_MIN = 25;   // hundredths of a metre
constexpr int DISTANCIA_MAX = 250;
// The least sensitivity read back: none would freeze the aim.
constexpr float SENSIBILIDAD_MINIMA = 0.01f;

// Stored values come back from text ("%g") a hair below what was chosen (1.15 reads as
// 1.1499…); truncating that would show one step less at every save. A margin far below one
// step keeps the integer part of what was chosen.
constexpr double MARGEN_TRUNCADO = 1e-4;


// A text carrousel of the UI texts `primero` … `ultimo`, its first item in the "off" colour
// when `marcarPrimero`.
std::unique_ptr<WdgCarrousel> listaTextos(CEGUI::Window* padre, int primero, int ultimo, bool marcarPrimero) {
    auto c = std::make_unique<WdgCarrousel>(padre, false);
    // The ids must be consecutive, because an item's index is its id minus `primero` and that
    // index is the value the panels store. With 343 to 347 the text 345 is index 2. Inserting a
    // text in the middle would shift the meaning of values already stored.
    for (int id = primero; id <= ultimo; ++id) c->addItem(new WdgCarrouselItemText(uiDictionary.getText(id)));
    if (marcarPrimero) c->setFirstItemColour(APAGADO[0], APAGADO[1], APAGADO[2], APAGADO[3]);
    return c;
}

// A step bar of the view panel: wide items, a wide view, no arrows.
std::unique_ptr<WdgCarrouselStepbar> barra(CEGUI::Window* padre, int pasos) {
    auto c = std::make_unique<WdgCarrouselStepbar>(padre, pasos);
    c->refreshItems(200, 20, 0);
    c->setButtonGap(270);
    c->hideButtons();
    return c;
}

// The reverse of elegirPaso: step 30 of 50 gives 0.6. A bar without steps gives 0 instead of
// dividing by zero.
float fraccionElegida(const WdgCarrouselStepbar& c) {
    return c.stepCount > 0 ? static_cast<float>(c.selected) / static_cast<float>(c.stepCount) : 0.0f;
}

// The yes/no rows have "yes" as their first item, so index 0 means true. Reading `selected` as a
// number would give the opposite answer.
bool si(const WdgCarrousel& c) { return c.selected == 0; }

}  // namespace

// ---- rows of carrousels -------------------------------------------------------------------------

PanelFilasOpciones::PanelFilasOpciones(void* owner_, CEGUI::Window* host) : GUIPanel(owner_, host) {
    // Only the empty row container is made here. The panels derived below give it its size, add
    // their rows and then call layout on it.
    filas = std::make_unique<OptionsLayout>(window);
    filas->container->setPosition(pixels(FILAS_X, FILAS_Y));
}

PanelFilasOpciones::~PanelFilasOpciones() {
    // The items go before the windows they are drawn in.
    for (auto& c : carrouseles) c->release();
}

void PanelFilasOpciones::draw() {
    for (auto& c : carrouseles) c->update();
}

// The margin is added before rounding down, so a stored 0.58 that reads back as 0.5799999 gives
// 28.999995 on a 50-step bar and still lands on step 29. Rounding down rather than to the nearest
// keeps a value that really lies between two steps on the lower one.
int PanelFilasOpciones::parteEntera(double valor) { return static_cast<int>(std::floor(valor + MARGEN_TRUNCADO)); }

void PanelFilasOpciones::elegirPaso(WdgCarrouselStepbar& c, double fraccion) {
    // An empty bar has no valid index, and std::clamp needs its upper bound not to be below its
    // lower one, so this return must stay ahead of the clamp.
    if (c.items.empty()) return;
    const int ultimo = static_cast<int>(c.items.size()) - 1;
    // Fractions outside the bar end on its nearest end: 1.4 on 50 steps asks for step 70 and gets
    // the last item, and a negative one gets item 0.
    c.selectIndex(std::clamp(parteEntera(c.stepCount * fraccion), 0, ultimo), false);
}

// Makes a row of two text buttons with a separator between them and returns it without a position,
// which the caller must set. The two buttons come back through the reference parameters. The
// callbacks are copied into the click handlers, so whatever they capture has to live as long as
// the buttons can be clicked.
CEGUI::Window* PanelFilasOpciones::crearBotoneraValores(CEGUI::Window* padre, std::function<void()> defecto,
                                                        std::function<void()> delJugador, CEGUI::Window*& botonDefecto,
                                                        CEGUI::Window*& botonJugador) {
    CEGUI::Window* botonera = cegui07::createWindow("GUIBotonera", "");
    if (auto* bar = dynamic_cast<GUIBotonera*>(botonera)) bar->spacing = 0;
    cegui07::addChildWindow(padre, botonera);
    createChildWindow(botonDefecto, "Felt9/TextButton", pixels(0, 0), botonera, "_413_", pixels(0, 30));
    CEGUI::Window* separador = nullptr;
    createChildWindow(separador, "Felt9/StaticText", pixels(0, 2), botonera, "   |   ", pixels(50, 30));
    if (!fontSuiGeneris14.empty()) separador->setFont(fontSuiGeneris14);
    createChildWindow(botonJugador, "Felt9/TextButton", pixels(0, 0), botonera, "_414_", pixels(0, 30));
    // The bar is laid out once all three children are in it, since its arrangement depends on
    // them.
    if (auto* bar = dynamic_cast<GUIBotonera*>(botonera)) bar->layout();
    cegui07::subscribeEvent(botonDefecto, cegui07::EventMouseClick, [defecto](const CEGUI::EventArgs&) {
        defecto();
        return true;
    });
    cegui07::subscribeEvent(botonJugador, cegui07::EventMouseClick, [delJugador](const CEGUI::EventArgs&) {
        delJugador();
        return true;
    });
    return botonera;
}

// ---- assistances --------------------------------------------------------------------------------

PanelProfileAssistances::PanelProfileAssistances(void* owner_, CEGUI::Window* host) : PanelFilasOpciones(owner_, host) {
    filas->container->setSize(CEGUI::USize(CEGUI::UDim(0, 650), CEGUI::UDim(0, 500)));
    // Three texts give the indices 0 to 2, which are stored unchanged as the aim-lines preference.
    // Index 0 is the one drawn in the "off" colour.
    aimLines = agregarFila("_44_", listaTextos(window, 263, 265, true));
    shaftDeflection = agregarFila("_46_", std::make_unique<WdgCarrouselBool>(window));
    straightShot = agregarFila("_45_", std::make_unique<WdgCarrouselBool>(window));
    viewAngle = agregarFila("_354_", listaTextos(window, 355, 357, true));
    shaftDeflection->setButtonGap(180);
    filas->layout();
}

void PanelProfileAssistances::loadFromPlayer(const Jugador& jugador) {
    const PreferenciasJugador& p = jugador.preferencias();
    aimLines->selectIndex(p.aimLines, false);
    straightShot->setValue(p.straightShot);
    shaftDeflection->setValue(p.shaftDeflection);
    viewAngle->selectIndex(p.aid_viewAngle, false);
}

void PanelProfileAssistances::loadDefaults() {
    // Index 1 is the second text of the list, so by default neither this list nor the view-angle
    // list stands on its "off" item.
    aimLines->selectIndex(1, false);
    straightShot->setValue(true);
    shaftDeflection->setValue(false);
    viewAngle->selectIndex(1, false);
}

AssistanceValues PanelProfileAssistances::getValues() const {
    AssistanceValues v;
    // The index itself is the stored value, and with three items it fits the 16-bit field easily.
    // The two yes/no rows below become 1 or 0.
    v.aimLines = static_cast<std::int16_t>(aimLines->selected);
    v.straightShot = si(*straightShot) ? 1 : 0;
    v.shaftDeflection = si(*shaftDeflection) ? 1 : 0;
    v.aid_viewAngle = viewAngle->selected;
    return v;
}

// ---- view ---------------------------------------------------------------------------------------

PanelProfileView::PanelProfileView(void* owner_, CEGUI::Window* host, Renderer* renderer_)
    : PanelFilasOpciones(owner_, host), renderer(renderer_) {
    filas->container->setSize(CEGUI::USize(CEGUI::UDim(1, -50), CEGUI::UDim(1, -50)));
    Xsens = agregarFila("_225_", barra(window, PASOS_SENSIBILIDAD));
    camTurnMotionSpeed = agregarFila("_329_", barra(window, PASOS_GIRO));
    camUseSmooth = agregarFila("_331_", std::make_unique<WdgCarrouselBool>(window));
    fov = agregarFila("_224_", std::make_unique<WdgCarrouselInt>(window, FOV_MIN, FOV_MAX));
    headDistance = agregarFila("_452_", std::make_unique<WdgCarrouselInt>(window, DISTANCIA_MIN, DISTANCIA_MAX));
    headTilt = agregarFila("_366_", barra(window, PASOS_INCLINACION));
    gamerulesTips = agregarFila("_240_", std::make_unique<WdgCarrouselBool>(window));
    actionAfterStroke = agregarFila("_342_", listaTextos(window, 343, 347, false));
    englishAimingMode = agregarFila("_359_", listaTextos(window, 360, 362, false));
    // The panel listens to this row so that a change can be shown at once; see onSelectionChanged.
    fov->addListener(this);
    filas->layout();

    // Both handlers work on the panel's state at the time of the click: the second one reads
    // whichever player is set then, not the one set when the panel was built.
    botonera = crearBotoneraValores(window, [this] { loadDefaults(); }, [this] { loadFromPlayer(); }, botonDefecto,
                                    botonJugador);
    filas->layout();
    colocarBotonera();
}

void PanelProfileView::colocarBotonera() {
    // The button row hangs from the bottom edge of the rows: a container at 100 that is 400 pixels
    // high puts it at 500. The height is read in pixels, so this has to run after the container
    // has been laid out or resized.
    const float y = filas->container->getPosition().d_y.d_offset + filas->container->getPixelSize().d_height;
    botonera->setPosition(pixels(100, y));
}

void PanelProfileView::loadFromPlayer() {
    // Without a player the defaults are shown, so the button that reloads the player's values then
    // does the same as the one for the defaults.
    if (!jugador) {
        loadDefaults();
        return;
    }
    const PreferenciasJugador& p = jugador->preferencias();
    fov->setValue(parteEntera(p.fov));
    elegirPaso(*Xsens, p.Xsens);
    elegirPaso(*camTurnMotionSpeed, p.camTurnMotionSpeed);
    elegirPaso(*headTilt, p.headTilt);
    gamerulesTips->setValue(p.gamerulesTips);
    camUseSmooth->setValue(p.camUseSmooth);
    // Metres become whole hundredths through parteEntera: 1.15 read back as 1.1499999 gives
    // 114.99999, and the margin makes it 115 instead of 114.
    headDistance->setValue(parteEntera(p.initialHeadToBallDistance * 100.0));
    actionAfterStroke->selectIndex(p.actionAfterStroke, false);
    englishAimingMode->selectIndex(p.englishAimingMode, false);
}

void PanelProfileView::loadDefaults() {
    elegirPaso(*Xsens, 0.6);
    elegirPaso(*camTurnMotionSpeed, 0.55);
    camUseSmooth->setValue(false);
    fov->setValue(30);
    headDistance->setValue(120);
    elegirPaso(*headTilt, 0.25);
    gamerulesTips->setValue(true);
    actionAfterStroke->selectIndex(0, false);
    englishAimingMode->selectIndex(0, false);
}

ViewValues PanelProfileView::getValues() const {
    ViewValues v;
    v.fov = static_cast<float>(fov->minValue + fov->selected);
    // Step 0 would give 0, so it is raised to 0.01. That is half a step of this bar, so loading it
    // again gives 50 x 0.01 = 0.5, which rounds down to step 0 and the bar stays where the player
    // left it.
    v.Xsens = std::max(SENSIBILIDAD_MINIMA, fraccionElegida(*Xsens));
    v.gamerulesTips = si(*gamerulesTips);
    v.camTurnMotionSpeed = std::clamp(fraccionElegida(*camTurnMotionSpeed), 0.0f, 1.0f);
    v.camUseSmooth = si(*camUseSmooth);
    v.actionAfterStroke = actionAfterStroke->selected;
    v.englishAimingMode = englishAimingMode->selected;
    v.headTilt = fraccionElegida(*headTilt);
    v.initialHeadToBallDistance = static_cast<float>(headDistance->minValue + headDistance->selected) * 0.01f;
    return v;
}

void PanelProfileView::hide() {
    // The player is dropped when the panel hides. From then on a change of the field of view
    // writes to no player, and loadFromPlayer shows the defaults until a player is set again.
    PanelFilasOpciones::hide();
    jugador = nullptr;
    hasPlayer = false;
}

void PanelProfileView::resize(int width, int height) {
    // The base resizes first, because the button row is placed from the container's pixel height,
    // which depends on the panel's size.
    PanelFilasOpciones::resize(width, height);
    colocarBotonera();
}

void PanelProfileView::onSelectionChanged(WdgCarrousel* carrousel) {
    // Only the field of view acts immediately, and only with a player set and `locked` true. Other
    // rows reach the caller through getValues alone.
    if (carrousel != fov || !jugador || !locked) return;
    // This changes the player's own preferences, not a copy, so the new value stays even if
    // getValues is never called. The renderer is optional; without one only the preference
    // changes.
    jugador->preferencias().fov = static_cast<float>(fov->minValue + fov->selected);
    if (renderer) renderer->resetCameraDistance();
}

// ---- general ------------------------------------------------------------------------------------

namespace {

constexpr const char* LAYOUT_GENERAL = "menuProfileGeneral.layout";
constexpr const char* EDB_NAME = "profiles/menuGeneral/edbName";
constexpr const char* EDB_SURNAME = "profiles/menuGeneral/edbSurname";
constexpr const char* EDB_NICKNAME = "profiles/menuGeneral/edbNickname";
constexpr const char* CMB_DISPLAY_NAME = "profiles/menuGeneral/cmbDisplayName";
constexpr const char* ERROR_INICIO = "Error starting PantallaGUI ";
// The country carrousel: x of its centre and distance of its centre from the panel's top.
constexpr float PAISES_X = 600.0f;
constexpr float PAISES_DESDE_ARRIBA = 250.0f;
// The neighbours of the chosen country are drawn as opaque as the carrousel allows: the list
// fades towards its ends by itself, and the nearest names stay readable on the dark ground.
constexpr float PAISES_OPACIDAD_VECINOS = 1.0f;
// The list's caption "Country": right-aligned, ending this far left of the flags, on the chosen
// country's line.
constexpr const char* TITULO_PAISES = "_1015_";
constexpr float TITULO_PAISES_ANCHO = 200.0f;
constexpr float TITULO_PAISES_ALTO = 30.0f;
constexpr float TITULO_PAISES_HUECO = 12.0f;
// The longest name a profile takes, bytes (the surname's bound; the nickname has its own).
constexpr std::size_t MAX_NOMBRE = Jugador::kMaxSurname;

// Throws instead of returning null, so the constructor stops at the first missing window, with its
// name in the message, and later code can use the boxes unchecked.
CEGUI::Window* buscar(CEGUI::Window* raiz, const char* nombre) {
    CEGUI::Window* w = raiz->getChildRecursive(nombre);
    if (!w) throw std::runtime_error(std::string("window ") + nombre + " missing");
    return w;
}

// A box's text as the player means it: trimmed, without control characters, cut at `maximo`
// bytes on a character boundary.
std::string limpiar(std::string texto, std::size_t maximo) {
    // Trimming and filtering come before the length check, so blanks at the ends and control
    // characters don't use up the allowed bytes. Bytes from 0x80 up are kept, as they belong to
    // UTF-8 characters.
    trimLine(texto);
    std::string limpio;
    for (const char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f) limpio += c;
    }
    if (limpio.size() > maximo) {
        // The cut moves back while the first byte to be dropped is a UTF-8 continuation byte. With
        // a maximum of 4, "abcé" has 5 bytes and byte 4 is the second half of "é", so the cut
        // moves to 3 and leaves "abc" rather than half a character.
        std::size_t fin = maximo;
        while (fin > 0 && (static_cast<unsigned char>(limpio[fin]) & 0xC0) == 0x80) --fin;
        limpio.resize(fin);
    }
    return limpio;
}

void ponerEditable(CEGUI::Window* box, bool editable) {
    if (auto* e = dynamic_cast<CEGUI::Editbox*>(box)) e->setReadOnly(!editable);
    box->setEnabled(editable);
}

}  // namespace

PanelProfileGeneral::PanelProfileGeneral(void* owner_, CEGUI::Window* host) : GUIPanel(owner_, host) {
    try {
        CEGUI::Window* raiz = cegui07::loadWindowLayout(LAYOUT_GENERAL);
        cegui07::addChildWindow(window, raiz);
        nameBox = buscar(window, EDB_NAME);
        surnameBox = buscar(window, EDB_SURNAME);
        nicknameBox = buscar(window, EDB_NICKNAME);
        displayNameBox = dynamic_cast<CEGUI::Combobox*>(buscar(window, CMB_DISPLAY_NAME));
        if (!displayNameBox) throw std::runtime_error(std::string(CMB_DISPLAY_NAME) + " is not a combobox");

        const std::string fuente = FontSelector::instance().getFont("default_complex_font");
        if (!fuente.empty()) {
            for (CEGUI::Window* w : {nameBox, surnameBox, nicknameBox, static_cast<CEGUI::Window*>(displayNameBox)})
                w->setFont(fuente);
        }
        setHandCursor(displayNameBox);
        if (CEGUI::Window* marco = cegui07::getParent(surnameBox)) cegui07::setProperty(marco, "ClientAreaColour", "08000000");
        for (CEGUI::Window* box : {nameBox, surnameBox, nicknameBox}) {
            // The display names are rebuilt on each key release and when a box loses the input
            // capture. The connections are kept because the handlers use this panel, and the
            // destructor must disconnect them before it is gone.
            for (const char* evento : {"InputCaptureLost", "KeyUp"}) {
                connections_.push_back(cegui07::subscribeEvent(box, evento, [this](const CEGUI::EventArgs&) {
                    refreshDisplayNames();
                    return true;
                }));
            }
        }
        tabOrder = std::make_unique<TabNavigation>();
        for (const char* nombre : {EDB_NAME, EDB_SURNAME, EDB_NICKNAME}) tabOrder->add(nombre);

        paises = std::make_shared<WdgCarrousel>(window, true);
        paises->rightCount = 8;
        paises->leftCount = 8;
        paises->layout();
        paises->minScale = 0.98f;
        paises->spacing = 3.0f;
        paises->maxSideAlpha = PAISES_OPACIDAD_VECINOS;
        paises->hideButtons();
        // The items follow the table's order. getValues reads an item's name as the country code,
        // and fill looks the player's nationality up by name.
        for (const Pais& pais : tablaPaises) paises->addItem(new WdgCarrouselItemPais(pais.codigo, pais.nombre));
        createChildWindow(countryCaption, "Felt9/StaticText", pixels(0, 0), window, TITULO_PAISES,
                          pixels(TITULO_PAISES_ANCHO, TITULO_PAISES_ALTO));
        cegui07::setProperty(countryCaption, "FrameEnabled", "False");
        cegui07::setProperty(countryCaption, "BackgroundEnabled", "False");
        cegui07::setProperty(countryCaption, "HorzFormatting", "RightAligned");
        colocarPaises();
    } catch (const CEGUI::Exception& error) {
        throw std::runtime_error(std::string(ERROR_INICIO) + error.getMessage().c_str() + "\n");
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(ERROR_INICIO) + error.what() + "\n");
    }
}

PanelProfileGeneral::~PanelProfileGeneral() {
    for (auto& connection : connections_) connection.disconnect();
    if (paises) paises->release();
}

void PanelProfileGeneral::colocarPaises() {
    // The carrousel is moved first because the caption is placed from its window's new position.
    // Only the pixel offsets are read, not the relative parts.
    paises->setPosition(PAISES_X, window->getPixelSize().d_height - PAISES_DESDE_ARRIBA, 0);
    if (!countryCaption || !paises->window) return;
    // The chosen country is drawn on the carrousel window's middle line, its flag at the left.
    const CEGUI::Sizef lista = paises->window->getPixelSize();
    const float izquierda = paises->window->getPosition().d_x.d_offset;
    const float medio = paises->window->getPosition().d_y.d_offset + lista.d_height / 2;
    // The caption's right edge ends 12 pixels left of the list: with the list at 400 it starts at
    // 188 and, being 200 wide, ends at 388. Half its height is taken off so that its middle meets
    // the chosen country's line.
    countryCaption->setPosition(
        pixels(izquierda - TITULO_PAISES_HUECO - TITULO_PAISES_ANCHO, medio - TITULO_PAISES_ALTO / 2));
}

void PanelProfileGeneral::resize(int width, int height) {
    GUIPanel::resize(width, height);
    colocarPaises();
}

void PanelProfileGeneral::draw() { paises->update(); }

// With a player the name boxes are filled but can't be edited, and `locked` decides only about the
// display name and the country. Without a player everything is enabled for entering a new one,
// whatever `locked` says.
void PanelProfileGeneral::fill(bool locked, const Jugador* jugador) {
    hasPlayer = jugador != nullptr;
    if (jugador) {
        for (CEGUI::Window* box : {nameBox, surnameBox, nicknameBox}) ponerEditable(box, false);
        cegui07::setText(nameBox, jugador->getNombre());
        cegui07::setText(surnameBox, jugador->getSurname());
        cegui07::setText(nicknameBox, jugador->getNickname());
        displayNameBox->setEnabled(!locked);
        // The boxes must be filled before this call, since the list is built from their text and
        // not from the player.
        refreshDisplayNames();
        const std::int32_t modo = jugador->getNameDisplayMode();
        // A stored mode outside the list is ignored and the selection made by refreshDisplayNames
        // stays. The negative check comes first because the cast would turn -1 into a huge index.
        if (modo >= 0 && static_cast<std::size_t>(modo) < displayNameBox->getItemCount()) {
            displayNameBox->setItemSelectState(static_cast<std::size_t>(modo), true);
            displayNameBox->setText(displayNameBox->getListboxItemFromIndex(static_cast<std::size_t>(modo))->getText());
        }
        std::string pais = jugador->getNationality();
        // Lower case here and in getValues keeps the code in one form whichever way it was stored.
        std::transform(pais.begin(), pais.end(), pais.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        paises->selectByName(pais, false);
        paises->setEnabled(!locked);
    } else {
        for (CEGUI::Window* box : {nameBox, surnameBox, nicknameBox}) {
            cegui07::setText(box, "");
            ponerEditable(box, true);
        }
        displayNameBox->setEnabled(true);
        displayNameBox->resetList();
        displayNameBox->setText("");
        paises->setEnabled(true);
    }
}

GeneralValues PanelProfileGeneral::getValues() const {
    GeneralValues v;
    v.name = limpiar(cegui07::getText(nameBox), MAX_NOMBRE);
    v.surname = limpiar(cegui07::getText(surnameBox), Jugador::kMaxSurname);
    v.nickname = limpiar(cegui07::getText(nicknameBox), Jugador::kMaxNickname);
    if (!paises->items.empty()) {
        v.countryCode = paises->items[static_cast<std::size_t>(paises->selected)]->name;
        std::transform(v.countryCode.begin(), v.countryCode.end(), v.countryCode.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    const CEGUI::ListboxItem* elegido = displayNameBox->getSelectedItem();
    // The list index is the mode number. With nothing selected, as after fill has emptied the list
    // for a new player, mode 2 is returned.
    v.nameDisplayMode = elegido ? static_cast<std::int32_t>(displayNameBox->getItemIndex(elegido)) : 2;
    return v;
}

void PanelProfileGeneral::refreshDisplayNames() {
    const CEGUI::ListboxItem* antes = displayNameBox->getSelectedItem();
    // The index is taken before the list is reset, because the item pointer can't be relied on
    // afterwards. It carries the chosen mode over to the rebuilt list; with no earlier choice mode
    // 0 is selected.
    const std::size_t indice = antes ? displayNameBox->getItemIndex(antes) : 0;
    displayNameBox->resetList();
    const std::string nombre = cegui07::getText(nameBox);
    const std::string apellido = cegui07::getText(surnameBox);
    const std::string apodo = cegui07::getText(nicknameBox);
    // The three modes are added in ascending order, which makes an item's index equal to its mode;
    // fill and getValues both depend on it.
    for (std::int32_t modo = 0; modo < 3; ++modo)
        displayNameBox->addItem(new MyListBoxTextItem(formatearNombreJugador(modo, nombre, apellido, apodo), nullptr, false));
    displayNameBox->setItemSelectState(indice, true);
    displayNameBox->setText(displayNameBox->getListboxItemFromIndex(indice)->getText());
    fitComboboxHeight(displayNameBox, 0, 1000000);
}
