// The general, assistances and view panels of the profile editor on real CEGUI with the Felt9
// skin and the shipped layout: the rows and their carrousels, what a player's values show and
// read back (also through a saved and reloaded profile file), the defaults, the two buttons of
// the view panel, the live field of view while locked, the display-name choices, the country,
// the lock rules and the cleaning of typed names, a failing start, and the panels drawn at two
// screen sizes.
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "GuiPrueba.h"
#include "foundation/FontSelector.h"
#include "foundation/TextUtils.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/GUIBotonera.h"
#include "gui/GUIWindow.h"
#include "gui/OptionsLayout.h"
#include "gui/SistemaVentanas.h"
#include "gui/TabNavigation.h"
#include "gui/WdgCarrouselBool.h"
#include "gui/WdgCarrouselInt.h"
#include "gui/WdgCarrouselItem.h"
#include "gui/WdgCarrouselStepbar.h"
#include "physics/Flecha.h"
#include "physics/Porra.h"
#include "players/Jugador.h"
#include "screens/PanelesPerfil.h"
#include "support/RendererVacio.h"

namespace {

// The count tells a live preview from a plain change of value: the panel resets the camera
// distance only when the preview runs.
class RendererContado : public cuevora::test::RendererVacio {
public:
    void resetCameraDistance() override { ++reinicios; }
    int reinicios = 0;
};

// at() throws if selected is -1 or past the end, since a negative index becomes a huge unsigned
// one, so a carrousel without a choice fails the test instead of reading stray memory.
std::string textoElegido(const WdgCarrousel& c) { return c.items.at(static_cast<std::size_t>(c.selected))->getText(); }

std::unique_ptr<Jugador> jugadorNuevo() {
    return std::make_unique<Jugador>("Ann", "Lee", "Ace", 0, "es", "", false, 0, 0, false);
}

// Values go into a panel through loadFromPlayer, loadDefaults, fill or a carrousel's own methods,
// the widgets hold them, and getValues reads them back. The assistances and view panels are built
// on request and kept here; the general panel lives in the tests that use it.
class PanelesPerfilTest : public GuiPrueba {
protected:
    std::array<int, 2> windowSize() const override { return {1280, 720}; }
    void SetUp() override {
        GuiPrueba::SetUp();
        for (const char* alias : {"SuiGeneris_14", "default_complex_font"})
            FontSelector::instance().addAlias(alias, "notosansdisplay_regular_14", [] { return true; }, &ensureCeguiFont);
        registrarTiposPropios();
        // Only the texts of the choices are given. The row labels have no entry, so they show
        // their bare id, such as "_44_", and the tests can tell which text a row uses.
        cargarDiccionario("en", {{262, "On"}, {263, "Off"}, {264, "Short"}, {265, "Full"}, {355, "None"},
                                 {356, "Normal"}, {357, "Wide"}, {343, "A0"}, {347, "A4"}, {360, "E0"}, {362, "E2"}});
        // A panel's height is the screen's less menuHeaderHeight, so the metrics must be known
        // before a panel is built.
        updateMenuMetrics(1280, 720);
        raiz = crearHojaRaiz();
    }
    void TearDown() override {
        // The panels go before the base class takes the GUI down. The metrics are global, so they
        // return to zero for the next test not to inherit them.
        asistencias.reset();
        vista.reset();
        updateMenuMetrics(0, 0);
        GuiPrueba::TearDown();
    }
    PanelProfileAssistances& crearAsistencias() {
        asistencias = std::make_unique<PanelProfileAssistances>(this, raiz);
        return *asistencias;
    }
    PanelProfileView& crearVista() {
        vista = std::make_unique<PanelProfileView>(this, raiz, &renderer);
        return *vista;
    }
    // Every view carrousel on another item than the defaults.
    void moverTodo(PanelProfileView& v) {
        // None of these is a default: 7 against 30, 13 against 55, 77 against 30, 201 against 120,
        // 90 against 25, and the rest likewise. A row that fails to load or restore therefore
        // keeps a value the tests notice.
        v.Xsens->selectIndex(7, false);
        v.camTurnMotionSpeed->selectIndex(13, false);
        v.camUseSmooth->setValue(true);
        v.fov->setValue(77);
        v.headDistance->setValue(201);
        v.headTilt->selectIndex(90, false);
        v.gamerulesTips->setValue(false);
        v.actionAfterStroke->selectIndex(3, false);
        v.englishAimingMode->selectIndex(2, false);
    }

