/*
 * Builds the two tabs once in the constructor and then moves values between three places: the
 * player, the widgets and two control schemes held in memory. Key edits go into `working` while
 * `reference` keeps the scheme that revert returns to; the ten settings have no such copy and live
 * in their carrousels until `getValues` converts them back. Rebinding takes two events: a click on
 * a key window marks its row as capturing, and a later click or key press reaches
 * `assignCapturedCode`, which accepts, refuses or cancels. The player pointer has to be set before
 * `loadFromPlayer`, and `hide` drops it again.
 */
#include "screens/PanelProfileControls.h"

#include <CEGUI/CEGUI.h>

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "foundation/KeyDisplayName.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIMessageBox.h"
#include "gui/OptionsLayout.h"
#include "gui/WdgCarrouselBool.h"
#include "gui/WdgCarrouselDecimal.h"
#include "gui/WdgCarrouselInt.h"
#include "gui/WdgCarrouselStepbar.h"
#include "gui/WidgetBuilder.h"
#include "platform/WindowMessages.h"
#include "players/Jugador.h"
#include "screens/FormsPerfilControles.h"

namespace {

// The label numbers of the 23 binding rows, in action order.
constexpr int ETIQUETAS[ControlsProfile::NUM_ACCIONES] = {172, 173, 174, 175, 176, 177, 178, 179,
                                                          180, 181, 182, 183, 184, 185, 186, 187,
                                                          188, 269, 270, 271, 336, 341, 353};
constexpr int TEXT_CAPTURING = 306;
constexpr int TEXT_REFUSED = 307;
// The first of three consecutive text numbers: radio button i takes 190 + i, so the last one shows
// text 192.
constexpr int TEXT_AXIS_FIRST = 190;

// The key texts on the panel's dark ground, dimmed while the pointer is elsewhere: each colour
// keeps a contrast of at least 4.5:1 with the ground at the resting alpha too (a darker grey or
// a pure red at 0.6 read at about 2:1).
constexpr const char* GRIS = "FFD9D9D9";
constexpr const char* AMARILLO = "FFFFFF00";
constexpr const char* VERDE = "FF00FF00";
constexpr const char* ROJO = "FFFF7070";
constexpr float ALFA_REPOSO = 0.8f;
constexpr float ALFA_ENCIMA = 1.0f;

// Keyboard and mouse codes share one numbering in `teclas`, that of the Windows virtual keys, so a
// binding is a single integer whichever device it came from.
constexpr std::int32_t ESCAPE = 27;
constexpr std::int32_t SIN_TECLA = 0;  // an unbound action
constexpr std::int32_t BOTON_IZQUIERDO = 1;
constexpr std::int32_t BOTON_DERECHO = 2;
constexpr std::int32_t BOTON_CENTRAL = 4;

// Rows start 22 pixels apart and are 20 high, which leaves a gap of 2 between frames.
constexpr float FILA_PASO = 22.0f;
constexpr float FILA_ALTO = 20.0f;
constexpr float BARRA_X = 100.0f;
constexpr float BOTONES_MARGEN = 20.0f;
// Negative because turning the wheel up gives a positive amount and must lower the scroll
// position. The position is a fraction of the content, so a wheel amount of 1 moves it by a
// hundredth.
constexpr float RUEDA_PASO = -0.01f;

// The settings' steps and ranges.
constexpr int PASOS = 100;
// A bar holds a fraction f from 0 to 1 and the real value is base + f * range: the swing runs from
// 0.25 to 2.0, the factor below from 0.2 to 1.0. `readSettingsFromPlayer` and `getValues` apply
// the two directions, so both depend on these pairs.
constexpr double SWING_BASE = 0.25, SWING_RANGO = 1.75;
constexpr double RETROCESO_BASE = 0.2, RETROCESO_RANGO = 0.8;
constexpr int MUESTREO_MIN = 1, MUESTREO_MAX = 50;
constexpr int ACUMULADO_MIN = 4, ACUMULADO_MAX = 250;
constexpr int DISTANCIA_MIN = 2, DISTANCIA_MAX = 59;  // thousandths of a metre
constexpr double ELEVACION_PASO = 0.1, ELEVACION_MAX = 8.0;
// The degree suffix of the elevation (the ordinal indicator, as the game has always shown it).
constexpr const char* GRADOS = "\xC2\xBA";

// The defaults of the settings.
constexpr double YSENS_DEFECTO = 0.4, SWING_DEFECTO = 0.25, RETROCESO_DEFECTO = 0.98;
// The first two defaults already satisfy the rule of `onSelectionChanged`: 4 * 10 is 40, not above
// 50. Keep that true when changing either.
constexpr int MUESTREO_DEFECTO = 10, ACUMULADO_DEFECTO = 50, DISTANCIA_DEFECTO = 3;
constexpr double ELEVACION_DEFECTO = 1.5;

// CEGUI's colour property names the four corners separately; giving them the same colour makes the
// text plain instead of a gradient.
std::string colores(const char* c) {
    return std::string("tl:") + c + " tr:" + c + " bl:" + c + " br:" + c;
}

// The cast to utf8 makes CEGUI decode the bytes as UTF-8; as plain chars, an accented letter would
// count as two characters and the width would be wrong. Without a font the width is 0.
float anchoTexto(const CEGUI::Window* ventana, const std::string& texto) {
    const CEGUI::Font* fuente = ventana->getFont();
    return fuente ? fuente->getTextExtent(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(texto.c_str()))) : 0.0f;
}

