#include "screens/PantallaOpciones.h"

#include <CEGUI/CEGUI.h>

#include <iostream>
#include <stdexcept>

#include "app/Idiomas.h"
#include "app/Renderer.h"
#include "app/Vista.h"
#include "foundation/LanguageFiles.h"
#include "foundation/RegistroPrograma.h"
#include "foundation/UiLanguage.h"
#include "gui/WdgButtonFlash.h"
#include "gui/WidgetBuilder.h"
#include "match/JuegoBillar.h"

namespace {

Renderer* rendererOf(Vista* view) { return view ? view->renderer : nullptr; }

bool displayModeChanged(const GraphicsConfig& now, const GraphicsConfig& before) {
    if (now.current.mode != before.current.mode) return true;
    if (now.current.mode != 2) return false;
    const DisplayBlock& a = now.fullScreen;
    const DisplayBlock& b = before.fullScreen;
    return a.width != b.width || a.height != b.height || a.colourDepth != b.colourDepth || a.frequency != b.frequency;
}

}  // namespace

PantallaOpciones::PantallaOpciones(Vista* view_, JuegoBillar* game_, DisplayModeSource modes)
    : PantallaMenu("_5_", view_, game_) {
    graphics = std::make_unique<PanelOpcGraphics>(view_, game_, window, std::move(modes));
    sound = std::make_unique<PanelOpcSound>(view_, game_, window);
    misc = std::make_unique<PanelOpcMisc>(view_, game_, window);
    addMenuButton("_60_", graphics.get());
    addMenuButton("_61_", sound.get());
    addMenuButton("_227_", misc.get());
    actionButton->setCaption("_234_");
    onClicked(*actionButton, [this](const CEGUI::EventArgs&) { return onApply(); });
    onClicked(*backButton, [this](const CEGUI::EventArgs&) { return restoreSoundLevels(); });
    setHandCursor(window);
}

PantallaOpciones::~PantallaOpciones() = default;

void PantallaOpciones::onShow(GUIWindow* previousWindow) {
    PantallaMenu::onShow(previousWindow);
    GraphicsConfig working = view ? view->configuracion : GraphicsConfig{};
    graphics->fillDisplayLists();
    graphics->rows->layout();
    graphics->setValues(working);
    misc->fillValues();
    if (Renderer* renderer = rendererOf(view)) renderer->getGraphicsConfig(working);
    sound->setLevels(working);
    showPanel(graphics.get());
}

std::string PantallaOpciones::languageCodeFor(const std::string& displayName) {
    for (const auto& [code, name] : supportedLanguages)
        if (name == displayName) return code;
    return "en";
}

void PantallaOpciones::changeLanguage(const std::string& code, JuegoBillar*, Vista*, bool fallbackToEnglish) {
    std::string chosen = code;
    if (!hasUiLanguageFile(chosen)) {
        const std::size_t dash = chosen.find('-');
        if (dash != std::string::npos && hasUiLanguageFile(chosen.substr(0, dash)))
            chosen = chosen.substr(0, dash);
        else if (fallbackToEnglish)
            chosen = "en";
    }
    currentLanguage = chosen;
    try {
        loadUiDictionary("..\\lang\\ui");
    } catch (const std::exception& e) {
        anotarDiagnostico(std::string("Interface texts not loaded: ") + e.what());
    }
}

bool PantallaOpciones::onApply() {
    Renderer* renderer = rendererOf(view);
    GraphicsConfig config;
    if (renderer) renderer->getGraphicsConfig(config);
    const GraphicsConfig old = config;
    ConfiguracionGeneral general = copyConfiguracionGeneral(game);

    graphics->getValues(config);
    sound->getLevels(config);
    const std::string languageName = misc->getValues(general);
    std::string code = languageCodeFor(languageName);
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (languageChange) languageChange(code, game, view, true);

    if (renderer && renderer->applyGraphicsConfig(config) && view) renderer->getGraphicsConfig(view->configuracion);
    if (game) {
        aplicarAlJuego(*game, general, [&general] {
            if (!general.guardar(rutaGeneralIni())) return false;
            configuracionGeneral = general;
            return true;
        });
    }
    if (renderer && displayModeChanged(config, old)) renderer->applyDisplayMode();

    if (GUIWindow* before = getPrevious()) before->show(nullptr);
    return true;
}

bool PantallaOpciones::restoreSoundLevels() {
    Renderer* renderer = rendererOf(view);
    if (!renderer) return true;
    GraphicsConfig config;
    renderer->getGraphicsConfig(config);
    renderer->applySoundSettings(VolumenesSonido::de(config));
    return true;
}
