// The offline program's screens read as a new player reads them: the window system started as
// the program starts it (the shipped interface texts, fonts, skin and content, every screen the
// program installs) at 1280 x 720, each frame drawn as the program draws it, and the pixels read
// back. In every interface language the installation ships, no text on any screen, list or
// tooltip is a raw text id ("_58_") or the mark of a missing text, and the entries of every list
// can be told apart; every text stands out from what it is drawn over by a contrast ratio of at
// least 4.5:1 (WCAG's measure, from the drawn pixels); a summary too long for its box ends
// inside it; and the first set-up pairs each rule set with a table and a cloth of its own game.
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/CarpetasUsuario.h"
#include "app/Idiomas.h"
#include "content/CargaCatalogos.h"
#include "content/CatalogoReglas.h"
#include "content/CatalogosContenido.h"
#include "foundation/StringsStore.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIMessageBox.h"
#include "gui/GUIPanel.h"
#include "gui/OptionsLayout.h"
#include "gui/PantallasPartido.h"
#include "gui/SistemaVentanas.h"
#include "gui/WdgButtonFlash.h"
#include "gui/WdgCarrousel.h"
#include "gui/WdgCarrouselItem.h"
#include "gui/WdgCarrouselItemText.h"
#include "gui/WdgCarrouselStepbar.h"
#include "match/JuegoBillar.h"
#include "physics/Mesa.h"
#include "physics/Tapete.h"
#include "players/Jugador.h"
#include "rules/ReglasBillar.h"
#include "screens/PanelOpcGraphics.h"
#include "screens/PanelProfileControls.h"
#include "screens/PanelReglas.h"
#include "screens/PanelesOpcSonidoMisc.h"
#include "screens/PanelesPartido.h"
#include "screens/PanelesPerfil.h"
#include "screens/PantallaCrearJugador.h"
#include "screens/PantallaOpciones.h"
#include "screens/PantallaPartido.h"
#include "screens/PantallaPrincipal.h"
#include "screens/PantallasInstaladas.h"
#include "support/GlTestContext.h"
#include "support/IdiomaActual.h"
#include "support/RelojFalso.h"
#include "support/RendererVacio.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using cuevora::test::Rgba8;

constexpr int ANCHO = 1280;
constexpr int ALTO = 720;
// The least contrast ratio a text must keep with its ground.
constexpr double CONTRASTE_MINIMO = 4.5;

// ---- texts ------------------------------------------------------------------------------------

// A text that shows an id instead of what it stands for: "_58_", or the mark of an id that
// names no text.
bool muestraUnId(const std::string& texto) {
    static const std::regex id("_[0-9]+_");
    return std::regex_search(texto, id) || texto.find(NO_STRING_DEFINED) != std::string::npos;
}

std::string texto(const CEGUI::String& s) { return s.c_str(); }

std::vector<std::string> entradas(const CEGUI::Window* w) {
    std::vector<std::string> lista;
    if (const auto* c = dynamic_cast<const CEGUI::Combobox*>(w)) {
        for (std::size_t i = 0; i < c->getItemCount(); ++i) lista.push_back(texto(c->getListboxItemFromIndex(i)->getText()));
    } else if (const auto* l = dynamic_cast<const CEGUI::Listbox*>(w)) {
        for (std::size_t i = 0; i < l->getItemCount(); ++i) lista.push_back(texto(l->getListboxItemFromIndex(i)->getText()));
    }
    return lista;
}

// What a shown window and the shown windows under it let a player read: their texts, their
// tooltips and their lists' entries, each with the window's name for the messages.
void textosVisibles(const CEGUI::Window* w, std::vector<std::pair<std::string, std::string>>& textos,
                    std::vector<std::pair<std::string, std::vector<std::string>>>& listas) {
    if (!w->isEffectiveVisible()) return;
    const std::string nombre = texto(w->getNamePath());
    textos.emplace_back(nombre, cegui07::getText(w));
    if (!w->getTooltipText().empty()) textos.emplace_back(nombre + " (tooltip)", texto(w->getTooltipText()));
    const std::vector<std::string> lista = entradas(w);
    if (!lista.empty()) {
        for (const std::string& e : lista) textos.emplace_back(nombre + " (entry)", e);
        listas.emplace_back(nombre, lista);
    }
    for (std::size_t i = 0; i < w->getChildCount(); ++i) textosVisibles(w->getChildAtIdx(i), textos, listas);
}

