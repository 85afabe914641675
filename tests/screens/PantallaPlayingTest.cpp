// The online room screen on CEGUI with the skin, over a real match engine whose online
// configuration and room users the tests set: the rows and their exact text (peer names and
// country codes that must not become markup), refreshes, removals, moving users with the arrows
// and by dragging, the confirm with its refusals, the layout, and the configuring notice; the
// choice pop-up of sub-rule sets over a rule set of the tests' own and a match in its aiming
// phase: keys, accept and refusals, the details with the player's records, the picture cache,
// and the relative ages.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/FontSelector.h"
#include "foundation/TextUtils.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/GUIMessageBox.h"
#include "gui/GuiPrueba.h"
#include "gui/DrawableQuad.h"
#include "gui/PantallaGUIAnimada.h"
#include "match/JuegoBillar.h"
#include "match/PartidaBillar.h"
#include "players/Jugador.h"
#include "players/OnlineMatchConfiguration.h"
#include "players/PlayerStatsRepositoryLocal.h"
#include "render/TextoTemporal.h"
#include "scene/TextureStage.h"
#include "screens/PantallaPlaying.h"
#include "support/PartidaPrueba.h"

namespace {

char vistaFalsa;
Vista* const VISTA = reinterpret_cast<Vista*>(&vistaFalsa);

OnlineMatchConfigurationPlayer jugador(std::int32_t uid, std::uint8_t bandera = 0) {
    OnlineMatchConfigurationPlayer p;
    p.uid = uid;
    p.bandera = bandera;
    return p;
}

class PantallaPlayingTest : public GuiPrueba {
protected:
    std::array<int, 2> windowSize() const override { return {1024, 600}; }
    void SetUp() override {
        GuiPrueba::SetUp();
        registrarTiposPropios();
        registerDrawableQuad();
        registerFontAliases(FontSelector::instance(), &ensureCeguiFont);
        cargarDiccionario("en", {{1, "OK"}, {406, "Accept"}, {407, "Move users"}, {408, "Room"}, {409, "Side"},
                                 {410, "No side"}, {411, "Unavailable"}});
        installGUIMessageBox();
        usuarios.push_back(std::make_unique<Jugador>("Ana", "", "ana", 2, "es", "", true, 1, 1, true));
        usuarios.push_back(std::make_unique<Jugador>("Bo", "", "[b]o [colour='FFFF0000']", 2, "ES", "", true, 2, 2, true));
        usuarios.push_back(std::make_unique<Jugador>("Çé", "", "Çédric", 2, "", "", true, 3, 3, true));
        usuarios.push_back(std::make_unique<Jugador>("Di", "", "di", 2, "esp", "", true, 4, 4, true));
        usuarios.push_back(std::make_unique<Jugador>("Ed", "", "ed", 2, "xx", "", true, 5, 5, true));
        usuarios[0]->setValoracion(1523.9f);
        {
            std::lock_guard<std::recursive_mutex> g(juego.cerrojoSala);
            for (auto& u : usuarios) juego.jugadoresSala.push_back(u.get());
        }
        // The first animated screen makes the shared message box, as in the program.
        fondo = std::make_unique<PantallaGUIAnimada>(VISTA, &juego, ScreenSize{1024, 600});
        pantalla = std::make_unique<PantallaPlaying>(VISTA, &juego, ScreenSize{1024, 600});
        pantalla->show(nullptr);
    }
    void TearDown() override {
        pantalla.reset();
        destroySharedMessageBox();
        fondo.reset();
        {
            std::lock_guard<std::recursive_mutex> g(juego.cerrojoSala);
            juego.jugadoresSala.clear();
        }
        GuiPrueba::TearDown();
    }
    void configurar(std::vector<std::int32_t> ids, std::vector<std::vector<std::int32_t>> equipos) {
        std::lock_guard<std::recursive_mutex> g(juego.cerrojoSala);
        juego.configuracionOnline.jugadores.clear();
        for (std::int32_t id : ids) juego.configuracionOnline.jugadores.push_back(jugador(id));
        juego.configuracionOnline.equipos = std::move(equipos);
    }
    // The user ids of list `i`, in list order.
    std::vector<std::int32_t> ids(int i) {
        std::vector<std::int32_t> out;
        CEGUI::Listbox* lista = pantalla->playerLists[static_cast<std::size_t>(i)];
        for (std::size_t k = 0; k < lista->getItemCount(); ++k)
            out.push_back(static_cast<std::int32_t>(static_cast<Jugador*>(lista->getListboxItemFromIndex(k)->getUserData())->getUid()));
        return out;
    }
    std::string texto(std::int32_t uid) {
        return cegui07::markupOut(std::string(pantalla->findRow(uid)->getText().c_str()));
    }
    std::string esperado(const std::string& bandera, const std::string& nombre, bool tenue, int valor) {
        return "[padding='l:8 t:6 r:0 b:6'][image='set:Countries image:" + bandera +
               "'][padding='l:0 t:-8 r:0 b:8'] [colour='" + (tenue ? "44000000" : "AA000000") + "'][font='" +
               FontSelector::instance().getFont("default_complex_font") + "']" + nombre +
               "[padding='l:0 t:-7 r:0 b:9'][font='SuiGeneris_8']  /" + std::to_string(valor);
    }

