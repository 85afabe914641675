// Game elements with the scene loader installed: a table and a cue load their test scenes
// through cargarGfx, the cue's texture renaming rule in force only during its parts' loads.
#include "EscenaPrueba.h"

#include "foundation/EscenaGrafica.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/Taco.h"
#include "scene/ReglaTextura.h"
#include "scene/Texturas.h"
#include "scenegfx/Objeto3d.h"
#include "support/GemeloCifrado.h"

#include <gtest/gtest.h>

namespace {

using namespace cuevora::test;

class ElementosGfx : public EscenaGlTest {
protected:
    void SetUp() override {
        EscenaGlTest::SetUp();
        instalarEscenasGraficas();
    }
    void TearDown() override {
        instalarFabricaEscenas({});
        EscenaGlTest::TearDown();
    }
    // The path of the texture behind the first stage of the first object of `e`'s scene.
    static std::string texturaDe(const ElementoJuegoGrafico& e) {
        const auto* escena = dynamic_cast<const Escena*>(e.getEscena());
        if (escena == nullptr || escena->objetos().empty()) return "(no scene)";
        const auto& etapas = escena->objetos()[0]->material.getTextureStages();
        if (etapas.empty()) return "(no stage)";
        for (const TextureCacheEntry& entrada : textureCacheEntries()) {
            if (entrada.info.textureName == etapas[0]->textureName) return std::filesystem::path(entrada.path).filename().string();
        }
        return "(not cached)";
    }
};

TEST_F(ElementosGfx, ATableAndACueLoadTheirScenes) {
    escribirPng(dir.path() / "a.png", 1, 0, 0);
    dir.write("Acme Classic_wood.pngx", cifrarGemelo(readFile(dir.path() / "a.png")));
    dir.write("Acme Maple_wood.pngx", cifrarGemelo(readFile(dir.path() / "a.png")));
    escribirPng(dir.path() / "generic_wood.png", 0, 1, 0);
    ModeloEscena modelo;
    GmtMaterial madera = materialModelo("madera", 0);
    madera.mapas = {mapaModelo("generic_wood.png")};
    modelo.materiales = {madera};
    modelo.mallas = {triangulo("a", {0})};
    const std::string ruta = escribirEscena(modelo, "<object name='o' defaultMesh='a'/>");

    Flecha flecha;
    flecha.name = "Maple";
    flecha.maker = "Acme";
    flecha.length = 0.743;
    flecha.gfxPath = ruta;
    Porra porra;
    porra.name = "Classic";
    porra.maker = "Acme";
    porra.buttLength = 0.73;
    porra.gfxPath = ruta;
    Taco taco(&porra, &flecha, 0.74, 0.003f);
    ASSERT_TRUE(taco.cargarGfx(false, {}));
    EXPECT_EQ(texturaDe(porra), "Acme Classic_wood.pngx");
    EXPECT_EQ(texturaDe(flecha), "Acme Maple_wood.pngx");
    EXPECT_TRUE(reglasTextura().empty());
    taco.pintar(nullptr);
    EXPECT_TRUE(taco.descargarGfx());

    Mesa mesa("..\\data\\tables\\pool_9ft\\halvorsen_classic_9ft.mes");
    mesa.gfxPath = ruta;
    ASSERT_TRUE(mesa.cargarGfx(false, {}));
    EXPECT_EQ(texturaDe(mesa), "generic_wood.png");  // no rule outside the cue's load
    mesa.pintar(nullptr);
    EXPECT_TRUE(mesa.descargarGfx());
    EXPECT_TRUE(textureCacheEntries().empty());
}

}  // namespace