    CEGUI::Window* raiz = nullptr;
    RendererContado renderer;
    std::unique_ptr<PanelProfileAssistances> asistencias;
    std::unique_ptr<PanelProfileView> vista;
};

TEST_F(PanelesPerfilTest, AssistanceRowsDefaultsAndStoredValues) {
    PanelProfileAssistances& a = crearAsistencias();
    // Four rows in order, each carrousel in the panel's list, the rows at (80, 100).
    ASSERT_EQ(a.filas->rows.size(), 4u);
    const WdgCarrousel* orden[] = {a.aimLines, a.shaftDeflection, a.straightShot, a.viewAngle};
    const char* etiquetas[] = {"_44_", "_46_", "_45_", "_354_"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a.filas->rows[i].carrousel, orden[i]) << i;
        EXPECT_EQ(cegui07::getText(a.filas->rows[i].label), etiquetas[i]) << i;
        // The panel's list owns the carrousels in row order; the named members and the rows point
        // at the same objects.
        EXPECT_EQ(a.carrouseles[i].get(), orden[i]) << i;
    }
    EXPECT_EQ(a.filas->container->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 80), CEGUI::UDim(0, 100)));
    ASSERT_EQ(a.aimLines->items.size(), 3u);
    EXPECT_EQ(a.aimLines->items[0]->getText(), "Off");
    EXPECT_EQ(a.viewAngle->items[2]->getText(), "Wide");

    a.loadDefaults();
    AssistanceValues d = a.getValues();
    EXPECT_EQ(d.aimLines, 1);
    EXPECT_EQ(d.shaftDeflection, 0);
    EXPECT_EQ(d.straightShot, 1);
    EXPECT_EQ(d.aid_viewAngle, 1);

    // Stored indexes outside the lists wrap: −1 is the last item, 3 the first.
    struct Caso {
        std::int16_t aimLines;
        std::int32_t viewAngle;
        bool recto, desvio;
        std::string textoLineas;
        std::int16_t lineasLeidas;
        std::int32_t anguloLeido;
    };
    // With three items an index wraps modulo 3, a negative one counted from the end: -1 gives 2, 3
    // gives 0, 4 gives 1. getValues gives the wrapped index, not the stored number, so what it
    // returns lies within the list.
    for (const Caso& c : {Caso{-1, 0, false, true, "Full", 2, 0}, Caso{3, 2, true, false, "Off", 0, 2},
                          Caso{2, -1, true, true, "Full", 2, 2}, Caso{0, 4, false, false, "Off", 0, 1}}) {
        auto j = jugadorNuevo();
        j->preferencias().aimLines = c.aimLines;
        j->preferencias().aid_viewAngle = c.viewAngle;
        j->preferencias().straightShot = c.recto;
        j->preferencias().shaftDeflection = c.desvio;
        a.loadFromPlayer(*j);
        EXPECT_EQ(textoElegido(*a.aimLines), c.textoLineas) << c.aimLines;
        const AssistanceValues v = a.getValues();
        EXPECT_EQ(v.aimLines, c.lineasLeidas) << c.aimLines;
        EXPECT_EQ(v.aid_viewAngle, c.anguloLeido) << c.viewAngle;
        EXPECT_EQ(v.straightShot, c.recto ? 1 : 0);
        EXPECT_EQ(v.shaftDeflection, c.desvio ? 1 : 0);
    }
}

