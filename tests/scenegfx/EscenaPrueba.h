// Helpers of the drawing-scene tests: models built in code and written as ".gmt" caches, scene
// descriptions and images in a temporary folder, and a GL fixture that works from the
// repository's "bin" folder (so "../data/common/..." names the shipped shaders and surfaces)
// and puts every process-wide table back after each test.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/GmtLoader.h"
#include "scenegfx/Escena.h"
#include "support/GlTestContext.h"
#include "support/ModelosPrueba.h"
#include "support/TestSupport.h"

namespace cuevora::test {

/// A model filled by the test.
struct ModeloEscena : GmtLoader {};

/// A material named `nombre` at position `indice` asking for `shader`.
GmtMaterial materialModelo(const std::string& nombre, int indice, const std::string& shader = "difusa.shd");
/// A map of `kind` reading `bitmap`.
GmtMapa mapaModelo(const std::string& bitmap, int tipo = 0, int tamano = 1);

/// Writes a 4 x 4 PNG of one colour at `archivo`.
void escribirPng(const std::filesystem::path& archivo, float r, float g, float b);

/// GL test that loads scenes: a temporary folder for descriptions and models, the work folder
/// at the repository's "bin", default qualities, no lights, no rules, prefixes or subscribers
/// left behind; the scene is released at the end.
class EscenaGlTest : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes `modelo` as "<nombre>.gmt" and a description naming it with `cuerpo` inside its
    /// scene element; returns the description's path.
    std::string escribirEscena(const ModeloEscena& modelo, const std::string& cuerpo, const std::string& nombre = "m");
    /// The message of the error that loading `ruta` throws (empty when it loads).
    std::string errorAlCargar(const std::string& ruta, bool luces = false);

    std::unique_ptr<WorkFolderScope> trabajo;
    TempDir dir;
    Escena escena;
};

}  // namespace cuevora::test
