// The player profile editor: the values written into a player (clamped and coupled, cues made
// from the slots), and on real CEGUI with its five panels: titles, which panels are offered
// and shown first, creating a player (missing data, a taken nickname, a failing save, success
// with its file), saving an existing one (locked cues kept, a cue case left empty refused, a
// failing save), and the online client's fixed lock.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "PantallaMenuPrueba.h"
#include "foundation/TextUtils.h"
#include "gui/GUIPanel.h"
#include "gui/WdgButtonFlash.h"
#include "match/JuegoBillar.h"
#include "physics/Flecha.h"
#include "physics/Porra.h"
#include "physics/Taco.h"
#include "players/Jugador.h"
#include "screens/PantallaCrearJugador.h"
#include "support/CatalogoTacos.h"
#include "support/TestSupport.h"

namespace {

using cuevora::test::catalogoTacos;

// The shipped parts: a one-piece butt, a two-piece butt and a shaft (every shipped shaft fixes
// its tip).
struct Partes {
    Porra* unaPieza = nullptr;
    Porra* dosPiezas = nullptr;
    Flecha* flecha = nullptr;
    Partes() {
        for (const auto& p : catalogoTacos().porras) {
            if (p->ownShaft && !unaPieza) unaPieza = p.get();
            if (!p->ownShaft && !dosPiezas) dosPiezas = p.get();
        }
        if (!catalogoTacos().flechas.empty()) flecha = catalogoTacos().flechas.front().get();
    }
};

std::unique_ptr<Jugador> jugadorLocal(const std::string& nick) {
    return std::make_unique<Jugador>(nick, "Lee", nick, 2, "es", "", false, 0, 0, false);
}

TEST(AplicarValoresPerfil, ClampsAndCouplesTheSettings) {
    struct Caso {
        std::int32_t sampling, accum, sampling2, accum2;
    };
    // The accumulation is bounded first; the sampling then takes at most a quarter of it.
    for (const Caso c : {Caso{40, 100, 25, 100}, Caso{10, 2, 1, 4}, Caso{0, 50, 1, 50}, Caso{70, 250, 50, 250},
                         Caso{-3, 300, 1, 250}, Caso{12, 48, 12, 48}}) {
        auto j = jugadorLocal("Ann");
        ProfileValues v;
        v.controls.shotSampling = c.sampling;
        v.controls.shotSpeedAccum = c.accum;
        PantallaCrearJugador::applyValues(v, *j, false);
        EXPECT_EQ(j->preferencias().shotSampling, static_cast<std::uint32_t>(c.sampling2)) << c.sampling << "/" << c.accum;
        EXPECT_EQ(j->preferencias().shotSpeedAccum, static_cast<std::uint32_t>(c.accum2)) << c.sampling << "/" << c.accum;
    }

    auto j = jugadorLocal("Ann");
    ProfileValues v;
    v.countryCode = "ES";
    v.nameDisplayMode = 1;
    v.aimLines = 5;
    v.straightShot = false;
    v.shaftDeflection = true;
    v.aid_viewAngle = 2;
    v.view.Xsens = 0.0f;
    v.view.fov = 75.0f;
    v.view.camTurnMotionSpeed = 1.5f;
    v.view.headTilt = -0.5f;
    v.view.initialHeadToBallDistance = 2.25f;
    v.view.actionAfterStroke = 3;
    v.view.englishAimingMode = 1;
    v.view.gamerulesTips = false;
    v.view.camUseSmooth = true;
    v.controls.Ysens = 3.0f;
    v.controls.maxBackSwing = 3.0f;
    v.controls.backStrokeSpeedFactor = -0.2f;
    v.controls.distTipCueball = 0.5f;
    v.controls.initialCueElevation = 4.5f;
    v.controls.resetCue = false;
    v.controls.invert_x = true;
    v.controls.invert_y = false;
    v.controls.controles.teclas[3] = 'Q';
    PantallaCrearJugador::applyValues(v, *j, false);
    const PreferenciasJugador& p = j->preferencias();
    EXPECT_EQ(j->getNationality(), "es");
    EXPECT_EQ(j->getNameDisplayMode(), 1);
    EXPECT_EQ(p.aimLines, 2);
    EXPECT_FALSE(p.straightShot);
    EXPECT_TRUE(p.shaftDeflection);
    EXPECT_EQ(p.aid_viewAngle, 2);
    EXPECT_FLOAT_EQ(p.Xsens, 0.01f);
    EXPECT_FLOAT_EQ(p.Ysens, 1.0f);
    EXPECT_FLOAT_EQ(p.fov, 75.0f);
    EXPECT_FLOAT_EQ(p.camTurnMotionSpeed, 1.0f);
    EXPECT_FLOAT_EQ(p.headTilt, 0.0f);
    EXPECT_DOUBLE_EQ(p.initialHeadToBallDistance, 2.25);
    EXPECT_EQ(p.actionAfterStroke, 3);
    EXPECT_EQ(p.englishAimingMode, 1);
    EXPECT_FALSE(p.gamerulesTips);
    EXPECT_TRUE(p.camUseSmooth);
    EXPECT_FLOAT_EQ(p.maxBackSwing, 2.0f);
    EXPECT_FLOAT_EQ(p.backStrokeSpeedFactor, 0.0f);
    EXPECT_FLOAT_EQ(j->getDistTipCueball(), 0.06f);  // the player's own limit
    EXPECT_DOUBLE_EQ(p.initialCueElevation, 4.5);
    EXPECT_FALSE(p.resetCue);
    EXPECT_TRUE(p.invert_x);
    EXPECT_FALSE(p.invert_y);
    EXPECT_EQ(p.controles.teclas[3], 'Q');
    EXPECT_TRUE(j->getTacosActuales().empty());

    // The other ends of the ranges.
    v.aimLines = -1;
    v.view.Xsens = 0.5f;
    v.controls.Ysens = -1.0f;
    v.controls.maxBackSwing = 0.1f;
    v.controls.backStrokeSpeedFactor = 1.5f;
    v.view.camTurnMotionSpeed = -1.0f;
    v.view.headTilt = 2.0f;
    PantallaCrearJugador::applyValues(v, *j, false);
    EXPECT_EQ(j->preferencias().aimLines, 0);
    EXPECT_FLOAT_EQ(j->preferencias().Xsens, 0.5f);
    EXPECT_FLOAT_EQ(j->preferencias().Ysens, 0.01f);
    EXPECT_FLOAT_EQ(j->preferencias().maxBackSwing, 0.25f);
    EXPECT_FLOAT_EQ(j->preferencias().backStrokeSpeedFactor, 1.0f);
    EXPECT_FLOAT_EQ(j->preferencias().camTurnMotionSpeed, 0.0f);
    EXPECT_FLOAT_EQ(j->preferencias().headTilt, 1.0f);
}

TEST(AplicarValoresPerfil, CuesComeFromTheUsableSlotsAndTakeThePullBack) {
    const Partes partes;
    ASSERT_TRUE(partes.unaPieza && partes.dosPiezas && partes.flecha);
    auto j = jugadorLocal("Ann");
    ProfileValues v;
    v.controls.maxBackSwing = 0.8f;
    CueCaseValues& c = v.cueCase;
    // 1: a two-piece cue; 2: a one-piece butt needs no shaft; 3: a butt without its shaft;
    // 4: no tip chosen and none fixed.
    Flecha libre;
    libre.hasTip = false;
    c.butts = {partes.dosPiezas, partes.unaPieza, partes.dosPiezas, partes.dosPiezas};
    c.shafts = {partes.flecha, nullptr, nullptr, &libre};
    c.tips = {PanelProfileCueCase::tipValueFor(4), 0.8f, 0.8f, 0.0f};
    EXPECT_EQ(PantallaCrearJugador::usableCueSlots(c), 2);
    PantallaCrearJugador::applyValues(v, *j, true);
    const auto& tacos = j->getTacosActuales();
    ASSERT_EQ(tacos.size(), 2u);
    EXPECT_EQ(tacos[0]->getPorra(), partes.dosPiezas);
    EXPECT_EQ(tacos[0]->getFlecha(), partes.flecha);
    // The shaft's own tip wins over the slot's choice.
    EXPECT_NEAR(tacos[0]->tipHardness, partes.flecha->hasTip ? partes.flecha->tipHardness : PanelProfileCueCase::tipValueFor(4), 1e-6);
    EXPECT_EQ(tacos[1]->getPorra(), partes.unaPieza);
    EXPECT_TRUE(tacos[1]->esDeUnaPieza());

    // A new pull-back reaches the cues already there.
    v.controls.maxBackSwing = 1.5f;
    PantallaCrearJugador::applyValues(v, *j, false);
    EXPECT_EQ(tacos.size(), 2u);
    EXPECT_FLOAT_EQ(j->preferencias().maxBackSwing, 1.5f);
    auto otro = jugadorLocal("Bob");
    otro->preferencias().maxBackSwing = 1.5f;
    otro->agregarTaco(partes.dosPiezas, partes.flecha, 0.8);
    EXPECT_DOUBLE_EQ(tacos[0]->strokePosition, otro->getTacosActuales()[0]->strokePosition);

    // No usable slot: "No cues", and with cues asked for a new player has none.
    ProfileValues vacio;
    vacio.cueCase.butts = {partes.dosPiezas, nullptr, nullptr, nullptr};
    auto nuevo = jugadorLocal("Cy");
    EXPECT_EQ(PantallaCrearJugador::usableCueSlots(vacio.cueCase), 0);
    try {
        PantallaCrearJugador::applyValues(vacio, *nuevo, true);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No cues");
    }
}

TEST(AplicarValoresPerfil, ANewPlayerNeedsItsNamesAndAFirstButt) {
    const Partes partes;
    ProfileValues v;
    v.name = "Ann";
    v.surname = "Lee";
    v.nickname = "Ace";
    v.countryCode = "FR";
    v.nameDisplayMode = 1;
    v.cueCase.butts[0] = partes.unaPieza;
    v.cueCase.tips[0] = 0.8f;
    const std::unique_ptr<Jugador> j = PantallaCrearJugador::buildJugador(v);
    EXPECT_EQ(j->getIdentificador(), "Ace");
    EXPECT_EQ(j->name, "Ann");
    EXPECT_EQ(j->getSurname(), "Lee");
    EXPECT_EQ(j->getNationality(), "fr");
    EXPECT_FALSE(j->isOnline());
    EXPECT_EQ(j->getUid(), 0u);
    EXPECT_EQ(j->getTacosActuales().size(), 1u);
    for (auto falta : {&ProfileValues::name, &ProfileValues::surname, &ProfileValues::nickname}) {
        ProfileValues w = v;
        w.*falta = "";
        EXPECT_THROW(PantallaCrearJugador::buildJugador(w), std::runtime_error);
    }
    ProfileValues sinPorra = v;
    sinPorra.cueCase.butts = {nullptr, partes.unaPieza, nullptr, nullptr};
    try {
        PantallaCrearJugador::buildJugador(sinPorra);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No player data");
    }
}

// ---- the screen --------------------------------------------------------------------------

class PantallaCrearJugadorTest : public PantallaMenuPrueba {
protected:
    void SetUp() override {
        PantallaMenuPrueba::SetUp();
        for (const char* alias : {"SuiGeneris_14", "SuiGeneris_16", "default_complex_font"})
            FontSelector::instance().addAlias(alias, "notosansdisplay_regular_14", [] { return true; }, &ensureCeguiFont);
        registrarTiposPropios();
        cargarDiccionario("en", {{56, "Taken"}, {57, "Not saved"}, {230, "Missing"}, {233, "New player"}});
        ControlsProfile::fijarCarpetaControles(perfiles.path().wstring());
        juego.catalogoJugadores = &lista;
        juego.carpetaPerfiles = perfiles.path().wstring();
        anterior = std::make_unique<PantallaGUIAnimada>(VISTA, &juego, ScreenSize{1280, 720});
        destino = std::make_unique<PantallaGUIAnimada>(VISTA, &juego, ScreenSize{1280, 720});
    }
    void TearDown() override {
        editor.reset();
        anterior.reset();
        destino.reset();
        lista.clear();
        ControlsProfile::fijarCarpetaControles(L"");
        PantallaMenuPrueba::TearDown();
    }
    PantallaCrearJugador& crear() {
        editor = std::make_unique<PantallaCrearJugador>(VISTA, &juego, nullptr, catalogoTacos().porras,
                                                        catalogoTacos().flechas);
        editor->retranslate();
        return *editor;
    }
    std::string titulo() const { return cegui07::getText(editor->background->title); }
    // Types `texto` into the edit box `caja` as a user does: a click, then the characters.
    void escribir(CEGUI::Window* caja, const std::string& texto) {
        clic(caja);
        for (const unsigned char c : texto) cegui07::injectChar(c);
    }
    void nombres(const std::string& nombre, const std::string& apellido, const std::string& apodo) {
        escribir(editor->panelGeneral->nameBox, nombre);
        escribir(editor->panelGeneral->surnameBox, apellido);
        escribir(editor->panelGeneral->nicknameBox, apodo);
    }

