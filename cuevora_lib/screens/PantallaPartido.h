// The local match set-up: a menu screen with the rules panel and the table, ball-set and venue
// selectors, two sides of player cards with the "vs" picture between them, and the Play button,
// which hands the chosen match to the match engine as the game server's records would and
// remembers it in "lastMatch.json" for next time. Graphics thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/PantallaMenu.h"
#include "scene/Material3D.h"
#include "screens/EntregaPartidoLocal.h"
#include "screens/LocalMatchSetup.h"
#include "screens/PanelesPartido.h"

struct CatalogosContenido;
class RestriccionesPartida;
class WdgCarrouselItem;

/// Whether a refill offers `elemento` for `reglas` (null: no rule set, everything is offered):
/// the game-type test, then, with `restricciones` (null when they do not apply), the
/// restriction test over the name lists 1, 3, 5 and 0.
bool elementoOfrecido(const ElementoJuego& elemento, const ReglasBillar* reglas, const RestriccionesPartida* restricciones);

/// The preview of an element in a carrousel, or "no_preview.png" when it has none.
std::string rutaPreview(const ElementoJuego& elemento);

class PantallaPartido : public PantallaMenu, public PanelReglasListener {
public:
    /// The screen over the content `catalogos`, handing matches to `game` (may be null in
    /// tests, which set `motor`).
    PantallaPartido(Vista* view, JuegoBillar* game, CatalogosContenido& catalogos);
    ~PantallaPartido() override;

    /// Refreshes the four panels.
    void refresh() override;
    /// The window, the menu's layout and the sides for the new size.
    void resize(int width, int height) override;
    /// The sides are refilled every time the screen starts to show.
    void onShow(GUIWindow* previousWindow) override;
    /// The "vs" picture (two competitors only) and the two sides.
    void drawOverlay(float eased) override;
    /// Another rule set: the selectors refilled for it, then the sides.
    void onRulesChanged(PanelReglas* panel) override;

    /// The entry: the rule list refreshed, the rules panel shown, the last match applied.
    bool showRulesPanel();
    /// Preselects every panel and side from "lastMatch.json".
    void applyLastMatch();
    /// Play: the set-up collected and started; a refusal or error goes to the message box.
    bool onPlay();
    /// Hands `setup` to the engine; true when started (the screen then hides at once and the
    /// set-up is remembered). Refusals and the engine's answers are shown in the message box.
    /// "Invalid cueball selection." passes out.
    bool startMatch(const LocalMatchSetup& setup);
    /// The set-up the panels and sides show.
    LocalMatchSetup collectSetup() const;
    /// Both sides refilled with the players' cards (the second only for two competitors).
    void refreshSides();
    /// Both sides sized to the largest card and placed either side of the panel area's middle.
    void layoutSides();
    void saveLastMatch(const LocalMatchSetup& setup);
    void loadLastMatch(LocalMatchSetup& setup);

    /// Refills carrousel `indice` of `selector` from `lista` for `reglas` (null: everything).
    template <class T>
    void fillSelectorCarrousel(DialogoElementSelector& selector, std::size_t indice, const T& lista, ReglasBillar* reglas);
    /// The carrousel's own item for `elemento` when it has one, else a new one (the message
    /// pump run first): a table photo for tables, a photo for the rest, a text where the
    /// picture does not load.
    WdgCarrouselItem* itemDeElemento(WdgCarrousel& carrousel, ElementoJuego& elemento, bool mesa);

    CatalogosContenido& catalogos;
    std::unique_ptr<PanelReglas> panelReglas;
    std::unique_ptr<DialogoTableSelector> selectorMesa;
    std::unique_ptr<DialogoBallsetSelector> selectorBolas;
    std::unique_ptr<DialogoLocationSelector> selectorEscenario;
    std::array<std::unique_ptr<WdgCarrousel>, 2> lados;  ///< side 1 and side 2
    Material3D vs{true};                                ///< the "vs" picture
    float alturaPantalla = 0;                           ///< the window's height, pixels

    MotorPartidoLocal motor;                              ///< the engine's record intake
    std::function<void()> bombaMensajes = [] {};          ///< the window's message pump
    std::function<std::int64_t()> reloj;                  ///< seconds now (the seeds)
    std::wstring rutaUltimo;                              ///< "lastMatch.json"
    /// Shows a text to the player (the shared message box).
    std::function<void(const std::string&)> mostrarMensaje;
};
