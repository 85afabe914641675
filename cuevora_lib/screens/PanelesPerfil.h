// Panels of the player profile editor. The general panel holds the player's names, the way the
// name is shown and the country (a vertical carrousel of flags); for an existing player the
// names cannot change, and a locked editor (a match may be running) fixes the rest too. Two
// panels show one option per row, each row a label and a carrousel: the aiming assistances, and the view, camera and behaviour options with a bar
// that restores the defaults or the player's stored values. The panels only show values: the
// editor loads them from a player (or the defaults) and reads them back to write the player on
// accept. While a match may run, the view panel previews a new field of view at once when the
// editor is locked. Graphics thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUIPanel.h"
#include "gui/OptionsLayout.h"
#include "gui/WdgCarrousel.h"

namespace CEGUI {
class Combobox;
}  // namespace CEGUI

class Jugador;
class TabNavigation;
class Renderer;
class WdgCarrouselBool;
class WdgCarrouselInt;
class WdgCarrouselStepbar;

/// The four aiming assistances as the assistances panel shows them.
struct AssistanceValues {
    std::int16_t aimLines = 1;
    std::uint8_t straightShot = 1;
    std::uint8_t shaftDeflection = 0;
    std::int32_t aid_viewAngle = 1;
};

/// The view options as the view panel reads them back.
struct ViewValues {
    float fov = 30.0f;
    float Xsens = 0.6f;
    bool gamerulesTips = true;
    float camTurnMotionSpeed = 0.55f;
    bool camUseSmooth = false;
    std::int32_t actionAfterStroke = 0;
    std::int32_t englishAimingMode = 0;
    float headTilt = 0.25f;
    float initialHeadToBallDistance = 1.2f;
};

/// A panel of option rows whose carrousels it owns and draws every frame.
class PanelFilasOpciones : public GUIPanel {
public:
    PanelFilasOpciones(void* owner, CEGUI::Window* host);
    ~PanelFilasOpciones() override;

    /// Runs and draws every carrousel of the rows.
    void draw() override;

    std::unique_ptr<OptionsLayout> filas;
    std::vector<std::unique_ptr<WdgCarrousel>> carrouseles;

protected:
    /// Takes `carrousel` into the list and adds its row under the label `etiqueta`.
    template <class C>
    C* agregarFila(const char* etiqueta, std::unique_ptr<C> carrousel) {
        C* c = carrousel.get();
        carrouseles.push_back(std::move(carrousel));
        filas->addRow({etiqueta, c, nullptr});
        return c;
    }

    /// The bar under the rows: "_413_" runs `defecto`, a separator, "_414_" runs `delJugador`.
    /// The two buttons go to `botonDefecto` and `botonJugador`; returns the bar, in `padre`.
    static CEGUI::Window* crearBotoneraValores(CEGUI::Window* padre, std::function<void()> defecto,
                                               std::function<void()> delJugador, CEGUI::Window*& botonDefecto,
                                               CEGUI::Window*& botonJugador);
    /// Selects the bar's step for `fraccion` of its steps (truncated, within the bar).
    static void elegirPaso(WdgCarrouselStepbar& c, double fraccion);
    /// The integer part of a stored value, which text storage may have left a hair below what
    /// was chosen.
    static int parteEntera(double valor);
};

/// The aim lines, shaft deflection, straight shot and view-angle aid.
class PanelProfileAssistances : public PanelFilasOpciones {
public:
    PanelProfileAssistances(void* owner, CEGUI::Window* host);

    /// Shows the player's four assistances.
    void loadFromPlayer(const Jugador& jugador);
    /// Shows the defaults: aim lines 1, no deflection, straight shot, view-angle aid 1.
    void loadDefaults();
    /// What the four carrousels show.
    AssistanceValues getValues() const;

    bool hasPlayer = false;
    WdgCarrousel* aimLines = nullptr;           ///< "_44_": texts 263, 264, 265
    WdgCarrouselBool* shaftDeflection = nullptr;  ///< "_46_"
    WdgCarrouselBool* straightShot = nullptr;     ///< "_45_"
    WdgCarrousel* viewAngle = nullptr;          ///< "_354_": texts 355, 356, 357
};