    cuevora::test::TempDir perfiles;
    JuegoBillar juego;
    ListaCatalogo<Jugador> lista;
    std::unique_ptr<PantallaGUIAnimada> anterior;
    std::unique_ptr<PantallaGUIAnimada> destino;
    std::unique_ptr<PantallaCrearJugador> editor;
};

TEST_F(PantallaCrearJugadorTest, TitlesPanelsAndButtonsFollowThePlayerAndTheGame) {
    PantallaCrearJugador& e = crear();
    ASSERT_NE(e.botonGeneral, nullptr);
    ASSERT_NE(e.botonCueCase, nullptr);
    EXPECT_EQ(e.panelLinks.size(), 5u);
    EXPECT_EQ(e.actionButton->caption, "_234_");

    e.editProfile(destino.get(), anterior.get(), false, nullptr);
    EXPECT_EQ(titulo(), "New player");
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.getPrevious(), anterior.get());
    EXPECT_TRUE(e.panelGeneral->isVisible());
    EXPECT_FALSE(e.panelControls->isVisible());
    EXPECT_EQ(e.errorText(), "");
    EXPECT_FALSE(e.hasPlayer);

    auto ann = jugadorLocal("Ann");
    e.editProfile(nullptr, anterior.get(), false, ann.get());
    EXPECT_EQ(titulo(), "Ann profile");
    EXPECT_TRUE(e.hasPlayer);
    EXPECT_EQ(e.panelControls->jugador, ann.get());
    EXPECT_EQ(e.panelView->jugador, ann.get());