// Turns a text number into the caption key used across the panel, for example 172 into "_172_".
// Sixteen bytes hold even the longest int with both underscores.
std::string etiqueta(int numero) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "_%d_", numero);
    return texto;
}

// Step 25 of 100 gives 0.25. The division relies on the bar having been made with PASOS steps,
// which `barra` ensures.
float fraccion(const WdgCarrouselStepbar& c) { return static_cast<float>(c.selected) / static_cast<float>(PASOS); }

std::unique_ptr<WdgCarrouselStepbar> barra(CEGUI::Window* padre) { return std::make_unique<WdgCarrouselStepbar>(padre, PASOS); }

}  // namespace

// The numbered steps depend on each other: the wheel handlers of step 7 reach just the windows
// that exist by then, and the final layout needs the settings rows and their bar.
PanelProfileControls::PanelProfileControls(void* owner_, CEGUI::Window* host) : PanelFilasOpciones(owner_, host) {
    // 1. The tab control, the settings tab first.
    tabs = static_cast<CEGUI::TabControl*>(cegui07::createWindow("Felt9/TabControl", ""));
    cegui07::addChildWindow(window, tabs);
    tabs->setPosition(pixels(0, 20));
    cegui07::setSize(tabs, {CEGUI::UDim(1, 0), CEGUI::UDim(1, -20)});
    if (!fontSuiGeneris14.empty()) tabs->setFont(fontSuiGeneris14);
    for (auto [tab, caption] : {std::pair{&tabSettings, "_334_"}, std::pair{&tabBindings, "_333_"}}) {
        *tab = cegui07::createWindow("DefaultWindow", "");
        cegui07::setSize(*tab, {CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)});
        cegui07::setText(*tab, caption);
        tabs->addTab(*tab);
    }

    // 2. The bindings tab's bar: load, save, revert.
    CEGUI::Window* soporte = nullptr;
    createChildWindow(soporte, "DefaultWindow", pixels(0, 15), tabBindings, nullptr,
                      {CEGUI::UDim(0.9f, 0), CEGUI::UDim(0, 60)});
    topBar = cegui07::createWindow("GUIBotonera", "");
    cegui07::addChildWindow(soporte, topBar);
    topBar->setPosition(pixels(250, 0));
    cegui07::setSize(topBar, pixels(300, 30));
    // The second number is a starting x. With widths 50, 120 and 50 these positions overlap, so
    // they serve to give the left-to-right order that `relayoutTopButtons` sorts by before it
    // spaces the buttons out.
    const std::pair<const char*, float> botones[] = {{"_196_", 0}, {"_197_", 40}, {"_198_", 60}};
    for (std::size_t i = 0; i < 3; ++i) {
        createChildWindow(topButtons[i], "Felt9/TextButton", pixels(botones[i].second, 0), topBar, botones[i].first,
                          pixels(i == 1 ? 120.0f : 50.0f, 30));
        if (!fontSuiGeneris14.empty()) topButtons[i]->setFont(fontSuiGeneris14);
        // A new caption can change a button's width, so the whole bar is spaced again.
        cegui07::subscribeEvent(topButtons[i], cegui07::EventTextChanged, [this](const CEGUI::EventArgs&) {
            relayoutTopButtons();
            return true;
        });
    }
    cegui07::subscribeEvent(topButtons[0], cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) {
        boost::property_tree::ptree sinOpciones;
        GUIMessageBox::showContent(loadForm.get(), sinOpciones);
        return true;
    });
    cegui07::subscribeEvent(topButtons[1], cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) {
        saveForm->show(nullptr);
        return true;
    });
    cegui07::subscribeEvent(topButtons[2], cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) {
        // `reference` is not touched by loading or saving a scheme, so this also undoes a load
        // made since the panel was filled.
        showBindings(reference);
        return true;
    });

    // 3. The scrolling pane and its list window.
    CEGUI::Window* panel = nullptr;
    createChildWindow(panel, "Felt9/ScrollablePane", pixels(0, 50), tabBindings, nullptr,
                      {CEGUI::UDim(1, 0), CEGUI::UDim(1, -70)});
    pane = static_cast<CEGUI::ScrollablePane*>(panel);
    // The scrollable area follows the extent of its children, so the list window and the axis
    // window decide how far the pane scrolls.
    pane->setContentPaneAutoSized(true);
    lista = cegui07::createWindow("DefaultWindow", "");
    pane->addChild(lista);

    // 4. The 23 rows.
    for (int i = 0; i < ControlsProfile::NUM_ACCIONES; ++i) {
        CEGUI::Window* marco = nullptr;
        createChildWindow(marco, "Felt9/FrameWindow", pixels(0, FILA_PASO * static_cast<float>(i)), lista, nullptr,
                          pixels(500, FILA_ALTO));
        cegui07::setProperty(marco, "ClientAreaColour", "10000000");
        Fila fila;
        fila.accion = i;
        const std::string caption = etiqueta(ETIQUETAS[i]);
        createChildWindow(fila.label, "Felt9/StaticText", pixels(5, 0), marco, caption.c_str(),
                          {CEGUI::UDim(0, 260), CEGUI::UDim(1, 0)});
        createChildWindow(fila.key, "Felt9/StaticText", pixels(230, 0), marco, nullptr,
                          {CEGUI::UDim(0, 220), CEGUI::UDim(1, 0)});
        for (CEGUI::Window* w : {fila.label, fila.key}) cegui07::setProperty(w, "BackgroundEnabled", "false");
        // A longer caption in one row can widen the column for all of them, so the handler refits
        // every row and not just its own.
        cegui07::subscribeEvent(fila.label, cegui07::EventTextChanged, [this](const CEGUI::EventArgs&) {
            return fitBindingColumns();
        });
        cegui07::subscribeEvent(fila.key, cegui07::EventMouseClick,
                                [this](const CEGUI::EventArgs& args) { return onKeyClick(args); });
        // CEGUI sends key events to the active window, which is why `onKeyClick` activates the key
        // window when capture starts.
        cegui07::subscribeEvent(fila.key, cegui07::EventKeyDown,
                                [this](const CEGUI::EventArgs& args) { return onKeyDown(args); });
        cegui07::subscribeEvent(fila.key, cegui07::EventMouseEnters, [](const CEGUI::EventArgs& args) {
            cegui07::eventWindow(args)->setAlpha(ALFA_ENCIMA);
            return true;
        });
        cegui07::subscribeEvent(fila.key, cegui07::EventMouseLeaves, [](const CEGUI::EventArgs& args) {
            cegui07::eventWindow(args)->setAlpha(ALFA_REPOSO);
            return true;
        });
        // The vector may move its elements while it grows, so the handlers above capture no
        // pointer to a row; `filaDe` finds it again from the window.
        filasTeclas.push_back(fila);
    }
    // 5. The list window.
    lista->setPosition(pixels(40, 20));
    // 23 rows of 22 pixels plus 30 spare give a height of 536.
    cegui07::setSize(lista, pixels(510, FILA_PASO * static_cast<float>(ControlsProfile::NUM_ACCIONES) + 30));

    // 6. The vertical axis.
    CEGUI::Window* eje = nullptr;
    // The list ends at x = 550 (40 + 510), so the axis column starts 10 pixels to its right.
    createChildWindow(eje, "DefaultWindow", pixels(560, 40), nullptr, nullptr, {CEGUI::UDim(0, 350), CEGUI::UDim(1, -40)});
    pane->addChild(eje);
    CEGUI::Window* titulo = nullptr;
    createChildWindow(titulo, "Felt9/StaticText", pixels(0, 0), eje, "_189_", pixels(250, 20));
    for (std::size_t i = 0; i < ejeY.size(); ++i) {
        CEGUI::Window* radio = nullptr;
        const std::string texto = uiDictionary.getText(TEXT_AXIS_FIRST + static_cast<int>(i));
        createChildWindow(radio, "Felt9/RadioButton", pixels(5, 25.0f * static_cast<float>(i + 1)), eje, texto.c_str(),
                          pixels(250, 20));
        if (!fontSuiGeneris14.empty()) radio->setFont(fontSuiGeneris14);
        ejeY[i] = static_cast<CEGUI::RadioButton*>(radio);
        cegui07::subscribeEvent(radio, "SelectStateChanged", [this, i](const CEGUI::EventArgs&) {
            // The button that loses the selection fires this event too; the test lets just the
            // newly selected one write its index.
            if (ejeY[i]->isSelected()) working.Y_AXIS = static_cast<std::int32_t>(i);
            return true;
        });
    }

    // 7. The wheel scrolls the pane wherever the pointer is inside it.
    std::deque<CEGUI::Window*> pendientes{pane};
    // A breadth-first walk over the pane and its descendants. The wheel event goes to the window
    // under the pointer, so a handler on the pane alone could miss it over a row. Windows added
    // after this loop get no handler.
    while (!pendientes.empty()) {
        CEGUI::Window* w = pendientes.front();
        pendientes.pop_front();
        cegui07::subscribeEvent(w, cegui07::EventMouseWheel, [this](const CEGUI::EventArgs& args) {
            pane->setVerticalScrollPosition(pane->getVerticalScrollPosition() +
                                            RUEDA_PASO * cegui07::mouseEventInfo(args).wheel);
            return true;
        });
        for (std::size_t k = 0; k < w->getChildCount(); ++k) pendientes.push_back(w->getChildAtIdx(k));
    }

    // 8. The forms.
    loadForm = std::make_unique<FormControlsProfileLoad>(nullptr, nullptr);
    loadForm->setLoadCallback([this](CEGUI::ListboxItem* item) {
        // The list item carries the file path as its user data. Without an item or a path nothing
        // is loaded and the current bindings are simply drawn again.
        if (const auto* ruta = static_cast<const std::wstring*>(item ? item->getUserData() : nullptr))
            working.loadFile(*ruta);
        showBindings(working);
    });
    saveForm = std::make_unique<FormControlsProfileSave>(nullptr, nullptr);
    saveForm->setSaveCallback([this](const std::string& nombre) { return saveProfileAs(nombre); });

    // 9. The settings rows.
    cegui07::addChildWindow(tabSettings, filas->container);
    filas->container->setPosition(pixels(80, 50));
    // Only the width changes, to the tab's width less 50 pixels; the height stays as the rows set
    // it.
    cegui07::setSize(filas->container, {CEGUI::UDim(1, -50), filas->container->getSize().d_height});
    // Each carrousel is handed over to `agregarFila`; the members keep plain pointers for reading
    // and setting values and must not delete them.
    Ysens = agregarFila("_226_", barra(window));
    maxBackSwing = agregarFila("_328_", barra(window));
    backStrokeSpeedFactor = agregarFila("_338_", barra(window));
    shotSampling = agregarFila("_339_", std::make_unique<WdgCarrouselInt>(window, MUESTREO_MIN, MUESTREO_MAX));
    shotSpeedAccum = agregarFila("_340_", std::make_unique<WdgCarrouselInt>(window, ACUMULADO_MIN, ACUMULADO_MAX));
    resetCue = agregarFila("_332_", std::make_unique<WdgCarrouselBool>(window));
    distTipCueball = agregarFila("_368_", std::make_unique<WdgCarrouselInt>(window, DISTANCIA_MIN, DISTANCIA_MAX));
    initialCueElevation =
        agregarFila("_451_", std::make_unique<WdgCarrouselDecimal>(window, ELEVACION_PASO, GRADOS, 0.0, ELEVACION_MAX));
    invert_x = agregarFila("_169_", std::make_unique<WdgCarrouselBool>(window));
    invert_y = agregarFila("_170_", std::make_unique<WdgCarrouselBool>(window));
    for (auto& c : carrouseles) {
        c->refreshItems(200, 20, 0);
        c->setButtonGap(270);
    }
    filas->layout();
    // These two settings limit each other, so the panel listens to them and to no other row.
    shotSampling->addListener(this);
    shotSpeedAccum->addListener(this);

    // 10. The settings bar.
    settingsBar = crearBotoneraValores(tabSettings, [this] { resetSettings(); }, [this] { readSettingsFromPlayer(); },
                                       botonDefecto, botonJugador);
    // 11.
    layoutTabs();
}

