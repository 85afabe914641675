// The offline player management on real CEGUI with the shipped content: one card per player
// with the middle one selected, the carrousel's place and card counts for several screen
// heights, New and Edit through the profile editor and back, and deletion asked first, the
// player and its file gone (also when the file cannot be deleted), the first of two equal
// identifiers taken, nothing done without players; a frame drawn with no card left.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ContenidoPartido.h"
#include "foundation/FontSelector.h"
#include "foundation/TextUtils.h"
#include "gui/BackgroundLayout.h"
#include "gui/FontTable.h"
#include "PantallaMenuPrueba.h"
#include "gui/GuiPrueba.h"
#include "gui/SistemaVentanas.h"
#include "gui/WdgButtonFlash.h"
#include "gui/WdgCarrousel.h"
#include "gui/WdgCarrouselItem.h"
#include "screens/EditorPerfil.h"
#include "screens/PantallaGestionJugadores.h"

namespace {

using namespace contenido;
namespace fs = std::filesystem;

class PantallaGestionJugadoresTest : public PantallaMenuPrueba {
protected:
    void SetUp() override {
        PantallaMenuPrueba::SetUp();
        catalogos();
        cargarDiccionario("en", {{266, "Delete the player _{s}_?"}});
        pantalla = std::make_unique<PantallaGestionJugadores>(VISTA, nullptr, &editor, &editor, catalogos().jugadores);
        pantalla->confirmar = [this](const std::string& t, std::function<void(bool)> r) {
            textos.push_back(t);
            respuesta = std::move(r);
        };
    }
    void TearDown() override {
        pantalla.reset();
        PantallaMenuPrueba::TearDown();
    }
    // Players named `nicks`, then the screen shown again (its cards made anew).
    void mostrarCon(const std::vector<std::string>& nicks) {
        for (const std::string& n : nicks) jugadores.agregar(n);
        pantalla->hide();
        pantalla->show(nullptr);
    }
    std::vector<std::string> tarjetas() const {
        std::vector<std::string> n;
        for (const WdgCarrouselItem* i : pantalla->carrusel->items) n.push_back(i->name);
        return n;
    }
    // A player with a profile file in the test's folder.
    Jugador* conArchivo(const std::string& nick) {
        Jugador* j = jugadores.agregar(nick);
        EXPECT_TRUE(j->guardarPerfil(utf8ToWide((dir.path() / (nick + ".ply")).string())));
        return j;
    }

