#include "screens/PanelReglas.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content/CatalogosContenido.h"
#include "foundation/TextUtils.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/MyListBoxTextItem.h"
#include "gui/WdgButtonFlash.h"
#include "gui/WidgetBuilder.h"
#include "rules/OpcionReglaBillar.h"
#include "rules/ReglasBillar.h"
#include "rules/RestriccionesPartida.h"

namespace {

// The break policies (text number, value) in display order.
constexpr std::pair<int, std::uint32_t> POLITICAS_SAQUE[] = {{27, 0}, {28, 1}, {29, 2}, {323, 3}, {324, 4}};
constexpr std::pair<int, std::uint32_t> SAQUES_INICIALES[] = {{243, 2}, {244, 3}, {245, 0}, {246, 1}};

// Upper limit of games and sets when the rules set none.
constexpr double SIN_LIMITE = 10000.0;
// The help tooltips: type, font, hover time, largest size and text width.
constexpr const char* TOOLTIP = "Felt9/Tooltip";
constexpr float TOOLTIP_HOVER = 0.2f;
constexpr float TOOLTIP_ANCHO = 400.0f;
constexpr float TOOLTIP_ALTO_MAX = 20000.0f;
// Option rows: spinner size, label start, checkbox and group combobox heights.
constexpr float SPINNER_W = 65.0f;
constexpr float SPINNER_H = 26.0f;
constexpr float LABEL_X = 70.0f;
constexpr float CHECKBOX_H = 40.0f;
constexpr float GRUPO_H = 120.0f;

CEGUI::UVector2 rel(float sx, float ox, float sy, float oy) { return {CEGUI::UDim(sx, ox), CEGUI::UDim(sy, oy)}; }

template <class T>
T* crear(const char* tipo, CEGUI::Window* padre, const char* texto, const CEGUI::UVector2& pos, const CEGUI::UVector2& tam) {
    CEGUI::Window* w = nullptr;
    createChildWindow(w, tipo, pos, padre, texto, tam);
    return static_cast<T*>(w);
}

CEGUI::Spinner* crearSpinner(CEGUI::Window* padre, const CEGUI::UVector2& pos, double minimo, double maximo, double valor) {
    auto* s = crear<CEGUI::Spinner>("Felt9/Spinner", padre, nullptr, pos, pixels(SPINNER_W, SPINNER_H));
    s->setStepSize(1.0);
    s->setMaximumValue(maximo);
    s->setMinimumValue(minimo);
    s->setCurrentValue(valor);
    return s;
}

CEGUI::ListboxItem* itemElegido(const CEGUI::Combobox* lista) { return lista ? lista->getSelectedItem() : nullptr; }

// Selects `item` of `lista` (its edit text follows).
void elegir(CEGUI::Combobox* lista, CEGUI::ListboxItem* item) {
    if (!item) return;
    lista->setItemSelectState(item, true);
    lista->getEditbox()->setText(item->getText());
}

void vaciarSeleccion(CEGUI::Combobox* lista) {
    lista->clearAllSelections();
    lista->getEditbox()->setText("");
}

// The help tooltip of an option's window: word-wrapped to 400 pixels, shown after 0.2 s.
void ponerAyuda(CEGUI::Window* w, const std::string& ayuda) {
    if (ayuda.empty()) return;
    if (CEGUI::WindowFactoryManager::getSingleton().isFactoryPresent(TOOLTIP) ||
        CEGUI::WindowFactoryManager::getSingleton().isFalagardMappedType(TOOLTIP))
        w->setTooltipType(TOOLTIP);
    CEGUI::Tooltip* tip = w->getTooltip();
    if (!tip) {
        w->setTooltipText(ayuda);
        return;
    }
    tip->setHoverTime(TOOLTIP_HOVER);
    tip->setMaxSize(CEGUI::USize(CEGUI::UDim(0, TOOLTIP_ANCHO), CEGUI::UDim(0, TOOLTIP_ALTO_MAX)));
    const CEGUI::Font* fuente = nullptr;
    if (!fontPTSans10.empty() && CEGUI::FontManager::getSingleton().isDefined(fontPTSans10)) {
        tip->setFont(fontPTSans10);
        fuente = &CEGUI::FontManager::getSingleton().get(fontPTSans10);
    }
    if (!fuente) fuente = tip->getFont();
    const int anchoO = fuente ? std::max(1, static_cast<int>(fuente->getTextExtent("O"))) : 8;
    const std::string texto = wrapText(ayuda, anchoO, static_cast<int>(TOOLTIP_ANCHO));
    w->setTooltipText(texto);
    const float lineas = static_cast<float>(std::count(texto.begin(), texto.end(), '\n') + 1);
    const float alto = fuente ? fuente->getLineSpacing() : 16.0f;
    tip->setSize(CEGUI::USize(CEGUI::UDim(0, TOOLTIP_ANCHO), CEGUI::UDim(0, lineas * alto)));
}

// Sets a property the window's look has (a skin may leave one out).
void ponerSiExiste(CEGUI::Window* w, const char* nombre, const char* valor) {
    if (w->isPropertyPresent(nombre)) cegui07::setProperty(w, nombre, valor);
}

// The lines a label or checkbox needs for its text in its width, times its line height.
float altoTexto(CEGUI::Window* w, float minimo) {
    const CEGUI::Font* fuente = w->getFont();
    const float ancho = w->getPixelSize().d_width;
    if (!fuente || ancho <= 0.0f) return minimo;
    const float texto = fuente->getTextExtent(w->getText());
    const float lineas = std::floor(texto * 1.3f / ancho + 1.0f);
    return std::max(minimo, lineas * fuente->getLineSpacing());
}

}  // namespace

