#include "screens/PanelesPartido.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "content/CatalogosContenido.h"
#include "foundation/CatalogoElementos.h"
#include "gui/WdgCarrouselItemText.h"
#include "gui/WdgCarrouselStepbar.h"
#include "physics/Mesa.h"
#include "physics/Tapete.h"
#include "rules/OpcionReglaBillar.h"
#include "rules/ReglasBillar.h"

namespace {

// Room of one carrousel in the column, pixels, and the column's distance from the panel's top.
constexpr float ALTO_FILA = 120.0f;
constexpr float MARGEN_SUPERIOR = 30.0f;

}  // namespace

// ---- the column of carrousels ------------------------------------------------------------------

PanelCarrouseles::PanelCarrouseles(void* owner, CEGUI::Window* host) : GUIPanel(owner, host) {}

PanelCarrouseles::~PanelCarrouseles() {
    // The items go before the windows they are drawn in.
    for (auto& c : carrouseles) c->release();
}

WdgCarrousel* PanelCarrouseles::agregarCarrusel(std::unique_ptr<WdgCarrousel> propio) {
    if (!propio) propio = std::make_unique<WdgCarrousel>(window, false);
    propio->addListener(this);
    carrouseles.push_back(std::move(propio));
    colocar();
    return carrouseles.back().get();
}

void PanelCarrouseles::colocar() {
    const CEGUI::Sizef area = window->getPixelSize();
    for (std::size_t i = 0; i < carrouseles.size(); ++i)
        carrouseles[i]->setPosition(area.d_width / 2, area.d_height - MARGEN_SUPERIOR - ALTO_FILA * static_cast<float>(i), 0);
}

void PanelCarrouseles::resize(int width, int height) {
    GUIPanel::resize(width, height);
    colocar();
}

void PanelCarrouseles::draw() {
    for (auto& c : carrouseles) c->update();
}

// ---- rules -------------------------------------------------------------------------------------

PanelReglas::PanelReglas(void* owner, CEGUI::Window* host, CatalogosContenido& cat)
    : PanelCarrouseles(owner, host), catalogos(cat) {
    agregarCarrusel();
}

void PanelReglas::fillGameTypes() {
    WdgCarrousel& c = *carrousel(0);
    const ElementoJuego* antes = c.items.empty() ? nullptr : c.items[static_cast<std::size_t>(c.selected)]->data;
    c.clearItems(true);
    int elegido = 0;
    for (const auto& reglas : catalogos.reglas) {
        auto item = std::make_unique<WdgCarrouselItemText>(reglas->getNombre());
        item->data = reglas.get();
        item->name = reglas->getIdentificador();
        if (reglas.get() == antes) elegido = static_cast<int>(c.items.size());
        c.addItem(item.release());
    }
    c.selectIndex(elegido, false);
}

MatchRulesCfg PanelReglas::getConfig() const {
    MatchRulesCfg cfg = guardada;
    const WdgCarrousel& c = *carrousel(0);
    cfg.ruleSet = c.items.empty() ? nullptr : static_cast<ReglasBillar*>(c.items[static_cast<std::size_t>(c.selected)]->data);
    cfg.handicap = 0;
    cfg.rulesHandicap = 0;
    if (cfg.ruleSet) {
        const std::vector<OpcionReglaBillar> opciones = cfg.ruleSet->getDescriptoresOpciones();
        if (cfg.optionValues.size() != opciones.size()) {
            cfg.optionValues.clear();
            for (const OpcionReglaBillar& o : opciones) cfg.optionValues.push_back(o.defaultValue);
        }
    } else {
        cfg.optionValues.clear();
    }
    return cfg;
}

void PanelReglas::setConfig(const MatchRulesCfg& cfg) {
    guardada = cfg;
    // Sets and games are at least one.
    guardada.sets = std::max(1, guardada.sets);
    guardada.games = std::max(1, guardada.games);
    if (cfg.ruleSet) carrousel(0)->selectByName(cfg.ruleSet->getIdentificador(), false);
    if (listener) listener->onRulesChanged(this);
}

void PanelReglas::onSelectionChanged(WdgCarrousel*) {
    // Another rule set: its own option defaults.
    guardada.optionValues.clear();
    if (listener) listener->onRulesChanged(this);
}

// ---- element selectors -------------------------------------------------------------------------

