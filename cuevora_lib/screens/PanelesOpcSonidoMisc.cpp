/*
 * Builds two option pages from carousel rows and moves values between those rows and the settings
 * structures the caller passes in. The sound page works by row number: one index links a caption,
 * a bar and a level field, so these must keep the same order. A moved bar goes through the
 * listener callback to the running sound objects, while the settings change only when the page is
 * read back. The other page starts from the game's held replay settings and lets the recording row
 * govern the auto-save row. Its language row is rebuilt from dictionary file names on each fill,
 * so fill it before reading values.
 */
#include "screens/PanelesOpcSonidoMisc.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <memory>

#include "app/Idiomas.h"
#include "app/Renderer.h"
#include "app/SoundSystem_interface.h"
#include "app/TablasEstaticas.h"
#include "app/Vista.h"
#include "content/Escenario.h"
#include "content/MatchAudience.h"
#include "foundation/FileHelpers.h"
#include "foundation/LanguageFiles.h"
#include "foundation/TextUtils.h"
#include "gui/WdgCarrouselBool.h"
#include "gui/WdgCarrouselGfxQuality.h"
#include "gui/WdgCarrouselInt.h"
#include "gui/WdgCarrouselItemText.h"
#include "gui/WdgCarrouselStepbar.h"
#include "gui/WidgetBuilder.h"
#include "match/JuegoBillar.h"
#include "sound/EventoSonido.h"

namespace {

// Where the rows of both pages start, pixels.
constexpr float ROWS_X = 60.0f;
constexpr float ROWS_Y = 85.0f;
// The sound bars' items and view.
constexpr float BAR_ITEM_WIDTH = 250.0f;
constexpr float BAR_ITEM_HEIGHT = 20.0f;
constexpr float BAR_VIEW_WIDTH = 270.0f;
// The fidelity row's view.
constexpr float FIDELITY_VIEW_WIDTH = 180.0f;

// Row captions of the sound bars, in row order.
constexpr const char* SOUND_CAPTIONS[8] = {"_286_", "_287_", "_288_", "_290_", "_291_", "_292_", "_293_", "_294_"};
// Rows with a live preview.
constexpr int AMBIANCE_ROW = 3;
// These row numbers index SOUND_CAPTIONS, bars and levelFields() alike; inserting or moving a row
// means updating all of them together.
constexpr int CROWD_ROW = 4;
constexpr int MENU_MUSIC_ROW = 6;
constexpr int MENU_FX_ROW = 7;

// Item 0 of a yes/no row counts as "on"; every other index, including a negative one for no
// selection, reads as off.
bool isOn(const WdgCarrousel& c) { return c.selected == 0; }

std::string lowered(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
}

// The code of a dictionary file: its name without the extension, lower-cased.
std::string codeOf(const std::string& path) {
    // Both separators are accepted. "..\lang\EN.lng" becomes "EN.lng", then "EN", then "en".
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last extension is cut, so "a.b.lng" gives "a.b"; a file named just ".lng" gives an
    // empty code, which fillValues skips.
    if (dot != std::string::npos) name.erase(dot);
    return lowered(name);
}

}  // namespace

ConfiguracionGeneral copyConfiguracionGeneral(const JuegoBillar* game) {
    // Starting from the process-wide record keeps every field that the game does not hold; the six
    // assignments below then overlay the game's values.
    ConfiguracionGeneral copy = configuracionGeneral;
    if (!game) return copy;
    const JuegoBillar::AjustesReplay held = game->getAjustesReplay();
    copy.recordReplay = held.recordReplay;
    copy.autoSaveReplay = held.autoSaveReplay;
    copy.replayFidelity = static_cast<std::int16_t>(held.replayFidelity);
    copy.maxReplayShots = held.maxReplayShots;
    copy.simBufferSize = held.simBufferSize;
    copy.simBufferInterval_ms = held.simBufferInterval_ms;
    return copy;
}

// ---- sound --------------------------------------------------------------------------------------

