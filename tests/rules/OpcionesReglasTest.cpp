#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "InstalacionReglas.h"
#include "ReglasPrueba.h"
#include "foundation/DictionaryCache.h"
#include "support/IdiomaActual.h"

namespace {

class OpcionesReglas : public InstalacionReglas {};

OpcionReglaBillar opcion(const std::string& name, std::int32_t defecto, const std::string& texto = "") {
    OpcionReglaBillar o;
    o.name = name;
    o.texto = texto;
    o.dataType = TipoDataOpcionReglaBillar::INT;
    o.defaultValue = defecto;
    o.maxValue = 2147483647;
    return o;
}

TEST_F(OpcionesReglas, AtMostFifteenOptionsAndTwelveTurnOptionDefinitions) {
    std::vector<OpcionReglaBillar> quince;
    for (int i = 0; i < 15; ++i) quince.push_back(opcion("OPTION_" + std::to_string(i), i * 10));
    ReglasPrueba reglas(quince);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(reglas.valoresOpciones[static_cast<std::size_t>(i)], i * 10);

    quince.push_back(opcion("OPTION_15", 0));
    try {
        ReglasPrueba demasiadas(quince);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Max rules options reached");
    }

    // The pass option and eleven of the rule set's own fit; one more does not.
    ReglasPrueba turnos;
    turnos.clavesExtra = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_NO_THROW(turnos.reiniciarOpcionesTurno());
    EXPECT_EQ(turnos.definicionesOpcionesTurno.size(), 12u);
    turnos.clavesExtra.push_back(12);
    RackBolas bolas = tiros::juegoBolas(16);
    try {
        turnos.iniciarPartida(bolas, 6, false, 0, {1, 1}, {1, 1}, 1, 0, true, nullptr, {}, 1.27, 2.54);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Max rules turn options reached");
    }
}

TEST_F(OpcionesReglas, OptionsAreFoundByTheirExactKey) {
    ReglasPrueba reglas({opcion("TARGET_POINTS", 50), opcion("CALL_SHOT", 1)});
    EXPECT_EQ(reglas.buscarOpcion("CALL_SHOT"), 1);
    EXPECT_EQ(reglas.valorOpcion("TARGET_POINTS"), 50);
    try {
        reglas.buscarOpcion("call_shot");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Rules option call_shot not found in rules Test Rules");
    }
}

TEST_F(OpcionesReglas, LabelsFollowTheLanguageOfEveryLoad) {
    OpcionReglaBillar o = opcion("TARGET_POINTS", 50, "_58_");
    o.descripcion = "_59_";
    ReglasPrueba reglas({o});
    EXPECT_EQ(reglas.opciones[0].texto, "Target points");
    EXPECT_EQ(reglas.opciones[0].descripcion, "Help of _58_");  // ids inside a text are taken literally
    EXPECT_EQ(reglas.getDescriptoresOpciones().size(), 0u);      // the base declares none

    currentLanguage = "es";
    reglas.cargarTextos();
    EXPECT_EQ(reglas.opciones[0].texto, "Puntos objetivo");
    EXPECT_EQ(reglas.getNombre(), "Reglas de prueba");
    currentLanguage = "en";
    reglas.cargarTextos();
    EXPECT_EQ(reglas.opciones[0].texto, "Target points");
}

// Texts load at every match start (and drill restart); the files are read again only when one
// of them changed, and an edit shows at the next load.
TEST_F(OpcionesReglas, EditedTextFilesShowAtTheNextLoadAndUnchangedOnesAreNotReadAgain) {
    namespace fs = std::filesystem;
    const auto envejecer = [&] {
        const fs::file_time_type antes = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir.path()))
            fs::last_write_time(e.path(), antes);
    };
    envejecer();
    OpcionReglaBillar o = opcion("TARGET_POINTS", 50, "_58_");
    ReglasPrueba reglas({o});
    std::vector<fs::path> leidos;
    {
        DictionaryReadLog log(leidos);
        reglas.cargarTextos();
    }
    EXPECT_TRUE(leidos.empty());
    EXPECT_EQ(reglas.getNombre(), "Test Rules");

    escribir("lang/rules/Prueba/en.lng", R"({"1": "Edited Rules", "58": "Goal"})");
    escribir("lang/rules/common/en.lng", R"({"500": "Foul: time"})");
    {
        DictionaryReadLog log(leidos);
        reglas.cargarTextos();
    }
    EXPECT_FALSE(leidos.empty());
    EXPECT_EQ(reglas.getNombre(), "Edited Rules");
    EXPECT_EQ(reglas.opciones[0].texto, "Goal");
    EXPECT_EQ(ReglasBillar::textoComun(500), "Foul: time");
    EXPECT_EQ(ReglasBillar::textoComun(501), NO_STRING_DEFINED);

    // A language file added for the current language is taken at once.
    const IdiomaActual idioma("fr");
    escribir("lang/rules/Prueba/fr.lng", R"({"1": "Regles"})");
    reglas.cargarTextos();
    EXPECT_EQ(reglas.getNombre(), "Regles");
}

TEST_F(OpcionesReglas, OfferingNumbersOptionsOnceAndRefusesUnknownKeys) {
    ReglasPrueba reglas;
    reglas.reiniciarOpcionesTurno();
    const DefinicionOpcionTurno& pasar = reglas.definicionesOpcionesTurno.at(0xF0);
    EXPECT_EQ(pasar.valor, 1);
    EXPECT_EQ(pasar.texto, "Pass the turn");

    reglas.activarOpcionTurno(ReglasPrueba::OPCION_SEGURIDAD);
    reglas.activarOpcionTurno(0xF0);
    reglas.opcionesTurnoActivas[0].elegida = 1;
    reglas.activarOpcionTurno(ReglasPrueba::OPCION_SEGURIDAD);  // again: one entry, choice cleared
    ASSERT_EQ(reglas.opcionesTurnoActivas.size(), 2u);
    EXPECT_EQ(reglas.opcionesTurnoActivas[0].elegida, 0);
    EXPECT_EQ(reglas.getOpcionTurno(2).clave, 0xF0);
    EXPECT_EQ(reglas.getOpcionTurno(2).texto, "Pass the turn");
    EXPECT_EQ(reglas.getOpcionTurno(1).numero, 1);

    for (std::int32_t numero : {0, 3, -1}) {
        try {
            reglas.getOpcionTurno(numero);
            FAIL() << numero;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Option out of range");
        }
    }
    try {
        reglas.activarOpcionTurno(77);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
    EXPECT_EQ(reglas.opcionesTurnoActivas.size(), 2u);
}

}  // namespace