std::string nombreEstadoLanzamiento(std::int32_t estado) {
    switch (estado) {
        case 1: return "BETA";
        case 2: return "ALPHA";
        case 3: return "PREALPHA";
        default: return "";
    }
}

PanelReglas::PanelReglas(void* owner, CEGUI::Window* host, CatalogosContenido& cat) : GUIPanel(owner, host), catalogos(cat) {
    build();
}

PanelReglas::~PanelReglas() = default;

void PanelReglas::build() {
    CEGUI::Window* panel = window;
    gameTypeLabel = crear<CEGUI::Window>("Felt9/StaticText", panel, "_304_", pixels(0, 0), pixels(0, 0));
    gameTypeList = crear<CEGUI::Combobox>("Felt9/Combobox", panel, nullptr, pixels(0, 0), pixels(0, 0));
    rulesLabel = crear<CEGUI::Window>("Felt9/StaticText", panel, "_305_", pixels(0, 0), pixels(0, 0));
    rulesList = crear<CEGUI::Combobox>("Felt9/Combobox", panel, nullptr, pixels(0, 0), pixels(0, 0));

    breakRow = crear<CEGUI::Window>("DefaultWindow", panel, nullptr, pixels(0, 0), pixels(0, 0));
    crear<CEGUI::Window>("Felt9/StaticText", breakRow, "_26_", pixels(0, 0), rel(1, 0, 0, 20));
    breakList = crear<CEGUI::Combobox>("Felt9/Combobox", breakRow, nullptr, pixels(0, 20), rel(1, 0, 0, 145));
    startBreakRow = crear<CEGUI::Window>("DefaultWindow", panel, nullptr, pixels(0, 0), pixels(0, 0));
    crear<CEGUI::Window>("Felt9/StaticText", startBreakRow, "_242_", pixels(0, 0), rel(1, 0, 0, 20));
    startBreakList = crear<CEGUI::Combobox>("Felt9/Combobox", startBreakRow, nullptr, pixels(0, 20), rel(1, 0, 0, 130));

    gamesSetsRow = crear<CEGUI::Window>("DefaultWindow", panel, nullptr, pixels(0, 0), pixels(0, 0));
    games = crear<CEGUI::Spinner>("Felt9/Spinner", gamesSetsRow, nullptr, pixels(0, 0), pixels(SPINNER_W, SPINNER_H));
    crear<CEGUI::Window>("Felt9/StaticText", gamesSetsRow, "_25_", pixels(LABEL_X, 0), pixels(400, SPINNER_H));
    sets = crear<CEGUI::Spinner>("Felt9/Spinner", gamesSetsRow, nullptr, rel(0, 0, 0.5f, 0), pixels(SPINNER_W, SPINNER_H));
    crear<CEGUI::Window>("Felt9/StaticText", gamesSetsRow, "_24_", rel(0, LABEL_X, 0.5f, 0), pixels(400, SPINNER_H));

    timerRow = crear<CEGUI::Window>("DefaultWindow", panel, nullptr, pixels(0, 0), pixels(0, 0));
    timerOn = crear<CEGUI::ToggleButton>("Felt9/Checkbox", timerRow, "_312_", pixels(0, 0), pixels(350, CHECKBOX_H));
    seconds = crearSpinner(timerRow, rel(0, 0, 2.0f / 9, 0), 0, 999, 30);
    crear<CEGUI::Window>("Felt9/StaticText", timerRow, "_313_", rel(0, LABEL_X, 2.0f / 9, 0), pixels(400, SPINNER_H));
    extensions = crearSpinner(timerRow, rel(0, 0, 4.0f / 9, 0), 0, 999, 1);
    crear<CEGUI::Window>("Felt9/StaticText", timerRow, "_314_", rel(0, LABEL_X, 4.0f / 9, 0), pixels(400, SPINNER_H));
    secondsExt = crearSpinner(timerRow, rel(0, 0, 6.0f / 9, 0), 5, 999, 40);
    crear<CEGUI::Window>("Felt9/StaticText", timerRow, "_315_", rel(0, LABEL_X, 6.0f / 9, 0), pixels(400, SPINNER_H));
    saveExt = crear<CEGUI::ToggleButton>("Felt9/Checkbox", timerRow, "_316_", rel(0, 0, 8.0f / 9, 0), pixels(350, CHECKBOX_H));
    saveExt->setClippedByParent(false);
    saveExt->setSelected(true);

    optionsContainer = crear<CEGUI::Window>("DefaultWindow", panel, nullptr, pixels(0, 0), pixels(0, 0));

    // Every list keeps its items in the order they are given.
    for (CEGUI::Combobox* lista : {gameTypeList, rulesList, breakList, startBreakList}) lista->setSortingEnabled(false);
    std::vector<Entrada> entradas;
    for (const auto& [texto, valor] : POLITICAS_SAQUE) entradas.push_back({uiDictionary.getText(texto), nullptr, valor});
    fillCombobox(breakList, entradas);
    entradas.clear();
    for (const auto& [texto, valor] : SAQUES_INICIALES) entradas.push_back({uiDictionary.getText(texto), nullptr, valor});
    fillCombobox(startBreakList, entradas);

    gameTypeList->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted, [this](const CEGUI::EventArgs&) {
        onGameTypeSelected();
        return true;
    });
    rulesList->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted, [this](const CEGUI::EventArgs&) {
        onRulesSelected();
        return true;
    });
    timerOn->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged, [this](const CEGUI::EventArgs&) {
        onTimerToggled();
        return true;
    });
    extensions->subscribeEvent(CEGUI::Spinner::EventValueChanged, [this](const CEGUI::EventArgs&) {
        onExtensionsChanged();
        return true;
    });
    relayout();
}