    JuegoBillar juego;
    std::vector<std::unique_ptr<Jugador>> usuarios;
    std::unique_ptr<PantallaGUIAnimada> fondo;
    std::unique_ptr<PantallaPlaying> pantalla;
};

TEST_F(PantallaPlayingTest, TheListsFollowTheTeamsAndEachRowShowsFlagEscapedNameAndRating) {
    EXPECT_FALSE(cegui07::isVisible(pantalla->roomWindow, true));
    EXPECT_FALSE(pantalla->capturesInput());
    configurar({1, 2, 3, 4, 5, 77}, {{2}, {4, 1}, {3}});
    pantalla->refreshPlayerLists();
    EXPECT_TRUE(cegui07::isVisible(pantalla->roomWindow, true));
    EXPECT_TRUE(pantalla->capturesInput()) << "while the room window is visible";
    EXPECT_EQ(ids(1), std::vector<std::int32_t>{2});
    EXPECT_EQ(ids(2), (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{3, 5})) << "a third team is not shown as a side";
    EXPECT_EQ(pantalla->rows.size(), 5u) << "user 77 is not in the room: no row";

    // The exact text; peer names escaped, codes not known as two lower-case letters blank.
    EXPECT_EQ(texto(1), esperado("es", "ana", false, 1523));
    EXPECT_EQ(texto(2), esperado("zz", "\\[b]o \\[colour='FFFF0000']", false, 1500));
    EXPECT_EQ(texto(3), esperado("zz", "Çédric", false, 1500));
    EXPECT_EQ(texto(4), esperado("zz", "di", false, 1500));
    EXPECT_EQ(texto(5), esperado("zz", "ed", false, 1500));
    for (const char* codigo : {"es", "fr", "gb", "de", "it", "us", "zz"}) EXPECT_EQ(PantallaPlaying::flagName(codigo), codigo);

    // A user with a row: only its text changes; a refresh while the window is open changes nothing.
    CEGUI::ListboxTextItem* fila = pantalla->findRow(1);
    pantalla->addPlayerItem(jugador(1, 1), 0);
    EXPECT_EQ(pantalla->findRow(1), fila);
    EXPECT_EQ(ids(2), (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(texto(1), esperado("es", "ana", true, 1523));
    pantalla->formatPlayerItem(jugador(1, 0));
    EXPECT_EQ(texto(1), esperado("es", "ana", false, 1523));
    pantalla->formatPlayerItem(jugador(77, 1));  // no row: nothing
    configurar({1}, {});
    pantalla->refreshPlayerLists();
    EXPECT_EQ(pantalla->rows.size(), 5u);

    // Every row renders.
    dibujar();
    EXPECT_GT(pixelesClaros(0, 0, 1024, 600, 60), 0);

    // A user who left: the row goes from its list and from the rows.
    pantalla->removePlayerItem(4);
    EXPECT_EQ(ids(2), std::vector<std::int32_t>{1});
    EXPECT_EQ(pantalla->findRow(4), nullptr);
    pantalla->removePlayerItem(77);
    EXPECT_EQ(pantalla->rows.size(), 4u);
}

TEST_F(PantallaPlayingTest, AWindowOverTheGameThatTakesInputTakesItForTheScreen) {
    // The pause menu hangs under the screen; while it is up, the game's keys and pointer go to
    // the GUI (the parent controller asks the screen).
    PantallaGUIAnimada menu(VISTA, &juego, pantalla.get(), "DefaultWindow");
    EXPECT_FALSE(pantalla->capturesInput());
    menu.show(nullptr);
    EXPECT_TRUE(pantalla->capturesInput());
    menu.getWindow()->hide();
    EXPECT_FALSE(pantalla->capturesInput()) << "a hidden window takes nothing";
    menu.getWindow()->show();
    pantalla->hide();
    EXPECT_FALSE(pantalla->capturesInput()) << "nor does a hidden screen";
}

TEST_F(PantallaPlayingTest, ASingleUserWithoutTeamsOpensOnTheLeft) {
    configurar({3}, {});
    pantalla->refreshPlayerLists();
    EXPECT_EQ(ids(1), std::vector<std::int32_t>{3});
    EXPECT_TRUE(ids(0).empty());
}

TEST_F(PantallaPlayingTest, ArrowsMoveTheSelectedRowsDeselectedAndConfirmSendsTheSides) {
    configurar({1, 2, 3, 4}, {});
    pantalla->refreshPlayerLists();
    ASSERT_EQ(ids(0), (std::vector<std::int32_t>{1, 2, 3, 4}));

    // Nobody on a side: text 410, nothing sent, the window stays.
    pantalla->onConfirm();
    ASSERT_NE(GUIMessageBox::shared(), nullptr);
    EXPECT_TRUE(GUIMessageBox::shared()->isVisible());
    EXPECT_EQ(cegui07::getText(GUIMessageBox::shared()->text), "No side");
    GUIMessageBox::shared()->hide();
    EXPECT_TRUE(cegui07::isVisible(pantalla->roomWindow, true));

    CEGUI::Listbox* medio = pantalla->playerLists[0];
    medio->setItemSelectState(std::size_t{0}, true);
    medio->setItemSelectState(std::size_t{2}, true);
    clic(pantalla->arrows[0]);  // "<<" into the left side
    EXPECT_EQ(ids(1), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(pantalla->playerLists[1]->getSelectedCount(), 0u);
    medio->setItemSelectState(std::size_t{1}, true);
    clic(pantalla->arrows[1]);  // ">>" into the right side
    EXPECT_EQ(ids(2), std::vector<std::int32_t>{4});
    pantalla->playerLists[1]->setItemSelectState(std::size_t{1}, true);
    clic(pantalla->arrows[2]);  // ">>" from the left back to the middle
    EXPECT_EQ(ids(1), std::vector<std::int32_t>{1});
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{2, 3}));

    // A side user who is away: text 411.
    usuarios[3]->setPresente(1);
    pantalla->onConfirm();
    EXPECT_EQ(cegui07::getText(GUIMessageBox::shared()->text), "Unavailable");
    GUIMessageBox::shared()->hide();
    usuarios[3]->setPresente(0);

    clic(pantalla->confirmButton);
    EXPECT_FALSE(cegui07::isVisible(pantalla->roomWindow, true));
    const OnlineMatchConfiguration enviada = juego.copiarConfiguracionOnline();
    EXPECT_EQ(enviada.equipos, (std::vector<std::vector<std::int32_t>>{{1}, {4}}));
    EXPECT_EQ(enviada.jugadores.size(), 4u) << "the players stay as they were";
}

TEST_F(PantallaPlayingTest, DraggingMovesARowToAnotherListOnlyWhenDroppedOnIt) {
    // Each press is a press of its own, not the second of a double click (which CEGUI sends
    // instead of the button down).
    CEGUI::System::getSingleton().getDefaultGUIContext().setMouseButtonMultiClickTimeout(1e-6f);
    configurar({1, 2, 3}, {});
    pantalla->refreshPlayerLists();
    dibujar();
    auto centroFila = [&](int lista, std::size_t k) {
        CEGUI::Listbox* l = pantalla->playerLists[static_cast<std::size_t>(lista)];
        const CEGUI::Rectf area = l->getListRenderArea();
        const float alto = l->getListboxItemFromIndex(0)->getPixelSize().d_height;
        const CEGUI::Rectf marco = l->getUnclippedOuterRect().get();  // the area is in the list's pixels
        return CEGUI::Vector2f(marco.left() + area.left() + 20.0f, marco.top() + area.top() + alto * (static_cast<float>(k) + 0.5f));
    };
    auto centroLista = [&](int lista) {
        const CEGUI::Rectf r = pantalla->playerLists[static_cast<std::size_t>(lista)]->getUnclippedOuterRect().get();
        return CEGUI::Vector2f((r.left() + r.right()) / 2, r.bottom() - 10.0f);
    };
    auto arrastrar = [&](CEGUI::Vector2f desde, CEGUI::Vector2f hasta) {
        cegui07::injectMousePosition(desde.d_x, desde.d_y);
        cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
        EXPECT_TRUE(pantalla->dragGhost->isVisible());
        cegui07::injectMousePosition((desde.d_x + hasta.d_x) / 2, (desde.d_y + hasta.d_y) / 2);
        cegui07::injectMousePosition(hasta.d_x, hasta.d_y);
        cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
    };

    // On its own list: stays, selected as the click left it.
    arrastrar(centroFila(0, 1), centroLista(0));
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(pantalla->findRow(2)->isSelected());
    EXPECT_FALSE(pantalla->dragGhost->isVisible());

    // On another list: moved there, deselected.
    arrastrar(centroFila(0, 1), centroLista(2));
    EXPECT_EQ(ids(2), std::vector<std::int32_t>{2});
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{1, 3}));
    EXPECT_FALSE(pantalla->findRow(2)->isSelected());
    EXPECT_EQ(pantalla->ghostList->getItemCount(), 0u);