// Defined here, where the two form classes are complete: the header only declares them, and their
// unique_ptr members could not be destroyed there.
PanelProfileControls::~PanelProfileControls() = default;

// ---- bindings ------------------------------------------------------------------------------------

void PanelProfileControls::pintar(const Fila& fila, const std::string& texto, const char* colour) {
    cegui07::setText(fila.key, texto);
    cegui07::setProperty(fila.key, "TextColours", colores(colour));
}

// The pointer leads into `filasTeclas` and holds until that vector changes; null means the window
// is no row's key.
PanelProfileControls::Fila* PanelProfileControls::filaDe(const CEGUI::Window* key) {
    for (Fila& f : filasTeclas)
        if (f.key == key) return &f;
    return nullptr;
}

// Opening, defaults, loading and reverting all pass through here, so a scheme is replaced as a
// whole. Repainting in grey also removes the green, red or yellow left by earlier captures.
void PanelProfileControls::showBindings(const ControlsProfile& perfil) {
    working = perfil;
    for (const Fila& f : filasTeclas) {
        pintar(f, getKeyDisplayName(static_cast<unsigned>(working.teclas[static_cast<std::size_t>(f.accion)])), GRIS);
        f.key->setAlpha(ALFA_REPOSO);
    }
    // At most one button ends up selected; an axis value outside the three modes leaves them all
    // clear.
    for (std::size_t i = 0; i < ejeY.size(); ++i) ejeY[i]->setSelected(static_cast<std::int32_t>(i) == working.Y_AXIS);
    // Selecting fires the handlers, which set the axis again; a value outside 0 … 2 stays.
    working.Y_AXIS = perfil.Y_AXIS;
}

