// The snooker rule sets as the catalogue builds them: names, options and their order, the turn
// options, the miss levels, the shot-clock restrictions, and the custom and six-red variants
// with their racks and forced options.

#include <gtest/gtest.h>

#include "SnookerPrueba.h"
#include "foundation/BadRecord.h"
#include "rules/AudienceSnooker.h"
#include "rules/ReglasSnooker.h"
#include "rules/ReglasSnooker6.h"
#include "rules/ReglasSnookerCustom.h"
#include "rules/RestriccionesPartida.h"

namespace {

using namespace tiros;

using Snooker = SnookerPrueba;

// Counts reds from the balls themselves rather than from the state, so a test can hold the rack
// against the state's own rojasEnMesa. Balls 1 to 15 must exist, since the indexing is unchecked.
int rojasEnMesa(const RackBolas& bolas) {
    int n = 0;
    for (int i = 1; i <= 15; ++i) n += bolas.balls[static_cast<std::size_t>(i)].estaEnJuego() ? 1 : 0;
    return n;
}

// Writes straight into the value table at the index buscarOpcion finds, so the key must be
// registered. Other options of the same group keep their values; a test that wants just one
// switched on clears the rest first.
void fijar(ReglasBillar& reglas, const std::string& clave, std::int32_t valor) {
    reglas.valoresOpciones[static_cast<std::size_t>(reglas.buscarOpcion(clave))] = valor;
}

}  // namespace

// No match is started here, so everything is read from the rule set as constructed, including
// option texts that starting a match later replaces.
TEST_F(Snooker, StandardSnookerInterface) {
    ReglasSnooker reglas;
    EXPECT_EQ(reglas.name, "Snooker");
    EXPECT_EQ(reglas.getNombreRecursos(), "Snooker");
    EXPECT_EQ(reglas.numBolas, 22);
    EXPECT_EQ(reglas.numJugadores, 2);
    EXPECT_EQ(reglas.estadoSnooker().tamano, 274);
    EXPECT_TRUE(reglas.flagReglasB());
    EXPECT_FALSE(reglas.flagReglasC());
    EXPECT_TRUE(reglas.usaNominacionBola());
    EXPECT_FALSE(reglas.usaNominacionTronera());
    EXPECT_FALSE(reglas.permiteMoverBola(0));
    EXPECT_EQ(reglas.getTroneraNominada(), -1);

    const auto opciones = reglas.getDescriptoresOpciones();
    ASSERT_EQ(opciones.size(), 6u);
    const std::vector<std::string> claves = {"MISS_LEVEL_ROOKIE", "MISS_LEVEL_AMATEUR", "MISS_LEVEL_PRO",
                                             "MISS_LEVEL_WC", "MISS_LEVEL_RATING", "MAX_REPLACES"};
    // The five miss levels share group 1 and MAX_REPLACES stands alone with -1. By default only
    // index 1, the amateur level, is on, and index 5 starts at 100, which is also its maximum.
    for (std::size_t i = 0; i < claves.size(); ++i) {
        EXPECT_EQ(opciones[i].name, claves[i]);
        EXPECT_EQ(opciones[i].userCustomizable, 1);
        EXPECT_EQ(opciones[i].group, i < 5 ? 1 : -1);
        EXPECT_EQ(opciones[i].defaultValue, i == 1 ? 1 : (i == 5 ? 100 : 0));
    }
    EXPECT_EQ(opciones[0].texto, "Miss - Rookie");
    EXPECT_EQ(opciones[5].texto, "_50_");
    EXPECT_EQ(opciones[5].dataType, TipoDataOpcionReglaBillar::INT);
    EXPECT_EQ(opciones[5].maxValue, 100);

    RestriccionesPartida restricciones;
    // A limit other than the expected one is put in first, so the 12 read back must have been
    // written by getConfigTiempo: 7 becomes 12.
    restricciones.limiteSuperior = 7;
    EXPECT_TRUE(reglas.getConfigTiempo(restricciones));
    EXPECT_EQ(restricciones.limiteInferior, 12);
    EXPECT_EQ(restricciones.limiteSuperior, 12);
}