TEST_F(PanelesPerfilTest, ViewRowsAndTheirRanges) {
    PanelProfileView& v = crearVista();
    ASSERT_EQ(v.filas->rows.size(), 9u);
    const WdgCarrousel* orden[] = {v.Xsens, v.camTurnMotionSpeed, v.camUseSmooth, v.fov, v.headDistance,
                                   v.headTilt, v.gamerulesTips, v.actionAfterStroke, v.englishAimingMode};
    const char* etiquetas[] = {"_225_", "_329_", "_331_", "_224_", "_452_", "_366_", "_240_", "_342_", "_359_"};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(v.filas->rows[i].carrousel, orden[i]) << i;
        EXPECT_EQ(cegui07::getText(v.filas->rows[i].label), etiquetas[i]) << i;
    }
    EXPECT_EQ(v.Xsens->stepCount, 50);
    EXPECT_EQ(v.camTurnMotionSpeed->stepCount, 100);
    EXPECT_EQ(v.headTilt->stepCount, 100);
    // A bar has an item for step 0 as well, so 50 steps make 51 items and an item's index is its
    // step.
    EXPECT_EQ(v.Xsens->items.size(), 51u);
    EXPECT_EQ(v.headTilt->items.size(), 101u);
    for (const WdgCarrouselStepbar* bar : {v.Xsens, v.camTurnMotionSpeed, v.headTilt}) {
        EXPECT_FLOAT_EQ(bar->items.front()->size[0], 200.0f);
        EXPECT_FLOAT_EQ(bar->items.front()->size[1], 20.0f);
    }
    EXPECT_EQ(v.fov->minValue, 20);
    EXPECT_EQ(v.fov->maxValue, 120);
    EXPECT_EQ(v.fov->items.size(), 101u);
    EXPECT_EQ(v.headDistance->minValue, 25);
    EXPECT_EQ(v.headDistance->maxValue, 250);
    EXPECT_EQ(v.actionAfterStroke->items.size(), 5u);
    EXPECT_EQ(v.actionAfterStroke->items[4]->getText(), "A4");
    EXPECT_EQ(v.englishAimingMode->items.size(), 3u);
    // The bar of the two buttons, no gap between them, under the rows at x 100.
    ASSERT_EQ(v.botonera->getChildCount(), 3u);
    EXPECT_EQ(cegui07::getText(v.botonDefecto), "_413_");
    EXPECT_EQ(cegui07::getText(v.botonJugador), "_414_");
    auto* bar = dynamic_cast<GUIBotonera*>(v.botonera);
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->spacing, 0.0f);
    // The bar starts where the rows end, so its place depends on how tall they came out and not on
    // the screen's height: the resize below must leave it alone.
    const float bajoFilas = 100 + v.filas->container->getPixelSize().d_height;
    EXPECT_EQ(v.botonera->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 100), CEGUI::UDim(0, bajoFilas)));
    v.resize(1920, 1080);
    EXPECT_EQ(v.botonera->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 100), CEGUI::UDim(0, bajoFilas)));
}

TEST_F(PanelesPerfilTest, ViewShowsAndReadsBackStoredValues) {
    PanelProfileView& v = crearVista();
    auto j = jugadorNuevo();
    // The view panel loads from this pointer and takes no argument, unlike the assistances panel.
    // The pointer is borrowed; j keeps ownership.
    v.jugador = j.get();
    struct Caso {
        float xsens, giro, inclinacion, fov;
        double distancia;
        int pasoX, pasoGiro, pasoInclinacion;
        std::string fovMostrado, distanciaMostrada;
        float xsensLeida, fovLeido, distanciaLeida;
    };
    // Sensitivity has 50 steps, turn and tilt have 100, and the distance is shown in hundredths.
    // In the first row 0.005 * 50 stays below one step and selects 0, 0.55 * 100 selects 55, 45.7
    // shows 45, and 1.237 shows 123, read back as 1.23.
    const Caso casos[] = {
        // The least sensitivity is read back as 0.01; the integer parts of fov and distance.
        {0.005f, 0.55f, 0.25f, 45.7f, 1.237, 0, 55, 25, "45", "123", 0.01f, 45.0f, 1.23f},
        // The ends of the bars and of the number rows.
        {1.0f, 1.0f, 0.0f, 120.0f, 2.5, 50, 100, 0, "120", "250", 1.0f, 120.0f, 2.5f},
        {0.0f, 0.0f, 1.0f, 20.0f, 0.25, 0, 0, 100, "20", "25", 0.01f, 20.0f, 0.25f},
        // Values just below a step, as a profile file gives them back, keep their step.
        {0.58f, 0.29f, 0.57f, 30.0f, 1.15, 29, 29, 57, "30", "115", 0.58f, 30.0f, 1.15f},
        // Values outside the ranges show the nearest end.
        {3.0f, -1.0f, 2.0f, 500.0f, 9.0, 50, 0, 100, "120", "250", 1.0f, 120.0f, 2.5f},
    };
    for (const Caso& c : casos) {
        PreferenciasJugador& p = j->preferencias();
        p.Xsens = c.xsens;
        p.camTurnMotionSpeed = c.giro;
        p.headTilt = c.inclinacion;
        p.fov = c.fov;
        p.initialHeadToBallDistance = c.distancia;
        p.camUseSmooth = true;
        p.gamerulesTips = false;
        p.actionAfterStroke = 4;
        p.englishAimingMode = -1;
        v.loadFromPlayer();
        EXPECT_EQ(v.Xsens->selected, c.pasoX) << c.xsens;
        EXPECT_EQ(v.camTurnMotionSpeed->selected, c.pasoGiro) << c.giro;
        EXPECT_EQ(v.headTilt->selected, c.pasoInclinacion) << c.inclinacion;
        EXPECT_EQ(textoElegido(*v.fov), c.fovMostrado);
        // Neither plain cutting nor plain rounding fits the table: 1.15 * 100 is
        // 114.99999999999999 in double and must show 115, while 1.237 must show 123, not 124. On
        // the bars, 0.29f lies just below 0.29 and must still select step 29.
        EXPECT_EQ(textoElegido(*v.headDistance), c.distanciaMostrada);
        const ViewValues r = v.getValues();
        EXPECT_FLOAT_EQ(r.Xsens, c.xsensLeida) << c.xsens;
        EXPECT_FLOAT_EQ(r.camTurnMotionSpeed, static_cast<float>(c.pasoGiro) / 100) << c.giro;
        EXPECT_FLOAT_EQ(r.headTilt, static_cast<float>(c.pasoInclinacion) / 100) << c.inclinacion;
        EXPECT_FLOAT_EQ(r.fov, c.fovLeido);
        EXPECT_FLOAT_EQ(r.initialHeadToBallDistance, c.distanciaLeida) << c.distancia;
        EXPECT_TRUE(r.camUseSmooth);
        EXPECT_FALSE(r.gamerulesTips);
        EXPECT_EQ(r.actionAfterStroke, 4);
        EXPECT_EQ(r.englishAimingMode, 2);  // −1 is the last item
    }
}