const std::array<float GraphicsConfig::*, 8>& PanelOpcSound::levelFields() {
    // Pointers to members let setLevels and getLevels share one loop. The position in this array
    // is the row number, so entry 3 must stay the level previewed by AMBIANCE_ROW, and likewise
    // for the other preview rows.
    static const std::array<float GraphicsConfig::*, 8> FIELDS = {
        &GraphicsConfig::sndBalls, &GraphicsConfig::sndTable,   &GraphicsConfig::sndCue,       &GraphicsConfig::sndAmbiance,
        &GraphicsConfig::sndCrowd, &GraphicsConfig::sndReferee, &GraphicsConfig::sndMusicMenu, &GraphicsConfig::sndMenuFx};
    return FIELDS;
}

PanelOpcSound::PanelOpcSound(Vista* view_, JuegoBillar* game_, CEGUI::Window* host)
    : PanelFilasOpciones(this, host), view(view_), game(game_) {
    filas->container->setPosition(pixels(ROWS_X, ROWS_Y));
    for (std::size_t row = 0; row < bars.size(); ++row) {
        auto bar = std::make_unique<WdgCarrouselStepbar>(window, steps);
        bar->refreshItems(BAR_ITEM_WIDTH, BAR_ITEM_HEIGHT, 0);
        bar->setButtonGap(BAR_VIEW_WIDTH);
        bar->addListener(this);
        // The row takes over the bar and bars keeps a plain pointer to it. Until this assignment,
        // a notification from the bar finds no match in onSelectionChanged and is ignored.
        bars[row] = agregarFila(SOUND_CAPTIONS[row], std::move(bar));
    }
    filas->container->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
}

void PanelOpcSound::resize(int width, int height) {
    GUIPanel::resize(width, height);
    filas->container->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
}

void PanelOpcSound::setLevels(const GraphicsConfig& config) {
    for (std::size_t row = 0; row < bars.size(); ++row) elegirPaso(*bars[row], config.*levelFields()[row]);
}

void PanelOpcSound::getLevels(GraphicsConfig& config) const {
    // Both operands are cast to float because integer division would turn every level below the
    // last step into 0. With 50 steps, index 25 gives 0.5 and index 50 gives 1.0.
    for (std::size_t row = 0; row < bars.size(); ++row)
        config.*levelFields()[row] = static_cast<float>(bars[row]->selected) / static_cast<float>(steps);
}

void PanelOpcSound::onSelectionChanged(WdgCarrousel* carrousel) {
    const auto at = std::find(bars.begin(), bars.end(), carrousel);
    // The row is found by pointer identity, so a carousel that is not one of the bars has no
    // effect.
    if (at == bars.end()) return;
    const auto row = static_cast<int>(at - bars.begin());
    const float level = static_cast<float>(carrousel->selected) / static_cast<float>(steps);
    switch (row) {
        case MENU_MUSIC_ROW:
            if (view && view->renderer) view->renderer->setSoundLevel({"", level});
            break;
        case MENU_FX_ROW:
            // Both interface sounds follow the one bar, and each is checked separately since
            // either may be absent.
            for (const std::shared_ptr<EventoSonido>& sound : {buttonHoverSound, buttonClickSound})
                if (sound) shellSoundSystem().setGainFactor(*sound, "", level);
            break;
        case AMBIANCE_ROW:
            if (game && game->escenario) game->escenario->setGananciaSonidos("", level);
            break;
        case CROWD_ROW:
            if (game && game->escenario) {
                // Held for the call: the venue may let its crowd go meanwhile.
                const std::shared_ptr<MatchAudience> crowd = game->escenario->getPublico();
                if (crowd) crowd->applyVolume("", level);
            }
            break;
        // The ball, table, cue and referee bars have no preview; their new levels are picked up
        // only by getLevels.
        default:
            break;
    }
}

// ---- miscellaneous ------------------------------------------------------------------------------