// ---- pixels -----------------------------------------------------------------------------------

double canalLineal(std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminancia(const Rgba8& c) {
    return 0.2126 * canalLineal(c[0]) + 0.7152 * canalLineal(c[1]) + 0.0722 * canalLineal(c[2]);
}

double contraste(const Rgba8& a, const Rgba8& b) {
    const double la = luminancia(a), lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string hex(const Rgba8& c) {
    char s[8];
    std::snprintf(s, sizeof s, "#%02X%02X%02X", c[0], c[1], c[2]);
    return s;
}

// A text's reading in a rectangle of the screen: its ground (the rectangle's most common
// colour), its colour (the tenth pixel in order of contrast with the ground, so that a stray
// pixel decides nothing), and their contrast ratio.
struct Lectura {
    double ratio = 0;
    Rgba8 fondo{};
    Rgba8 tinta{};
    std::string describir() const { return hex(tinta) + " on " + hex(fondo) + ": " + std::to_string(ratio) + ":1"; }
};

struct Rectangulo {
    float x0, y0, x1, y1;  // pixels from the top left
};

}  // namespace

class LecturaPantallasTest : public cuevora::test::GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {ANCHO, ALTO}; }

    // A renderer of a 1280 x 720 display.
    class RendererPantalla : public cuevora::test::RendererVacio {
    public:
        void getGraphicsConfig(GraphicsConfig& config) override {
            config = GraphicsConfig{};
            config.current.width = ANCHO;
            config.current.height = ALTO;
        }
        bool applyDisplayMode() override { return true; }
    };

    void SetUp() override {
        GlTest::SetUp();
        carpeta = std::make_unique<cuevora::test::WorkFolderScope>(cuevora::test::contentDir() / "bin");
        idioma = std::make_unique<IdiomaActual>("en");
        // The offline program's content: its catalogues with its own training and drill sets.
        fillSupportedLanguages();
        instalarReglasAdicionales(filasReglasEntrenamiento());
        elementCatalogue().vaciar();
        loadCatalogues(L"", elementCatalogue());
        instalarReglasAdicionales({});
        elementCatalogue().jugadores.clear();
        juego.catalogoJugadores = &elementCatalogue().jugadores;
        juego.carpetaPerfiles = perfiles.path().wstring();
        carpetasUsuario.controls = perfiles.path() / "controls";
        // Its screens, made by the window system as the program makes them.
        fabricasPantallas() = FabricasPantallas{};
        instalarPantallasPartido();
        instalarPantallasOffline();
        testing::internal::CaptureStderr();
        sistema = std::make_unique<SistemaVentanas>(&juego, nullptr, nullptr, &renderer, nullptr);
        testing::internal::GetCapturedStderr();
        sistema->inicializar();
        sistema->crearPantallas([] {});
        // The pointer rests in the bottom right corner, where no text is read.
        cegui07::injectMousePosition(ANCHO - 2, ALTO - 2);
        // The OpenGL state the renderer's start-up leaves for every frame.
        gl->makeCurrent();
        glEnable(GL_CULL_FACE);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_LIGHTING);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        glAlphaFunc(GL_GREATER, 0.0f);
    }

    void TearDown() override {
        SistemaVentanas& s = *sistema;
        for (GUIWindow* w : s.ventanasAyuda) delete w;
        GUIWindow* pantallas[] = {s.pantallaPrincipal,        s.pantallaGestionJugadores, s.pantallaRenderCloths,
                                  s.formConnectionError,      s.pantallaChat,             s.pantallaResultadoPartido,
                                  s.pantallaPausa,            s.formExitGame,             s.pantallaCargandoPartido,
                                  s.pantallaPartido,          s.pantallaGestionReplays,   s.pantallaReplay,
                                  s.pantallaPlaying,          s.pantallaWebBrowser,       s.pantallaCrearJugador,
                                  s.pantallaOpciones,         s.pantallaWelcome};
        for (GUIWindow* w : pantallas) delete w;
        if (cegui07::systemRunning()) {
            destroySharedMessageBox();
            cegui07::stopSystem();
        }
        sistema.reset();
        fabricasPantallas() = FabricasPantallas{};
        elementCatalogue().vaciar();
        idioma.reset();
        carpeta.reset();
        GlTest::TearDown();
    }

    // One frame as the program draws one without a scene: cleared, then the window system's
    // pass (the screens' OpenGL content, then CEGUI).
    void cuadro() {
        gl->makeCurrent();
        gl->bindTarget();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_COLOR_MATERIAL);
        sistema->pantallaMostrada = 1;
        sistema->renderizar();
        glDisable(GL_COLOR_MATERIAL);
        glFinish();
        gl->bindTarget();
    }
    // Frames until every fade and carrousel glide is over (the program clock moved on).
    void asentar() {
        for (int i = 0; i < 8; ++i) {
            cuadro();
            reloj.avanzar(400);
        }
        cuadro();
    }
    void clic(CEGUI::Window* w) {
        const CEGUI::Rectf r = w->getUnclippedOuterRect().get();
        cegui07::injectMousePosition(r.left() + r.getWidth() / 2, r.top() + r.getHeight() / 2);
        cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
        cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
        cegui07::injectMousePosition(ANCHO - 2, ALTO - 2);
    }
    // The menu button of `pantalla` that shows `panel`.
    static WdgButtonFlash* botonDe(PantallaMenu& pantalla, GUIPanel* panel) {
        for (const auto& [boton, p] : pantalla.panelLinks)
            if (p == panel) return boton;
        return nullptr;
    }

    // Every text the shown windows let a player read is a text, never an id; every list's
    // entries differ. `donde` names the screen state for the messages.
    void comprobarTextos(const std::string& donde) {
        std::vector<std::pair<std::string, std::string>> textos;
        std::vector<std::pair<std::string, std::vector<std::string>>> listas;
        textosVisibles(cegui07::getGUISheet(), textos, listas);
        for (const auto& [ventana, t] : textos) EXPECT_FALSE(muestraUnId(t)) << donde << ": " << ventana << " reads \"" << t << "\"";
        for (const auto& [ventana, lista] : listas) {
            const std::set<std::string> distintas(lista.begin(), lista.end());
            EXPECT_EQ(distintas.size(), lista.size()) << donde << ": " << ventana << " repeats an entry";
        }
        ++estadosRevisados;
    }

    // The reading of the drawn pixels in `r` (clipped to the screen).
    Lectura leer(Rectangulo r) const {
        const int x0 = std::clamp(static_cast<int>(std::floor(r.x0)), 0, ANCHO);
        const int x1 = std::clamp(static_cast<int>(std::ceil(r.x1)), 0, ANCHO);
        const int y0 = std::clamp(static_cast<int>(std::floor(r.y0)), 0, ALTO);
        const int y1 = std::clamp(static_cast<int>(std::ceil(r.y1)), 0, ALTO);
        Lectura l;
        if (x1 - x0 < 2 || y1 - y0 < 2) return l;
        const std::vector<std::uint8_t> bytes = gl->readPixels(x0, ALTO - y1, x1 - x0, y1 - y0);
        std::map<std::uint32_t, int> cuenta;
        std::vector<Rgba8> pixeles;
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
            const Rgba8 c{bytes[i], bytes[i + 1], bytes[i + 2], 255};
            pixeles.push_back(c);
            ++cuenta[(c[0] << 16) | (c[1] << 8) | c[2]];
        }
        const auto mas = std::max_element(cuenta.begin(), cuenta.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
        l.fondo = {static_cast<std::uint8_t>(mas->first >> 16), static_cast<std::uint8_t>(mas->first >> 8),
                   static_cast<std::uint8_t>(mas->first), 255};
        std::sort(pixeles.begin(), pixeles.end(),
                  [&](const Rgba8& a, const Rgba8& b) { return contraste(a, l.fondo) > contraste(b, l.fondo); });
        l.tinta = pixeles[std::min<std::size_t>(9, pixeles.size() - 1)];
        l.ratio = contraste(l.tinta, l.fondo);
        return l;
    }
    // The visible part of a window's area on the screen.
    static Rectangulo areaVisible(const CEGUI::Window* w) {
        const CEGUI::Rectf r = w->getUnclippedOuterRect().get().getIntersection(w->getOuterRectClipper());
        return {r.left(), r.top(), r.right(), r.bottom()};
    }
    // Checks the contrast of the text drawn in `r`; `que` names it for the messages.
    void legible(const std::string& que, Rectangulo r) {
        if (r.x1 - r.x0 < 4 || r.y1 - r.y0 < 8) return;  // scrolled out of sight
        const Lectura l = leer(r);
        EXPECT_GE(l.ratio, CONTRASTE_MINIMO) << que << ": " << l.describir();
        ++textosMedidos;
    }
    // The text of a window, measured over the part of the window its text takes.
    void legible(const std::string& que, const CEGUI::Window* w) {
        Rectangulo r = areaVisible(w);
        const float alto = std::min(r.y1 - r.y0, cegui07::renderedTextExtent(w).height + 4);
        const float medio = (r.y0 + r.y1) / 2;
        r.y0 = medio - alto / 2;
        r.y1 = medio + alto / 2;
        legible(que + " \"" + cegui07::getText(w) + "\"", r);
    }
    // The text of the carrousel's current item (a carrousel of texts), where the carrousel
    // draws it: centred on its window, as wide as the item less its margins. A carrousel that
    // cannot be used is drawn dimmed on purpose, and is not read.
    void legible(const std::string& que, const WdgCarrousel& c) {
        if (c.items.empty() || !c.window || !c.window->isEffectiveVisible() || !c.enabled) return;
        const auto* item = dynamic_cast<const WdgCarrouselItemText*>(c.items[static_cast<std::size_t>(c.selected)]);
        if (!item) return;
        const CEGUI::Rectf w = c.window->getUnclippedOuterRect().get();
        const CEGUI::Rectf clip = c.window->getOuterRectClipper();
        const float cx = w.left() + w.getWidth() / 2;
        const float cy = w.top() + c.itemCross() / 2;
        const float ancho = item->size[0] / 2 - 18;
        const float alto = item->size[1] / 2;
        if (cy < clip.top() || cy > clip.bottom()) return;
        legible(que + " \"" + item->getText() + "\"", Rectangulo{cx - ancho, cy - alto, cx + ancho, cy + alto});
    }
    // Every row of an options layout: its label and, for a carrousel of texts, its value.
    void filasLegibles(const std::string& que, const OptionsLayout& filas) {
        for (const OptionsLayout::Row& fila : filas.rows) {
            if (!fila.label->isEffectiveVisible()) continue;
            legible(que + " label", fila.label);
            if (fila.carrousel) legible(que + " value of " + cegui07::getText(fila.label), *fila.carrousel);
        }
    }
    void guardarCaptura(const std::string& nombre) {
        gl->bindTarget();
        EXPECT_TRUE(gl->savePng(cuevora::test::testArtifactsDir() / nombre));
    }

    // The new player's editor opened from the main menu's Play, as on a first start.
    PantallaCrearJugador& editorNuevo() {
        auto* menu = dynamic_cast<PantallaPrincipal*>(sistema->ventanaPrincipal);
        EXPECT_NE(menu, nullptr);
        sistema->mostrarVentanaPrincipal();
        asentar();
        comprobarTextos("main menu");
        clic(menu->botones[0]->button);
        auto* editor = dynamic_cast<PantallaCrearJugador*>(sistema->pantallaCrearJugador);
        EXPECT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isVisible());
        asentar();
        return *editor;
    }
    // Names typed into the editor and accepted: the set-up screen follows.
    PantallaPartido& aceptarJugador(PantallaCrearJugador& editor) {
        clic(botonDe(editor, editor.panelGeneral.get())->button);
        asentar();
        for (const auto& [caja, t] : {std::pair{editor.panelGeneral->nameBox, "Ann"},
                                      std::pair{editor.panelGeneral->surnameBox, "Lee"},
                                      std::pair{editor.panelGeneral->nicknameBox, "Ace"}}) {
            clic(caja);
            for (const char* c = t; *c; ++c) cegui07::injectChar(static_cast<unsigned char>(*c));
        }
        clic(editor.actionButton->button);
        EXPECT_EQ(editor.errorText(), "");
        auto* partido = dynamic_cast<PantallaPartido*>(sistema->pantallaPartido);
        EXPECT_NE(partido, nullptr);
        EXPECT_TRUE(partido->isVisible());
        asentar();
        return *partido;
    }

    RelojFalso reloj;
    RendererPantalla renderer;
    JuegoBillar juego;
    cuevora::test::TempDir perfiles;
    std::unique_ptr<cuevora::test::WorkFolderScope> carpeta;
    std::unique_ptr<IdiomaActual> idioma;
    std::unique_ptr<SistemaVentanas> sistema;
    int estadosRevisados = 0;
    int textosMedidos = 0;
};

