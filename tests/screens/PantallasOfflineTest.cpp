// The offline program's screens in the window system, as the program installs them: the main
// menu is made after the other screens over them and becomes the main window; Play leads to the
// match set-up, Profiles to the player management screen, whose back button returns to the menu.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "content/CatalogosContenido.h"
#include "foundation/FontSelector.h"
#include "gui/BackgroundLayout.h"
#include "gui/FontTable.h"
#include "PantallaMenuPrueba.h"
#include "gui/GuiPrueba.h"
#include "gui/PantallasPartido.h"
#include "gui/SistemaVentanas.h"
#include "players/Jugador.h"
#include "screens/PantallaGestionJugadores.h"
#include "screens/PantallaPrincipal.h"
#include "screens/PantallasInstaladas.h"

namespace {

class PantallasOfflineTest : public PantallaMenuPrueba {
protected:
    void SetUp() override {
        PantallaMenuPrueba::SetUp();
        // The other screens are their stand-ins here; the offline program's own are real.
        fabricasPantallas() = FabricasPantallas{};
        instalarPantallasOffline();
        testing::internal::CaptureStdout();
        sistema = std::make_unique<SistemaVentanas>(nullptr, nullptr, nullptr, nullptr, nullptr);
        testing::internal::GetCapturedStdout();
        sistema->crearPantallas([] {});
    }
    void TearDown() override {
        // The window system never deletes its screens: newest first.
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
        fabricasPantallas() = FabricasPantallas{};
        elementCatalogue().jugadores.clear();
        PantallaMenuPrueba::TearDown();
    }

    std::unique_ptr<SistemaVentanas> sistema;
};

TEST_F(PantallasOfflineTest, TheMainMenuIsTheMainWindowOverTheScreensItOpens) {
    auto* menu = dynamic_cast<PantallaPrincipal*>(sistema->ventanaPrincipal);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(sistema->pantallaPrincipal, menu);
    auto* gestion = dynamic_cast<PantallaGestionJugadores*>(sistema->pantallaGestionJugadores);
    ASSERT_NE(gestion, nullptr);
    EXPECT_EQ(menu->partido, sistema->pantallaPartido);
    EXPECT_EQ(menu->jugadores, gestion);
    EXPECT_EQ(menu->replays, sistema->pantallaGestionReplays);
    EXPECT_EQ(menu->opciones, sistema->pantallaOpciones);
    EXPECT_EQ(&gestion->jugadores, &elementCatalogue().jugadores);

    // The view shows the main window when it is idle.
    sistema->mostrarVentanaPrincipal();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(sistema->ventanaPrincipalActual());

    // Profiles, and back.
    menu->onProfiles();
    EXPECT_TRUE(gestion->isVisible());
    gestion->onBackClicked();
    EXPECT_TRUE(menu->isVisible());

    // Play with a player opens the set-up over the menu.
    elementCatalogue().jugadores.push_back(std::make_unique<Jugador>("Ann", "Surname", "Ann", 2, "es", "", false, 0, 0, false));
    menu->onPlay();
    EXPECT_TRUE(sistema->pantallaPartido->isVisible());
    EXPECT_EQ(sistema->pantallaPartido->getPrevious(), menu);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(PantallasOfflineTest, WithoutAProfileEditorPlayStillLeadsToTheSetUp) {
    // The player creation screen is a stand-in here: with no player, Play cannot make one, and
    // the menu gives way to the set-up rather than to nothing.
    auto* menu = dynamic_cast<PantallaPrincipal*>(sistema->ventanaPrincipal);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->editor, nullptr);
    sistema->mostrarVentanaPrincipal();
    menu->onPlay();
    EXPECT_TRUE(sistema->pantallaPartido->isVisible());
    EXPECT_FALSE(menu->isVisible());
}

}  // namespace