    // Released outside the lists, inside the room window: nothing moves, the ghost goes.
    const CEGUI::Rectf sala = pantalla->roomWindow->getUnclippedOuterRect().get();
    arrastrar(centroFila(0, 0), CEGUI::Vector2f(sala.left() + 5.0f, sala.bottom() - 5.0f));
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{1, 3}));
    EXPECT_FALSE(pantalla->dragGhost->isVisible());
    EXPECT_TRUE(pantalla->draggedRows.empty());

    // The pointer leaving the room window ends the drag: coming back and releasing on another
    // list drops nothing.
    cegui07::injectMousePosition(centroFila(0, 0).d_x, centroFila(0, 0).d_y);
    cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
    ASSERT_TRUE(pantalla->dragGhost->isVisible());
    cegui07::injectMousePosition(sala.left() - 20.0f, sala.top() + 20.0f);
    EXPECT_FALSE(pantalla->dragGhost->isVisible());
    cegui07::injectMousePosition(centroLista(1).d_x, centroLista(1).d_y);
    cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{1, 3}));
    EXPECT_TRUE(ids(1).empty());
}

TEST_F(PantallaPlayingTest, TheRoomWindowLaysItsColumnsOutAndTheNoticeSitsAboveThePopUp) {
    CEGUI::Window* sala = pantalla->roomWindow;
    EXPECT_EQ(sala->getPixelSize(), CEGUI::Sizef(900, 450));
    EXPECT_EQ(sala->getMinSize().d_width.d_offset, 750.0f);
    EXPECT_EQ(sala->getMinSize().d_height.d_offset, 300.0f);
    const float c = (900.0f - 128.0f) / 3.0f;
    const int columnas[3] = {1, 0, 2};
    const float confirmar = pantalla->confirmButton->getPixelSize().d_height;
    EXPECT_FLOAT_EQ(confirmar, 30.0f);
    for (int i = 0; i < 3; ++i) {
        const float x = 14.0f + static_cast<float>(i) * (c + 50.0f);
        CEGUI::Window* lista = pantalla->playerLists[static_cast<std::size_t>(columnas[i])];
        CEGUI::Window* cabecera = pantalla->listHeaders[static_cast<std::size_t>(columnas[i])];
        EXPECT_FLOAT_EQ(cabecera->getXPosition().d_offset, x);
        EXPECT_FLOAT_EQ(cabecera->getYPosition().d_offset, 14.0f);
        EXPECT_FLOAT_EQ(lista->getXPosition().d_offset, x);
        EXPECT_FLOAT_EQ(lista->getYPosition().d_offset, 40.0f);
        EXPECT_NEAR(lista->getPixelSize().d_width, c, 1.0f) << "CEGUI rounds pixel sizes";
        // It ends 16 pixels above the confirm button (14 from the bottom).
        EXPECT_NEAR(40.0f + lista->getPixelSize().d_height, 450.0f - 14.0f - confirmar - 16.0f, 1.0f);
    }
    EXPECT_EQ(cegui07::getText(pantalla->listHeaders[0]), "Room");
    EXPECT_EQ(cegui07::getText(pantalla->listHeaders[2]), "Side 2");
    EXPECT_FLOAT_EQ(pantalla->arrows[0]->getXPosition().d_offset, c + 14.0f + 10.0f);
    EXPECT_FLOAT_EQ(pantalla->arrows[1]->getXPosition().d_offset, 2.0f * c + 64.0f + 10.0f);
    EXPECT_FLOAT_EQ(pantalla->arrows[0]->getYPosition().d_offset, (450.0f - 25.0f) * 0.4f);
    EXPECT_FLOAT_EQ(pantalla->arrows[2]->getYPosition().d_offset, (450.0f - 25.0f) * 0.4f + 35.0f);

    // The notice: its font, fades and colour; centred, above the pop-up's top.
    TextoTemporal& aviso = pantalla->configuringNotice();
    EXPECT_NE(pantalla->timedTextFont, nullptr) << "the Exo 2 stand-in";
    EXPECT_EQ(aviso.getText(), "Room master is configuring the next match");
    EXPECT_EQ(aviso.fade().fadeIn, 250u);
    EXPECT_EQ(aviso.fade().fadeOut, 250u);
    EXPECT_FALSE(aviso.isActive());
    const TextDimensions d = aviso.getDimensions();
    EXPECT_GT(d[0], 100.0f);
    EXPECT_FLOAT_EQ(aviso.state[TextGLHandler::kX], (1024.0f - d[0]) * 0.5f);
    EXPECT_FLOAT_EQ(aviso.state[TextGLHandler::kY], 0.65f * 600.0f + 66.0f - d[1] - 15.0f);
    aviso.show();
    pantalla->update();
    EXPECT_TRUE(aviso.isActive());
}