    // While a session is on, the controls show first.
    juego.estado.store(estadoJuego::JUGANDO);
    e.editProfile(nullptr, anterior.get(), true, ann.get());
    EXPECT_TRUE(e.locked);
    EXPECT_TRUE(e.panelControls->isVisible());
    editor.reset();

    // Built while a session is on: no general or cue-case button.
    PantallaCrearJugador& enJuego = crear();
    EXPECT_EQ(enJuego.botonGeneral, nullptr);
    EXPECT_EQ(enJuego.botonCueCase, nullptr);
    EXPECT_EQ(enJuego.panelLinks.size(), 3u);
    enJuego.editProfile(nullptr, anterior.get(), true, ann.get());
    EXPECT_TRUE(enJuego.panelControls->isVisible());
    EXPECT_FALSE(enJuego.panelGeneral->isVisible());

    // At the menus (idle), waiting for an online session, or ended: no session.
    for (const EstadoJuego s : {estadoJuego::CONSTRUIDO, estadoJuego::INACTIVO, estadoJuego::ESPERANDO_SESION,
                                estadoJuego::FIN_MODELO}) {
        juego.estado.store(s);
        EXPECT_FALSE(juegoEnMarcha(&juego)) << s;
    }
    for (const EstadoJuego s : {estadoJuego::CARGANDO, estadoJuego::ESPERANDO_INICIO, estadoJuego::JUGANDO,
                                estadoJuego::FIN_SERIE}) {
        juego.estado.store(s);
        EXPECT_TRUE(juegoEnMarcha(&juego)) << s;
    }
    EXPECT_FALSE(juegoEnMarcha(nullptr));
}