TEST_F(PanelesPerfilTest, ViewButtonsRestoreDefaultsOrThePlayersValuesAndHideForgetsThePlayer) {
    PanelProfileView& v = crearVista();
    v.show(nullptr);
    auto j = jugadorNuevo();
    j->preferencias().fov = 64;
    j->preferencias().Xsens = 0.2f;
    v.jugador = j.get();
    v.hasPlayer = true;
    dibujar();

    // All the rows are moved first; otherwise rows already at their defaults would pass with a
    // button that does nothing.
    moverTodo(v);
    clic(v.botonDefecto);
    const ViewValues d = v.getValues();
    EXPECT_FLOAT_EQ(d.Xsens, 0.6f);
    EXPECT_FLOAT_EQ(d.camTurnMotionSpeed, 0.55f);
    EXPECT_FALSE(d.camUseSmooth);
    EXPECT_FLOAT_EQ(d.fov, 30.0f);
    EXPECT_FLOAT_EQ(d.initialHeadToBallDistance, 1.2f);
    EXPECT_FLOAT_EQ(d.headTilt, 0.25f);
    EXPECT_TRUE(d.gamerulesTips);
    EXPECT_EQ(d.actionAfterStroke, 0);
    EXPECT_EQ(d.englishAimingMode, 0);
    EXPECT_EQ(v.Xsens->selected, 30);
    EXPECT_EQ(v.camTurnMotionSpeed->selected, 55);
    EXPECT_EQ(v.headTilt->selected, 25);

    clic(v.botonJugador);
    EXPECT_FLOAT_EQ(v.getValues().fov, 64.0f);
    EXPECT_FLOAT_EQ(v.getValues().Xsens, 0.2f);

    // Hidden, the panel has no player: its button then shows the defaults.
    v.hide();
    // The pointer must go as well as the flag: the player is owned outside the panel and may be
    // destroyed while the panel is hidden.
    EXPECT_EQ(v.jugador, nullptr);
    EXPECT_FALSE(v.hasPlayer);
    v.show(nullptr);
    dibujar();
    clic(v.botonJugador);
    EXPECT_FLOAT_EQ(v.getValues().fov, 30.0f);
    EXPECT_FLOAT_EQ(v.getValues().Xsens, 0.6f);
}