// ---- the choice pop-up ---------------------------------------------------------------------

using cuevora::test::MesaDePartida;

// A drill collection of the tests: the eight-ball rule set with its own name, card and
// sub-rule sets (the eight-ball texts); selecting a sub-rule set notes its name, or throws when told to.
class ReglasConjunto : public Reglas8Ball {
public:
    explicit ReglasConjunto(const std::string& nombre = "Collection", FichaReglas f = {})
        : Reglas8Ball(nombre, "pool", false), mostrado(nombre), ficha(std::move(f)) {}
    std::string getNombre() const override { return mostrado; }
    // The eight-ball rules' texts serve every set of the collection.
    std::string getNombreRecursos() const override { return "8 Ball"; }
    FichaReglas getFicha() override { return ficha; }
    std::vector<ReglasBillar*> getSubReglas() override { return sub; }
    ReglasBillar* getReglasActivas() override { return activa ? activa : this; }
    void seleccionarSubReglas(const std::string& nombre, RackBolas&) override {
        if (!error.empty()) throw std::runtime_error(error);
        elegida = nombre;
    }

    std::string mostrado;
    FichaReglas ficha;
    std::vector<ReglasBillar*> sub;
    ReglasBillar* activa = nullptr;
    std::string elegida;
    std::string error;
};

