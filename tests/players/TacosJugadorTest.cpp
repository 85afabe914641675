// The player's cue case on the shipped butts and shafts: tip hardness from profiles, shafts
// that fix their own tip, one-piece cues, entries naming parts that are not installed, cue
// selection, the tip-to-ball distance, the player's content digest and the choice of the cue
// for a match.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "PerfilPrueba.h"
#include "foundation/JsonStore.h"
#include "foundation/ValueDigest.h"
#include "physics/Flecha.h"
#include "physics/Porra.h"
#include "physics/Taco.h"

using namespace perfil_prueba;

namespace {

const cuevora::test::CatalogoTacos& cat() { return cuevora::test::catalogoTacos(); }

// Catalogues of the shipped parts plus, in memory, a shaft without a tip of its own ("Tessera
// Bare") and one that fixes 0.9 ("Tessera Fixed").
struct CatalogoConPuntas {
    CatalogoConPuntas() {
        for (const auto& p : cat().porras) porras.push_back(std::make_unique<Porra>(*p));
        for (const auto& f : cat().flechas) flechas.push_back(std::make_unique<Flecha>(*f));
        auto base = *cat().flecha("Tessera Standard 13");
        auto sinPunta = std::make_unique<Flecha>(base);
        sinPunta->name = "Bare";
        sinPunta->hasTip = false;
        insertarOrdenado(flechas, std::move(sinPunta));
        auto fija = std::make_unique<Flecha>(base);
        fija->name = "Fixed";
        fija->tipHardness = 0.9;
        insertarOrdenado(flechas, std::move(fija));
    }
    ListaCatalogo<Porra> porras;
    ListaCatalogo<Flecha> flechas;
};

class CajaTacos : public CarpetaPerfiles {
protected:
    std::unique_ptr<Jugador> cargarCon(const std::string& cues) {
        return Jugador::cargarPerfil(ancha(escribir("ana.ply", {{"cues", cues}})), c.porras, c.flechas);
    }
    // The "cues" entries of the profile as saved.
    boost::property_tree::ptree guardadas(Jugador& j) {
        EXPECT_TRUE(j.guardarPerfil());
        JsonStore leido;
        EXPECT_TRUE(leido.loadFile(j.getRutaArchivo()));
        return leido.getChild("cues");
    }
    CatalogoConPuntas c;
};

std::string entrada(const std::string& cue, const std::string& shaft, const std::string& tip) {
    std::string e = "{\"cue\": \"" + cue + "\"";
    if (!shaft.empty()) e += ", \"shaft\": \"" + shaft + "\"";
    if (!tip.empty()) e += ", \"tip\": \"" + tip + "\"";
    return e + "}";
}

TEST_F(CajaTacos, TipHardnessIsSnappedToTheFiveValues) {
    struct Caso {
        const char* tip;
        double dureza;
    };
    for (const Caso& caso : {Caso{"0.71", 0.70}, Caso{"0.83", 0.84}, Caso{"0.95", 0.88}, Caso{"0.80", 0.78},
                             Caso{"0.50", 0.70}, Caso{"1.0", 0.88}, Caso{"", 0.7}, Caso{"nan", 0.7}, Caso{"inf", 0.7},
                             Caso{"hard", 0.7}}) {
        SCOPED_TRACE(caso.tip);
        auto j = cargarCon("[" + entrada("Tessera Classic Maple", "Tessera Bare", caso.tip) + "]");
        ASSERT_EQ(j->getTacosPropios().size(), 1u);
        EXPECT_EQ(j->getTacoActual()->tipHardness, caso.dureza);
        // Saved with "%f", and read back to the same value.
        EXPECT_EQ(guardadas(*j).front().second.get<std::string>("tip"), std::to_string(caso.dureza));
    }
    EXPECT_EQ(ajustarDurezaPunta(0.71), 0.70);
    EXPECT_TRUE(std::isnan(ajustarDurezaPunta(std::nan(""))));
    EXPECT_EQ(ajustarDurezaPunta(2e10), 2e10);
}

TEST_F(CajaTacos, AShaftThatFixesItsTipRulesTheHardness) {
    auto j = cargarCon("[" + entrada("Tessera Classic Maple", "Tessera Fixed", "0.71") + "]");
    EXPECT_EQ(j->getTacoActual()->tipHardness, 0.9);
    const auto cues = guardadas(*j);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues.front().second.get<std::string>("shaft"), "Tessera Fixed");
    EXPECT_FALSE(cues.front().second.get_optional<std::string>("tip"));
}

