// The profile editor as each program installs it, over the shipped content in a window system on
// real CEGUI: in the offline program a new player's cue case opens its element selector from a
// View button and takes the element accepted there; in the online client the web page's profile
// hand-over opens the editor, locked, on the online player, its cue case with its selector.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PantallaMenuPrueba.h"
#include "app/LineaComandos.h"
#include "app/ProcessGlobals.h"
#include "content/CargaCatalogos.h"
#include "content/CatalogosContenido.h"
#include "foundation/FontSelector.h"
#include "gui/GUIWindowElementSelector.h"
#include "gui/GuiPrueba.h"
#include "gui/PantallasPartido.h"
#include "gui/SistemaVentanas.h"
#include "gui/WdgButtonFlash.h"
#include "gui/WdgCarrousel.h"
#include "gui/WdgCarrouselItem.h"
#include "match/JuegoBillar.h"
#include "physics/Porra.h"
#include "players/Jugador.h"
#include "screens/PanelProfileCueCase.h"
#include "screens/PantallaCrearJugador.h"
#include "screens/PantallaPrincipal.h"
#include "screens/PantallasInstaladas.h"
#include "support/IdiomaActual.h"
#include "support/NavegadorFalso.h"
#include "support/TestSupport.h"

namespace {

// The element the selector's element carrousel shows now.
ElementoJuego* elegido(const GUIWindowElementSelector& selector) {
    const WdgCarrousel& c = *selector.elementCarrousel;
    if (c.selected < 0 || static_cast<std::size_t>(c.selected) >= c.items.size()) return nullptr;
    return c.items[static_cast<std::size_t>(c.selected)]->data;
}

class PantallasPerfilTest : public PantallaMenuPrueba {
protected:
    void SetUp() override {
        PantallaMenuPrueba::SetUp();
        for (const char* alias : {"SuiGeneris_14", "SuiGeneris_16", "default_complex_font"})
            FontSelector::instance().addAlias(alias, "notosansdisplay_regular_14", [] { return true; }, &ensureCeguiFont);
        registrarTiposPropios();
        {
            cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
            IdiomaActual idioma("en");
            loadCatalogues(L"", elementCatalogue());
        }
        elementCatalogue().jugadores.clear();
        juego.catalogoJugadores = &elementCatalogue().jugadores;
        juego.carpetaPerfiles = perfiles.path().wstring();
        profilesFolder = perfiles.path();
        fabricasPantallas() = FabricasPantallas{};
    }
    void TearDown() override {
        if (sistema) {
            sistema->navegador.reset();
            sistema->gestorNavegadores.browsers.clear();
            SistemaVentanas& s = *sistema;
            for (GUIWindow* w : s.ventanasAyuda) delete w;
            GUIWindow* pantallas[] = {s.pantallaPrincipal,        s.pantallaGestionJugadores, s.pantallaRenderCloths,
                                      s.formConnectionError,      s.pantallaChat,             s.pantallaResultadoPartido,
                                      s.pantallaPausa,            s.formExitGame,             s.pantallaCargandoPartido,
                                      s.pantallaPartido,          s.pantallaGestionReplays,   s.pantallaReplay,
                                      s.pantallaPlaying,          s.pantallaWebBrowser,       s.pantallaCrearJugador,
                                      s.pantallaOpciones};
            for (GUIWindow* w : pantallas) delete w;
            sistema.reset();
        }
        fabricasPantallas() = FabricasPantallas{};
        elementCatalogue().jugadores.clear();
        noLaunchedMatch = true;
        PantallaMenuPrueba::TearDown();
    }
    // The window system with the screens installed by now, a recording browser for a program
    // whose main menu is the web page.
    void crearSistema() {
        testing::internal::CaptureStdout();
        sistema = std::make_unique<SistemaVentanas>(&juego, nullptr, nullptr, nullptr, nullptr);
        testing::internal::GetCapturedStdout();
        sistema->arrancarMotor = [](const std::string&) { return true; };
        sistema->fabricaNavegador = [this](int, int, const std::string&, std::shared_ptr<void>, const std::array<float, 3>&) {
            navegador = std::make_shared<cuevora::test::NavegadorFalso>();
            return navegador;
        };
        sistema->crearNavegador();
        sistema->crearPantallas([] {});
    }

    // One frame of `pantalla` as the view draws it: its own pass (which places its buttons and
    // fades its panels), then the GUI.
    void fotograma(PantallaGUIAnimada& pantalla) {
        pantalla.onFrame(1.0f);
        dibujar();
    }