std::int64_t ahoraMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class ChoicePopupTest : public PantallaPlayingTest {
protected:
    void SetUp() override {
        PantallaPlayingTest::SetUp();
        const std::string tarjeta = (cuevora::test::sourceDir() / "data/tests/rules/drill_card.png").string();
        for (int i = 0; i < 20; ++i) {
            FichaReglas f{"Pot the ball number " + std::to_string(i) + ".", static_cast<std::uint8_t>(i % 7), ""};
            drills.push_back(std::make_unique<ReglasConjunto>("Drill " + std::to_string(i), f));
            mesa.reglas.sub.push_back(drills.back().get());
        }
        drills[0]->ficha.imagen = tarjeta;
        drills[1]->mostrado = "[b]Bold [colour='FFFF0000']drill";
        drills[1]->ficha.titulo = "A [b]bold[/b] card";
        mesa.reglas.activa = drills[2].get();
    }
    void TearDown() override {
        pantalla.reset();
        juego.partida.reset();
        // The match manager outlives the collection it was pointed at.
        juego.reglas = nullptr;
        juego.bolas = nullptr;
        juego.mesa = nullptr;
        juego.jugadores.clear();
        PantallaPlayingTest::TearDown();
    }
    // A match over the tests' collection, in its aiming phase when `apuntando`.
    void empezar(bool apuntando = true) {
        mesa.instalarEn(juego);
        std::shared_ptr<Replay> replay;
        auto p = juego.crearPartidaBillar(replay);
        p->setPruebaMemoria([] { return true; });
        p->comenzar(0, 0);
        juego.partida = p;
        juego.estado = estadoJuego::JUGANDO;
        if (apuntando) p->faseTurno.store(faseTurno::APUNTANDO);
    }
    bool abierto() { return cegui07::isVisible(pantalla->choicePopup, true); }
    std::size_t fila() {
        const CEGUI::ListboxItem* item = pantalla->choiceList->getFirstSelectedItem();
        return item ? pantalla->choiceList->getItemIndex(item) : 1000;
    }
    void elegir(std::size_t i) {
        pantalla->choiceList->clearAllSelections();
        pantalla->choiceList->setItemSelectState(i, true);
    }

    MesaDePartida<ReglasConjunto> mesa;
    std::vector<std::unique_ptr<ReglasConjunto>> drills;
};

