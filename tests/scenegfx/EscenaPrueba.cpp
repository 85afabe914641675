/*
 * Builds scene inputs in memory, writes them to the test's temporary folder and loads them through
 * one shared scene. Tests fill a model with the material and map builders, save it beside an XML
 * description, then load the path they get back. Global render state is reset both before and
 * after each test, so neither an earlier test nor this one leaks settings.
 */
#include "EscenaPrueba.h"

#include "scene/GmtLoaderBin.h"
#include "scene/PrefijosMaterial.h"
#include "scene/ReglaTextura.h"
#include "scene/RenderQuality.h"
#include "scene/ShaderGlobals.h"
#include "scene/Texturas.h"
#include "scene/CallbackCarga.h"

#include <FreeImage.h>
#include <GL/glew.h>

namespace cuevora::test {

GmtMaterial materialModelo(const std::string& nombre, int indice, const std::string& shader) {
    GmtMaterial m;
    m.nombre = nombre;
    m.indice = indice;
    m.shader = shader;
    m.difuso = {0.25f, 0.5f, 0.75f};
    m.especular = {0.1f, 0.2f, 0.3f};
    m.ambiente = {0.4f, 0.5f, 0.6f};
    m.brillo = 12.0f;
    m.fuerzaBrillo = 0.7f;
    m.emision = 0.05f;
    return m;
}

GmtMapa mapaModelo(const std::string& bitmap, int tipo, int tamano) {
    GmtMapa m;
    m.bitmap = bitmap;
    m.tipo = tipo;
    m.tamano = tamano;
    return m;
}

void escribirPng(const std::filesystem::path& archivo, float r, float g, float b) {
    FIBITMAP* imagen = FreeImage_Allocate(4, 4, 24);
    // RGBQUAD stores blue first, hence the reversed arguments. The cast truncates: 0.5 gives
    // 127.5, stored as 127. Channels must stay within 0 to 1.
    RGBQUAD color{static_cast<BYTE>(b * 255), static_cast<BYTE>(g * 255), static_cast<BYTE>(r * 255), 0};
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 4; ++x) FreeImage_SetPixelColor(imagen, x, y, &color);
    }
    FreeImage_Save(FIF_PNG, imagen, archivo.string().c_str());
    FreeImage_Unload(imagen);
}

namespace {

void restablecer() {
    renderQuality() = RenderQuality{};
    setShaderLights({});
    setForcedShaderProgram(-1);
    quitarReglasTextura();
    quitarPrefijosMaterial();
    instalarCallbackCarga({});
    factorDistanciaLod() = 1.0f;
    posicionCamaraLod() = {0, 0, 0};
}

}  // namespace

void EscenaGlTest::SetUp() {
    GlTest::SetUp();
    trabajo = std::make_unique<WorkFolderScope>(sourceDir() / "bin");
    restablecer();
}

void EscenaGlTest::TearDown() {
    // Released first, while the GL context from the base fixture still exists.
    escena.liberar();
    restablecer();
    // GL defers deleting a program that is current until it is unbound.
    glUseProgram(0);
    trabajo.reset();
    GlTest::TearDown();
}

std::string EscenaGlTest::escribirEscena(const ModeloEscena& modelo, const std::string& cuerpo, const std::string& nombre) {
    GmtLoaderBin escritor(modelo, (dir.path() / (nombre + ".gmt")).string());
    // The body goes in verbatim, so it must already be well-formed XML.
    return dir.write(nombre + ".xml", "<scene><searchGfxFile>" + nombre + "</searchGfxFile>" + cuerpo + "</scene>").string();
}

std::string EscenaGlTest::errorAlCargar(const std::string& ruta, bool luces) {
    try {
        // The returned bool is dropped: a load that returns false without throwing also yields an
        // empty message.
        escena.cargar(ruta, luces, {});
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace cuevora::test