TEST_F(Snooker, TurnOptionsAndTexts) {
    ReglasSnooker reglas;
    RackBolas bolas = juegoSnooker();
    iniciar(reglas, bolas);
    EXPECT_EQ(reglas.getNombre(), "Snooker");
    // The option labels come from the rules dictionary.
    const auto opciones = reglas.opciones;
    // Before a match starts this same option reads "_50_"; iniciar has by now swapped in the
    // dictionary text.
    EXPECT_EQ(opciones[5].texto, "Replacements after a miss");
    ASSERT_EQ(reglas.definicionesOpcionesTurno.size(), 4u);
    EXPECT_EQ(reglas.definicionesOpcionesTurno.at(0).texto, "Opponent plays again from here");
    EXPECT_EQ(reglas.definicionesOpcionesTurno.at(1).texto, "Replace the balls, opponent plays again");
    EXPECT_EQ(reglas.definicionesOpcionesTurno.at(2).texto, "End the frame");
    EXPECT_TRUE(reglas.definicionesOpcionesTurno.count(0xF0));

    // The chosen options travel through the state record and back into the offered list.
    reglas.activarOpcionTurno(GeneralSnookerRules::OPCION_REPONER);
    // The option just activated is expected at the end of the offered list, which is why back()
    // reaches it here and below.
    reglas.opcionesTurnoActivas.back().elegida = 1;
    auto copia = reglas.copiarEstado();
    // The flags go into the copy, not the live state. Only the replace option was chosen, so
    // opcionReponer must become 1 while opcionRepetir stays 0.
    reglas.leerOpcionesTurno(*copia);
    auto& e = dynamic_cast<GeneralSnookerRules::ReglasEstadoDataSnooker&>(*copia);
    EXPECT_EQ(e.opcionReponer, 1);
    EXPECT_EQ(e.opcionRepetir, 0);
    // Clearing the flag first means the 1 expected at the end can only have come from the state
    // through escribirOpcionesTurno.
    reglas.opcionesTurnoActivas.back().elegida = 0;
    reglas.estadoSnooker().opcionReponer = 1;
    reglas.escribirOpcionesTurno();
    EXPECT_EQ(reglas.opcionesTurnoActivas.back().elegida, 1);
}

TEST_F(Snooker, MissLevelFromTheOptions) {
    ReglasSnooker reglas;
    RackBolas bolas = juegoSnooker();
    // The two sides get different ability levels, 0 and 3, so the rating-based case can show that
    // each side is given its own.
    iniciar(reglas, bolas, {0, 3});
    struct Caso {
        const char* opcion;
        std::int32_t lado0;
        std::int32_t lado1;
    };
    for (const Caso c : {Caso{"MISS_LEVEL_ROOKIE", 0, 0}, Caso{"MISS_LEVEL_AMATEUR", 1, 1}, Caso{"MISS_LEVEL_PRO", 2, 2},
                         Caso{"MISS_LEVEL_WC", 3, 3}, Caso{"MISS_LEVEL_RATING", 0, 3}}) {
        // All five are cleared before one is set because fijar does not enforce the group; a level
        // left on from the previous case could otherwise decide the result. The four fixed levels
        // then give both sides the same number, and the rating gives 0 and 3.
        for (const char* k : {"MISS_LEVEL_ROOKIE", "MISS_LEVEL_AMATEUR", "MISS_LEVEL_PRO", "MISS_LEVEL_WC", "MISS_LEVEL_RATING"})
            fijar(reglas, k, 0);
        fijar(reglas, c.opcion, 1);
        EXPECT_EQ(reglas.nivelMiss(0), c.lado0) << c.opcion;
        EXPECT_EQ(reglas.nivelMiss(1), c.lado1) << c.opcion;
    }
    // No option on, or rating-based with an ability level beyond 3: no level at all.
    fijar(reglas, "MISS_LEVEL_RATING", 0);
    // A try block is used instead of EXPECT_THROW because the text is checked as well. This
    // message ends in a full stop and the one from esMiss below does not, which tells the two
    // sources apart.
    try {
        reglas.nivelMiss(0);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid player level.");
    }
    // Ability levels are handed over at the start of a match, so trying 7 takes a new one. The
    // option values set by fijar are still needed afterwards, hence the explicit reset that
    // follows.
    iniciar(reglas, bolas, {7, 7});
    for (const char* k : {"MISS_LEVEL_ROOKIE", "MISS_LEVEL_AMATEUR", "MISS_LEVEL_PRO", "MISS_LEVEL_WC"}) fijar(reglas, k, 0);
    fijar(reglas, "MISS_LEVEL_RATING", 1);
    EXPECT_THROW(reglas.nivelMiss(1), std::runtime_error);

    // The miss decision raises its own text when it needs the level: a foul from a snooker.
    disponer(reglas, bolas, Vector3d(0.0, -0.8, 0.0), {{1, Vector3d(0.0, 0.6, 0.0)}, {19, Vector3d(0.0, 0.0, 0.0)}});
    // Cue ball, blue and red all lie on x = 0 at y = -0.8, 0 and 0.6, so the blue hides the only
    // ball on. The rating level is still 7, and asking for it throws.
    bolaOn(reglas, 1);
    try {
        reglas.esMiss(bolas, 4);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid player level");
    }
    // With a ball on in view the level is not needed.
    disponer(reglas, bolas, Vector3d(0.0, -0.8, 0.0), {{1, Vector3d(0.4, 0.6, 0.0)}});
    bolaOn(reglas, 1);
    // disponer took the blue off the table and the red now stands at x = 0.4, so nothing blocks
    // the path. The unusable level 7 is still set, yet no exception comes, which shows it was not
    // consulted.
    EXPECT_TRUE(reglas.esMiss(bolas, 4));
}