TEST_F(ChoicePopupTest, OpensOnTheActiveSetAndKeysWrapScrollAndClose) {
    EXPECT_FALSE(abierto());
    pantalla->showChoiceList(&mesa.reglas);
    ASSERT_TRUE(abierto());
    ASSERT_EQ(pantalla->choiceList->getItemCount(), 20u);
    EXPECT_EQ(fila(), 2u) << "the active set";
    EXPECT_EQ(static_cast<ReglasBillar*>(pantalla->choiceList->getListboxItemFromIndex(5)->getUserData()), drills[5].get());
    EXPECT_EQ(cegui07::markupOut(pantalla->choiceList->getListboxItemFromIndex(1)->getText().c_str()),
              "[padding='l:15 t:10 r:0 b:10']\\[b]Bold \\[colour='FFFF0000']drill")
        << "names never become markup";
    dibujar();

    // Showing it again while open neither refills nor reselects.
    elegir(7);
    CEGUI::ListboxItem* septima = pantalla->choiceList->getListboxItemFromIndex(7);
    pantalla->showChoiceList(&mesa.reglas);
    EXPECT_EQ(fila(), 7u);
    EXPECT_EQ(pantalla->choiceList->getListboxItemFromIndex(7), septima);

    // Up on the first row selects the last and scrolls it into view; down on the last the first.
    CEGUI::Scrollbar* barra = pantalla->choiceList->getVertScrollbar();
    elegir(0);
    pantalla->choicePopup->activate();
    EXPECT_TRUE(cegui07::injectKeyDown(200));
    EXPECT_EQ(fila(), 19u);
    EXPECT_GT(barra->getScrollPosition(), 0.0f) << "twenty rows do not fit";
    float alto = 0;
    for (std::size_t i = 0; i < 20; ++i) alto += pantalla->choiceList->getListboxItemFromIndex(i)->getPixelSize().d_height;
    EXPECT_FLOAT_EQ(barra->getScrollPosition(), alto - barra->getPageSize());
    EXPECT_TRUE(cegui07::injectKeyDown(208));
    EXPECT_EQ(fila(), 0u);
    EXPECT_FLOAT_EQ(barra->getScrollPosition(), 0.0f);
    EXPECT_TRUE(cegui07::injectKeyDown(208));
    EXPECT_EQ(fila(), 1u);
    EXPECT_TRUE(cegui07::injectKeyDown(30)) << "other keys count as handled";
    EXPECT_EQ(fila(), 1u);
    EXPECT_TRUE(abierto());

    // F2 hides it; the next request refills it on the active set.
    EXPECT_TRUE(cegui07::injectKeyDown(60));
    EXPECT_FALSE(abierto());
    pantalla->showChoiceList(&mesa.reglas);
    EXPECT_EQ(fila(), 2u);
    clic(pantalla->choiceClose);
    EXPECT_FALSE(abierto());

    // A rule set without sub-rule sets opens an empty pop-up.
    ReglasConjunto sola("Alone");
    pantalla->showChoiceList(&sola);
    EXPECT_TRUE(abierto());
    EXPECT_EQ(pantalla->choiceList->getItemCount(), 0u);
    EXPECT_TRUE(cegui07::injectKeyDown(200));
    EXPECT_TRUE(pantalla->onChoiceAccept());
    EXPECT_TRUE(abierto());
}

TEST_F(ChoicePopupTest, AcceptHandsTheIdentifierToTheEngineAndClosesOnlyWhenItIsTaken) {
    pantalla->showChoiceList(&mesa.reglas);
    elegir(4);

    // No match: the engine refuses, the pop-up stays without a message.
    clic(pantalla->choiceAccept);
    EXPECT_TRUE(abierto());
    EXPECT_FALSE(GUIMessageBox::shared()->isVisible());

    // A match not aiming: the same.
    empezar(false);
    juego.partida->faseTurno.store(faseTurno::GOLPE);
    clic(pantalla->choiceAccept);
    EXPECT_TRUE(abierto());
    EXPECT_EQ(mesa.reglas.elegida, "");

    // An error on the way: its text in the message box, as text; the pop-up stays.
    juego.partida->faseTurno.store(faseTurno::APUNTANDO);
    mesa.reglas.error = "Drill [b]broken";
    clic(pantalla->choiceAccept);
    EXPECT_TRUE(abierto());
    ASSERT_TRUE(GUIMessageBox::shared()->isVisible());
    EXPECT_EQ(cegui07::getText(GUIMessageBox::shared()->text), "Drill \\[b]broken");
    GUIMessageBox::shared()->hide();

    // Taken: the identifying name goes, the pop-up hides.
    mesa.reglas.error.clear();
    clic(pantalla->choiceAccept);
    EXPECT_EQ(mesa.reglas.elegida, "Drill 4");
    EXPECT_FALSE(abierto());

    // A double click on the list accepts too.
    pantalla->showChoiceList(&mesa.reglas);
    elegir(9);
    CEGUI::WindowEventArgs doble(pantalla->choiceList);
    pantalla->choiceList->fireEvent("MouseDoubleClick", doble);
    EXPECT_EQ(mesa.reglas.elegida, "Drill 9");
    EXPECT_FALSE(abierto());
}