void PanelReglas::resize(int width, int height) {
    GUIPanel::resize(width, height);
    relayout();
}

void PanelReglas::fillCombobox(CEGUI::Combobox* lista, const std::vector<Entrada>& entradas) {
    const CEGUI::ListboxItem* antes = itemElegido(lista);
    const CEGUI::String recordado = antes ? antes->getText() : CEGUI::String();
    const bool habia = antes != nullptr;
    lista->resetList();
    for (const Entrada& e : entradas) {
        auto* item = new MyListBoxTextItem(e.texto, e.dato, false);
        item->setID(e.valor);
        lista->addItem(item);
    }
    if (lista->getItemCount() == 0) {
        lista->getEditbox()->setText("");
        return;
    }
    CEGUI::ListboxItem* elegido = habia ? lista->findItemWithText(recordado, nullptr) : nullptr;
    elegir(lista, elegido ? elegido : lista->getListboxItemFromIndex(0));
}

void PanelReglas::fillGameTypes() {
    // 1.
    std::vector<std::string> nombres;
    for (const auto& reglas : catalogos.reglas) {
        if (!reglas) continue;
        for (const std::string& tipo : reglas->gameTypes)
            if (std::find(nombres.begin(), nombres.end(), tipo) == nombres.end()) nombres.push_back(tipo);
    }
    std::vector<std::unique_ptr<std::string>> nuevos;
    std::vector<Entrada> entradas;
    for (const std::string& n : nombres) {
        nuevos.push_back(std::make_unique<std::string>(n));
        entradas.push_back({gameTypeDisplayName(n), nuevos.back().get(), 0});
    }
    // 2-3. (the list's items point at the new names before the old ones go)
    fillCombobox(gameTypeList, entradas);
    nombresTipo = std::move(nuevos);
    // 4.
    CEGUI::ListboxItem* pool = nullptr;
    for (std::size_t i = 0; i < gameTypeList->getItemCount(); ++i) {
        CEGUI::ListboxItem* item = gameTypeList->getListboxItemFromIndex(i);
        if (*static_cast<const std::string*>(item->getUserData()) == "pool") pool = item;
    }
    if (!pool && gameTypeList->getItemCount() > 0) pool = gameTypeList->getListboxItemFromIndex(0);
    elegir(gameTypeList, pool);
    // 5.
    onGameTypeSelected();
    onTimerToggled();
    onExtensionsChanged();
}

