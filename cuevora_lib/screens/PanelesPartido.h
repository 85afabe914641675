// The element pages of the local match set-up (the rules page is PanelReglas): the table page
// (table, cloth, cloth colour and wear), the ball-set page (ball set, cue ball and dirt) and the
// venue page. Each page has main carrousels of catalogue elements drawn as photos, which the
// set-up screen refills for a rule set (PantallaPartido) between the page's beforeFill and
// afterFill; in afterFill the pages narrow what the rule set's restrictions allow and refill what
// hangs on it (cloths, colours, brand logos). Every carrousel remembers the element chosen last
// for each pack list and chooses it again after a refill. Graphics thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/GUIPanel.h"
#include "gui/WdgCarrousel.h"
#include "scene/Material3D.h"
#include "screens/LocalMatchSetup.h"
#include "screens/PanelReglas.h"

struct CatalogosContenido;
class CueBall;
class OptionsLayout;
class Tapete;
class WdgCarrouselStepbar;

/// The pack list an element (or rule set) is remembered under: its "packs" when it names any,
/// else its game types ("type"), which is how the shipped content says what it belongs to.
std::vector<std::string> listaPacks(const ElementoJuego& elemento);

/// The base of the element pages: its main carrousels (made, listened to and owned here), the
/// menu button's side label, the remembered choices and the refill hooks.
class DialogoElementSelector : public GUIPanel, public WdgCarrouselListener {
public:
    /// The panel in `host` with one main carrousel on its window per entry of `verticales`
    /// (true: vertical), in order.
    DialogoElementSelector(void* owner, CEGUI::Window* host, std::initializer_list<bool> verticales);
    /// Deletes the main carrousels' items, then the carrousels.
    ~DialogoElementSelector() override;

    /// The panel's new area, then layoutExtras with the host's size, then layout.
    void resize(int width, int height) override;
    /// Runs and draws every main carrousel.
    void draw() override;
    /// Empties every main carrousel of its items (the next refill fills them again).
    void refresh() override;

    /// Main carrousel `i`.
    WdgCarrousel* carrousel(std::size_t i) const { return principales.at(i).get(); }
    std::size_t numCarrouseles() const { return principales.size(); }

    /// Makes current in main carrousel `indice` the first item whose element's identifier is
    /// `nombre`: scroll target (item extent + spacing) x i, animated when the carrousel animates
    /// and shows, listeners not told. False (nothing changed) when no item matches.
    bool selectElement(std::size_t indice, const std::string& nombre);
    /// The element of main carrousel `indice`'s current item; null on an empty carrousel.
    ElementoJuego* elementoElegido(std::size_t indice) const;
    /// The element of `c`'s current item; null when it has none.
    static ElementoJuego* elementoActual(const WdgCarrousel& c);

    /// Refill protocol for main carrousel `indice`: the rule set stored, beforeFill, `relleno`
    /// (the set-up screen's refill, which reports the change of the carrousel), afterFill.
    void rellenar(std::size_t indice, ReglasBillar* reglas, const std::function<void()>& relleno);
    /// Before and after the set-up screen refills main carrousel `indice` (nothing here).
    virtual void beforeFill(std::size_t indice, ReglasBillar* reglas) { (void)indice, (void)reglas; }
    virtual void afterFill(std::size_t indice, ReglasBillar* reglas) { (void)indice, (void)reglas; }
    /// First step of a change reported by `carrousel` (nothing here).
    virtual void beforeSelectionChange(WdgCarrousel* carrousel) { (void)carrousel; }
    /// Places the page's extra windows for a host of `width` x `height` (nothing here).
    virtual void layoutExtras(float width, float height) { (void)width, (void)height; }
    /// Sizes and places the carrousels (nothing here).
    virtual void layout() {}
    /// A carrousel of the page changed: beforeSelectionChange, the menu button's side label
    /// rebuilt, the element chosen remembered under its own pack list; pages add their own
    /// reaction after calling this.
    void onSelectionChanged(WdgCarrousel* carrousel) override;
    /// The identifiers of the elements chosen in the enabled main carrousels, in order, joined
    /// with ", " (carrousels without a current element are left out).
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
    /// exactly those makers; then a chosen maker narrows `elementos` again. Emptied when
    /// `elementos` is empty.
    void fillBrandCarrousel(WdgCarrousel& elementos);
    /// The chosen brand's key: a lower-case maker name, empty for all makers.
    std::string marcaElegida() const;
    /// A brand was chosen: the first carrousel refilled for the page's rule set as the set-up
    /// screen does (beforeFill, `rellenarPrimero`, afterFill), then narrowed to the brand's
    /// elements, and the change of the first carrousel reported.
    void elegirMarca();