// The same click has two meanings. Outside capture, a left click only starts it; during capture,
// the button itself is the new binding, so a left click followed by a middle click binds code 4. A
// click on another row's key is turned down by `assignCapturedCode` and capture stays with its
// row.
bool PanelProfileControls::onKeyClick(const CEGUI::EventArgs& args) {
    CEGUI::Window* ventana = cegui07::eventWindow(args);
    Fila* fila = filaDe(ventana);
    if (!fila) return false;
    const cegui07::MouseButton boton = cegui07::mouseEventButton(args);
    if (!capturing) {
        if (boton != cegui07::MouseButton::Left) return true;
        // Subtracting the start of the vector gives the row's index, which stays valid where a
        // pointer might not.
        capturaFila = static_cast<std::size_t>(fila - filasTeclas.data());
        capturing = true;
        pintar(*fila, uiDictionary.getText(TEXT_CAPTURING), AMARILLO);
        ventana->activate();
        return true;
    }
    const std::int32_t code = boton == cegui07::MouseButton::Left     ? BOTON_IZQUIERDO
                              : boton == cegui07::MouseButton::Middle ? BOTON_CENTRAL
                                                                      : BOTON_DERECHO;
    assignCapturedCode(ventana, code);
    return true;
}

// The event carries a keyboard scan code, while bindings store virtual keys, so it is translated
// first. Outside capture the result is false and the key press counts as unhandled.
bool PanelProfileControls::onKeyDown(const CEGUI::EventArgs& args) {
    return assignCapturedCode(cegui07::eventWindow(args),
                              platform::virtualKeyOfScanCode(cegui07::keyEventScanCode(args)));
}

