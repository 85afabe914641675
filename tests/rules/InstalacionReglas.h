// A scratch installation for the rules tests: a program folder "bin" beside "lang/rules" with
// the common texts and the texts of the test rule set "Prueba", the work folder pointed at it,
// the fake voice loader installed and the C generator seeded. Everything is undone afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EntornoReglas.h"
#include "foundation/LanguageFiles.h"
#include "support/TestSupport.h"

class InstalacionReglas : public tiros::EntornoReglas {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "bin");
        escribir("lang/rules/common/en.lng",
                 R"({"500": "Foul: shot clock", "501": "Lag for the break", "502": "Pass the turn", "9": "Common nine"})");
        escribir("lang/rules/Prueba/en.lng",
                 R"({"1": "Test Rules", "7": "Own foul", "58": "Target points", "59": "Help of _58_"})");
        escribir("lang/rules/Prueba/es.lng", R"({"1": "Reglas de prueba", "58": "Puntos objetivo"})");
        escribir("lang/rules/Prueba/help/en.lng", R"({"1": "Break"})");
        instalar(dir.path() / "bin");
    }
    void TearDown() override {
        currentLanguage = "en";
        EntornoReglas::TearDown();
    }
    void escribir(const std::string& relativa, const std::string& texto) {
        std::filesystem::create_directories((dir.path() / relativa).parent_path());
        dir.write(relativa, texto);
    }

    cuevora::test::TempDir dir;
};