TEST_F(PantallaCrearJugadorTest, CreatingAPlayer) {
    PantallaCrearJugador& e = crear();
    e.editProfile(destino.get(), anterior.get(), false, nullptr);
    // Slot 1 of a new profile holds a cue from the start.
    ASSERT_NE(e.collectValues().cueCase.butts[0], nullptr);

    // An empty surname: text 230, the general panel, nothing added.
    nombres("Ann", "", "Ace");
    e.panelControls->beginShow();
    e.showPanel(e.panelControls.get());
    e.onAccept();
    EXPECT_EQ(e.errorText(), "Missing");
    EXPECT_TRUE(lista.empty());
    EXPECT_TRUE(e.isVisible());
    EXPECT_FALSE(e.hasPlayer);

    // A taken nickname: text 56, nothing added.
    lista.push_back(jugadorLocal("Ace"));
    e.editProfile(destino.get(), anterior.get(), false, nullptr);
    EXPECT_EQ(e.errorText(), "");
    nombres("Ann", "Lee", "Ace");
    e.onAccept();
    EXPECT_EQ(e.errorText(), "Taken");
    EXPECT_EQ(lista.size(), 1u);

    // A save that fails: text 57.
    juego.carpetaPerfiles = (perfiles.path() / "missing" / "folder").wstring();
    e.editProfile(destino.get(), anterior.get(), false, nullptr);
    nombres("Bea", "Lee", "Bea");
    e.onAccept();
    EXPECT_EQ(e.errorText(), "Not saved");
    EXPECT_EQ(lista.size(), 1u);
    EXPECT_TRUE(e.isVisible());

    // Success: registered, its file written, the screen gives way to the window that follows.
    juego.carpetaPerfiles = perfiles.path().wstring();
    e.editProfile(destino.get(), anterior.get(), false, nullptr);
    nombres(" Bea ", "Lee", "Bea");
    e.onAccept();
    EXPECT_EQ(e.errorText(), "");
    ASSERT_EQ(lista.size(), 2u);
    Jugador* bea = nullptr;
    ASSERT_TRUE(buscarElementoPorNombre("Bea", lista, bea));
    EXPECT_EQ(bea->name, "Bea");
    EXPECT_EQ(e.player, bea);
    EXPECT_FALSE(bea->getTacosActuales().empty());
    EXPECT_TRUE(std::filesystem::exists(perfiles.path() / "Bea.ply"));
    EXPECT_FALSE(e.isVisible());
    EXPECT_TRUE(destino->isVisible());
    EXPECT_EQ(destino->getPrevious(), anterior.get());
}