bool PanelProfileControls::assignCapturedCode(CEGUI::Window* ventana, std::int32_t code) {
    if (!capturing || capturaFila >= filasTeclas.size() || ventana != filasTeclas[capturaFila].key) return false;
    Fila& fila = filasTeclas[capturaFila];
    // Tested before the name lookup so that Escape can never become a binding. `working` has not
    // been changed yet, so the old key name can be read back from it.
    if (code == ESCAPE) {
        pintar(fila, getKeyDisplayName(static_cast<unsigned>(working.teclas[static_cast<std::size_t>(fila.accion)])),
               GRIS);
        capturing = false;
        return true;
    }
    const std::string nombre = getKeyDisplayName(static_cast<unsigned>(code));
    const auto rechazar = [&] { pintar(fila, uiDictionary.getText(TEXT_REFUSED), ROJO); };
    // Code 0 means no key at all and is ignored without a message; any other nameless code is
    // refused. Capture stays on in both cases, so the user can try again.
    if (nombre.empty()) {
        if (code != 0) rechazar();
        return true;
    }
    for (int i = 0; i < ControlsProfile::NUM_ACCIONES; ++i) {
        if (working.teclas[static_cast<std::size_t>(i)] != code) continue;
        // This comes before the test for the row's own action, so the key held by the help action
        // is refused in every row.
        if (i == ControlsProfile::CT_HELP) {
            rechazar();
            return true;
        }
        if (i == fila.accion) continue;
        // Taken by another row: that row is left without a key.
        for (const Fila& otra : filasTeclas)
            if (otra.accion == i) cegui07::setText(otra.key, "");
        // Example: action 3 holds 65 and action 5 is being captured. Entry 3 becomes 0 here and
        // entry 5 receives 65 below. No entry holds the code after this loop, so the search can
        // stop.
        for (std::int32_t& tecla : working.teclas)
            if (tecla == code) tecla = SIN_TECLA;
        break;
    }
    pintar(fila, nombre, VERDE);
    // The one place where a captured code enters the profile; every refusal and the cancel return
    // earlier and leave the row's old key in place.
    working.teclas[static_cast<std::size_t>(fila.accion)] = code;
    capturing = false;
    return true;
}

