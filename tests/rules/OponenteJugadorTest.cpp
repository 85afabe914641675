// Computer opponents as players: every shipped rule set's opponent, made with a profile file of
// a temporary players folder and the shipped cue catalogues, answers through a Jugador pointer
// as a machine (its strike switches, the profile's cues and nickname), thinks its own shot
// through that pointer on the shipped nine-ball table, and is freed whole when deleted through
// it. A profile that does not load makes no opponent.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "EntornoReglas.h"
#include "foundation/ProcessGenerators.h"
#include "foundation/TextUtils.h"
#include "physics/Taco.h"
#include "rules/AIPlayer.h"
#include "rules/AIPlayer9Ball.h"
#include "rules/AIPlayerCarom3C.h"
#include "rules/AIPlayerSnooker.h"
#include "rules/Reglas8Ball.h"
#include "rules/Reglas9Ball.h"
#include "rules/ReglasCarambola.h"
#include "rules/ReglasSnooker.h"
#include "support/CatalogoTacos.h"
#include "support/ContenidoMesa.h"

namespace {

const cuevora::test::CatalogoTacos& cat() { return cuevora::test::catalogoTacos(); }

cuevora::test::ContenidoMesa& nueveBolas() { return cuevora::test::contenidoNueveBolas(); }

class OponenteJugador : public tiros::EntornoReglas {
protected:
    /// The opponent of `reglas` with the profile file `archivo` (written with `json`).
    std::unique_ptr<Jugador> oponente(ReglasBillar& reglas, const std::string& archivo, const std::string& json) {
        const std::string ruta = dir.write(archivo, json).string();
        return std::unique_ptr<Jugador>(reglas.crearJugadorIA("Bot", ruta, cat().porras, cat().flechas));
    }
    std::unique_ptr<Jugador> oponente(ReglasBillar& reglas) { return oponente(reglas, "pike.ply", kPerfil); }

    static constexpr const char* kPerfil = R"({"name": "Ana", "surname": "Ruiz", "nickname": "Pike", "cues": [
        {"cue": "Tessera Classic Maple", "shaft": "Tessera Standard 13"},
        {"cue": "Tessera Break Jump", "shaft": "Tessera Break Phenolic"}]})";
    cuevora::test::TempDir dir;
};

TEST_F(OponenteJugador, EveryRuleSetMakesItsOpponentAsAPlayer) {
    struct Caso {
        const char* nombre;
        std::function<std::unique_ptr<ReglasBillar>()> reglas;
        std::function<bool(const Jugador&)> esSuOponente;
    };
    const std::vector<Caso> casos = {
        {"snooker", [] { return std::make_unique<ReglasSnooker>(); },
         [](const Jugador& j) { return dynamic_cast<const AIPlayerSnooker*>(&j) != nullptr; }},
        {"nine-ball", [] { return std::make_unique<Reglas9Ball>(); },
         [](const Jugador& j) { return dynamic_cast<const AIPlayer9Ball*>(&j) != nullptr; }},
        {"carom", [] { return std::make_unique<ReglasCarambola>(ReglasCarambola::TRES_BANDAS); },
         [](const Jugador& j) { return dynamic_cast<const AIPlayerCarom3C*>(&j) != nullptr; }},
        {"eight-ball", [] { return std::make_unique<Reglas8Ball>("8 Ball", "pool", true); },
         [](const Jugador& j) { return typeid(j) == typeid(AIPlayer); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto reglas = c.reglas();
        const std::unique_ptr<Jugador> j = oponente(*reglas);
        ASSERT_NE(j, nullptr);
        EXPECT_TRUE(c.esSuOponente(*j));
        EXPECT_EQ(dynamic_cast<AIPlayer&>(*j).getReglas(), reglas.get());
        EXPECT_FALSE(j->esHumano());
        const OpcionesGolpe o = j->getOpcionesGolpe();
        EXPECT_EQ(std::vector<int>({o.squirt, o.velocidadApuntada, o.ajustarCurva, o.offsetDirecto, o.sinModelo,
                                    o.dispersion}),
                  std::vector<int>({1, 1, 0, 1, 1, 0}));
        EXPECT_EQ(j->getIdentificador(), "Pike");
        EXPECT_EQ(j->getNombre(), "Ana");
        ASSERT_EQ(j->getTacosActuales().size(), 2u);
        EXPECT_EQ(j->getTacoActual()->getNombre(), "Tessera Classic Maple - Tessera Standard 13");
        EXPECT_EQ(j->getTacosActuales()[1]->getPorra(), cat().porra("Tessera Break Jump"));
    }
}

TEST_F(OponenteJugador, ThinksItsOwnShotThroughThePlayer) {
    Reglas9Ball reglas;
    RackBolas bolas = nueveBolas().bolas;
    Mesa& mesa = nueveBolas().mesa;
    reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0.0f, 0.0f}, 1, 0, true, nullptr, {}, mesa.ancho(), mesa.largo());

    std::unique_ptr<Jugador> j = oponente(reglas);
    DatosApunteTiro deJugador;
    utiles_random::aiGenerator().reseed(5);
    j->pensar(deJugador, bolas, mesa, 1);

    // The same opponent made directly, with a cue of the same parts, thinks the same shot.
    AIPlayer9Ball directo("Bot", "", {}, {}, &reglas);
    directo.setTaco(std::make_shared<Taco>(cat().porra("Tessera Classic Maple"), cat().flecha("Tessera Standard 13"),
                                           0.7, 0.003f));
    DatosApunteTiro propio;
    utiles_random::aiGenerator().reseed(5);
    directo.pensar(propio, bolas, mesa, 1);
    EXPECT_EQ(deJugador.bytes(), propio.bytes());
    EXPECT_NE(deJugador.bytes(), DatosApunteTiro().bytes());
    EXPECT_GT(deJugador.velocidad, 0.0);

    // A person's think writes the all-zero record.
    Jugador persona("Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false);
    DatosApunteTiro nada = deJugador;
    static_cast<Jugador&>(persona).pensar(nada, bolas, mesa, 1);
    EXPECT_EQ(nada.bytes(), DatosApunteTiro().bytes());

    // Deleted through the player pointer after thinking (private balls and simulator made):
    // the sanitizer build reports anything left behind.
    j.reset();
}

TEST_F(OponenteJugador, WithoutAProfileFileTheOpponentIsANewProfile) {
    Reglas9Ball reglas;
    std::unique_ptr<AIPlayer> ia(reglas.crearJugadorIA("Bot", (dir.path() / "none.ply").string(), cat().porras,
                                                      cat().flechas));
    EXPECT_EQ(ia->getNombre(), "Bot");
    EXPECT_EQ(ia->getIdentificador(), "Bot");
    EXPECT_TRUE(ia->getTacosActuales().empty());
    EXPECT_TRUE(ia->getRutaArchivo().empty());
    EXPECT_TRUE(ia->preferencias().invert_y);  // a new profile's preferences
}

TEST_F(OponenteJugador, AProfileThatDoesNotLoadMakesNoOpponent) {
    Reglas9Ball reglas;
    EXPECT_THROW(oponente(reglas, "roto.ply", "{\"name\": \"Ana\""), std::exception);
    const std::string largo = dir.path().string() + "/largo.ply";
    try {
        oponente(reglas, "largo.ply", R"({"name": "Ana", "surname": "Ruiz", "nickname": "an-overlong-nickname-here!"})");
        ADD_FAILURE() << "an opponent with a 25+ byte nickname was made";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unsupported nickname for player " + largo);
    }
}

}  // namespace