bool DialogoElementSelector::selectElement(std::size_t indice, const std::string& nombre) {
    WdgCarrousel& c = *carrousel(indice);
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        if (c.items[i]->data && c.items[i]->data->getIdentificador() == nombre) {
            c.selectIndex(static_cast<int>(i), false);
            return true;
        }
    }
    return false;
}

ElementoJuego* DialogoElementSelector::elementoElegido(std::size_t indice) const {
    const WdgCarrousel& c = *carrousel(indice);
    if (c.items.empty()) return nullptr;
    return c.items[static_cast<std::size_t>(c.selected) % c.items.size()]->data;
}

void DialogoElementSelector::onSelectionChanged(WdgCarrousel* c) {
    if (!reglas || !c || c->items.empty()) return;
    if (ElementoJuego* e = c->items[static_cast<std::size_t>(c->selected) % c->items.size()]->data)
        c->rememberedFor(reglas->gameTypes) = e;
}

DialogoTableSelector::DialogoTableSelector(void* owner, CEGUI::Window* host, CatalogosContenido& cat)
    : DialogoElementSelector(owner, host), catalogos(cat) {
    agregarCarrusel();  // tables
    agregarCarrusel();  // cloths
    agregarCarrusel();  // colours
    auto barra = std::make_unique<WdgCarrouselStepbar>(window, 10);
    uso = barra.get();
    agregarCarrusel(std::move(barra));
}

void DialogoTableSelector::fillCloths() {
    WdgCarrousel& c = *carrousel(1);
    const ElementoJuego* antes = elementoElegido(1);
    c.clearItems(true);
    const auto* mesa = static_cast<const Mesa*>(elementoElegido(0));
    std::vector<Tapete*> tapetes;
    if (mesa && mesa->tapete) tapetes.push_back(mesa->tapete);
    for (const auto& t : catalogos.tapetes)
        if (std::find(tapetes.begin(), tapetes.end(), t.get()) == tapetes.end()) tapetes.push_back(t.get());
    int elegido = 0;
    for (Tapete* t : tapetes) {
        auto item = std::make_unique<WdgCarrouselItemText>(t->getNombre());
        item->data = t;
        item->name = t->getIdentificador();
        if (t == antes) elegido = static_cast<int>(c.items.size());
        c.addItem(item.release());
    }
    c.selectIndex(elegido, false);
    fillClothColours();
}

void DialogoTableSelector::fillClothColours() {
    WdgCarrousel& c = *carrousel(2);
    const std::string antes = c.items.empty() ? std::string() : c.items[static_cast<std::size_t>(c.selected)]->name;
    c.clearItems(true);
    nombresColores.clear();
    const auto* tapete = static_cast<const Tapete*>(elementoElegido(1));
    int elegido = 0;
    if (tapete) {
        for (const ColorTapete& color : tapete->colours) {
            auto item = std::make_unique<WdgCarrouselItemText>(color.getNombre());
            item->name = color.getNombre();
            if (item->name == antes) elegido = static_cast<int>(c.items.size());
            nombresColores.push_back(item->name);
            c.addItem(item.release());
        }
    }
    c.selectIndex(elegido, false);
}

TableChoice DialogoTableSelector::getSelection() const {
    TableChoice t;
    t.table = static_cast<Mesa*>(elementoElegido(0));
    t.cloth = static_cast<Tapete*>(elementoElegido(1));
    const WdgCarrousel& colores = *carrousel(2);
    if (!colores.items.empty()) t.clothColour = colores.items[static_cast<std::size_t>(colores.selected)]->name;
    t.clothUse = uso->stepCount > 0 ? static_cast<float>(uso->selected) / static_cast<float>(uso->stepCount) : 0.0f;
    return t;
}

void DialogoTableSelector::onSelectionChanged(WdgCarrousel* c) {
    DialogoElementSelector::onSelectionChanged(c);
    if (c == carrousel(0))
        fillCloths();
    else if (c == carrousel(1))
        fillClothColours();
}

DialogoBallsetSelector::DialogoBallsetSelector(void* owner, CEGUI::Window* host) : DialogoElementSelector(owner, host) {
    agregarCarrusel();  // ball sets
    agregarCarrusel();  // cue balls
    auto barra = std::make_unique<WdgCarrouselStepbar>(window, 20);
    suciedad = barra.get();
    agregarCarrusel(std::move(barra));
}

DialogoLocationSelector::DialogoLocationSelector(void* owner, CEGUI::Window* host) : DialogoElementSelector(owner, host) {
    agregarCarrusel();  // venues
}
