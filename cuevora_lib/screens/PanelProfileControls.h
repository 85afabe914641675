// The controls panel of the profile editor, in two tabs. The settings tab shows ten shot, cue
// and mouse settings as option rows with a bar that restores the defaults or the player's
// stored values. The bindings tab lists the 23 actions with their keys: a left click on a key
// starts capturing that row (text 306 in yellow), and the next key or mouse button pressed on it
// becomes the action's binding (green); a key without a name is refused in red (text 307) and
// capture goes on, Escape cancels, the help key can never be taken, and a key bound elsewhere
// moves here (the other row is left without a key). The tab also chooses the vertical-axis mode
// and loads, saves and reverts whole control schemes through its two forms. The panel writes
// nothing of the player: the editor reads its values back on accept. Graphics thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "players/ControlsProfile.h"
#include "screens/PanelesPerfil.h"

namespace CEGUI {
class EventArgs;
class RadioButton;
class ScrollablePane;
class TabControl;
}  // namespace CEGUI

class FormControlsProfileLoad;
class FormControlsProfileSave;
class WdgCarrouselDecimal;

/// The bindings and the shot and cue settings the panel hands to the profile editor; the field
/// names are the profile's keys.
struct ControlsPanelValues {
    ControlsProfile controles;
    bool invert_x = false;
    bool invert_y = true;
    float Ysens = 0.4f;
    float maxBackSwing = 0.6875f;
    float backStrokeSpeedFactor = 0.984f;
    std::int32_t shotSampling = 10;
    std::int32_t shotSpeedAccum = 50;
    float distTipCueball = 0.003f;
    float initialCueElevation = 1.5f;
    bool resetCue = true;
};

class PanelProfileControls : public PanelFilasOpciones, public WdgCarrouselListener {
public:
    /// One binding row.
    struct Fila {
        CEGUI::Window* key = nullptr;    ///< the key's name; clicked to capture
        CEGUI::Window* label = nullptr;  ///< the action's name
        int accion = 0;
    };

    /// Builds both tabs (hidden) with an empty working profile.
    PanelProfileControls(void* owner, CEGUI::Window* host);
    ~PanelProfileControls() override;

    /// The player's bindings become the reference and are shown; the settings show the
    /// player's values. Needs `jugador`.
    void loadFromPlayer();
    /// The default bindings ("default.ini" of the controls folder, else the built-in ones)
    /// become the reference and are shown; the settings show the defaults.
    void loadDefaults();
    /// Measures the rows and widens the two columns to the widest texts. True.
    bool fitBindingColumns();
    /// The working bindings and what the settings show.
    ControlsPanelValues getValues() const;
    /// Saves the working bindings under `nombre` in the user's controls folder; false for an
    /// empty or unusable name or a failed write.
    bool saveProfileAs(const std::string& nombre);

    /// Copies `perfil` into the working profile and shows every row and the axis mode.
    void showBindings(const ControlsProfile& perfil);
    /// The settings' defaults.
    void resetSettings();
    /// The player's settings; the defaults without a player.
    void readSettingsFromPlayer();
    /// Places the buttons of the bindings bar 20 pixels apart in their on-screen order.
    void relayoutTopButtons();
    /// Fills the tabs and places the settings bar under the rows.
    void layoutTabs();
    /// Binds `code` to the row being captured when `ventana` is its key window (see the class
    /// comment); false, doing nothing, otherwise.
    bool assignCapturedCode(CEGUI::Window* ventana, std::int32_t code);

    /// Hides the panel and forgets the player.
    void hide() override;
    /// Fills the host area, then lays the tabs out again.
    void resize(int width, int height) override;
    /// Keeps `shotSpeedAccum` at least four times `shotSampling`.
    void onSelectionChanged(WdgCarrousel* carrousel) override;

    Jugador* jugador = nullptr;       ///< set by the editor on every opening; not owned
    ControlsProfile working;          ///< the bindings being edited
    ControlsProfile reference;        ///< what the panel was opened with: "_198_" goes back to it
    std::vector<Fila> filasTeclas;    ///< in action order
    bool capturing = false;
    std::size_t capturaFila = 0;      ///< the row being captured
    std::array<CEGUI::RadioButton*, 3> ejeY{};

    CEGUI::TabControl* tabs = nullptr;
    CEGUI::Window* tabSettings = nullptr;  ///< "_334_", the first tab
    CEGUI::Window* tabBindings = nullptr;  ///< "_333_"
    CEGUI::Window* topBar = nullptr;       ///< load, save, revert
    std::array<CEGUI::Window*, 3> topButtons{};
    CEGUI::ScrollablePane* pane = nullptr;
    CEGUI::Window* lista = nullptr;        ///< the rows' window inside the pane
    CEGUI::Window* settingsBar = nullptr;
    CEGUI::Window* botonDefecto = nullptr;  ///< "_413_"
    CEGUI::Window* botonJugador = nullptr;  ///< "_414_"

    WdgCarrouselStepbar* Ysens = nullptr;
    WdgCarrouselStepbar* maxBackSwing = nullptr;
    WdgCarrouselStepbar* backStrokeSpeedFactor = nullptr;
    WdgCarrouselInt* shotSampling = nullptr;
    WdgCarrouselInt* shotSpeedAccum = nullptr;
    WdgCarrouselBool* resetCue = nullptr;
    WdgCarrouselInt* distTipCueball = nullptr;
    WdgCarrouselDecimal* initialCueElevation = nullptr;
    WdgCarrouselBool* invert_x = nullptr;
    WdgCarrouselBool* invert_y = nullptr;

    std::unique_ptr<FormControlsProfileLoad> loadForm;
    std::unique_ptr<FormControlsProfileSave> saveForm;

private:
    bool onKeyClick(const CEGUI::EventArgs& args);
    bool onKeyDown(const CEGUI::EventArgs& args);
    // Shows `code`'s name in the row's key window in the colour `colour` ("AARRGGBB").
    void pintar(const Fila& fila, const std::string& texto, const char* colour);
    Fila* filaDe(const CEGUI::Window* key);
};