bool PanelProfileControls::fitBindingColumns() {
    // `front()` on an empty vector is undefined, so this test has to come first.
    if (filasTeclas.empty()) return true;
    const CEGUI::Window* primera = filasTeclas.front().key;
    // The key column starts from the two messages shown during capture, so it has room for them
    // even when all key names are short.
    float anchoTecla = std::max(anchoTexto(primera, uiDictionary.getText(TEXT_REFUSED)),
                                anchoTexto(primera, uiDictionary.getText(TEXT_CAPTURING)));
    float anchoEtiqueta = 0;
    for (const Fila& f : filasTeclas) {
        anchoEtiqueta = std::max(anchoEtiqueta, cegui07::renderedTextExtent(f.label).width);
        anchoTecla = std::max(anchoTecla, cegui07::renderedTextExtent(f.key).width);
        cegui07::setSize(f.label, {CEGUI::UDim(0, anchoEtiqueta), CEGUI::UDim(1, 0)});
        cegui07::setSize(f.key, {CEGUI::UDim(0, anchoTecla), CEGUI::UDim(1, 0)});
    }
    // A second pass, because the final widths are known only after all rows were measured. With
    // labels 180 wide and keys 150, each frame is 350 wide and its key starts at x = 190, leaving
    // 10 pixels on either side of the key.
    for (const Fila& f : filasTeclas) {
        if (CEGUI::Window* marco = cegui07::getParent(f.label))
            cegui07::setSize(marco, pixels(anchoEtiqueta + 20 + anchoTecla, FILA_ALTO));
        f.key->setXPosition(CEGUI::UDim(0, anchoEtiqueta + 10));
    }
    return true;
}