void PanelReglas::onGameTypeSelected() {
    const CEGUI::ListboxItem* tipo = itemElegido(gameTypeList);
    if (!tipo) return;
    const std::string& nombre = *static_cast<const std::string*>(tipo->getUserData());
    std::vector<Entrada> entradas;
    for (const auto& reglas : catalogos.reglas) {
        if (!reglas || !(nombre.empty() || reglas->admiteTipoJuego(nombre))) continue;
        std::string texto = reglas->getNombre();
        RestriccionesPartida r;
        if (reglas->getConfigTiempo(r) && r.soloOnline()) texto += " (online)";
        entradas.push_back({texto, reglas.get(), 0});
    }
    fillCombobox(rulesList, entradas);
    if (rulesList->getItemCount() > 0) onRulesSelected();
}

ReglasBillar* PanelReglas::reglasElegidas() const {
    const CEGUI::ListboxItem* item = nullptr;
    if (rulesList->isDropDownListVisible())
        item = rulesList->findItemWithText(rulesList->getText(), nullptr);
    else
        item = rulesList->getSelectedItem();
    return item ? static_cast<ReglasBillar*>(item->getUserData()) : nullptr;
}

void PanelReglas::onRulesSelected() {
    const CEGUI::ListboxItem* item = rulesList->getSelectedItem();
    ReglasBillar* reglas = item ? static_cast<ReglasBillar*>(item->getUserData()) : nullptr;
    if (menuButton() && reglas) {
        // 1.1-1.2
        menuButton()->setSideLabel(reglas->getNombre());
        RestriccionesPartida r;
        const bool restringido = reglas->getConfigTiempo(r);
        // 1.3
        const bool varios = reglas->numJugadores >= 2;
        breakRow->setEnabled(varios);
        startBreakRow->setEnabled(varios);
        if (!varios) {
            games->setCurrentValue(1);
            sets->setCurrentValue(1);
        }
        // 1.4 (the maximum first, so that a minimum above it wins)
        const auto limite = [restringido](std::int32_t v, double otro) { return restringido && v != -1 ? v : otro; };
        sets->setMaximumValue(limite(r.maxSets(), SIN_LIMITE));
        sets->setMinimumValue(limite(r.minSets(), 1));
        games->setMaximumValue(limite(r.maxGames(), SIN_LIMITE));
        games->setMinimumValue(limite(r.minGames(), 1));
        // 1.5
        const bool reloj = reglas->esPartidaCompetitiva() && !(restringido && r.temporizadorProhibido());
        const bool estaba = timerOn->isSelected();
        timerOn->setEnabled(reloj);
        timerOn->setSelected(reloj && estaba);
        // 1.6
        onTimerToggled();
        buildOptionRows(*reglas);
        relayout();
    }
    // 2.
    for (PanelReglasListener* l : listeners) l->onRulesChanged(this);
}

void PanelReglas::onTimerToggled() {
    const bool visible = timerOn->isSelected();
    for (std::size_t i = 0; i < timerRow->getChildCount(); ++i) {
        CEGUI::Window* hijo = timerRow->getChildAtIdx(i);
        if (hijo != timerOn) hijo->setVisible(visible);
    }
}

void PanelReglas::onExtensionsChanged() {
    const bool activo = extensions->getCurrentValue() > 0;
    secondsExt->setEnabled(activo);
    saveExt->setEnabled(activo);
}