PanelOpcMisc::PanelOpcMisc(Vista* view_, JuegoBillar* game_, CEGUI::Window* host)
    : PanelFilasOpciones(this, host), view(view_), game(game_) {
    filas->container->setPosition(pixels(ROWS_X, ROWS_Y));
    filas->container->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, 500)));
    auto languages = std::make_unique<WdgCarrousel>(window, false);
    languages->wrapOnButton = false;
    language = agregarFila("_228_", std::move(languages));
    recordReplay = agregarFila("_253_", std::make_unique<WdgCarrouselBool>(window));
    autoSaveReplay = agregarFila("_254_", std::make_unique<WdgCarrouselBool>(window));
    replayFidelity = agregarFila("_255_", std::make_unique<WdgCarrouselGfxQuality>(window, false));
    replayFidelity->setButtonGap(FIDELITY_VIEW_WIDTH);
    maxReplayShots = agregarFila("_367_", std::make_unique<WdgCarrouselInt>(window, 0, maxShots));
    // Listening starts once all rows exist, because applyRecordingRule dereferences
    // autoSaveReplay, which is created after recordReplay.
    recordReplay->addListener(this);
    filas->layout();
    applyRecordingRule();
}

void PanelOpcMisc::applyRecordingRule() {
    const bool recording = isOn(*recordReplay);
    autoSaveReplay->setEnabled(recording);
    // Switching recording off clears the auto-save choice instead of remembering it: with both on,
    // turning recording off and on again leaves auto-save available but off.
    autoSaveReplay->setValue(recording && isOn(*autoSaveReplay));
}

void PanelOpcMisc::onSelectionChanged(WdgCarrousel* carrousel) {
    if (carrousel == recordReplay) applyRecordingRule();
}

void PanelOpcMisc::fillValues() {
    // Items and codes are cleared together because they are parallel lists: item i must belong to
    // languageCodes[i].
    language->clearItems(true);
    languageCodes.clear();
    std::vector<std::string> files;
    listFolder("lng", false, true, {}, files, languageFolder);
    for (const std::string& file : files) {
        const std::string code = codeOf(file);
        // Codes are compared after lower-casing, so "EN.lng" and "en.lng" in different folders
        // yield a single entry.
        if (!code.empty() && std::find(languageCodes.begin(), languageCodes.end(), code) == languageCodes.end())
            languageCodes.push_back(code);
    }
    // Lower-cased to match the form codeOf produces; otherwise the language in use would not be
    // found in the list.
    const std::string current = lowered(currentLanguage);
    // A folder that cannot be read still lists the language in use.
    if (languageCodes.empty() && !current.empty()) languageCodes.push_back(current);

    int chosen = -1;
    for (std::size_t i = 0; i < languageCodes.size(); ++i) {
        auto* item = new WdgCarrouselItemText(supportedLanguages[languageCodes[i]]);
        item->name = languageCodes[i];
        language->addItem(item);
        if (chosen < 0 && languageCodes[i] == current) chosen = static_cast<int>(i);
    }
    // When the current language is not among the listed codes, chosen is still -1 and the first
    // item is selected instead.
    language->selectIndex(std::max(chosen, 0), false);

    const ConfiguracionGeneral general = copyConfiguracionGeneral(game);
    maxReplayShots->setValue(std::max(0, general.maxReplayShots));
    // Auto-save is filled before recording because applyRecordingRule, which a change of the
    // recording row triggers, reads the auto-save row's selection.
    autoSaveReplay->setValue(general.autoSaveReplay);
    recordReplay->setValue(general.recordReplay);
    replayFidelity->selectLevel(general.replayFidelity);
    filas->layout();
}

std::string PanelOpcMisc::getValues(ConfiguracionGeneral& general) const {
    general.recordReplay = isOn(*recordReplay);
    // A disabled auto-save row is stored as off whatever item it shows.
    general.autoSaveReplay = isOn(*autoSaveReplay) && autoSaveReplay->enabled;
    general.replayFidelity = static_cast<std::int16_t>(replayFidelity->selected);
    // The item index is an offset from the row's minimum; with the minimum 0 set in the
    // constructor, index 120 means 120 shots. A missing selection (-1) is raised to 0.
    general.maxReplayShots = std::max(0, maxReplayShots->minValue + maxReplayShots->selected);
    // The replay settings are already written at this point, so an empty result means only that no
    // language is selected. Otherwise the caller receives the item's display text, not its code.
    if (language->selected < 0 || language->selected >= static_cast<int>(language->items.size())) return {};
    return language->items[static_cast<std::size_t>(language->selected)]->getText();
}