void PanelProfileControls::relayoutTopButtons() {
    std::vector<CEGUI::Window*> botones;
    for (std::size_t i = 0; i < topBar->getChildCount(); ++i) {
        CEGUI::Window* w = topBar->getChildAtIdx(i);
        if (cegui07::testClassName(w, "PushButton")) botones.push_back(w);
    }
    // Screen positions decide the order, not the order of creation, and they are read before any
    // button moves. Equal positions keep their child order.
    std::stable_sort(botones.begin(), botones.end(), [](const CEGUI::Window* a, const CEGUI::Window* b) {
        return cegui07::windowToScreen(a, pixels(0, 0)).d_x < cegui07::windowToScreen(b, pixels(0, 0)).d_x;
    });
    // Widths of 50, 120 and 50 give x = 20, 90 and 230, and the bar becomes 280 wide, ending at
    // the last button's right edge. With no buttons its width is 0.
    float x = BOTONES_MARGEN;
    float derecha = 0;
    for (CEGUI::Window* b : botones) {
        b->setXPosition(CEGUI::UDim(0, x));
        derecha = x + b->getPixelSize().d_width;
        x = derecha + BOTONES_MARGEN;
    }
    topBar->setWidth(CEGUI::UDim(0, derecha));
}

// Writes the edited bindings, not the reference, which stays as it was: reverting after a save
// still returns to the earlier scheme.
bool PanelProfileControls::saveProfileAs(const std::string& nombre) {
    return guardarPerfilControles(ControlsProfile::carpetaControles(), nombre, working);
}

void PanelProfileControls::loadFromPlayer() {
    // Without a player both the bindings and the settings keep what they show.
    if (!jugador) return;
    reference = jugador->preferencias().controles;
    showBindings(reference);
    readSettingsFromPlayer();
}

void PanelProfileControls::loadDefaults() {
    reference.loadDefault();
    showBindings(reference);
    resetSettings();
}

// ---- settings ------------------------------------------------------------------------------------

void PanelProfileControls::resetSettings() {
    // The three bars take a fraction of their range, not the real value: 0.25 for the swing stands
    // for 0.25 + 0.25 * 1.75 = 0.6875.
    elegirPaso(*Ysens, YSENS_DEFECTO);
    elegirPaso(*maxBackSwing, SWING_DEFECTO);
    elegirPaso(*backStrokeSpeedFactor, RETROCESO_DEFECTO);
    shotSampling->setValue(MUESTREO_DEFECTO);
    shotSpeedAccum->setValue(ACUMULADO_DEFECTO);
    resetCue->setValue(true);
    distTipCueball->setValue(DISTANCIA_DEFECTO);
    initialCueElevation->setValue(ELEVACION_DEFECTO);
    invert_x->setValue(false);
    invert_y->setValue(true);
}

