// The rules page of the local match set-up: the game type and its rule set, the break policies,
// games and sets, the shot timer with its extensions, and one row per option of the chosen rule
// set (a checkbox, a spinner with its label, or one combobox per group of yes/no options). The
// page turns its widgets into a MatchRulesCfg and shows a stored one again; every rules choice
// is told to the listeners, which refill the element selectors for the new rules.
// Graphics thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUIPanel.h"
#include "screens/LocalMatchSetup.h"

namespace CEGUI {
class Combobox;
class ListboxItem;
class Spinner;
class ToggleButton;
class Window;
}  // namespace CEGUI

struct CatalogosContenido;
class PanelReglas;
class ReglasBillar;
class WdgButtonFlash;

/// Hears the rules page's choices (the set-up screen).
class PanelReglasListener {
public:
    virtual ~PanelReglasListener() = default;
    /// A rules choice was made on `panel` (also when no rule set could be applied).
    virtual void onRulesChanged(PanelReglas* panel) = 0;
};

class PanelReglas : public GUIPanel {
public:
    /// The mark added to an option's label when the option has a help text.
    static constexpr const char* HELP_SUFFIX = " [image='set:Felt9 image:Help']";

    /// An item of one of the page's lists: its text and the value it carries (a rule set, a
    /// game-type name, or a number).
    struct Entrada {
        std::string texto;
        void* dato = nullptr;
        std::uint32_t valor = 0;
    };
    /// What findOptionWidget finds for an option: its checkbox or spinner, or the group
    /// combobox with the option's item and whether that item is the selected one.
    struct WidgetOpcion {
        CEGUI::Window* window = nullptr;
        CEGUI::ListboxItem* item = nullptr;
        bool itemElegido = false;
    };

    /// The page in `host`, reaching the rule sets through `catalogos`; every widget is built.
    PanelReglas(void* owner, CEGUI::Window* host, CatalogosContenido& catalogos);
    ~PanelReglas() override;

    /// The panel's area, then relayout.
    void resize(int width, int height) override;
    /// Places every widget for the panel's current size.
    virtual void relayout();

    /// Rebuilds the game-type list from the rule sets' game types and selects "pool".
    void fillGameTypes();
    /// The current choice.
    MatchRulesCfg getConfig() const;
    /// Shows a stored choice; nothing when it names no rule set.
    void setConfig(const MatchRulesCfg& cfg);
    void addListener(PanelReglasListener* listener) { listeners.push_back(listener); }

    /// Selection handlers, also run by the operations above.
    void onGameTypeSelected();
    void onRulesSelected();
    void onTimerToggled();
    void onExtensionsChanged();
    /// Rebuilds the option rows for `reglas`.
    void buildOptionRows(ReglasBillar& reglas);
    /// The widget of option `indice`, or nothing.
    WidgetOpcion findOptionWidget(int indice) const;
    /// Refills `lista` with `entradas`, keeping the selected text where it is still offered
    /// (else the first item selected).
    static void fillCombobox(CEGUI::Combobox* lista, const std::vector<Entrada>& entradas);
    /// The rule set of the rules list's current item (the edited text's item while the list is
    /// dropped down); null when none.
    ReglasBillar* reglasElegidas() const;
    /// The menu button linked to this page (kept by the host in `extra`); null when none.
    WdgButtonFlash* menuButton() const { return reinterpret_cast<WdgButtonFlash*>(extra); }

    CatalogosContenido& catalogos;
    std::vector<PanelReglasListener*> listeners;

    CEGUI::Window* gameTypeLabel = nullptr;
    CEGUI::Combobox* gameTypeList = nullptr;
    CEGUI::Window* rulesLabel = nullptr;
    CEGUI::Combobox* rulesList = nullptr;
    CEGUI::Window* breakRow = nullptr;
    CEGUI::Combobox* breakList = nullptr;
    CEGUI::Window* startBreakRow = nullptr;
    CEGUI::Combobox* startBreakList = nullptr;
    CEGUI::Window* gamesSetsRow = nullptr;
    CEGUI::Spinner* games = nullptr;
    CEGUI::Spinner* sets = nullptr;
    CEGUI::Window* timerRow = nullptr;
    CEGUI::ToggleButton* timerOn = nullptr;
    CEGUI::Spinner* seconds = nullptr;
    CEGUI::Spinner* extensions = nullptr;
    CEGUI::Spinner* secondsExt = nullptr;
    CEGUI::ToggleButton* saveExt = nullptr;
    CEGUI::Window* optionsContainer = nullptr;
    std::vector<CEGUI::Window*> optionLabels;    ///< the spinners' labels
    std::vector<CEGUI::Window*> optionWidgets;   ///< checkboxes and spinners, window id = option index
    std::vector<CEGUI::Combobox*> optionGroups;  ///< one per group, window id = group number

private:
    void build();
    /// The game-type names the list's items own.
    std::vector<std::unique_ptr<std::string>> nombresTipo;
};

/// The name of an option's release state: "", "BETA", "ALPHA", "PREALPHA"; "" for any other.
std::string nombreEstadoLanzamiento(std::int32_t estado);