void PanelReglas::buildOptionRows(ReglasBillar& reglas) {
    // 1.
    for (CEGUI::Window* w : optionLabels) CEGUI::WindowManager::getSingleton().destroyWindow(w);
    for (CEGUI::Window* w : optionWidgets) CEGUI::WindowManager::getSingleton().destroyWindow(w);
    for (CEGUI::Window* w : optionGroups) CEGUI::WindowManager::getSingleton().destroyWindow(w);
    optionLabels.clear();
    optionWidgets.clear();
    optionGroups.clear();
    // 2.
    // The labels and help are declared as ids of the rule set's own texts: they read in the
    // rule set's dictionary, not in the interface's.
    std::vector<OpcionReglaBillar> opciones = reglas.getDescriptoresOpciones();
    for (OpcionReglaBillar& o : opciones) {
        o.texto = reglas.diccionarioReglas.translateIds(o.texto);
        o.descripcion = reglas.diccionarioReglas.translateIds(o.descripcion);
    }
    const float ancho = optionsContainer->getPixelSize().d_width;
    float y = 0;
    for (std::size_t n = 0; n < opciones.size(); ++n) {
        const OpcionReglaBillar& o = opciones[n];
        const auto i = static_cast<unsigned int>(n);
        if (!o.userCustomizable) continue;
        const std::string& ayuda = o.descripcion;
        const std::string sufijo = o.descripcion.empty() ? std::string() : HELP_SUFFIX;
        switch (o.dataType) {
            case TipoDataOpcionReglaBillar::BOOL:
                if (o.group == -1) {
                    auto* caja = crear<CEGUI::ToggleButton>("Felt9/Checkbox", optionsContainer, nullptr, pixels(0, y),
                                                            rel(1, 0, 0, CHECKBOX_H));
                    cegui07::setText(caja, o.texto + sufijo);
                    caja->setID(i);
                    caja->setClippedByParent(false);
                    ponerSiExiste(caja, "HorzFormatting", "WordWrapLeftAligned");
                    caja->setSelected((o.defaultValue & 0xFF) != 0);
                    ponerAyuda(caja, ayuda);
                    optionWidgets.push_back(caja);
                } else {
                    const auto g = static_cast<unsigned int>(static_cast<std::uint16_t>(o.group));
                    CEGUI::Combobox* grupo = nullptr;
                    for (CEGUI::Combobox* c : optionGroups)
                        if (c->getID() == g) grupo = c;
                    if (!grupo) {
                        grupo = crear<CEGUI::Combobox>("Felt9/Combobox", optionsContainer, nullptr, pixels(0, y),
                                                       rel(1, 0, 0, GRUPO_H));
                        grupo->setID(g);
                        grupo->setSortingEnabled(false);
                        optionGroups.push_back(grupo);
                    }
                    std::string texto = o.texto;
                    const std::string estado = nombreEstadoLanzamiento(o.releaseState);
                    if (!estado.empty()) texto += " (" + estado + ")";
                    auto* item = new MyListBoxTextItem(texto, nullptr, false);
                    item->setID(i);
                    grupo->addItem(item);
                    if ((o.defaultValue & 0xFF) != 0) elegir(grupo, item);
                    ponerAyuda(grupo, ayuda);
                }
                break;
            case TipoDataOpcionReglaBillar::INT:
            case TipoDataOpcionReglaBillar::FLOAT: {
                CEGUI::Spinner* s = crearSpinner(optionsContainer, pixels(0, y), o.minValue, o.maxValue, o.defaultValue);
                s->setID(i);
                auto* etiqueta = crear<CEGUI::Window>("Felt9/StaticText", optionsContainer, nullptr, pixels(LABEL_X, y),
                                                      pixels(std::max(0.0f, ancho - SPINNER_W - 5), SPINNER_H));
                cegui07::setText(etiqueta, o.texto + sufijo);
                etiqueta->setClippedByParent(false);
                ponerSiExiste(etiqueta, "HorzFormatting", "WordWrapLeftAligned");
                ponerAyuda(s, ayuda);
                ponerAyuda(etiqueta, ayuda);
                optionWidgets.push_back(s);
                optionLabels.push_back(etiqueta);
                break;
            }
            default:
                continue;
        }
        // 3.
        y += 35;
    }
}

PanelReglas::WidgetOpcion PanelReglas::findOptionWidget(int indice) const {
    for (CEGUI::Window* w : optionWidgets)
        if (static_cast<int>(w->getID()) == indice) return {w, nullptr, false};
    for (CEGUI::Combobox* c : optionGroups)
        for (std::size_t k = 0; k < c->getItemCount(); ++k) {
            CEGUI::ListboxItem* item = c->getListboxItemFromIndex(k);
            if (static_cast<int>(item->getID()) == indice) return {c, item, c->getSelectedItem() == item};
        }
    return {};
}