TEST_F(PanelesPerfilTest, FieldOfViewPreviewsAtOnceOnlyWhenLocked) {
    PanelProfileView& v = crearVista();
    auto j = jugadorNuevo();
    j->preferencias().fov = 40;
    v.jugador = j.get();
    v.loadFromPlayer();

    // Unlocked: the player keeps its value until the editor saves.
    v.fov->selectNext(false);
    EXPECT_FLOAT_EQ(v.getValues().fov, 41.0f);
    EXPECT_FLOAT_EQ(j->preferencias().fov, 40.0f);
    EXPECT_EQ(renderer.reinicios, 0);

    v.locked = true;
    v.fov->selectNext(false);
    // The step goes on from the panel's 41, not from the player's 40, so 42 is what reaches the
    // player. The camera reset goes with it, once per step.
    EXPECT_FLOAT_EQ(j->preferencias().fov, 42.0f);
    EXPECT_EQ(renderer.reinicios, 1);
    // Other rows never preview.
    v.Xsens->selectNext(false);
    v.headDistance->selectNext(false);
    EXPECT_EQ(renderer.reinicios, 1);
    // Without a player nothing is written.
    v.jugador = nullptr;
    // The panel is still locked here, so what stops the preview is the missing player alone.
    v.fov->selectNext(false);
    EXPECT_EQ(renderer.reinicios, 1);
}

TEST_F(PanelesPerfilTest, ValuesRoundTripThroughASavedProfile) {
    PanelProfileAssistances& a = crearAsistencias();
    PanelProfileView& v = crearVista();
    moverTodo(v);
    // All four rows move off their defaults of 1, 1, true and false, for the same reason as in
    // moverTodo.
    a.aimLines->selectIndex(2, false);
    a.viewAngle->selectIndex(0, false);
    a.straightShot->setValue(false);
    a.shaftDeflection->setValue(true);
    const ViewValues vista1 = v.getValues();
    const AssistanceValues asis1 = a.getValues();

    // The editor's writing of the values into the player, then the profile file and back.
    auto j = jugadorNuevo();
    // Reading the panels does not change the player, so the test copies the values field by field.
    // The two yes/no assistances come as numbers, hence the comparisons with 0.
    PreferenciasJugador& p = j->preferencias();
    p.fov = vista1.fov;
    p.Xsens = vista1.Xsens;
    p.gamerulesTips = vista1.gamerulesTips;
    p.camTurnMotionSpeed = vista1.camTurnMotionSpeed;
    p.camUseSmooth = vista1.camUseSmooth;
    p.actionAfterStroke = vista1.actionAfterStroke;
    p.englishAimingMode = vista1.englishAimingMode;
    p.headTilt = vista1.headTilt;
    p.initialHeadToBallDistance = vista1.initialHeadToBallDistance;
    p.aimLines = asis1.aimLines;
    p.straightShot = asis1.straightShot != 0;
    p.shaftDeflection = asis1.shaftDeflection != 0;
    p.aid_viewAngle = asis1.aid_viewAngle;
    cuevora::test::TempDir dir;
    const std::wstring ruta = utf8ToWide((dir.path() / "Ace.ply").string());
    ASSERT_TRUE(j->guardarPerfil(ruta));
    ListaCatalogo<Porra> porras;
    ListaCatalogo<Flecha> flechas;
    auto leido = Jugador::cargarPerfil(ruta, porras, flechas);
    ASSERT_NE(leido, nullptr);

    // Back to the defaults before loading; otherwise the carrousels would still hold the values
    // saved, and the checks would pass without the file having been shown.
    v.loadDefaults();
    a.loadDefaults();
    v.jugador = leido.get();
    v.loadFromPlayer();
    a.loadFromPlayer(*leido);
    const ViewValues vista2 = v.getValues();
    const AssistanceValues asis2 = a.getValues();
    EXPECT_FLOAT_EQ(vista2.fov, 77.0f);
    EXPECT_FLOAT_EQ(vista2.initialHeadToBallDistance, 2.01f);
    EXPECT_FLOAT_EQ(vista2.Xsens, vista1.Xsens);
    EXPECT_FLOAT_EQ(vista2.camTurnMotionSpeed, vista1.camTurnMotionSpeed);
    EXPECT_FLOAT_EQ(vista2.headTilt, vista1.headTilt);
    EXPECT_EQ(vista2.camUseSmooth, vista1.camUseSmooth);
    EXPECT_EQ(vista2.gamerulesTips, vista1.gamerulesTips);
    EXPECT_EQ(vista2.actionAfterStroke, 3);
    EXPECT_EQ(vista2.englishAimingMode, 2);
    EXPECT_EQ(asis2.aimLines, 2);
    EXPECT_EQ(asis2.aid_viewAngle, 0);
    EXPECT_EQ(asis2.straightShot, 0);
    EXPECT_EQ(asis2.shaftDeflection, 1);
    // Steps are checked as well as values: 7 / 50 = 0.14 and 13 / 100 = 0.13 have no exact float,
    // so a load that cut the product off could land a step lower.
    EXPECT_EQ(v.Xsens->selected, 7);
    EXPECT_EQ(v.camTurnMotionSpeed->selected, 13);
    EXPECT_EQ(v.headTilt->selected, 90);
}