// The interface languages the installation ships: one ".lng" file each in "lang/ui".
std::vector<std::string> idiomasDistribuidos() {
    std::vector<std::string> codigos;
    for (const fs::directory_entry& e : fs::directory_iterator(cuevora::test::sourceDir() / "lang/ui"))
        if (e.is_regular_file() && e.path().extension() == ".lng") codigos.push_back(e.path().stem().string());
    std::sort(codigos.begin(), codigos.end());
    return codigos;
}

// The walk in one shipped language, chosen as the options' language page chooses it.
class LecturaPantallasIdiomaTest : public LecturaPantallasTest, public testing::WithParamInterface<std::string> {};

TEST_P(LecturaPantallasIdiomaTest, NoScreenShowsATextIdAndNoListRepeatsAnEntry) {
    sistema->cambiarIdioma(GetParam(), &juego, nullptr, false);
    ASSERT_EQ(currentLanguage, GetParam());
    PantallaCrearJugador& editor = editorNuevo();
    // Every page of the editor, both tabs of its controls.
    for (const auto& [boton, panel] : editor.panelLinks) {
        clic(boton->button);
        asentar();
        comprobarTextos("profile editor, " + cegui07::getText(boton->button));
    }
    PanelProfileControls& controles = *editor.panelControls;
    clic(botonDe(editor, &controles)->button);
    for (std::size_t i = 0; i < controles.tabs->getTabCount(); ++i) {
        controles.tabs->setSelectedTabAtIndex(i);
        asentar();
        comprobarTextos("profile editor, controls tab " + std::to_string(i));
    }

    // The set-up with every rule set of every game type chosen in turn.
    PantallaPartido& partido = aceptarJugador(editor);
    PanelReglas& reglas = *partido.panelReglas;
    comprobarTextos("set-up");
    for (std::size_t t = 0; t < reglas.gameTypeList->getItemCount(); ++t) {
        reglas.gameTypeList->setItemSelectState(reglas.gameTypeList->getListboxItemFromIndex(t), true);
        reglas.onGameTypeSelected();
        for (std::size_t r = 0; r < reglas.rulesList->getItemCount(); ++r) {
            reglas.rulesList->setItemSelectState(reglas.rulesList->getListboxItemFromIndex(r), true);
            reglas.onRulesSelected();
            asentar();
            ReglasBillar* elegidas = reglas.getConfig().ruleSet;
            ASSERT_NE(elegidas, nullptr);
            comprobarTextos("set-up, rules " + elegidas->getIdentificador());
        }
    }
    for (GUIPanel* pagina : {static_cast<GUIPanel*>(partido.selectorMesa.get()),
                             static_cast<GUIPanel*>(partido.selectorBolas.get()),
                             static_cast<GUIPanel*>(partido.selectorEscenario.get())}) {
        WdgButtonFlash* boton = botonDe(partido, pagina);
        ASSERT_NE(boton, nullptr);
        clic(boton->button);
        asentar();
        comprobarTextos("set-up, " + cegui07::getText(boton->button));
    }
    partido.onBackClicked();

    // The options, every page and tab; the player management; the replays.
    auto* menu = dynamic_cast<PantallaPrincipal*>(sistema->ventanaPrincipal);
    ASSERT_NE(menu, nullptr);
    asentar();
    auto* opciones = dynamic_cast<PantallaOpciones*>(sistema->pantallaOpciones);
    ASSERT_NE(opciones, nullptr);
    clic(menu->botones[4]->button);
    asentar();
    ASSERT_TRUE(opciones->isVisible());
    for (const auto& [boton, panel] : opciones->panelLinks) {
        clic(boton->button);
        asentar();
        comprobarTextos("options, " + cegui07::getText(boton->button));
    }
    opciones->onBackClicked();
    asentar();
    menu->onProfiles();
    asentar();
    comprobarTextos("player management");
    sistema->pantallaGestionJugadores->hide();
    menu->onReplays();
    asentar();
    comprobarTextos("replays");
    // A message box over a screen.
    GUIMessageBox::showText(uiDictionary.getText(300));
    asentar();
    comprobarTextos("message box");
    EXPECT_GT(estadosRevisados, 20);
}