TEST_F(PantallaCrearJugadorTest, SavingAnExistingPlayer) {
    const Partes partes;
    auto ann = jugadorLocal("Ann");
    ann->agregarTaco(partes.unaPieza, nullptr, 0.8);
    ann->agregarTaco(partes.dosPiezas, partes.flecha, 0.8);
    const std::wstring archivo = (perfiles.path() / "Ann.ply").wstring();
    ASSERT_TRUE(ann->guardarPerfil(archivo));
    const auto tacos = ann->getTacosActuales();
    PantallaCrearJugador& e = crear();

    // Locked: the cues stay whatever the cue case shows; the settings are written and saved.
    e.editProfile(nullptr, anterior.get(), true, ann.get());
    e.panelAssistances->aimLines->selectIndex(2, false);
    e.panelCueCase->clearSlot(1);
    e.onAccept();
    EXPECT_EQ(e.errorText(), "");
    EXPECT_EQ(ann->getTacosActuales(), tacos);
    EXPECT_EQ(ann->preferencias().aimLines, 2);
    EXPECT_FALSE(e.isVisible());
    EXPECT_TRUE(anterior->isVisible());
    const auto leido = Jugador::cargarPerfil(archivo, catalogoTacos().porras, catalogoTacos().flechas);
    EXPECT_EQ(leido->preferencias().aimLines, 2);
    EXPECT_EQ(leido->getTacosActuales().size(), 2u);

    // Unlocked with no usable slot: text 230 and the old cues kept.
    e.editProfile(nullptr, anterior.get(), false, ann.get());
    for (int s = 0; s < PanelProfileCueCase::kSlots; ++s) e.panelCueCase->clearSlot(s);
    e.onAccept();
    EXPECT_EQ(e.errorText(), "Missing");
    EXPECT_EQ(ann->getTacosActuales(), tacos);
    EXPECT_TRUE(e.isVisible());

    // Unlocked: the cue list is made again from the slots, the first cue selected.
    e.editProfile(nullptr, anterior.get(), false, ann.get());
    e.panelCueCase->clearSlot(1);
    e.onAccept();
    EXPECT_EQ(e.errorText(), "");
    ASSERT_EQ(ann->getTacosActuales().size(), 1u);
    EXPECT_EQ(ann->getTacosActuales()[0]->getPorra(), partes.unaPieza);
    EXPECT_NE(ann->getTacosActuales()[0], tacos[0]);
    EXPECT_EQ(ann->getIndiceTaco(), 0);

    // A profile without a file cannot be saved: text 57, the values kept, the screen open.
    auto bob = jugadorLocal("Bob");
    e.editProfile(nullptr, anterior.get(), true, bob.get());
    e.panelAssistances->aimLines->selectIndex(0, false);
    e.onAccept();
    EXPECT_EQ(e.errorText(), "Not saved");
    EXPECT_EQ(bob->preferencias().aimLines, 0);
    EXPECT_TRUE(e.isVisible());
}

TEST_F(PantallaCrearJugadorTest, TheOnlineClientAlwaysOpensLockedWithoutAReturnWindow) {
    PantallaCrearJugador& e = crear();
    e.clienteOnline = true;
    auto ann = jugadorLocal("Ann");
    e.editProfile(destino.get(), anterior.get(), false, ann.get());
    EXPECT_TRUE(e.locked);
    EXPECT_EQ(e.returnTo, nullptr);
}

}  // namespace