    ReglasBillar* reglas = nullptr;          ///< the rule set the carrousels were filled for
    std::unique_ptr<WdgCarrousel> marcas;    ///< the brand logos, on the pages that narrow by maker
    /// The set-up screen's refill of the first carrousel for `reglas` (set by the screen).
    std::function<void()> rellenarPrimero;
    /// The window's message pump, run while logos load (set by the screen).
    std::function<void()> bombaMensajes = [] {};

protected:
    /// Makes the brand carrousel: three logos either side, scaled 0.8 and at 0.35 opacity,
    /// touching, scroll acceleration 30, without arrow buttons.
    void crearCarruselMarcas();
    /// A carrousel of the page's own on its window, listened to.
    std::unique_ptr<WdgCarrousel> carruselPropio(bool vertical);
    /// The host's width and height in pixels (the panel's when it has no host).
    std::array<float, 2> tamanoHost() const;
    /// The page's width and height in pixels.
    std::array<float, 2> tamanoPagina() const;
    /// The photo carrousel `c` and its side carrousel `lado` laid out as the table and ball-set
    /// pages do, with the formula's terms `s` and `c` (see the pages' layout); the side items
    /// become squares of the photo's height over `divisor`.
    void colocarFotos(WdgCarrousel& fotos, WdgCarrousel& lado, float s, float c, float divisor);
    /// The brand logos centred on the page, 70 pixels below its top.
    void colocarMarcas();

    std::vector<std::unique_ptr<WdgCarrousel>> principales;
};

/// Table, cloth, cloth colour and wear.
class DialogoTableSelector : public DialogoElementSelector {
public:
    DialogoTableSelector(void* owner, CEGUI::Window* host, CatalogosContenido& catalogos);
    ~DialogoTableSelector() override;
    /// After the tables were refilled: the cloths for the rule set (fillClothCarrousel), the
    /// brand row, the layout.
    void afterFill(std::size_t indice, ReglasBillar* reglas) override;
    /// The cloths the rule set offers, each named with how fast it plays, the cloth chosen before
    /// kept; its colours; the wear bar locked where the restrictions fix the wear; the tables
    /// narrowed to the restrictions' list and sizes; the remembered table chosen again.
    void fillClothCarrousel();
    /// Refills the colour swatches of the current cloth (tinted x 6, each owning a copy of its
    /// colour under the rule set's pack list); the colour remembered for the pack list chosen.
    void fillClothColours();
    /// The chosen table, cloth, colour and wear; the record's defaults (no table, wear 0.2, no
    /// colour) while the table carrousel is empty.
    TableChoice getSelection() const;
    /// A brand refills the tables; a new cloth refills the colours; any other change tints the
    /// table photo and relabels the menu button: the table, ", " and the cloth, a space and
    /// the colour's name.
    void onSelectionChanged(WdgCarrousel* carrousel) override;
    /// The options box at x 30 and y (page height - 90), 700 x 150.
    void layoutExtras(float width, float height) override;
    /// The brand row, the table photo from the host's size and the colour swatches beside it.
    void layout() override;
    /// Runs and draws the tables, colours, brands, wear bar and cloths.
    void draw() override;