TEST_F(ChoicePopupTest, DetailsShowTheCardAndThePlayersRecordsAndThePictureIsCachedUntilTheScreenHides) {
    empezar();
    Jugador* actual = juego.getJugadorActual();
    ASSERT_NE(actual, nullptr);
    const std::shared_ptr<PlayerStatsRepositoryLocal> registros = actual->abrirEstadisticas();
    const std::int64_t ahora = ahoraMs();
    for (auto [puntos, completado, hace] : {std::tuple{40, 1, 5 * 3600000LL}, std::tuple{75, 1, 2 * 3600000LL}, std::tuple{10, 0, 60000LL}}) {
        ParametrosResultado r;
        r.puntuacion = puntos;
        r.completado = completado;
        r.inicio = ahora - hace - 1000;
        r.fin = ahora - hace;
        registros->agregarResultado("Drill 0", r);
    }

    const std::string f22 = FontSelector::instance().getFont("notosansdisplay_regular_22");
    const std::string f9 = FontSelector::instance().getFont("PTSans_9");
    const std::string f12 = FontSelector::instance().getFont("notosansdisplay_regular_12");
    ASSERT_FALSE(f22.empty());
    pantalla->showChoiceList(&mesa.reglas);
    elegir(0);
    EXPECT_EQ(cegui07::getText(pantalla->levelText),
              "[colour='FF999999']Level\n[colour='FFFAFAFA'][font='" + f22 + "']Very easy");
    EXPECT_EQ(cegui07::getText(pantalla->timesCompletedText),
              "[colour='FF999999']Times completed\n[colour='FFFAFAFA'][font='" + f22 + "']2");
    EXPECT_EQ(cegui07::getText(pantalla->bestScoreText), "[colour='FF999999']Best score\n[colour='FFFAFAFA'][font='" +
                                                             f22 + "']75\n[font='" + f9 + "']2 hours ago");
    EXPECT_EQ(cegui07::getText(pantalla->descriptionText),
              "[colour='FF999999']Description\n[colour='FFFAFAFA'][font='" + f12 + "']Pot the ball number 0.");

    // The card's picture, loaded once while the cache lives.
    auto* imagen = static_cast<CEGUI::DrawableQuad*>(pantalla->picture);
    ASSERT_EQ(pantalla->pictureCache.count(drills[0].get()), 1u);
    const std::shared_ptr<TextureStage> etapa = pantalla->pictureCache[drills[0].get()];
    EXPECT_NE(etapa->textureName, -1);
    EXPECT_EQ(imagen->drawable, etapa);
    EXPECT_EQ(imagen->getPixelSize(), CEGUI::Sizef(64, 48));
    dibujar();

    // Never played: 0, "-" and no age; a set without a picture gets an empty stage.
    elegir(1);
    EXPECT_EQ(cegui07::getText(pantalla->timesCompletedText),
              "[colour='FF999999']Times completed\n[colour='FFFAFAFA'][font='" + f22 + "']0");
    EXPECT_EQ(cegui07::getText(pantalla->bestScoreText),
              "[colour='FF999999']Best score\n[colour='FFFAFAFA'][font='" + f22 + "']-\n[font='" + f9 + "']");
    EXPECT_EQ(cegui07::getText(pantalla->descriptionText),
              "[colour='FF999999']Description\n[colour='FFFAFAFA'][font='" + f12 +
                  "']A \\[b]bold\\[/b] card");
    EXPECT_EQ(pantalla->pictureCache[drills[1].get()]->textureName, -1);
    dibujar();

    elegir(0);
    EXPECT_EQ(pantalla->pictureCache[drills[0].get()], etapa) << "not loaded again";
    EXPECT_EQ(pantalla->pictureCache.size(), 3u) << "the sets shown: the active one on opening, 0 and 1";

    // Hiding the screen empties the cache; the next showing loads the picture anew.
    pantalla->hide();
    EXPECT_TRUE(pantalla->pictureCache.empty());
    pantalla->show(nullptr);
    elegir(1);
    elegir(0);
    EXPECT_NE(pantalla->pictureCache[drills[0].get()], etapa);
}

