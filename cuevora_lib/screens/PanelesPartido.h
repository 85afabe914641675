// The element selectors of the local match set-up (the rules page is PanelReglas): the three
// selectors (table with cloth, colour and wear; ball set with cue ball and dirt; venue).
// Each selector is a column of carrousels under the set-up screen's panel area; the set-up
// screen refills their first carrousels for a rule set (PantallaPartido) between the pages'
// beforeFill and afterFill, in which the pages narrow what the rule set's restrictions allow
// and refill what hangs on it (the cloths, the cue balls). The element chosen is remembered
// for the rule set's game types. Graphics thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUIPanel.h"
#include "gui/WdgCarrousel.h"
#include "screens/LocalMatchSetup.h"
#include "screens/PanelReglas.h"

struct CatalogosContenido;
class CueBall;
class Tapete;
class WdgCarrouselStepbar;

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

/// A selector of content elements: its carrousels hold the elements' items.
class DialogoElementSelector : public PanelCarrouseles {
public:
    using PanelCarrouseles::PanelCarrouseles;

    /// Selects in carrousel `indice` the item of the element named `nombre` (no animation);
    /// false when none.
    bool selectElement(std::size_t indice, const std::string& nombre);
    /// The element of carrousel `indice`'s selected item; null on an empty carrousel.
    ElementoJuego* elementoElegido(std::size_t indice) const;
    /// Before and after the set-up screen refills carrousel `indice` for `reglas` (nothing here).
    virtual void beforeFill(std::size_t indice, ReglasBillar* reglas) { (void)indice, (void)reglas; }
    virtual void afterFill(std::size_t indice, ReglasBillar* reglas) { (void)indice, (void)reglas; }
    /// First step of a change reported by `carrousel` (nothing here).
    virtual void beforeSelectionChange(WdgCarrousel* carrousel) { (void)carrousel; }
    /// A carrousel of the page changed: beforeSelectionChange, the menu button's side label
    /// rebuilt, the element chosen remembered for the rule set's game types; pages add their
    /// own reaction after calling this.
    void onSelectionChanged(WdgCarrousel* carrousel) override;
    /// The identifiers of the elements chosen in the enabled carrousels, in carrousel order,
    /// joined with ", " (carrousels without a current element are left out).
    std::string etiquetaEleccion() const;

    /// The brand-logo files tried for the lower-case maker name `fabricante`, in order: its logo
    /// in the installation's brands folder, then in the development brands folder (both only
    /// when the name is a single path element: not empty, no separator, no ".."), then the
    /// placeholder.
    static std::vector<std::string> logosMarca(const std::string& fabricante);
    /// The brand carrousel refilled with the makers of `elementos`' elements: the all-makers
    /// logo (empty key), then one logo per maker in sorted lower-case order, each the first of
    /// logosMarca that loads (the window's messages handled before each; a logo shown before is
    /// taken again without loading). Left as it is, with its selection, when it already shows
    /// exactly those makers; emptied when `elementos` is.
    void fillBrandCarrousel(const WdgCarrousel& elementos);
    /// The chosen brand's key: a lower-case maker name, empty for all makers.
    std::string marcaElegida() const;
    /// A brand was chosen: the first carrousel refilled for the page's rule set as the set-up
    /// screen does (beforeFill, `rellenarPrimero`, afterFill), then narrowed to the brand's
    /// elements, and the change of the first carrousel reported.
    void elegirMarca();

    ReglasBillar* reglas = nullptr;  ///< the rule set the carrousels were filled for
    WdgCarrousel* marcas = nullptr;  ///< the brand logos, on the pages that narrow by maker
    /// The set-up screen's refill of the first carrousel for `reglas` (set by the screen).
    std::function<void()> rellenarPrimero;
    /// The window's message pump, run while logos load (set by the screen).
    std::function<void()> bombaMensajes = [] {};

protected:
    /// Adds the brand carrousel: three logos either side, scaled 0.8 and at 0.35 opacity,
    /// touching, without arrow buttons.
    WdgCarrousel* agregarCarruselMarcas();
};

/// Table, cloth, cloth colour and wear. Carrousels: tables, cloths, colours, the wear bar.
class DialogoTableSelector : public DialogoElementSelector {
public:
    DialogoTableSelector(void* owner, CEGUI::Window* host, CatalogosContenido& catalogos);
    /// After the tables were refilled: the cloths for the rule set (fillClothCarrousel).
    void afterFill(std::size_t indice, ReglasBillar* reglas) override;
    /// The cloths the rule set offers, each named with how fast it plays, the cloth chosen before
    /// kept; its colours; the wear bar locked where the restrictions fix the wear; the tables
    /// narrowed to the restrictions' list and sizes; the remembered table chosen again.
    void fillClothCarrousel();
    /// Refills the colours of the chosen cloth, the colour of the same name kept.
    void fillClothColours();
    /// The chosen table, cloth, colour and wear; the record's defaults (no table, wear 0.2, no
    /// colour) while the table carrousel is empty.
    TableChoice getSelection() const;
    /// A new cloth refills the colours; any other change relabels the menu button: the table,
    /// ", " and the cloth, a space and the colour's name.
    void onSelectionChanged(WdgCarrousel* carrousel) override;

    /// Whether `tapete` belongs to what `reglas` (null: everything) plays by its packs: a cloth
    /// of one of the rule set's packs, a cloth of no pack, or any cloth when the rule set's
    /// packs name no game type.
    static bool tapeteDeLasReglas(const Tapete& tapete, const ReglasBillar* reglas);
    /// How fast `tapete` plays: its rolling friction at a wear of 0.1 against the thresholds of
    /// carom ("carom" first among the rule set's packs) or of the other games: "very fast",
    /// "fast", "medium", "slow" or "very slow".
    static std::string velocidadTapete(const Tapete& tapete, const ReglasBillar* reglas);

    CatalogosContenido& catalogos;
    WdgCarrouselStepbar* uso = nullptr;  ///< the wear, 100 steps
    std::vector<std::string> nombresColores;  ///< the colours' names, in carrousel order
};

/// Ball set, cue ball and dirt. Carrousels: ball sets, cue balls, the dirtiness bar.
class DialogoBallsetSelector : public DialogoElementSelector {
public:
    DialogoBallsetSelector(void* owner, CEGUI::Window* host);
    /// After a refill: the restrictions' lists of ball sets and cue balls applied, the remembered
    /// elements chosen again, and the dirtiness bar locked where the restrictions fix it.
    void afterFill(std::size_t indice, ReglasBillar* reglas) override;
    /// A new ball set: its own cue ball added before taken away again, the cue balls shown only
    /// when the set takes another one, its own cue ball added when it takes others without
    /// offering its own, and its own cue ball chosen where the carrousel has it.
    void onSelectionChanged(WdgCarrousel* carrousel) override;

    WdgCarrouselStepbar* suciedad = nullptr;  ///< the dirt, 100 steps
    const CueBall* blancaAgregada = nullptr;  ///< the ball set's own cue ball this page added
};

/// The venue, with a short description of the chosen one kept ready in a hidden info window.
class DialogoLocationSelector : public DialogoElementSelector {
public:
    DialogoLocationSelector(void* owner, CEGUI::Window* host);
    /// The base's steps, then the info text of the new venue.
    void onSelectionChanged(WdgCarrousel* carrousel) override;
    /// The info text of the current venue: its name line, its venue line when it has a location
    /// text, and its description word-wrapped to 95 % of the page's width after a blank line.
    /// Without a current venue the text stays as it was.
    void updateVenueInfo();

    CEGUI::Window* info = nullptr;  ///< "Felt9/StaticText", hidden
};