    cuevora::test::TempDir dir;
    EditorFalso editor;
    Jugadores jugadores;
    std::unique_ptr<PantallaGestionJugadores> pantalla;
    std::vector<std::string> textos;
    std::function<void(bool)> respuesta;
};

TEST_F(PantallaGestionJugadoresTest, ShowingMakesOneCardPerPlayerInOrderAndSelectsTheMiddleOne) {
    struct Caso {
        std::vector<std::string> nicks;
        int seleccion;
    };
    for (const Caso& c : {Caso{{}, 0}, Caso{{"Ann"}, 0}, Caso{{"Ann", "Bob"}, 1},
                          Caso{{"Ann", "Bob", "Cid", "Dan", "Eve"}, 2}}) {
        catalogos().jugadores.clear();
        mostrarCon(c.nicks);
        EXPECT_EQ(tarjetas(), c.nicks);
        EXPECT_EQ(pantalla->carrusel->selected, c.seleccion) << c.nicks.size();
        EXPECT_FLOAT_EQ(pantalla->carrusel->scrollPos, pantalla->carrusel->step() * static_cast<float>(c.seleccion));
        for (const WdgCarrouselItem* card : pantalla->carrusel->items) {
            EXPECT_FLOAT_EQ(card->size[0], 400);
            EXPECT_FLOAT_EQ(card->size[1], 64);
        }
    }
    // The menu: no action button, the three buttons in order.
    EXPECT_FALSE(pantalla->actionButton->button->isVisible());
    EXPECT_TRUE(pantalla->actionButton->button->isDisabled());
    ASSERT_EQ(pantalla->buttonColumn.buttons.size(), 3u);
    EXPECT_EQ(pantalla->buttonColumn.buttons[0]->caption, "_13_");
    EXPECT_EQ(pantalla->buttonColumn.buttons[1]->caption, "_14_");
    EXPECT_EQ(pantalla->buttonColumn.buttons[2]->caption, "_15_");
}

TEST_F(PantallaGestionJugadoresTest, TheCarrouselFollowsTheScreenSize) {
    mostrarCon({"Ann", "Bob", "Cid"});
    struct Caso {
        int ancho, alto;
        float despues;
    };
    for (const Caso& c : {Caso{1024, 768, 6}, Caso{1920, 1080, 8}, Caso{800, 600, 6}, Caso{1280, 720, 6},
                          Caso{2560, 1440, 10}}) {
        updateMenuMetrics(static_cast<float>(c.ancho), static_cast<float>(c.alto));
        pantalla->resize(c.ancho, c.alto);
        const WdgCarrousel& car = *pantalla->carrusel;
        EXPECT_FLOAT_EQ(car.leftCount, 3) << c.alto;
        EXPECT_FLOAT_EQ(car.rightCount, c.despues) << c.alto;
        EXPECT_FLOAT_EQ(car.position[0], menuColumnWidth + 280) << c.ancho;
        EXPECT_FLOAT_EQ(car.position[1], static_cast<float>(c.alto) - menuHeaderHeight - 200) << c.alto;
        EXPECT_FLOAT_EQ(car.size[0], ((3 + c.despues) * 0.99f + 1) * car.itemLength()) << c.alto;
        EXPECT_FLOAT_EQ(car.spacing, 8);
    }
}

TEST_F(PantallaGestionJugadoresTest, NewAndEditOpenTheEditorAndComeBackHere) {
    // Without players Edit does nothing.
    mostrarCon({});
    pantalla->onEdit();
    EXPECT_TRUE(editor.llamadas.empty());
    EXPECT_TRUE(pantalla->isVisible());

    pantalla->onNew();
    ASSERT_EQ(editor.llamadas.size(), 1u);
    EXPECT_EQ(editor.llamadas[0].returnTo, pantalla.get());
    EXPECT_EQ(editor.llamadas[0].previous, pantalla.get());
    EXPECT_FALSE(editor.llamadas[0].locked);
    EXPECT_EQ(editor.llamadas[0].player, nullptr);
    EXPECT_FALSE(pantalla->isVisible());

    // The editor made two players: back here they have their cards; Edit and a double click
    // open the selected one.
    mostrarCon({"Ann", "Bob"});
    ASSERT_EQ(tarjetas(), (std::vector<std::string>{"Ann", "Bob"}));
    pantalla->onEdit();
    ASSERT_EQ(editor.llamadas.size(), 2u);
    EXPECT_EQ(editor.llamadas[1].player, catalogos().jugadores.back().get());
    EXPECT_EQ(editor.llamadas[1].returnTo, pantalla.get());

    mostrarCon({});
    pantalla->carrusel->selectIndex(0, false);
    CEGUI::MouseEventArgs args(pantalla->carrusel->window);
    pantalla->carrusel->window->fireEvent(CEGUI::Window::EventMouseDoubleClick, args, CEGUI::Window::EventNamespace);
    ASSERT_EQ(editor.llamadas.size(), 3u);
    EXPECT_EQ(editor.llamadas[2].player, catalogos().jugadores.front().get());
}

TEST_F(PantallaGestionJugadoresTest, DeletionIsAskedFirstAndTakesThePlayerAndItsFile) {
    // Without players nothing is asked.
    mostrarCon({});
    pantalla->onDelete();
    EXPECT_TRUE(textos.empty());

    Jugador* ann = conArchivo("Ann");
    conArchivo("Bob");
    conArchivo("Cid");
    mostrarCon({});
    ASSERT_EQ(pantalla->jugadorSeleccionado()->getIdentificador(), "Bob");
    pantalla->onDelete();
    ASSERT_EQ(textos.size(), 1u);
    const Jugador* bob = pantalla->jugadorSeleccionado();
    EXPECT_EQ(textos[0], "Delete the player \"" + bob->getNombreMostrado() + "\"?");
    // No keeps everything.
    respuesta(false);
    EXPECT_EQ(catalogos().jugadores.size(), 3u);
    EXPECT_TRUE(fs::exists(dir.path() / "Bob.ply"));

    pantalla->onDelete();
    respuesta(true);
    EXPECT_EQ(tarjetas(), (std::vector<std::string>{"Ann", "Cid"}));
    ASSERT_EQ(catalogos().jugadores.size(), 2u);
    EXPECT_EQ(catalogos().jugadores.front().get(), ann);
    EXPECT_FALSE(fs::exists(dir.path() / "Bob.ply"));
    EXPECT_TRUE(fs::exists(dir.path() / "Ann.ply"));

    // A file that cannot be deleted (a folder with something in it stands in its place) stays;
    // the player goes all the same.
    fs::remove(dir.path() / "Cid.ply");
    fs::create_directory(dir.path() / "Cid.ply");
    dir.write("Cid.ply/inside", "x");
    pantalla->borrarJugador("Cid");
    EXPECT_EQ(tarjetas(), std::vector<std::string>{"Ann"});
    EXPECT_TRUE(fs::exists(dir.path() / "Cid.ply"));

    // An identifier nobody has changes nothing; the last player leaves an empty carrousel.
    pantalla->borrarJugador("Nobody");
    EXPECT_EQ(catalogos().jugadores.size(), 1u);
    pantalla->borrarJugador("Ann");
    EXPECT_TRUE(catalogos().jugadores.empty());
    EXPECT_TRUE(pantalla->carrusel->items.empty());
    EXPECT_EQ(pantalla->jugadorSeleccionado(), nullptr);
    pantalla->onFrame(1);
}

TEST_F(PantallaGestionJugadoresTest, OfTwoEqualIdentifiersTheFirstPlayerAndItsOwnCardGo) {
    Jugador* primero = jugadores.agregar("Ann");
    Jugador* segundo = jugadores.agregar("Ann");
    mostrarCon({});
    ASSERT_EQ(pantalla->jugadorSeleccionado(), segundo);
    pantalla->onDelete();
    respuesta(true);
    ASSERT_EQ(catalogos().jugadores.size(), 1u);
    EXPECT_EQ(catalogos().jugadores.front().get(), segundo);
    // The card left is the second player's: no card stands for a player that is gone.
    ASSERT_EQ(pantalla->carrusel->items.size(), 1u);
    EXPECT_EQ(pantalla->carrusel->items[0]->data, segundo);
    EXPECT_NE(pantalla->carrusel->items[0]->data, primero);
}

}  // namespace