TEST_F(Snooker, CustomRedsAndSnookersBehindTheColour) {
    ReglasSnookerCustom reglas;
    EXPECT_EQ(reglas.name, "Snooker Custom");
    EXPECT_EQ(reglas.getNombreRecursos(), "Snooker");
    // The set-up offers the six custom options; the snooker ones stay registered behind.
    const auto ofrecidas = reglas.getDescriptoresOpciones();
    ASSERT_EQ(ofrecidas.size(), 6u);
    EXPECT_EQ(ofrecidas[0].name, "15_REDS");
    EXPECT_EQ(ofrecidas[0].texto, "15 Reds");
    EXPECT_EQ(ofrecidas[0].defaultValue, 1);
    EXPECT_EQ(ofrecidas[0].group, 2);
    EXPECT_EQ(ofrecidas[4].texto, "No red balls");
    EXPECT_EQ(ofrecidas[5].name, "SNOOKER_BEHIND_COLOUR");
    EXPECT_EQ(ofrecidas[5].group, -1);
    EXPECT_EQ(ofrecidas[5].defaultValue, 1);
    // Six custom options plus the six inherited ones. The inherited ones are not offered at set-up
    // but keep their defaults, as MAX_REPLACES shows with 100.
    EXPECT_EQ(reglas.opciones.size(), 12u);
    EXPECT_EQ(reglas.valorOpcion("MAX_REPLACES"), 100);
    RestriccionesPartida restricciones;
    EXPECT_FALSE(reglas.getConfigTiempo(restricciones));
    EXPECT_EQ(restricciones.limiteSuperior, 1000);

    struct Caso {
        std::vector<std::pair<const char*, int>> valores;
        int rojas;
    };
    // With no red option on, the rack falls back to 15 reds. With two on, the larger count wins:
    // 10 and 6 give 10, 6 and 3 give 6.
    const std::vector<Caso> casos = {
        {{{"15_REDS", 0}}, 15},
        {{{"15_REDS", 1}}, 15},
        {{{"10_REDS", 1}, {"6_REDS", 1}}, 10},
        {{{"6_REDS", 1}, {"3_REDS", 1}}, 6},
        {{{"3_REDS", 1}}, 3},
        {{{"0_REDS", 1}}, 0},
    };
    for (const Caso& c : casos) {
        for (const char* k : {"15_REDS", "10_REDS", "6_REDS", "3_REDS", "0_REDS"}) fijar(reglas, k, 0);
        for (const auto& [k, v] : c.valores) fijar(reglas, k, v);
        RackBolas bolas = juegoSnooker();
        iniciar(reglas, bolas);
        // The count is checked both on the balls and in the state, as the rules keep the two
        // separately and they must agree.
        EXPECT_EQ(rojasEnMesa(bolas), c.rojas);
        EXPECT_EQ(reglas.estadoSnooker().rojasEnMesa, c.rojas);
        for (int k = 16; k <= 21; ++k) EXPECT_TRUE(bolas.balls[static_cast<std::size_t>(k)].estaEnJuego());
        if (c.rojas == 0) {
            // No reds: the breaker may nominate any colour.
            EXPECT_EQ(reglas.estadoSnooker().colorLibre, 1);
            // Ball 21, the black, is the initial ball on, while colorLibre leaves the choice of
            // colour open.
            EXPECT_EQ(reglas.estadoSnooker().bolaEnJuego, 21);
        }
    }

    RackBolas bolas = juegoSnooker();
    // The last case left 0_REDS on, which does not matter here. The flag is copied from the option
    // into the state when a match starts, so changing the option needs another iniciar before it
    // shows.
    iniciar(reglas, bolas);
    EXPECT_EQ(reglas.estadoSnooker().snookerDetrasPermitido, 1);
    fijar(reglas, "SNOOKER_BEHIND_COLOUR", 0);
    iniciar(reglas, bolas);
    EXPECT_EQ(reglas.estadoSnooker().snookerDetrasPermitido, 0);
}

