// The four panels of the local match set-up: the rules with the match settings, and the three
// element selectors (table with cloth, colour and wear; ball set with cue ball and dirt; venue).
// Each selector is a column of carrousels under the set-up screen's panel area; the set-up
// screen refills them (PantallaPartido) and the selectors follow their own carrousels: a new
// table refills the cloths, a new cloth its colours, and the element chosen is remembered for
// the rule set's game types. Graphics thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUIPanel.h"
#include "gui/WdgCarrousel.h"
#include "screens/LocalMatchSetup.h"

struct CatalogosContenido;
class PanelReglas;
class WdgCarrouselStepbar;

/// Hears the rules panel's changes (the set-up screen).
class PanelReglasListener {
public:
    virtual ~PanelReglasListener() = default;
    /// The rule set or a match setting of `panel` changed.
    virtual void onRulesChanged(PanelReglas* panel) = 0;
};

/// A panel whose content is a column of carrousels, drawn every frame while the panel shows.
class PanelCarrouseles : public GUIPanel, public WdgCarrouselListener {
public:
    PanelCarrouseles(void* owner, CEGUI::Window* host);
    ~PanelCarrouseles() override;

    /// Places the column in the panel's new area.
    void resize(int width, int height) override;
    /// Runs and draws every carrousel.
    void draw() override;

    /// Carrousel `i` of the column.
    WdgCarrousel* carrousel(std::size_t i) const { return carrouseles.at(i).get(); }

protected:
    /// Appends a carrousel (a plain one, or `propio` when given) to the column and listens to it.
    WdgCarrousel* agregarCarrusel(std::unique_ptr<WdgCarrousel> propio = nullptr);
    void colocar();

    std::vector<std::unique_ptr<WdgCarrousel>> carrouseles;
};

/// The rule set and the match settings. The rules carrousel offers the catalogue's rule sets;
/// the other settings are kept as setConfig gave them (their own defaults when none).
class PanelReglas : public PanelCarrouseles {
public:
    PanelReglas(void* owner, CEGUI::Window* host, CatalogosContenido& catalogos);

    /// Refills the rules carrousel from the catalogue, keeping the rule set chosen.
    void fillGameTypes();
    /// The settings with the chosen rule set (none on an empty carrousel); option values one per
    /// descriptor of that rule set (its defaults where the kept values do not fit it).
    MatchRulesCfg getConfig() const;
    /// Keeps the settings and chooses their rule set (when it is offered); tells the listener.
    void setConfig(const MatchRulesCfg& cfg);
    void setListener(PanelReglasListener* l) { listener = l; }

    void onSelectionChanged(WdgCarrousel* carrousel) override;

    CatalogosContenido& catalogos;
    MatchRulesCfg guardada;  ///< the settings other than the rule set
    PanelReglasListener* listener = nullptr;
};

/// A selector of content elements: its carrousels hold the elements' items.
class DialogoElementSelector : public PanelCarrouseles {
public:
    using PanelCarrouseles::PanelCarrouseles;

    /// Selects in carrousel `indice` the item of the element named `nombre` (no animation);
    /// false when none.
    bool selectElement(std::size_t indice, const std::string& nombre);
    /// The element of carrousel `indice`'s selected item; null on an empty carrousel.
    ElementoJuego* elementoElegido(std::size_t indice) const;
    /// Before and after the set-up screen refills a carrousel (nothing here).
    virtual void beforeRefill() {}
    virtual void afterRefill() {}
    /// Remembers the element chosen for the rule set's game types.
    void onSelectionChanged(WdgCarrousel* carrousel) override;

    ReglasBillar* reglas = nullptr;  ///< the rule set the carrousels were filled for
};

/// Table, cloth, cloth colour and wear.
class DialogoTableSelector : public DialogoElementSelector {
public:
    DialogoTableSelector(void* owner, CEGUI::Window* host, CatalogosContenido& catalogos);
    /// Refills the cloths for the chosen table: its own cloth first, then every other cloth.
    void fillCloths();
    /// Refills the colours of the chosen cloth.
    void fillClothColours();
    /// The chosen table, cloth, colour and wear.
    TableChoice getSelection() const;
    void onSelectionChanged(WdgCarrousel* carrousel) override;

    CatalogosContenido& catalogos;
    WdgCarrouselStepbar* uso = nullptr;  ///< the wear, 10 steps
    std::vector<std::string> nombresColores;  ///< the colours' names, in carrousel order
};

/// Ball set, cue ball and dirt.
class DialogoBallsetSelector : public DialogoElementSelector {
public:
    DialogoBallsetSelector(void* owner, CEGUI::Window* host);
    WdgCarrouselStepbar* suciedad = nullptr;  ///< the dirt, 20 steps
};

/// The venue.
class DialogoLocationSelector : public DialogoElementSelector {
public:
    DialogoLocationSelector(void* owner, CEGUI::Window* host);
};