    /// Whether `tapete` belongs to what `reglas` (null: everything) plays by its packs: a cloth
    /// of one of the rule set's packs, a cloth of no pack, or any cloth when the rule set's
    /// packs name no game type.
    static bool tapeteDeLasReglas(const Tapete& tapete, const ReglasBillar* reglas);
    /// Whether `tapete` names a game type of `reglas` (null: none) among its own; a cloth that
    /// names none belongs to no game in particular.
    static bool tapeteDelJuego(const Tapete& tapete, const ReglasBillar* reglas);
    /// How fast `tapete` plays: its rolling friction at a wear of 0.1 against the thresholds of
    /// carom ("carom" first among the rule set's packs) or of the other games: "very fast",
    /// "fast", "medium", "slow" or "very slow".
    static std::string velocidadTapete(const Tapete& tapete, const ReglasBillar* reglas);

    CatalogosContenido& catalogos;
    std::unique_ptr<WdgCarrousel> colores;       ///< cloth-colour swatches, vertical
    std::unique_ptr<WdgCarrousel> telas;         ///< the cloths, row "_18_"
    std::unique_ptr<WdgCarrouselStepbar> uso;    ///< the wear, 100 steps, row "_299_"
    std::unique_ptr<OptionsLayout> opciones;     ///< the rows of the cloths and the wear
    std::vector<std::string> nombresColores;     ///< the colours' names, in carrousel order
    Material3D muestra{true};                    ///< the swatches' shared program and texture

private:
    /// Each swatch's copy of its colour and the cloth's colour it was copied from.
    std::vector<std::pair<ElementoJuego*, ElementoJuego*>> copiasColores;
};

/// Ball set, cue ball and dirt.
class DialogoBallsetSelector : public DialogoElementSelector {
public:
    DialogoBallsetSelector(void* owner, CEGUI::Window* host);
    ~DialogoBallsetSelector() override;
    /// After a refill: the restrictions' lists of ball sets and cue balls applied, the remembered
    /// elements chosen again, the brand row, the layout, and the dirtiness bar locked where the
    /// restrictions fix it.
    void afterFill(std::size_t indice, ReglasBillar* reglas) override;
    /// A brand refills the ball sets. A new ball set: its own cue ball added before taken away
    /// again, the cue balls shown only when the set takes another one, its own cue ball added
    /// when it takes others without offering its own, and its own cue ball chosen where the
    /// carrousel has it.
    void onSelectionChanged(WdgCarrousel* carrousel) override;
    /// The options box at x 30 and y (page height - 90), 700 x 150.
    void layoutExtras(float width, float height) override;
    /// The brand row, the ball-set photo from the host's size and the cue balls beside it.
    void layout() override;
    /// Runs and draws the ball sets, cue balls, brands and dirtiness bar.
    void draw() override;

    std::unique_ptr<WdgCarrouselStepbar> suciedad;  ///< the dirt, 100 steps, row "_22_"
    std::unique_ptr<OptionsLayout> opciones;        ///< the row of the dirt
    const CueBall* blancaAgregada = nullptr;        ///< the ball set's own cue ball this page added
};

/// The venue, with a short description of the chosen one kept ready in a hidden info window.
class DialogoLocationSelector : public DialogoElementSelector {
public:
    DialogoLocationSelector(void* owner, CEGUI::Window* host);
    /// The layout.
    void afterFill(std::size_t indice, ReglasBillar* reglas) override;
    /// The base's steps, then the info text of the new venue.
    void onSelectionChanged(WdgCarrousel* carrousel) override;
    /// The info window at 5 % of the page's width and (page height - 150) from its top; the
    /// info text and the layout again.
    void layoutExtras(float width, float height) override;
    /// The venue photos from the host's height and the page's width, neighbours overlapping.
    void layout() override;
    /// The info text of the current venue: its name line, its venue line when it has a location
    /// text, and its description word-wrapped to 95 % of the page's width after a blank line.
    /// Without a current venue the text stays as it was.
    void updateVenueInfo();

    CEGUI::Window* info = nullptr;  ///< "Felt9/StaticText", hidden
};