INSTANTIATE_TEST_SUITE_P(Distribuidos, LecturaPantallasIdiomaTest, testing::ValuesIn(idiomasDistribuidos()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

TEST_F(LecturaPantallasTest, EveryTextOfTheProfileEditorAndTheOptionsReadsOnItsGround) {
    PantallaCrearJugador& editor = editorNuevo();
    PanelProfileGeneral& general = *editor.panelGeneral;

    // General: the labels, the country list's caption and its chosen entry with the two
    // entries either side.
    ASSERT_NE(general.countryCaption, nullptr);
    general.paises->selectByName("fr", false);
    asentar();
    guardarCaptura("readable-profile-general.png");
    legible("country list caption", general.countryCaption);
    EXPECT_EQ(cegui07::getText(general.countryCaption), "Country");
    {
        const CEGUI::Rectf lista = general.paises->window->getUnclippedOuterRect().get();
        const float medio = lista.top() + lista.getHeight() / 2;
        const float paso = general.paises->step();
        for (int k = -2; k <= 2; ++k) {
            const float y = medio + static_cast<float>(k) * paso;
            // Right of the flag, as high as a line of the name.
            legible("country entry " + std::to_string(k), Rectangulo{lista.left() + 36, y - 13, lista.left() + 300, y + 13});
        }
    }
    // The drop-down list of the display name, its chosen entry on the selection's colour.
    for (const auto& [caja, t] : {std::pair{general.nameBox, "Ann"}, std::pair{general.surnameBox, "Lee"},
                                  std::pair{general.nicknameBox, "Ace"}}) {
        clic(caja);
        for (const char* c = t; *c; ++c) cegui07::injectChar(static_cast<unsigned char>(*c));
    }
    general.refreshDisplayNames();
    general.displayNameBox->showDropList();
    asentar();
    {
        CEGUI::ComboDropList* lista = general.displayNameBox->getDropList();
        ASSERT_GT(lista->getItemCount(), 0u);
        const CEGUI::ListboxItem* elegida = general.displayNameBox->getSelectedItem();
        ASSERT_NE(elegida, nullptr);
        const CEGUI::Rectf area = lista->getListRenderArea();
        const CEGUI::Vector2f origen = lista->getUnclippedOuterRect().get().getPosition();
        float y = origen.d_y + area.top();
        for (std::size_t i = 0; i < lista->getItemCount() && lista->getListboxItemFromIndex(i) != elegida; ++i)
            y += lista->getListboxItemFromIndex(i)->getPixelSize().d_height;
        const float alto = elegida->getPixelSize().d_height;
        const float x = origen.d_x + area.left();
        legible("selected drop-down entry \"" + texto(elegida->getText()) + "\"",
                Rectangulo{x, y, x + std::min(area.getWidth(), elegida->getPixelSize().d_width + 8), y + alto});
    }
    general.displayNameBox->hideDropList();

    // Controls: the tabs' captions (the chosen one and the other), the settings tab's labels
    // and values, the keys tab's labels and keys.
    PanelProfileControls& controles = *editor.panelControls;
    clic(botonDe(editor, &controles)->button);
    controles.tabs->setSelectedTabAtIndex(0);
    asentar();
    guardarCaptura("readable-profile-controls-settings.png");
    {
        const CEGUI::Window* botones = controles.tabs->getChild(CEGUI::TabControl::TabButtonPaneName);
        int pestanas = 0;
        for (std::size_t i = 0; i < botones->getChildCount(); ++i)
            if (const auto* b = dynamic_cast<const CEGUI::TabButton*>(botones->getChildAtIdx(i))) {
                legible(b->isSelected() ? "chosen tab" : "other tab", b);
                ++pestanas;
            }
        EXPECT_EQ(pestanas, 2);
    }
    filasLegibles("controls settings", *controles.filas);
    controles.tabs->setSelectedTabAtIndex(1);
    asentar();
    guardarCaptura("readable-profile-controls-keys.png");
    for (const PanelProfileControls::Fila& fila : controles.filasTeclas) {
        legible("controls key label", fila.label);
        legible("controls key", fila.key);
    }

    // The assistances and the view.
    for (PanelFilasOpciones* panel : {static_cast<PanelFilasOpciones*>(editor.panelAssistances.get()),
                                      static_cast<PanelFilasOpciones*>(editor.panelView.get())}) {
        clic(botonDe(editor, panel)->button);
        asentar();
        filasLegibles("profile " + cegui07::getText(botonDe(editor, panel)->button), *panel->filas);
    }

    // The options: the graphics rows in sight, the sound and miscellaneous rows.
    editor.onBackClicked();
    asentar();
    auto* menu = dynamic_cast<PantallaPrincipal*>(sistema->ventanaPrincipal);
    ASSERT_NE(menu, nullptr);
    clic(menu->botones[4]->button);
    auto* opciones = dynamic_cast<PantallaOpciones*>(sistema->pantallaOpciones);
    ASSERT_NE(opciones, nullptr);
    asentar();
    clic(botonDe(*opciones, opciones->graphics.get())->button);
    asentar();
    filasLegibles("graphics", *opciones->graphics->rows);
    clic(botonDe(*opciones, opciones->sound.get())->button);
    asentar();
    guardarCaptura("readable-options-sound.png");
    filasLegibles("sound", *opciones->sound->filas);
    clic(botonDe(*opciones, opciones->misc.get())->button);
    asentar();
    filasLegibles("miscellaneous", *opciones->misc->filas);
    EXPECT_GT(textosMedidos, 80);
}

TEST_F(LecturaPantallasTest, TheSetUpReadsOnItsGroundAndItsSummariesEndInsideTheirBoxes) {
    PantallaPartido& partido = aceptarJugador(editorNuevo());
    PanelReglas& reglas = *partido.panelReglas;
    guardarCaptura("readable-setup-rules.png");
    legible("game label", reglas.gameTypeLabel);
    legible("rules label", reglas.rulesLabel);
    // The lists' chosen entries and the numbers, in their fields.
    for (CEGUI::Combobox* lista : {reglas.gameTypeList, reglas.rulesList, reglas.breakList, reglas.startBreakList})
        legible("chosen entry", lista->getEditbox());
    for (CEGUI::Spinner* numero : {reglas.games, reglas.sets}) legible("number", numero->getChild(CEGUI::Spinner::EditboxName));
    // A check box's caption begins 22 pixels right of its edge, past the box, and ends with
    // the help mark: its first words are read, so that neither the box nor the mark (which
    // stand out by themselves) decide.
    for (CEGUI::Window* w : reglas.optionWidgets)
        if (dynamic_cast<CEGUI::ToggleButton*>(w)) {
            const Rectangulo r = areaVisible(w);
            const float medio = (r.y0 + r.y1) / 2;
            const float alto = cegui07::renderedTextExtent(w).firstLineHeight / 2;
            legible("rules option \"" + cegui07::getText(w) + "\"", Rectangulo{r.x0 + 22, medio - alto, r.x0 + 62, medio + alto});
        }
    for (CEGUI::Window* w : reglas.optionLabels) legible("rules option", w);
    legible("player card", *partido.lados[0]);

    // The table page: its rows and the cloth.
    DialogoTableSelector& mesa = *partido.selectorMesa;
    WdgButtonFlash* boton = botonDe(partido, &mesa);
    ASSERT_NE(boton, nullptr);
    clic(boton->button);
    asentar();
    guardarCaptura("readable-setup-table.png");
    filasLegibles("table page", *mesa.opciones);

    // The table button's summary: table, cloth and colour. Too long for the column, it ends
    // with "..." inside the label; nothing of it is drawn at the screen's left edge.
    ASSERT_NE(boton->sideLabel, nullptr);
    const std::string entero = boton->sideLabelText;
    ASSERT_FALSE(entero.empty());
    const float ancho = boton->sideLabel->getPixelSize().d_width;
    EXPECT_LE(cegui07::renderedTextExtent(boton->sideLabel).width, ancho) << cegui07::getText(boton->sideLabel);
    boton->setSideLabel(entero + ", " + entero + ", " + entero);
    asentar();
    const std::string cortado = cegui07::getText(boton->sideLabel);
    EXPECT_EQ(cortado.substr(cortado.size() - 3), "...") << cortado;
    EXPECT_LE(cegui07::renderedTextExtent(boton->sideLabel).width, ancho) << cortado;
    const CEGUI::Rectf etiqueta = boton->sideLabel->getUnclippedOuterRect().get();
    const Lectura borde = leer({0, etiqueta.top(), 4, etiqueta.top() + 14});
    EXPECT_EQ(borde.tinta, borde.fondo) << "text at the screen's left edge: " << borde.describir();
    legible("table summary", Rectangulo{etiqueta.right() - 120, etiqueta.top(), etiqueta.right() - 15, etiqueta.top() + 14});
    // Cut, it still begins as the whole summary does.
    EXPECT_NE(cortado.find(entero.substr(0, 10)), std::string::npos) << cortado;
}

TEST_F(LecturaPantallasTest, TheFirstSetUpOffersATableAndAClothOfEachRuleSetsGame) {
    PantallaPartido& partido = aceptarJugador(editorNuevo());
    PanelReglas& reglas = *partido.panelReglas;
    int revisadas = 0;
    for (std::size_t t = 0; t < reglas.gameTypeList->getItemCount(); ++t) {
        reglas.gameTypeList->setItemSelectState(reglas.gameTypeList->getListboxItemFromIndex(t), true);
        reglas.onGameTypeSelected();
        for (std::size_t r = 0; r < reglas.rulesList->getItemCount(); ++r) {
            // Each rule set as on a first set-up: no cloth chosen before it to keep.
            partido.selectorMesa->telas->clearItems(true);
            reglas.rulesList->setItemSelectState(reglas.rulesList->getListboxItemFromIndex(r), true);
            reglas.onRulesSelected();
            ReglasBillar* elegidas = reglas.getConfig().ruleSet;
            ASSERT_NE(elegidas, nullptr);
            SCOPED_TRACE(elegidas->getIdentificador());
            const TableChoice mesa = partido.selectorMesa->getSelection();
            if (!mesa.table) continue;
            // The table is one of the game's (or one for every game).
            const bool mesaDelJuego = mesa.table->gameTypes.empty() ||
                                      std::any_of(elegidas->gameTypes.begin(), elegidas->gameTypes.end(),
                                                  [&](const std::string& t) { return mesa.table->admiteTipoJuego(t); });
            EXPECT_TRUE(mesaDelJuego) << mesa.table->getIdentificador();
            // So is its cloth: no heated carom cloth on a pool table.
            if (mesa.cloth) {
                const bool telaDelJuego = mesa.cloth->gameTypes.empty() ||
                                          std::any_of(elegidas->gameTypes.begin(), elegidas->gameTypes.end(),
                                                      [&](const std::string& t) { return mesa.cloth->admiteTipoJuego(t); });
                EXPECT_TRUE(telaDelJuego) << mesa.table->getIdentificador() << " with " << mesa.cloth->getIdentificador();
            }
            ++revisadas;
        }
    }
    EXPECT_GT(revisadas, 10);
}