void PanelProfileControls::readSettingsFromPlayer() {
    if (!jugador) {
        resetSettings();
        return;
    }
    const PreferenciasJugador& p = jugador->preferencias();
    elegirPaso(*Ysens, p.Ysens);
    // The inverse of the formula in `getValues`: 0.6875 gives 0.4375 / 1.75 = 0.25. Clamping sends
    // a stored value outside 0.25 to 2.0 to the nearest end of the bar.
    elegirPaso(*maxBackSwing, std::clamp((p.maxBackSwing - SWING_BASE) / SWING_RANGO, 0.0, 1.0));
    elegirPaso(*backStrokeSpeedFactor, (p.backStrokeSpeedFactor - RETROCESO_BASE) / RETROCESO_RANGO);
    shotSampling->setValue(static_cast<int>(p.shotSampling));
    shotSpeedAccum->setValue(static_cast<int>(p.shotSpeedAccum));
    resetCue->setValue(p.resetCue);
    // The player keeps this distance in metres and the row counts thousandths; `getValues`
    // multiplies by 0.001 on the way back.
    distTipCueball->setValue(parteEntera(jugador->getDistTipCueball() * 1000.0));
    initialCueElevation->setValue(p.initialCueElevation);
    invert_x->setValue(p.invert_x);
    invert_y->setValue(p.invert_y);
}

ControlsPanelValues PanelProfileControls::getValues() const {
    ControlsPanelValues v;
    v.controles = working;
    // A yes/no row has yes as its first item, so index 0 means true, here and for `resetCue`.
    v.invert_x = invert_x->selected == 0;
    v.invert_y = invert_y->selected == 0;
    v.Ysens = fraccion(*Ysens);
    // Results come in whole steps: one step of the bar is 0.0175 for the swing and 0.008 for the
    // factor below.
    v.maxBackSwing = static_cast<float>(fraccion(*maxBackSwing) * SWING_RANGO + SWING_BASE);
    v.backStrokeSpeedFactor = static_cast<float>(fraccion(*backStrokeSpeedFactor) * RETROCESO_RANGO + RETROCESO_BASE);
    // The index counts from the row's minimum: index 9 in a row starting at 1 is the value 10.
    v.shotSampling = shotSampling->minValue + shotSampling->selected;
    v.shotSpeedAccum = shotSpeedAccum->minValue + shotSpeedAccum->selected;
    v.distTipCueball = static_cast<float>(distTipCueball->minValue + distTipCueball->selected) * 0.001f;
    // This range starts at 0, so no minimum is added: index 15 is 1.5 degrees.
    v.initialCueElevation = static_cast<float>(initialCueElevation->selected * ELEVACION_PASO);
    v.resetCue = resetCue->selected == 0;
    return v;
}

void PanelProfileControls::onSelectionChanged(WdgCarrousel* carrousel) {
    // The row the user changed wins and the other gives way. Raising the sampling to 20 with 50
    // accumulated lifts the latter to 80; lowering the accumulated value to 30 with a sampling of
    // 10 cuts that to 7, since 7.5 is truncated and 4 * 7 still fits. Both results stay in range:
    // at most 4 * 50 = 200, at least 0.25 * 4 = 1.
    const int muestreo = shotSampling->minValue + shotSampling->selected;
    const int acumulado = shotSpeedAccum->minValue + shotSpeedAccum->selected;
    if (carrousel == shotSampling)
        shotSpeedAccum->setValue(std::max(acumulado, static_cast<int>(4.0 * muestreo)));
    else if (carrousel == shotSpeedAccum)
        shotSampling->setValue(std::min(muestreo, static_cast<int>(0.25 * acumulado)));
}

// ---- panel ---------------------------------------------------------------------------------------

void PanelProfileControls::layoutTabs() {
    cegui07::setSize(tabs, {CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)});
    for (CEGUI::Window* tab : {tabSettings, tabBindings}) cegui07::setSize(tab, {CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)});
    // The rows are laid out first because the bar's position is taken from their resulting pixel
    // height: with the container at y = 50 and 250 high, the bar lands at y = 300.
    filas->layout();
    settingsBar->setPosition(
        pixels(BARRA_X, filas->container->getPosition().d_y.d_offset + filas->container->getPixelSize().d_height));
}

void PanelProfileControls::hide() {
    PanelFilasOpciones::hide();
    // The player is not owned, so only the pointer is dropped. Until it is set again,
    // `loadFromPlayer` does nothing and `readSettingsFromPlayer` falls back to the defaults.
    jugador = nullptr;
}

void PanelProfileControls::resize(int width, int height) {
    // The base class resizes the panel first, so that the tab layout measures the new size.
    PanelFilasOpciones::resize(width, height);
    layoutTabs();
}