TEST_F(PanelesPerfilTest, GeneralPanelShowsAPlayerAndItsChoices) {
    auto j = std::make_unique<Jugador>("Ann", "Lee", "Ace", 1, "ES", "", false, 0, 0, false);
    PanelProfileGeneral g(this, raiz);
    ASSERT_NE(g.displayNameBox, nullptr);
    EXPECT_EQ(g.tabOrder->names, (std::vector<std::string>{"profiles/menuGeneral/edbName", "profiles/menuGeneral/edbSurname",
                                                            "profiles/menuGeneral/edbNickname"}));
    EXPECT_NE(cegui07::getProperty(cegui07::getParent(g.surnameBox), "ClientAreaColour").find("08000000"), std::string::npos);

    // The country carrousel: every country, vertical, its tuning, at (600, panel height − 250).
    WdgCarrousel& p = *g.paises;
    ASSERT_EQ(p.items.size(), 248u);
    EXPECT_EQ(p.items.front()->name, "ad");
    EXPECT_EQ(p.items.back()->name, "zw");
    EXPECT_TRUE(p.vertical);
    EXPECT_FLOAT_EQ(p.rightCount, 8);
    EXPECT_FLOAT_EQ(p.leftCount, 8);
    EXPECT_FLOAT_EQ(p.minScale, 0.98f);
    EXPECT_FLOAT_EQ(p.spacing, 3);
    EXPECT_FLOAT_EQ(p.maxSideAlpha, 1.0f);  // the nearest countries stay readable
    const auto alto = [&g] { return g.getWindow()->getPixelSize().d_height; };
    EXPECT_NEAR(alto(), 720 - menuHeaderHeight, 1);
    EXPECT_EQ(p.position, (std::array<float, 3>{600, alto() - 250, 0}));
    // The metrics go first: the panel's height is the screen's less the header, and resize would
    // otherwise work with the old screen's header.
    updateMenuMetrics(1200, 600);
    g.resize(1200, 600);
    EXPECT_NEAR(alto(), 600 - menuHeaderHeight, 1);
    EXPECT_EQ(p.position, (std::array<float, 3>{600, alto() - 250, 0}));

    g.fill(false, j.get());
    ASSERT_EQ(g.displayNameBox->getItemCount(), 3u);
    const char* textos[] = {"Ann Lee", "Ann 'Ace' Lee", "Ace"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(g.displayNameBox->getListboxItemFromIndex(i)->getText(), CEGUI::String(textos[i])) << i;
    GeneralValues v = g.getValues();
    EXPECT_EQ(v.name, "Ann");
    EXPECT_EQ(v.surname, "Lee");
    EXPECT_EQ(v.nickname, "Ace");
    EXPECT_EQ(v.nameDisplayMode, 1);
    EXPECT_EQ(v.countryCode, "es");  // stored as "ES"

    // A key released in a box rebuilds the choices and keeps the one chosen.
    cegui07::setText(g.nicknameBox, "Bo");
    CEGUI::KeyEventArgs tecla(g.nicknameBox);
    // Setting the text by code is not a key release, so the event is fired by hand. The texts are
    // then built anew, and mode 1 has to come through that rebuilding still chosen.
    g.nicknameBox->fireEvent(CEGUI::Window::EventKeyUp, tecla);
    EXPECT_EQ(g.displayNameBox->getListboxItemFromIndex(1)->getText(), CEGUI::String("Ann 'Bo' Lee"));
    EXPECT_EQ(g.getValues().nameDisplayMode, 1);

    // A nationality outside the table leaves the country where it was.
    auto otro = std::make_unique<Jugador>("Cy", "Orr", "Cyo", 2, "QQ", "", false, 0, 0, false);
    // "QQ" finds no country, so the carrousel stays on the last player's "es". The rest of the
    // player is still loaded: the display mode becomes 2.
    g.fill(false, otro.get());
    EXPECT_EQ(g.getValues().countryCode, "es");
    EXPECT_EQ(g.getValues().nameDisplayMode, 2);

    // A new player: empty boxes, no choice (mode 2), the country kept.
    g.fill(false, nullptr);
    v = g.getValues();
    EXPECT_EQ(v.name, "");
    EXPECT_EQ(v.nickname, "");
    EXPECT_EQ(g.displayNameBox->getItemCount(), 0u);
    // No item can be selected in an empty list, and the value given then is 2, the same as for the
    // nickname alone.
    EXPECT_EQ(v.nameDisplayMode, 2);
    EXPECT_EQ(v.countryCode, "es");
    EXPECT_FALSE(g.hasPlayer);
}

TEST_F(PanelesPerfilTest, GeneralPanelLockRules) {
    auto j = jugadorNuevo();
    PanelProfileGeneral g(this, raiz);
    struct Caso {
        bool locked;
        bool conJugador;
        bool nombres, eleccion, pais;  // enabled
    };
    // With a player the name boxes are closed, locked or not, and the lock decides only on the
    // display name and the country. Without one everything is open and the lock has no effect. One
    // panel serves the four cases, so each fill must also undo what the one before closed, as the
    // third does after the second.
    for (const Caso& c : {Caso{true, true, false, false, false}, Caso{false, true, false, true, true},
                          Caso{true, false, true, true, true}, Caso{false, false, true, true, true}}) {
        g.fill(c.locked, c.conJugador ? j.get() : nullptr);
        EXPECT_EQ(g.hasPlayer, c.conJugador);
        for (CEGUI::Window* box : {g.nameBox, g.surnameBox, g.nicknameBox}) {
            EXPECT_EQ(!box->isDisabled(), c.nombres) << c.locked << c.conJugador;
            // Disabled and read-only are separate states of an Editbox, and the panel has to move
            // both together.
            EXPECT_EQ(!dynamic_cast<CEGUI::Editbox*>(box)->isReadOnly(), c.nombres) << c.locked << c.conJugador;
        }
        EXPECT_EQ(!g.displayNameBox->isDisabled(), c.eleccion) << c.locked << c.conJugador;
        EXPECT_EQ(g.paises->enabled, c.pais) << c.locked << c.conJugador;
    }
}

TEST_F(PanelesPerfilTest, GeneralPanelCleansTypedNames) {
    PanelProfileGeneral g(this, raiz);
    g.fill(false, nullptr);
    struct Caso {
        std::string escrito, nombre;
    };
    const std::string largo(60, 'a');
    // Cut inside a two-byte character: the whole character goes.
    const std::string partido = std::string(49, 'b') + "\xC3\xA9x";
    // Outer blanks and line ends go, and control characters inside are taken out, not replaced, so
    // " A\tnn " becomes "Ann". The limit is 50 bytes: in partido it falls between 0xC3 and 0xA9,
    // so that character is dropped whole and 49 letters remain, with the x behind it gone too.
    for (const Caso& c : {Caso{"  Ann\n", "Ann"}, Caso{"Ann\r\n", "Ann"}, Caso{" A\tnn ", "Ann"},
                          Caso{"An\x01n\x7f", "Ann"}, Caso{largo, std::string(50, 'a')},
                          Caso{partido, std::string(49, 'b')}}) {
        cegui07::setText(g.nameBox, c.escrito);
        cegui07::setText(g.surnameBox, c.escrito);
        cegui07::setText(g.nicknameBox, c.escrito);
        const GeneralValues v = g.getValues();
        EXPECT_EQ(v.name, c.nombre);
        EXPECT_EQ(v.surname, c.nombre);
        // The nickname is cut at 25 bytes, half the limit of the others; substr leaves the shorter
        // names as they are.
        EXPECT_EQ(v.nickname, c.nombre.substr(0, 25));
    }
}

TEST_F(PanelesPerfilTest, GeneralPanelFailsToStartWithoutItsLayout) {
    cuevora::test::TempDir capas;
    // The directory is empty, so the layout's file cannot be found. The group is pointed there
    // before the panel is built, since the constructor loads the layout.
    cegui07::setResourceGroupDirectory("layouts", capas.path().string() + "/");
    // Gives the exception's text, or "no error" if the panel starts, which the checks below do not
    // accept, so a missing failure shows as a readable difference. Another type of exception would
    // leave the lambda and fail the test.
    const auto mensaje = [this] {
        try {
            PanelProfileGeneral g(this, raiz);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const std::string sinArchivo = mensaje();
    // rfind with position 0 can only match at the beginning, so this asks for the prefix. The
    // cause that follows is not spelled out, only required to be there, by comparing lengths.
    EXPECT_EQ(sinArchivo.rfind("Error starting PantallaGUI ", 0), 0u) << sinArchivo;
    EXPECT_GT(sinArchivo.size(), std::string("Error starting PantallaGUI \n").size());
    EXPECT_EQ(sinArchivo.back(), '\n');

    // A layout without the nickname box.
    capas.write("menuProfileGeneral.layout",
                "<?xml version=\"1.0\"?><GUILayout version=\"4\"><Window type=\"DefaultWindow\" name=\"profiles\">"
                "<Window type=\"Felt9/Editbox\" name=\"profiles/menuGeneral/edbName\"/>"
                "<Window type=\"Felt9/Editbox\" name=\"profiles/menuGeneral/edbSurname\"/>"
                "</Window></GUILayout>");
    EXPECT_EQ(mensaje(), "Error starting PantallaGUI window profiles/menuGeneral/edbNickname missing\n");
}

// The three panels drawn one after the other at a screen size: the CEGUI widgets, then the
// carrousels in the panels' OpenGL pass. The frames are kept as test artefacts.
class PanelesPerfilDibujo : public PanelesPerfilTest, public ::testing::WithParamInterface<std::array<int, 2>> {
protected:
    std::array<int, 2> windowSize() const override { return GetParam(); }
};

TEST_P(PanelesPerfilDibujo, EachPanelDrawsItsWidgets) {
    const auto [ancho, alto] = GetParam();
    // The fixture's SetUp set the metrics for 1280 x 720 whatever the window's size, so they are
    // set again for this size before a panel is built.
    updateMenuMetrics(static_cast<float>(ancho), static_cast<float>(alto));
    crearAsistencias().loadDefaults();
    crearVista().loadDefaults();
    auto j = std::make_unique<Jugador>("Ann", "Lee", "Ace", 1, "es", "", false, 0, 0, false);
    PanelProfileGeneral general(this, raiz);
    general.fill(false, j.get());
    for (GUIPanel* panel : std::initializer_list<GUIPanel*>{asistencias.get(), vista.get(), &general}) {
        panel->resize(ancho, alto);
        // One of the three panels is shown at a time, so that the pixels of one do not count in
        // another's area.
        panel->getWindow()->setVisible(true);
        dibujarPanel(*panel);
        const std::string nombre = std::string(panel == asistencias.get() ? "assistances" : panel == vista.get() ? "view" : "general") + "-" +
                                   std::to_string(ancho) + "x" + std::to_string(alto) + ".png";
        EXPECT_TRUE(gl->savePng(cuevora::test::testArtifactsDir() / ("profile-panel-" + nombre)));

        // Something other than the background in the rows' area (the frame's for the general
        // panel); nothing left of the panel.
        const auto* p = dynamic_cast<PanelFilasOpciones*>(panel);
        // p is null for the general panel, which is not built of option rows; its area starts at
        // 40, 60 inside the panel. For the other two it starts at 80, 100.
        const int x0 = static_cast<int>(menuColumnWidth) + (p ? 80 : 40);
        const int y0 = static_cast<int>(menuHeaderHeight) + (p ? 100 : 60);
        // A row counts as 40 pixels high, so the four assistance rows give 160 and the nine view
        // rows 360.
        const int filas = p ? static_cast<int>(p->filas->rows.size()) * 40 : 230;
        const PixelesPanel n = contarSobreGris(x0, y0, 600, filas);
        EXPECT_GT(n.distintos, 500) << nombre;
        EXPECT_EQ(n.fuera, 0) << nombre;
        panel->getWindow()->setVisible(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Pantallas, PanelesPerfilDibujo,
                         ::testing::Values(std::array<int, 2>{1280, 720}, std::array<int, 2>{1920, 1080}));

}  // namespace