    JuegoBillar juego;
    cuevora::test::TempDir perfiles;
    std::unique_ptr<SistemaVentanas> sistema;
    std::shared_ptr<cuevora::test::NavegadorFalso> navegador;
};

TEST_F(PantallasPerfilTest, InTheOfflineProgramACueCaseViewButtonOpensTheSelectorAndItsChoiceFillsTheSlot) {
    instalarPantallasOffline();
    crearSistema();
    auto* menu = dynamic_cast<PantallaPrincipal*>(sistema->ventanaPrincipal);
    ASSERT_NE(menu, nullptr);
    sistema->mostrarVentanaPrincipal();
    // No player yet: Play opens the editor for a new one; its cue case page.
    menu->onPlay();
    auto* editor = dynamic_cast<PantallaCrearJugador*>(sistema->pantallaCrearJugador);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    ASSERT_NE(editor->botonCueCase, nullptr);
    fotograma(*editor);
    clic(editor->botonCueCase->button);
    PanelProfileCueCase& estuche = *editor->panelCueCase;
    ASSERT_TRUE(estuche.isVisible());
    fotograma(*editor);

    // Slot 1's butt View: the selector over the editor, modal, on the program's butts with the
    // slot's butt chosen.
    const ListaCatalogo<Porra>& porras = elementCatalogue().porras;
    ASSERT_GE(porras.size(), 2u);
    GUIWindowElementSelector* selector = estuche.selector;
    ASSERT_NE(selector, nullptr);
    EXPECT_FALSE(selector->isVisible());
    Porra* antes = estuche.getValues().butts[0];
    ASSERT_NE(antes, nullptr);
    clic(estuche.slots[0].buttView);
    ASSERT_TRUE(selector->isVisible());
    EXPECT_TRUE(cegui07::isVisible(selector, false)) << "drawn over the editor";
    EXPECT_TRUE(selector->getModalState());
    EXPECT_EQ(selector->elements.size(), porras.size());
    EXPECT_EQ(elegido(*selector), antes);

    // The player moves to another butt and accepts it: the slot takes it.
    const int otro = selector->elementCarrousel->selected == 0 ? 1 : 0;
    selector->elementCarrousel->selectIndex(otro, false);
    selector->onSelectionChanged(selector->elementCarrousel);
    Porra* nueva = static_cast<Porra*>(elegido(*selector));
    ASSERT_NE(nueva, antes);
    fotograma(*editor);
    clic(selector->acceptButton);
    EXPECT_EQ(estuche.getValues().butts[0], nueva);
    EXPECT_FALSE(selector->getModalState());
}

TEST_F(PantallasPerfilTest, InTheOnlineClientThePagesProfileHandOverOpensTheLockedEditorWithItsSelector) {
    instalarPantallasEnLinea();
    // Only the online client's editor, beside the other screens' stand-ins.
    const FabricasPantallas::Fabrica<GUIWindow> editorEnLinea = fabricasPantallas().crearJugador;
    fabricasPantallas() = FabricasPantallas{};
    fabricasPantallas().crearJugador = editorEnLinea;
    noLaunchedMatch = true;
    crearSistema();
    ASSERT_NE(navegador, nullptr);
    auto* editor = dynamic_cast<PantallaCrearJugador*>(sistema->pantallaCrearJugador);
    ASSERT_NE(editor, nullptr);

    ASSERT_TRUE(navegador->enviar("profileRetrieve", {R"({"uid": 4242, "nickname": "pagina", "nationality": "PT"})"}));
    ASSERT_TRUE(editor->isVisible());
    ASSERT_NE(editor->player, nullptr);
    EXPECT_EQ(editor->player->getUid(), 4242u);
    EXPECT_EQ(editor->player->getNickname(), "pagina");
    EXPECT_TRUE(editor->locked);
    EXPECT_EQ(editor->getPrevious(), sistema->pantallaWebBrowser);
    EXPECT_TRUE(std::filesystem::exists(perfiles.path() / "online_4242.ply"));
    // The cue case holds its selector, hidden, and shows the player's cues without change.
    GUIWindowElementSelector* selector = editor->panelCueCase->selector;
    ASSERT_NE(selector, nullptr);
    EXPECT_FALSE(selector->isVisible());
    EXPECT_TRUE(editor->panelCueCase->slots[0].frame->isDisabled());
}

}  // namespace