/// Sensitivity, camera turn speed and smoothing, field of view, head distance and tilt, rule
/// tips, the action after a stroke and the side-spin aiming mode.
class PanelProfileView : public PanelFilasOpciones, public WdgCarrouselListener {
public:
    /// `renderer` (may be null) is told when the field of view is previewed.
    PanelProfileView(void* owner, CEGUI::Window* host, Renderer* renderer);

    /// Shows `jugador`'s values; the defaults when no player is set.
    void loadFromPlayer();
    /// Shows the defaults.
    void loadDefaults();
    /// What the nine carrousels show.
    ViewValues getValues() const;

    /// Hides the panel and forgets the player.
    void hide() override;
    /// Fills the host area, then places the button bar again.
    void resize(int width, int height) override;
    /// The field of view moved: with a player shown and the editor locked, the player takes it
    /// at once and the renderer recomputes the camera.
    void onSelectionChanged(WdgCarrousel* carrousel) override;

    Jugador* jugador = nullptr;  ///< set by the editor on every opening; not owned
    bool hasPlayer = false;
    bool locked = false;
    Renderer* renderer = nullptr;

    WdgCarrouselStepbar* Xsens = nullptr;               ///< "_225_", 50 steps
    WdgCarrouselStepbar* camTurnMotionSpeed = nullptr;  ///< "_329_", 100 steps
    WdgCarrouselBool* camUseSmooth = nullptr;           ///< "_331_"
    WdgCarrouselInt* fov = nullptr;                     ///< "_224_", 20 … 120
    WdgCarrouselInt* headDistance = nullptr;            ///< "_452_", 25 … 250 hundredths
    WdgCarrouselStepbar* headTilt = nullptr;            ///< "_366_", 100 steps
    WdgCarrouselBool* gamerulesTips = nullptr;          ///< "_240_"
    WdgCarrousel* actionAfterStroke = nullptr;          ///< "_342_": texts 343 … 347
    WdgCarrousel* englishAimingMode = nullptr;          ///< "_359_": texts 360 … 362

    CEGUI::Window* botonera = nullptr;         ///< the bar of the two buttons
    CEGUI::Window* botonDefecto = nullptr;     ///< "_413_": the defaults
    CEGUI::Window* botonJugador = nullptr;     ///< "_414_": the player's stored values

private:
    /// The bar under the rows, at x 100.
    void colocarBotonera();
};

/// The general panel's values: the names trimmed, the country code in lower case.
struct GeneralValues {
    std::string name;
    std::string surname;
    std::string nickname;
    std::string countryCode;
    std::int32_t nameDisplayMode = 2;
};

/// Name, surname, nickname, the display-name choice and the country.
class PanelProfileGeneral : public GUIPanel {
public:
    /// The widgets of "menuProfileGeneral.layout" and the country carrousel. Throws
    /// std::runtime_error "Error starting PantallaGUI " + the reason + "\n" when the layout
    /// cannot be loaded or lacks one of its four widgets.
    PanelProfileGeneral(void* owner, CEGUI::Window* host);
    ~PanelProfileGeneral() override;

    /// Shows `jugador` (its names fixed; the display mode and country fixed too when
    /// `locked`), or empty boxes for a new player (the country kept).
    void fill(bool locked, const Jugador* jugador);
    /// What the widgets hold: names trimmed, without control characters and within the
    /// lengths a profile allows; display mode 2 when nothing is chosen.
    GeneralValues getValues() const;
    /// Rebuilds the three display-name choices from the boxes, keeping the chosen index.
    void refreshDisplayNames();

    /// Fills the host area, then places the country carrousel again.
    void resize(int width, int height) override;
    /// Runs and draws the country carrousel.
    void draw() override;

    CEGUI::Window* nameBox = nullptr;
    CEGUI::Window* surnameBox = nullptr;
    CEGUI::Window* nicknameBox = nullptr;
    CEGUI::Combobox* displayNameBox = nullptr;
    bool hasPlayer = false;
    std::unique_ptr<TabNavigation> tabOrder;
    std::shared_ptr<WdgCarrousel> paises;
    CEGUI::Window* countryCaption = nullptr;  ///< "_1015_", left of the chosen country

private:
    /// The carrousel at x 600, 250 pixels below the panel's top, its caption beside it.
    void colocarPaises();

    std::vector<cegui07::EventConnection> connections_;
};