TEST_F(Snooker, SixRedsForceTheirOptions) {
    ReglasSnooker6 reglas;
    EXPECT_EQ(reglas.name, "Snooker 6 Reds");
    EXPECT_EQ(reglas.getNombreRecursos(), "Snooker");
    // Just MAX_REPLACES is withheld from the user; the five miss levels stay open to choice.
    for (const auto& o : reglas.getDescriptoresOpciones()) EXPECT_EQ(o.userCustomizable, o.name == "MAX_REPLACES" ? 0 : 1);
    RestriccionesPartida restricciones;
    EXPECT_TRUE(reglas.getConfigTiempo(restricciones));
    EXPECT_EQ(restricciones.limiteInferior, 12);
    EXPECT_EQ(restricciones.limiteSuperior, 12);

    // A value that is neither the default 100 nor the forced 5 shows that starting the match
    // overrides whatever was stored: 40 becomes 5.
    fijar(reglas, "MAX_REPLACES", 40);
    RackBolas bolas = juegoSnooker();
    iniciar(reglas, bolas);
    EXPECT_EQ(rojasEnMesa(bolas), 6);
    EXPECT_EQ(reglas.valorOpcion("MAX_REPLACES"), 5);
    EXPECT_EQ(reglas.estadoSnooker().snookerDetrasPermitido, 0);
    // Hidden still after the texts were reloaded for the match.
    for (const auto& o : reglas.opciones) EXPECT_EQ(o.userCustomizable, o.name == "MAX_REPLACES" ? 0 : 1);
}

TEST_F(Snooker, SnookerBehindTheNominatedColourWhenNotAllowed) {
    ReglasSnooker6 reglas;
    RackBolas bolas = juegoSnooker();
    iniciar(reglas, bolas);
    // On the blue after a red: the blue is hit and comes to rest in front of the only red.
    disponer(reglas, bolas, Vector3d(0.0, -0.8, 0.0), {{1, Vector3d(0.0, 0.6, 0.0)}, {19, Vector3d(0.3, 0.0, 0.0)}});
    // The third argument opens the choice of colour, as after a potted red; without it the blue
    // would be a fixed ball on.
    bolaOn(reglas, 19, true);
    reglas.estadoSnooker().resultado.puntos = {0, 60};
    // The blue moves from x = 0.3 to the origin, onto the line from the cue ball at y = -0.8 to
    // the red at y = 0.6. The foul costs the blue's value of five, so the opponent goes from 60 to
    // 65.
    tirar(reglas, bolas, {golpe(), choque(0, 19)}, [](RackBolas& b) { b.balls[19].position = Vector3d(0.0, 0.0, 0.0); });
    EXPECT_EQ(reglas.estadoSnooker().textoFalta, GeneralSnookerRules::FALTA_SNOOKER_TRAS_COLOR);
    EXPECT_EQ(reglas.estadoSnooker().resultado.puntos[1], 65);
}

TEST_F(Snooker, SnookerBehindTheFreeBall) {
    // A free ball (the blue, for a red) is hit and comes to rest in front of the only red:
    // a foul unless at most three balls are left and such snookers are allowed.
    struct Caso {
        const char* nombre;
        bool negraEnMesa;  // a fourth ball, out of the way
        bool permitido;    // snookers behind a nominated ball allowed
        bool falta;
    };
    // The cue ball counts towards the three: cue ball, red and blue, with the black as the fourth.
    // The first row fouls even though such snookers are allowed, because too many balls remain.
    for (const Caso c : {Caso{"four balls", true, true, true}, Caso{"three balls, allowed", false, true, false},
                         Caso{"three balls, not allowed", false, false, true}}) {
        SCOPED_TRACE(c.nombre);
        ReglasSnooker reglas;
        RackBolas bolas = juegoSnooker();
        iniciar(reglas, bolas);
        if (c.negraEnMesa)
            disponer(reglas, bolas, Vector3d(0.0, -0.8, 0.0),
                     {{1, Vector3d(0.0, 0.6, 0.0)}, {19, Vector3d(0.3, 0.0, 0.0)}, {21, reglas.getPuntoColor(21)}});
        else
            disponer(reglas, bolas, Vector3d(0.0, -0.8, 0.0), {{1, Vector3d(0.0, 0.6, 0.0)}, {19, Vector3d(0.3, 0.0, 0.0)}});
        // This must precede the free-ball fields below, since bolaOn resets bolaLibre and would
        // wipe them.
        bolaOn(reglas, 1);
        auto& e = reglas.estadoSnooker();
        // The standard rule set offers no option for this, so the flag is written directly into
        // the state.
        e.snookerDetrasPermitido = c.permitido ? 1 : 0;
        e.bolaLibre.bolaSustituida = 1;
        e.bolaLibre.activa = 1;
        // The nomination needs the free ball to be active already. The blue then stands in for red
        // 1.
        ASSERT_TRUE(reglas.nominarBola(19));
        e.resultado.puntos = {0, 60};
        tirar(reglas, bolas, {golpe(), choque(0, 19)}, [](RackBolas& b) { b.balls[19].position = Vector3d(0.0, 0.0, 0.0); });
        // The turn passes in every case, since nothing is potted; only the foul text, the points
        // and the new free ball tell the cases apart.
        EXPECT_EQ(e.jugador, 1);
        if (c.falta) {
            EXPECT_EQ(e.textoFalta, GeneralSnookerRules::FALTA_SNOOKER_BOLA_LIBRE);
            // The blue was played as a red, so the penalty is the minimum of four rather than the
            // blue's five: 60 becomes 64.
            EXPECT_EQ(e.resultado.puntos[1], 64);
            // The side snookered by the foul gets a free ball of its own.
            EXPECT_EQ(e.bolaLibre.activa, 1);
            EXPECT_EQ(e.bolaLibre.bolaLibreNominada, 19);
        } else {
            EXPECT_EQ(e.falta, 0);
            EXPECT_EQ(e.resultado.puntos[1], 60);
            EXPECT_EQ(e.bolaLibre.activa, 0);
        }
    }
}

