// The sound and miscellaneous pages of the options screen. The sound page shows eight of the
// nine sound levels of the graphics settings as 50-step bars and previews four of them at once
// (menu music, interface sounds, the venue's sounds and its crowd); the in-game music level has
// no bar and is never changed here. The miscellaneous page chooses the interface language among
// the dictionaries found under the language folder, and the replay settings of the general
// settings. The options screen fills both pages when it is shown and reads them when the player
// applies. Graphics thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/ConfiguracionGeneral.h"
#include "app/GraphicsConfig.h"
#include "screens/PanelesPerfil.h"

class JuegoBillar;
class Vista;
class WdgCarrouselGfxQuality;

/// A copy of the general settings as the game object holds them: every value the game keeps,
/// over the process-wide record (whose document comes along, so that saving keeps the keys the
/// record does not know). Without a game, the process-wide record.
ConfiguracionGeneral copyConfiguracionGeneral(const JuegoBillar* game);

class PanelOpcSound : public PanelFilasOpciones, public WdgCarrouselListener {
public:
    /// Steps of a sound bar: item i is the level i / steps.
    static constexpr int steps = 50;
    /// The levels with a bar, in row order (sndMusicInGame has none).
    static const std::array<float GraphicsConfig::*, 8>& levelFields();

    PanelOpcSound(Vista* view, JuegoBillar* game, CEGUI::Window* host);

    /// The panel's resize, then the rows fill it.
    void resize(int width, int height) override;
    /// The live preview of a moved bar.
    void onSelectionChanged(WdgCarrousel* carrousel) override;
    /// Each bar shows its level of `config`.
    void setLevels(const GraphicsConfig& config);
    /// Each level of `config` := its bar's index / steps.
    void getLevels(GraphicsConfig& config) const;

    Vista* view;
    JuegoBillar* game;
    std::array<WdgCarrouselStepbar*, 8> bars{};  ///< in row order
};

class PanelOpcMisc : public PanelFilasOpciones, public WdgCarrouselListener {
public:
    /// The replay-length row's range.
    static constexpr int maxShots = 500;

    PanelOpcMisc(Vista* view, JuegoBillar* game, CEGUI::Window* host);

    /// Recording switched: auto-save can be chosen only while recording, and is off when not.
    void onSelectionChanged(WdgCarrousel* carrousel) override;
    /// Lists the languages of the dictionaries under `languageFolder` (the current language
    /// selected) and shows the replay settings of the game's general settings.
    void fillValues();
    /// Writes the four replay settings into `general` and returns the chosen language's
    /// display name (empty for a dictionary the language table does not know).
    std::string getValues(ConfiguracionGeneral& general) const;

    Vista* view;
    JuegoBillar* game;
    std::string languageFolder = "..\\lang";
    std::vector<std::string> languageCodes;      ///< the listed codes, in item order
    WdgCarrousel* language = nullptr;            ///< "_228_"
    WdgCarrouselBool* recordReplay = nullptr;    ///< "_253_"
    WdgCarrouselBool* autoSaveReplay = nullptr;  ///< "_254_"
    WdgCarrouselGfxQuality* replayFidelity = nullptr;  ///< "_255_"
    WdgCarrouselInt* maxReplayShots = nullptr;   ///< "_367_"

private:
    void applyRecordingRule();
};