TEST_F(CajaTacos, AOnePieceCueNeedsNoShaft) {
    auto j = cargarCon("[" + entrada("Orbis Ash Three-Quarter", "", "") + "]");
    ASSERT_EQ(j->getTacosPropios().size(), 1u);
    EXPECT_TRUE(j->getTacoActual()->esDeUnaPieza());
    EXPECT_EQ(j->getTacoActual()->tipHardness, 0.78);
    const auto cues = guardadas(*j);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues.front().second.get<std::string>("cue"), "Orbis Ash Three-Quarter");
    EXPECT_FALSE(cues.front().second.get_optional<std::string>("shaft"));
    EXPECT_FALSE(cues.front().second.get_optional<std::string>("tip"));
}

TEST_F(CajaTacos, EntriesNamingPartsThatAreNotInstalledAreSkipped) {
    auto j = cargarCon("[" + entrada("Nobody Special", "Tessera Standard 13", "") + "," +
                       entrada("Tessera Classic Maple", "Nobody Shaft", "") + "," + entrada("", "Tessera Standard 13", "") +
                       "," + entrada("Tessera Classic Maple", "", "") + "," +
                       entrada("Tessera Break Jump", "Tessera Break Phenolic", "") + "]");
    ASSERT_EQ(j->getTacosPropios().size(), 1u);
    EXPECT_EQ(j->getTacoActual()->getNombre(), "Tessera Break Jump - Tessera Break Phenolic");
    EXPECT_EQ(j->getTacoActual()->tipHardness, 0.92);
}

// Three cues of the shipped parts for `j`.
void tresTacos(Jugador& j) {
    j.agregarTaco(cat().porra("Tessera Classic Maple"), cat().flecha("Tessera Standard 13"), 0.7);
    j.agregarTaco(cat().porra("Orbis Ash Three-Quarter"), nullptr, 0.7);
    j.agregarTaco(cat().porra("Orbis Carom Ebony"), cat().flecha("Orbis Carom 11.75"), 0.7);
}