TEST_F(Snooker, TheRuleSetTravelsWithItsSnookerState) {
    ReglasSnooker reglas;
    RackBolas bolas = juegoSnooker();
    iniciar(reglas, bolas);
    // Playing a foul first gives the record contents that a freshly started match lacks: four
    // points for side 1 and an offered turn option.
    tirar(reglas, bolas, {golpe(), choque(0, 1), embocada(0)});  // a foul: turn option 0 offered
    ByteVector bytes;
    reglas.serialize(bytes);

    ReglasSnooker otra;
    RackBolas otras = juegoSnooker();
    iniciar(otra, otras);
    ByteCursor cursor(bytes);
    otra.deserialize(cursor);
    EXPECT_TRUE(cursor.atEnd());
    ByteVector copia;
    otra.serialize(copia);
    // Writing the restored rule set out again and comparing bytes covers every serialized field,
    // including those not checked by name below.
    EXPECT_EQ(copia, bytes);
    EXPECT_EQ(otra.estadoSnooker().resultado.puntos[1], 4);
    ASSERT_EQ(otra.opcionesTurnoActivas.size(), 1u);
    EXPECT_EQ(otra.opcionesTurnoActivas[0].clave, GeneralSnookerRules::OPCION_REPETIR);

    // A forged ball on inside the snooker fields: refused, the rule set unchanged.
    ByteVector malos = bytes;
    // The index skips four leading bytes, the common state and one byte of the snooker part. It
    // depends on that layout, so moving fields means adjusting it. Ball numbers end at 21, so 40
    // cannot be valid.
    malos[4 + ReglasBillar::ReglasEstadoData::TAMANO_SERIE + 1] = 40;
    ReglasSnooker tercera;
    RackBolas terceras = juegoSnooker();
    iniciar(tercera, terceras);
    ByteCursor cm(malos);
    EXPECT_THROW(tercera.deserialize(cm), BadRecord);
    // Zero points and ball on 1 are the values of a fresh match. The record carries four points
    // for side 1, so a partly applied read would show up here.
    EXPECT_EQ(tercera.estadoSnooker().resultado.puntos[1], 0);
    EXPECT_EQ(tercera.estadoSnooker().bolaEnJuego, 1);
}

TEST_F(Snooker, EverySnookerVariantHasTheSnookerCrowd) {
    ReglasSnooker estandar;
    ReglasSnooker6 seis;
    ReglasSnookerCustom custom;
    // The list type is spelled out because the three pointers have different types and no common
    // one would be deduced.
    for (GeneralSnookerRules* reglas : std::initializer_list<GeneralSnookerRules*>{&estandar, &seis, &custom}) {
        SCOPED_TRACE(reglas->name);
        // The caller owns the crowd object, while the crowd keeps a plain pointer to its rules, as
        // getReglas shows; the rule sets therefore have to outlive it.
        std::unique_ptr<AudienceBehaviour> publico(reglas->crearPublico());
        auto* snooker = dynamic_cast<AudienceSnooker*>(publico.get());
        ASSERT_NE(snooker, nullptr);
        EXPECT_EQ(snooker->getReglas(), reglas);
        EXPECT_FALSE(snooker->getBolasCopiadas());
    }
}
