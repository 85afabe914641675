// The last-match record on the shipped catalogues: the defaults, a full set-up written and read
// back, the written text against a hand-written reference, and the files that must leave the
// defaults or stop reading part way.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "ContenidoPartido.h"
#include "foundation/TextUtils.h"
#include "rules/OpcionReglaBillar.h"
#include "screens/UltimoPartido.h"
#include "support/TestSupport.h"

namespace {

using namespace contenido;
using cuevora::test::TempDir;

// Copies the float's bit pattern into an integer of the same size. Option values are kept as
// std::int32_t whatever their type, so this is how a FLOAT case states its value. A cast would
// convert the number instead: 0.1f would become 0.
std::int32_t bits(float f) {
    std::int32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Compares two records field by field. Tables, cloths, rule sets, ball sets, cue balls, venues and
// players are compared by address, so both records must point into the same catalogues. The checks
// are EXPECT, so one run reports each field that differs.
void esperarIguales(const LocalMatchSetup& a, const LocalMatchSetup& b) {
    EXPECT_EQ(a.table.table, b.table.table);
    EXPECT_EQ(a.table.cloth, b.table.cloth);
    EXPECT_FLOAT_EQ(a.table.clothUse, b.table.clothUse);
    EXPECT_EQ(a.table.clothColour, b.table.clothColour);
    EXPECT_EQ(a.rules.ruleSet, b.rules.ruleSet);
    EXPECT_EQ(a.rules.breakPolicy, b.rules.breakPolicy);
    EXPECT_EQ(a.rules.startBreakPolicy, b.rules.startBreakPolicy);
    EXPECT_EQ(a.rules.handicap, b.rules.handicap);
    EXPECT_EQ(a.rules.rulesHandicap, b.rules.rulesHandicap);
    EXPECT_EQ(a.rules.sets, b.rules.sets);
    EXPECT_EQ(a.rules.games, b.rules.games);
    EXPECT_EQ(a.rules.timer.enabled, b.rules.timer.enabled);
    EXPECT_EQ(a.rules.timer.seconds, b.rules.timer.seconds);
    EXPECT_EQ(a.rules.timer.extensions, b.rules.timer.extensions);
    EXPECT_EQ(a.rules.timer.secondsExt, b.rules.timer.secondsExt);
    EXPECT_EQ(a.rules.timer.saveExt, b.rules.timer.saveExt);
    EXPECT_EQ(a.rules.optionValues, b.rules.optionValues);
    EXPECT_EQ(a.ballset.ballSet, b.ballset.ballSet);
    EXPECT_EQ(a.ballset.cueBall, b.ballset.cueBall);
    EXPECT_FLOAT_EQ(a.ballset.dirtiness, b.ballset.dirtiness);
    EXPECT_EQ(a.venue, b.venue);
    EXPECT_EQ(a.players, b.players);
    EXPECT_EQ(a.ai, b.ai);
}

// The files of a test go into its own folder, and the catalogues come from the base class.
// googletest builds a new fixture for each test, so a change to a catalogue's list or a file left
// behind does not reach the next one.
class UltimoPartidoTest : public MontajeCompletoTest {
protected:
    // A full set-up: 9 Ball with every option changed, a second table, a coloured cloth, a
    // chosen cue ball, the venue and two players (side 2 a computer player).
    LocalMatchSetup completo() {
        LocalMatchSetup s = montajeCompleto("9 Ball", "Halvorsen Classic 9ft Tight", "Brennick Napped 6811", "Royal Blue",
                                            0.35f, 0.4f);
        // Gives one value per descriptor, in descriptor order, each the opposite of its default: a
        // default of 0 gives 1, any other gives 0. A reader that fell back to the defaults would
        // therefore fail the comparison.
        for (const auto& o : s.rules.ruleSet->getDescriptoresOpciones()) s.rules.optionValues.push_back(o.defaultValue ? 0 : 1);
        // Each number and flag from here on differs from the one in a new record (games 7 against
        // 2, timer seconds 45 against 30), so a field that is not written or not read shows up as
        // a difference.
        s.rules.breakPolicy = 3;
        s.rules.startBreakPolicy = 2;
        s.rules.handicap = 4;
        // A negative value, so that the sign has to survive the trip through text.
        s.rules.rulesHandicap = -1;
        s.rules.sets = 3;
        s.rules.games = 7;
        s.rules.timer.enabled = true;
        s.rules.timer.seconds = 45;
        s.rules.timer.extensions = 2;
        s.rules.timer.secondsExt = 20;
        s.rules.timer.saveExt = true;
        return s;
    }
    // Only builds the path; the file need not exist, which the missing-file case relies on.
    std::wstring ruta(const std::string& nombre = "lastMatch.json") { return utf8ToWide((dir.path() / nombre).string()); }
    // Writes under the same name that ruta() gives by default and returns the path in the wide
    // form the reader takes. A second call in one test reuses that name, so read each text before
    // writing the next.
    std::wstring escribir(const std::string& texto) {
        return utf8ToWide(dir.write("lastMatch.json", texto).string());
    }

    TempDir dir;
};

// Needs no catalogue, hence no fixture. Other tests lean on these values: games at 2 or timer
// seconds at 30 after a read is their sign that reading stopped before that field.
TEST(LocalMatchSetupRecord, StartsFromTheDefaults) {
    const LocalMatchSetup s;
    EXPECT_EQ(s.table.table, nullptr);
    EXPECT_EQ(s.table.cloth, nullptr);
    EXPECT_FLOAT_EQ(s.table.clothUse, 0.2f);
    EXPECT_TRUE(s.table.clothColour.empty());
    EXPECT_EQ(s.rules.ruleSet, nullptr);
    EXPECT_EQ(s.rules.breakPolicy, 0);
    EXPECT_EQ(s.rules.startBreakPolicy, 0);
    EXPECT_EQ(s.rules.handicap, 0);
    EXPECT_EQ(s.rules.rulesHandicap, 0);
    EXPECT_EQ(s.rules.sets, 1);
    EXPECT_EQ(s.rules.games, 2);
    EXPECT_FALSE(s.rules.timer.enabled);
    EXPECT_EQ(s.rules.timer.seconds, 30);
    EXPECT_EQ(s.rules.timer.extensions, 0);
    EXPECT_EQ(s.rules.timer.secondsExt, 30);
    EXPECT_FALSE(s.rules.timer.saveExt);
    EXPECT_TRUE(s.rules.optionValues.empty());
    EXPECT_EQ(s.ballset.ballSet, nullptr);
    EXPECT_EQ(s.ballset.cueBall, nullptr);
    EXPECT_FLOAT_EQ(s.ballset.dirtiness, 0.05f);
    EXPECT_EQ(s.venue, nullptr);
    // The parentheses are needed: without them the preprocessor would split the macro's arguments
    // at the comma in std::array<Jugador*, 2>.
    EXPECT_EQ(s.players, (std::array<Jugador*, 2>{nullptr, nullptr}));
    EXPECT_EQ(s.ai, (std::array<bool, 2>{false, false}));
}

TEST_F(UltimoPartidoTest, AFullSetUpReadsBackTheSame) {
    const LocalMatchSetup escrito = completo();
    guardarUltimoPartido(escrito, ruta());
    LocalMatchSetup leido;
    leerUltimoPartido(leido, ruta(), catalogos());
    esperarIguales(escrito, leido);

    // Saving again replaces the file whole.
    LocalMatchSetup otro = escrito;
    // The second player moves to the first side and the second side is left empty, with the
    // computer flags moved to match. A player or flag surviving from the first save would be seen
    // on side 2.
    otro.players = {escrito.players[1], nullptr};
    otro.ai = {true, false};
    guardarUltimoPartido(otro, ruta());
    LocalMatchSetup segundo;
    leerUltimoPartido(segundo, ruta(), catalogos());
    EXPECT_EQ(segundo.players, (std::array<Jugador*, 2>{escrito.players[1], nullptr}));
    EXPECT_EQ(segundo.ai, (std::array<bool, 2>{true, false}));
}

TEST_F(UltimoPartidoTest, TheTextHasTheKeysInOrderAndEveryValueAsText) {
    // Builds the text without going through a file. The comparison covers the whole string, so key
    // order, spacing and line ends count as well as the values.
    const std::string texto = textoUltimoPartido(completo());
    std::ifstream referencia(cuevora::test::sourceDir() / "tests/screens/data/lastMatch.json");
    ASSERT_TRUE(referencia);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string esperado((std::istreambuf_iterator<char>(referencia)), std::istreambuf_iterator<char>());
    EXPECT_EQ(texto, esperado);
}

TEST_F(UltimoPartidoTest, AFileThatIsMissingUnreadableOrNotJsonLeavesTheDefaults) {
    const LocalMatchSetup defaults;
    // The cases are an empty file, plain text, an array left open, 200000 nested arrays, and
    // well-formed JSON whose members have the wrong kinds. The nested one is balanced, but a
    // parser that recurses once per level could exhaust the stack on it.
    for (const std::string& contenido : {std::string(), std::string("not json {"), std::string("[1, 2"),
                                         std::string(200000, '[') + std::string(200000, ']'),
                                         std::string("{\"players\": \"Ann\", \"game\": [1, 2], \"table\": {\"name\": {\"x\": 1}}}")}) {
        // Cut to 40 characters, since the nested case alone is 400000 characters long.
        SCOPED_TRACE(contenido.substr(0, 40));
        LocalMatchSetup s;
        leerUltimoPartido(s, escribir(contenido), catalogos());
        esperarIguales(defaults, s);
    }
    LocalMatchSetup s;
    leerUltimoPartido(s, ruta("missing.json"), catalogos());
    esperarIguales(defaults, s);
    // A folder in the file's place.
    std::filesystem::create_directory(dir.path() / "folder.json");
    // Differs from a missing file because on some systems a folder can be opened and only the
    // reading fails. The record is the one from the previous read, which has just been checked to
    // hold the defaults.
    leerUltimoPartido(s, ruta("folder.json"), catalogos());
    esperarIguales(defaults, s);
}

TEST_F(UltimoPartidoTest, NamesNoLongerInstalledGiveNoElement) {
    LocalMatchSetup s = completo();
    guardarUltimoPartido(s, ruta());
    // The players are gone from the catalogue (another profile folder).
    catalogos().jugadores.clear();
    LocalMatchSetup leido;
    // The record starts with a different table, so finding the saved one afterwards proves that it
    // came from the file.
    leido.table.table = elemento(catalogos().mesas, "Verdier Match 10ft");
    leerUltimoPartido(leido, ruta(), catalogos());
    EXPECT_EQ(leido.players, (std::array<Jugador*, 2>{nullptr, nullptr}));
    // The computer flags are read even when the player is not found: side 2 was saved as a
    // computer player and stays true beside a null player.
    EXPECT_EQ(leido.ai, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(leido.table.table, s.table.table);

    const std::string texto = "{\"players\": [{\"id\": \"Nobody\", \"ai\": \"0\"}], \"game\": {\"rules\": {\"name\": \"Gone\"}},"
                              " \"table\": {\"name\": \"Gone\", \"cloth\": {\"name\": \"Gone\"}}, \"ballset\": {\"name\": \"Gone\"},"
                              " \"location\": {\"name\": \"Gone\"}}";
    // Starts from a full record, so each null below was put there by the read and not left from
    // construction.
    LocalMatchSetup otro = completo();
    leerUltimoPartido(otro, escribir(texto), catalogos());
    EXPECT_EQ(otro.players[0], nullptr);
    EXPECT_EQ(otro.rules.ruleSet, nullptr);
    EXPECT_EQ(otro.table.table, nullptr);
    EXPECT_EQ(otro.table.cloth, nullptr);
    EXPECT_EQ(otro.ballset.ballSet, nullptr);
    // Without a ball set there is no own cue ball to fall back on, so this is null too.
    EXPECT_EQ(otro.ballset.cueBall, nullptr);
    EXPECT_EQ(otro.venue, nullptr);
    // Missing numbers read as 0, not as the caller's values.
    EXPECT_EQ(otro.rules.games, 0);
    // completo() set 3 here and a new record holds 1, so 0 can only come from the read.
    EXPECT_EQ(otro.rules.sets, 0);
}

TEST_F(UltimoPartidoTest, ReadingStopsAtMissingPlayersOrIdOrOptions) {
    // No "players": nothing after it is read.
    LocalMatchSetup s;
    // The text holds a games number and an installed table, both of which would change the record
    // if they were read.
    leerUltimoPartido(s, escribir("{\"game\": {\"games\": \"9\"}, \"table\": {\"name\": \"Halvorsen Classic 9ft\"}}"), catalogos());
    esperarIguales(LocalMatchSetup(), s);

    // A second entry without "id": the first side stays, the rest keeps the defaults.
    Jugador* ann = jugadores.agregar("Ann");
    LocalMatchSetup t;
    // The first side is stored before the second entry is looked at, so Ann and her flag stay. The
    // games number 9 is never reached and the default 2 remains.
    leerUltimoPartido(t, escribir("{\"players\": [{\"id\": \"Ann\", \"ai\": \"1\"}, {\"ai\": \"1\"}], \"game\": {\"games\": \"9\"}}"),
                      catalogos());
    EXPECT_EQ(t.players[0], ann);
    EXPECT_TRUE(t.ai[0]);
    EXPECT_EQ(t.rules.games, 2);

    // A third entry is ignored; a rule set without "opts" stops before the timer.
    LocalMatchSetup u;
    // The games number is taken before the missing "opts" stops the read and the timer would come
    // after it, so games becomes 5 while the timer seconds stay at 30 instead of 9. The same
    // player may hold both sides.
    leerUltimoPartido(u, escribir("{\"players\": [{\"id\": \"Ann\"}, {\"id\": \"Ann\"}, {\"nothing\": 1}],"
                                  " \"game\": {\"rules\": {\"name\": \"9 Ball\"}, \"games\": \"5\", \"timer\": {\"seconds\": \"9\"}}}"),
                      catalogos());
    EXPECT_EQ(u.players, (std::array<Jugador*, 2>{ann, ann}));
    EXPECT_EQ(u.rules.games, 5);
    EXPECT_EQ(u.rules.timer.seconds, 30);
}

TEST(OpcionesUltimoPartido, EachTypeIsWrittenAndReadAsItsText) {
    // One descriptor serves all the cases; only its data type is changed before each conversion.
    OpcionReglaBillar opcion;
    struct Caso {
        TipoDataOpcionReglaBillar tipo;
        std::int32_t valor;
        std::string texto;
    };
    // A BOOL counts only its low byte: 0x100 has a low byte of 0, so it is written as "false" and
    // read back as 0. A FLOAT is written with up to nine significant digits, as in "0.100000001",
    // enough to restore the same bits.
    for (const Caso& c : {Caso{TipoDataOpcionReglaBillar::BOOL, 1, "true"}, Caso{TipoDataOpcionReglaBillar::BOOL, 0x100, "false"},
                          Caso{TipoDataOpcionReglaBillar::INT, -42, "-42"}, Caso{TipoDataOpcionReglaBillar::INT, 2147483647, "2147483647"},
                          Caso{TipoDataOpcionReglaBillar::FLOAT, bits(0.1f), "0.100000001"},
                          Caso{TipoDataOpcionReglaBillar::FLOAT, bits(-1234.5f), "-1234.5"}}) {
        SCOPED_TRACE(c.texto);
        opcion.dataType = c.tipo;
        EXPECT_EQ(textoOpcion(opcion, c.valor), c.texto);
        EXPECT_EQ(valorOpcion(opcion, c.texto), c.tipo == TipoDataOpcionReglaBillar::BOOL ? (c.valor & 0xFF) : c.valor);
    }
    // Texts that do not read whole as the type.
    for (const auto& [tipo, texto] : std::vector<std::pair<TipoDataOpcionReglaBillar, std::string>>{
             {TipoDataOpcionReglaBillar::BOOL, "yes"}, {TipoDataOpcionReglaBillar::INT, "12abc"},
             {TipoDataOpcionReglaBillar::INT, "99999999999"}, {TipoDataOpcionReglaBillar::INT, ""},
             {TipoDataOpcionReglaBillar::FLOAT, "1.5x"}, {TipoDataOpcionReglaBillar::FLOAT, ""}}) {
        opcion.dataType = tipo;
        // An empty result, unlike 0, lets the caller tell unreadable text from a real zero and use
        // the option's default. 99999999999 is a whole number but lies above 2147483647, the
        // largest std::int32_t.
        EXPECT_EQ(valorOpcion(opcion, texto), std::nullopt) << texto;
    }
}

TEST_F(UltimoPartidoTest, OptionsAreReadOnePerDescriptorWithDefaultsForGaps) {
    ReglasBillar* nueve = elemento(catalogos().reglas, "9 Ball");
    const auto opciones = nueve->getDescriptoresOpciones();
    LocalMatchSetup s;
    // An empty "players" list does not stop the read, whereas a missing one does. Of the options,
    // two have readable values, one has text that is not a BOOL, and the rest are left out.
    leerUltimoPartido(s, escribir("{\"players\": [], \"game\": {\"rules\": {\"name\": \"9 Ball\", \"opts\": "
                                  "{\"1_SPOT\": \"true\", \"9_SPOT\": \"maybe\", \"CALL_SHOT\": \"false\"}}}}"),
                      catalogos());
    // Stops the test on a wrong size, because the lines below index the vector up to position 4.
    // Positions follow the descriptors, not the keys in the file.
    ASSERT_EQ(s.rules.optionValues.size(), opciones.size());
    EXPECT_EQ(s.rules.optionValues[0], 1);                        // 1_SPOT
    EXPECT_EQ(s.rules.optionValues[1], opciones[1].defaultValue);  // unreadable
    EXPECT_EQ(s.rules.optionValues[3], 0);                        // CALL_SHOT
    EXPECT_EQ(s.rules.optionValues[4], opciones[4].defaultValue);  // absent

    // Fewer values than descriptors: only those are written.
    LocalMatchSetup corto = completo();
    // Keeps the values of the first two descriptors, 1_SPOT and 9_SPOT. The writer has to stop
    // where the values end and not read past them.
    corto.rules.optionValues.resize(2);
    const std::string texto = textoUltimoPartido(corto);
    EXPECT_NE(texto.find("\"9_SPOT\""), std::string::npos);
    EXPECT_EQ(texto.find("\"BREAK_BOX\""), std::string::npos);
}

TEST_F(UltimoPartidoTest, ABallSetWithoutCueBallChoicePlaysItsOwn) {
    LocalMatchSetup s = completo();
    RackBolas* bolas = s.ballset.ballSet;
    // This changes the ball set in the catalogue itself, through the pointer in the record, so
    // both the save and the read below see it.
    bolas->acceptCueBall = false;
    guardarUltimoPartido(s, ruta());
    LocalMatchSetup leido;
    leerUltimoPartido(leido, ruta(), catalogos());
    // Restored before the check, because the second half of the test needs a set that accepts a
    // choice.
    bolas->acceptCueBall = true;
    // The address is that of a member of the ball set, so the record borrows it and does not own
    // it. completo() chose another cue ball, which must not come back.
    EXPECT_EQ(leido.ballset.cueBall, &bolas->ownCueBall);
    // With the choice, a cue ball that is not installed falls back to the set's own too.
    LocalMatchSetup otro;
    leerUltimoPartido(otro, escribir("{\"players\": [], \"ballset\": {\"name\": \"Tessera Nine\", \"cueball\": \"Gone\"}}"),
                      catalogos());
    EXPECT_EQ(otro.ballset.cueBall, &bolas->ownCueBall);
}

}  // namespace