TEST(TacosJugador, SelectingACueCarriesTheAimOver) {
    Jugador j("Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false);
    EXPECT_EQ(j.getTacoActual(), nullptr);
    j.seleccionarTaco(2);  // nothing to select
    EXPECT_EQ(j.getIndiceTaco(), 0);
    tresTacos(j);
    Taco& primero = *j.getTacoActual();
    primero.direction = 123.0;
    primero.userElevation = 5.0;
    primero.tipOffsetX = 0.004;
    primero.strokePosition = -0.1;
    j.seleccionarTaco(5);
    EXPECT_EQ(j.getIndiceTaco(), 2);
    EXPECT_EQ(j.getTacoActual(), j.getTacosPropios()[2]);
    EXPECT_EQ(j.getTacoActual()->direction, 123.0);
    EXPECT_EQ(j.getTacoActual()->userElevation, 5.0);
    EXPECT_EQ(j.getTacoActual()->tipOffsetX, 0.004);
    EXPECT_EQ(primero.strokePosition, 0.0);  // the old cue is back at rest
    j.seleccionarTaco(1);
    EXPECT_EQ(j.getTacoActual(), j.getTacosPropios()[0]);
}

TEST(TacosJugador, TheTipDistanceReachesEveryCue) {
    Jugador j("Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false);
    j.preferencias().maxBackSwing = 0.8f;
    tresTacos(j);
    EXPECT_EQ(j.getTacoActual()->maxPullBack, 0.8f);
    j.setDistTipCueball(0.1f);
    EXPECT_EQ(j.getDistTipCueball(), 0.06f);
    for (const auto& t : j.getTacosPropios()) EXPECT_EQ(t->restGap, 0.06f);
    j.setDistTipCueball(0.0f);
    EXPECT_EQ(j.getDistTipCueball(), 0.002f);
    j.setDistTipCueball(std::nanf(""));
    EXPECT_EQ(j.getDistTipCueball(), 0.002f);
}

TEST(TacosJugador, TheDigestIsThatOfTheCuesInUse) {
    Jugador j("Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false);
    EXPECT_EQ(j.getHash(), md5Hex(""));
    tresTacos(j);
    std::string digestos;
    for (const auto& t : j.getTacosPropios()) digestos += t->getHash();
    EXPECT_EQ(j.getHash(), md5Hex(digestos));
    j.usarTacosPartida();
    EXPECT_EQ(j.getHash(), md5Hex(""));
}

// Butts that differ only in their packs, for the match cue choice.
struct ButtsConPacks {
    ButtsConPacks() {
        const Porra& arce = *cat().porra("Tessera Classic Maple");
        club = arce;
        club.name = "Club";
        club.packs = {"club"};
        pro = arce;
        pro.name = "Pro";
        pro.packs = {"pro"};
        libre = arce;
        libre.name = "Free";
        libre.gameTypes.clear();
        libre.gameTypeMask = 0;
        rara = arce;
        rara.name = "Odd";
        rara.speciality = "trick";
    }
    Porra club, pro, libre, rara;
};

TEST(TacosJugador, TheMatchCueIsTheFirstPlayCueThePacksAllow) {
    ButtsConPacks b;
    Flecha* eje = cat().flecha("Tessera Standard 13");
    Jugador j("Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false);
    j.agregarTaco(cat().porra("Tessera Break Jump"), cat().flecha("Tessera Break Phenolic"), 0.7);
    j.agregarTaco(&b.club, eje, 0.7);
    j.agregarTaco(&b.pro, eje, 0.7);

    ElementoJuego reglas;
    reglas.packs = {"pro"};
    ASSERT_TRUE(j.elegirTacoPartida(reglas));
    EXPECT_EQ(j.getTacoPartida(), 3);
    EXPECT_EQ(j.getIndiceTaco(), 2);
    // Once chosen, the same cue is selected again.
    j.seleccionarTaco(1);
    ASSERT_TRUE(j.elegirTacoPartida(reglas));
    EXPECT_EQ(j.getIndiceTaco(), 2);

    // No play cue allowed: the first play cue.
    j.setTacoPartida(-1);
    reglas.packs = {"league"};
    ASSERT_TRUE(j.elegirTacoPartida(reglas));
    EXPECT_EQ(j.getTacoPartida(), 2);
    // A rule set without packs allows every butt.
    j.setTacoPartida(-1);
    reglas.packs.clear();
    ASSERT_TRUE(j.elegirTacoPartida(reglas));
    EXPECT_EQ(j.getTacoPartida(), 2);
    // A butt for no game type is allowed whatever the packs.
    Jugador k("Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false);
    k.agregarTaco(&b.club, eje, 0.7);
    k.agregarTaco(&b.libre, eje, 0.7);
    reglas.packs = {"pro"};
    ASSERT_TRUE(k.elegirTacoPartida(reglas));
    EXPECT_EQ(k.getTacoPartida(), 2);
}

TEST(TacosJugador, WithoutACueOfTheFourCategoriesNothingIsChosen) {
    ButtsConPacks b;
    Jugador j("Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false);
    j.agregarTaco(&b.rara, cat().flecha("Tessera Standard 13"), 0.7);
    j.agregarTaco(&b.rara, cat().flecha("Tessera Standard 13"), 0.7);
    j.seleccionarTaco(2);
    EXPECT_FALSE(j.elegirTacoPartida(ElementoJuego()));
    EXPECT_EQ(j.getTacoPartida(), -1);
    EXPECT_EQ(j.getIndiceTaco(), 1);
    // Only a break cue: the break category is the first with a cue.
    j.agregarTaco(cat().porra("Tessera Break Jump"), cat().flecha("Tessera Break Phenolic"), 0.7);
    ASSERT_TRUE(j.elegirTacoPartida(ElementoJuego()));
    EXPECT_EQ(j.getTacoPartida(), 3);
}

TEST(TacosJugador, ACueNeedsItsParts) {
    Jugador j("Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false);
    EXPECT_THROW(j.agregarTaco(nullptr, cat().flecha("Tessera Standard 13"), 0.7), std::invalid_argument);
    EXPECT_THROW(j.agregarTaco(cat().porra("Tessera Classic Maple"), nullptr, 0.7), std::invalid_argument);
    EXPECT_TRUE(j.getTacosPropios().empty());
}

}  // namespace