void PanelReglas::relayout() {
    const CEGUI::Sizef area = window->getPixelSize();
    const float W = area.d_width;
    // 1.
    const float c = (W - 600) * 200 / 1320 + 200;
    const float g = (W - 600) * 140 / 1320 + 60;
    const float x0 = W / 2 - c - g / 2;
    const float x1 = x0 + c + g;
    const auto poner = [](CEGUI::Window* w, float x, float y, float ancho, float alto) {
        w->setPosition(pixels(x, y));
        cegui07::setSize(w, pixels(ancho, alto));
    };
    // 2.
    poner(gameTypeLabel, x0, 110, c, 20);
    poner(gameTypeList, x0, 130, c, gameTypeList->getPixelSize().d_height);
    poner(rulesLabel, x0, 190, c, 20);
    poner(rulesList, x0, 210, c, 250);
    poner(optionsContainer, x0, 259, c, std::max(0.0f, area.d_height - 259));
    // 3.
    poner(breakRow, x1, 110, c, 50);
    poner(startBreakRow, x1, 110 + 50 + 30, c, 50);
    poner(gamesSetsRow, x1, 260, c, 80);
    poner(timerRow, x1, 360, std::max(0.0f, W - x1), 160);
    // 4.
    fitComboboxHeight(gameTypeList, 0, 1000000);
    fitComboboxHeight(breakList, 0, 1000000);
    fitComboboxHeight(startBreakList, 0, 1000000);
    fitComboboxHeight(rulesList, 0, 400);
    // 5.
    float cursor = 0;
    for (std::size_t i = 0; i < optionsContainer->getChildCount(); ++i) {
        CEGUI::Window* w = optionsContainer->getChildAtIdx(i);
        if (auto* caja = dynamic_cast<CEGUI::ToggleButton*>(w)) {
            caja->setYPosition(CEGUI::UDim(0, cursor));
            caja->setHeight(CEGUI::UDim(0, altoTexto(caja, 0)));
            cursor += caja->getPixelSize().d_height + 15;
        } else if (dynamic_cast<CEGUI::Spinner*>(w)) {
            w->setYPosition(CEGUI::UDim(0, cursor));
        } else if (auto* grupo = dynamic_cast<CEGUI::Combobox*>(w)) {
            grupo->setYPosition(CEGUI::UDim(0, cursor));
            cursor += grupo->getPixelSize().d_height - grupo->getDropList()->getPixelSize().d_height + 20;
            fitComboboxHeight(grupo, 0, 1000000);
        } else {
            w->setYPosition(CEGUI::UDim(0, cursor));
            w->setHeight(CEGUI::UDim(0, altoTexto(w, 26)));
            cursor += w->getPixelSize().d_height + 15;
        }
    }
}

MatchRulesCfg PanelReglas::getConfig() const {
    // 1.
    MatchRulesCfg cfg;
    // 2.
    cfg.sets = static_cast<std::int32_t>(sets->getCurrentValue());
    cfg.games = static_cast<std::int32_t>(games->getCurrentValue());
    if (const CEGUI::ListboxItem* i = itemElegido(startBreakList)) cfg.startBreakPolicy = static_cast<std::int32_t>(i->getID());
    if (const CEGUI::ListboxItem* i = itemElegido(breakList)) cfg.breakPolicy = static_cast<std::int32_t>(i->getID());
    cfg.timer.enabled = timerOn->isSelected();
    cfg.timer.seconds = static_cast<std::int32_t>(seconds->getCurrentValue());
    cfg.timer.extensions = static_cast<std::int32_t>(extensions->getCurrentValue());
    cfg.timer.secondsExt = static_cast<std::int32_t>(secondsExt->getCurrentValue());
    cfg.timer.saveExt = saveExt->isSelected();
    // 3.
    cfg.ruleSet = reglasElegidas();
    if (!cfg.ruleSet) return cfg;
    // 4.
    const std::vector<OpcionReglaBillar> opciones = cfg.ruleSet->getDescriptoresOpciones();
    for (std::size_t n = 0; n < opciones.size(); ++n) {
        const OpcionReglaBillar& o = opciones[n];
        const WidgetOpcion w = findOptionWidget(static_cast<int>(n));
        if (!w.window) {
            // An option the player may not change keeps its default, so that the values read
            // back by index stay in place.
            if (!o.userCustomizable) cfg.optionValues.push_back(o.defaultValue);
            continue;
        }
        switch (o.dataType) {
            case TipoDataOpcionReglaBillar::BOOL:
                cfg.optionValues.push_back(w.item ? (w.itemElegido ? 1 : 0)
                                                  : (static_cast<CEGUI::ToggleButton*>(w.window)->isSelected() ? 1 : 0));
                break;
            case TipoDataOpcionReglaBillar::INT:
                cfg.optionValues.push_back(static_cast<std::int32_t>(static_cast<CEGUI::Spinner*>(w.window)->getCurrentValue()));
                break;
            case TipoDataOpcionReglaBillar::FLOAT: {
                const auto f = static_cast<float>(static_cast<CEGUI::Spinner*>(w.window)->getCurrentValue());
                std::int32_t bits = 0;
                std::memcpy(&bits, &f, sizeof bits);
                cfg.optionValues.push_back(bits);
                break;
            }
        }
    }
    return cfg;
}

