#include "gui/SistemaVentanas.h"

#include <CEGUI/Exceptions.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "app/Renderer.h"
#include "foundation/ElementoTraducible.h"
#include "foundation/FontSelector.h"
#include "foundation/ProductorEventoBillar.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/GUIBotonera.h"
#include "gui/GUIFrameWindowAnimated.h"
#include "gui/GUIMessageBox.h"
#include "gui/PantallaGUIAnimada.h"

float menuColumnWidth = 0;
float menuHeaderHeight = 0;

namespace {

// The skin's tooltip window type.
constexpr const char* TOOLTIP_TYPE = "Felt9/Tooltip";
// The event the window system does not queue.
constexpr std::int32_t DROPPED_EVENT_TYPE = 23;

// CEGUI's resource groups and their folders, in the order they are set.
constexpr std::pair<const char*, const char*> RESOURCE_GROUPS[] = {
    {"schemes", "../datafiles/schemes/"},     {"imagesets", "../datafiles/imagesets/"},
    {"fonts", "../datafiles/fonts"},          {"layouts", "../datafiles/layouts/"},
    {"looknfeels", "../datafiles/looknfeel/"}, {"animations", "../datafiles/looknfeel/"},
    {"lua_scripts", "../datafiles/lua_scripts/"}, {"schemas", "../datafiles/xml_schemas/"},
};

constexpr std::pair<cegui07::ResourceKind, const char*> DEFAULT_GROUPS[] = {
    {cegui07::ResourceKind::Imagesets, "imagesets"}, {cegui07::ResourceKind::Fonts, "fonts"},
    {cegui07::ResourceKind::Schemes, "schemes"},     {cegui07::ResourceKind::LookNFeels, "looknfeels"},
    {cegui07::ResourceKind::Layouts, "layouts"},     {cegui07::ResourceKind::Scripts, "lua_scripts"},
    {cegui07::ResourceKind::Animations, "animations"},
};

// The skin's looks given to the program's own window types: new type, target type, look,
// window renderer. The element selector and the carousel join when their types exist.
constexpr const char* MAPPINGS[][4] = {
    {"Felt9/GUIFrameWindowAnimated", "GUIFrameWindowAnimated", "Felt9/FrameWindow", "Falagard/FrameWindow"},
};

SistemaVentanas::ConstructorPantalla& welcomeMaker() {
    static SistemaVentanas::ConstructorPantalla maker;
    return maker;
}

// The welcome screen until its own maker is installed: an empty full-screen animated screen.
GUIWindow* makeWelcomeStandIn(Vista* view, JuegoBillar* game, int width, int height) {
    return new PantallaGUIAnimada(view, game, ScreenSize{width, height});
}

GraphicsConfig graphicsSettings(Renderer* renderer) {
    GraphicsConfig config;
    if (renderer) renderer->getGraphicsConfig(config);
    return config;
}

}  // namespace

void updateMenuMetrics(float width, float height) {
    menuColumnWidth = std::min(400.0f, 300.0f + (width - 1024.0f) * 50.0f / 256.0f);
    menuHeaderHeight = height * 0.16f;
}

SistemaVentanas::SistemaVentanas(JuegoBillar* juego_, Vista* vista_, ProductorEventoBillar* eventosVista_,
                                 Renderer* renderer_, std::shared_ptr<void> fuenteTickets)
    : juego(juego_), vista(vista_), eventosVista(eventosVista_), renderer(renderer_),
      fuenteTicketsLogin(std::move(fuenteTickets)) {
    std::fputs("webcore\n", stdout);
    std::fflush(stdout);
    const GraphicsConfig config = graphicsSettings(renderer);
    anchoPantalla = config.current.width;
    altoPantalla = config.current.height;
}

SistemaVentanas::~SistemaVentanas() { cerrar(); }

void SistemaVentanas::onEventNoticed(const EventoTurno& evento) {
    if (evento.tipo() == DROPPED_EVENT_TYPE) return;
    EscuchaEventosBillar::onEventNoticed(evento);
}

void SistemaVentanas::instalarConstructorWelcome(ConstructorPantalla constructor) {
    welcomeMaker() = std::move(constructor);
}

void SistemaVentanas::inicializar() {
    loadUiDictionary("..\\lang\\ui");

    const GraphicsConfig config = graphicsSettings(renderer);
    const float width = static_cast<float>(config.current.width);
    const float height = static_cast<float>(config.current.height);
    cegui07::startSystem(width, height);

    for (const auto& [group, folder] : RESOURCE_GROUPS) cegui07::setResourceGroupDirectory(group, folder);
    for (const auto& [kind, group] : DEFAULT_GROUPS) cegui07::setDefaultResourceGroup(kind, group);
    cegui07::setDefaultTooltip(TOOLTIP_TYPE);
    cegui07::setSchemaResourceGroup("schemas");
    // Without the skin (or its cursor) the program still runs, only plainer.
    try {
        cegui07::loadScheme("Felt9.scheme");
    } catch (const CEGUI::Exception& error) {
        std::fprintf(stderr, "GUI skin not loaded: %s\n", error.what());
    }
    // CEGUI makes the default tooltip on demand, also while a window is destroyed: a type it
    // cannot make would throw there, out of a destructor.
    if (!cegui07::isWindowTypePresent(TOOLTIP_TYPE)) cegui07::setDefaultTooltip("");

    FontSelector& fonts = FontSelector::instance();
    registerFontAliases(fonts, &ensureCeguiFont);
    for (const std::string& alias : fontAliasNames()) fonts.getFont(alias);

    cegui07::loadAnimations("animations.xml", "animations");
    try {
        cegui07::setDefaultMouseCursor("Felt9", "MouseArrow");
    } catch (const CEGUI::Exception& error) {
        std::fprintf(stderr, "GUI cursor not set: %s\n", error.what());
    }

    registerGUIFrameWindowAnimated();
    registerGUIBotonera();
    for (const auto& mapping : MAPPINGS) cegui07::addFalagardMapping(mapping[0], mapping[1], mapping[2], mapping[3]);

    updateMenuMetrics(width, height);
    // The first animated screen makes the shared message box.
    installGUIMessageBox();
    pantallaWelcome = welcomeMaker() ? welcomeMaker()(vista, juego)
                                     : makeWelcomeStandIn(vista, juego, config.current.width, config.current.height);
    retranslateAll();
    if (eventosVista) eventosVista->addListener(this);
}