TEST_F(ChoicePopupTest, TheDescriptionWrapsAtTheWidthOfOAndThePictureGoesBelowAtLeastFourLines) {
    pantalla->showChoiceList(&mesa.reglas);
    const std::string f12 = FontSelector::instance().getFont("notosansdisplay_regular_12");
    ASSERT_TRUE(CEGUI::FontManager::getSingleton().isDefined(f12));
    const int ancho = static_cast<int>(0.9f * CEGUI::FontManager::getSingleton().get(f12).getTextExtent("O"));
    ASSERT_GT(ancho, 0);
    const int limite = static_cast<int>(pantalla->descriptionText->getPixelSize().d_width);

    std::string larga;
    for (int i = 0; i < 40; ++i) larga += "cushion ";
    drills[3]->ficha.titulo = larga;
    elegir(3);
    EXPECT_EQ(cegui07::getText(pantalla->descriptionText),
              "[colour='FF999999']Description\n[colour='FFFAFAFA'][font='" + f12 + "']" + wrapText(larga, ancho, limite));
    const cegui07::TextExtent texto = cegui07::renderedTextExtent(pantalla->descriptionText);
    ASSERT_GT(texto.lines, 4u);
    EXPECT_FLOAT_EQ(pantalla->descriptionText->getPixelSize().d_height, static_cast<float>(texto.lines) * texto.firstLineHeight);
    EXPECT_FLOAT_EQ(pantalla->picture->getYPosition().d_offset, 100.0f + static_cast<float>(texto.lines) * texto.firstLineHeight + 20.0f);

    elegir(4);  // a short description: four lines' room all the same
    const cegui07::TextExtent corto = cegui07::renderedTextExtent(pantalla->descriptionText);
    ASSERT_LT(corto.lines, 4u);
    EXPECT_FLOAT_EQ(pantalla->picture->getYPosition().d_offset, 100.0f + 4.0f * corto.firstLineHeight + 20.0f);
}

TEST_F(ChoicePopupTest, ThePopUpTakesTheSharesOfTheScreenOnAResize) {
    EXPECT_EQ(pantalla->choicePopup->getMinSize().d_width.d_offset, 750.0f);
    pantalla->resize(1024, 600);
    EXPECT_EQ(pantalla->choicePopup->getPixelSize(), CEGUI::Sizef(768, 390));
    pantalla->resize(1600, 1000);
    EXPECT_EQ(pantalla->choicePopup->getPixelSize(), CEGUI::Sizef(900, 650));
    EXPECT_EQ(pantalla->choicePopup->getYPosition(), CEGUI::UDim(0, 0));
}

TEST(FormatTimeAgo, GivesATextForEveryAge) {
    constexpr std::int64_t MIN = 60000, H = 60 * MIN, D = 24 * H;
    const std::vector<std::pair<std::int64_t, std::string>> casos = {
        {-5 * D, "a few seconds ago"}, {0, "a few seconds ago"}, {MIN, "a few seconds ago"},
        {MIN + 1, "a few minutes ago"}, {10 * MIN - 1, "a few minutes ago"}, {10 * MIN, "10 minutes ago"},
        {H - 1, "59 minutes ago"}, {H, "an hour ago"}, {2 * H, "2 hours ago"}, {D - 1, "23 hours ago"},
        {D, "a day ago"}, {6 * D, "6 days ago"}, {7 * D, "a week ago"}, {14 * D, "2 weeks ago"},
        {27 * D, "3 weeks ago"}, {28 * D, "4 weeks ago"}, {29 * D + 23 * H, "4 weeks ago"}, {30 * D, "a month ago"},
        {60 * D, "2 months ago"}, {359 * D, "11 months ago"}, {360 * D, "11 months ago"}, {364 * D, "11 months ago"},
        {365 * D, "a year ago"}, {729 * D, "a year ago"}, {730 * D, "2 years ago"}, {3650 * D, "10 years ago"},
    };
    for (const auto& [edad, texto] : casos) EXPECT_EQ(formatTimeAgo(edad), texto) << edad;
}

}  // namespace