void PanelReglas::setConfig(const MatchRulesCfg& cfg) {
    // 1.
    if (!cfg.ruleSet) return;
    // 2.
    for (std::size_t i = 0; i < gameTypeList->getItemCount(); ++i) {
        CEGUI::ListboxItem* item = gameTypeList->getListboxItemFromIndex(i);
        if (cfg.ruleSet->admiteTipoJuego(*static_cast<const std::string*>(item->getUserData()))) {
            elegir(gameTypeList, item);
            onGameTypeSelected();
        }
    }
    // 3.
    for (std::size_t i = 0; i < rulesList->getItemCount(); ++i) {
        CEGUI::ListboxItem* item = rulesList->getListboxItemFromIndex(i);
        if (item->getUserData() == cfg.ruleSet) {
            elegir(rulesList, item);
            onRulesSelected();
            break;
        }
    }
    // 4.
    if (cfg.breakPolicy >= 0 && static_cast<std::size_t>(cfg.breakPolicy) < breakList->getItemCount())
        elegir(breakList, breakList->getListboxItemFromIndex(static_cast<std::size_t>(cfg.breakPolicy)));
    vaciarSeleccion(startBreakList);
    for (std::size_t i = 0; i < startBreakList->getItemCount(); ++i) {
        CEGUI::ListboxItem* item = startBreakList->getListboxItemFromIndex(i);
        if (static_cast<std::int32_t>(item->getID()) == cfg.startBreakPolicy) {
            elegir(startBreakList, item);
            break;
        }
    }
    // 5.
    games->setCurrentValue(cfg.games);
    sets->setCurrentValue(cfg.sets);
    timerOn->setSelected(cfg.timer.enabled && !timerOn->isDisabled());
    seconds->setCurrentValue(cfg.timer.seconds);
    extensions->setCurrentValue(cfg.timer.extensions);
    secondsExt->setCurrentValue(cfg.timer.secondsExt);
    saveExt->setSelected(cfg.timer.saveExt);
    // 6.
    const std::vector<OpcionReglaBillar> opciones = cfg.ruleSet->getDescriptoresOpciones();
    for (std::size_t j = 0; j < cfg.optionValues.size() && j < opciones.size(); ++j) {
        const WidgetOpcion w = findOptionWidget(static_cast<int>(j));
        if (!w.window) continue;
        const std::int32_t v = cfg.optionValues[j];
        switch (opciones[j].dataType) {
            case TipoDataOpcionReglaBillar::BOOL:
                if (w.item) {
                    auto* grupo = static_cast<CEGUI::Combobox*>(w.window);
                    if ((v & 0xFF) != 0)
                        elegir(grupo, w.item);
                    else if (w.itemElegido)
                        vaciarSeleccion(grupo);
                } else {
                    static_cast<CEGUI::ToggleButton*>(w.window)->setSelected((v & 0xFF) != 0);
                }
                break;
            case TipoDataOpcionReglaBillar::INT:
                static_cast<CEGUI::Spinner*>(w.window)->setCurrentValue(v);
                break;
            case TipoDataOpcionReglaBillar::FLOAT: {
                float f = 0;
                std::memcpy(&f, &v, sizeof f);
                static_cast<CEGUI::Spinner*>(w.window)->setCurrentValue(std::isfinite(f) ? f : 0.0f);
                break;
            }
        }
    }
}
