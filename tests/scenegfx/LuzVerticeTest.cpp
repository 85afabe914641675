// The default material lit once a vertex ("difusaVertice.shd") held against the one lit once a
// pixel ("difusa.shd"), under Mesa's llvmpipe: a floor cut into half-metre faces under a spot
// light hung as the venue's lamps hang, seen at a player's slant, drawn with each program and read
// back. And the shipped venue's floor, the large surface its lamps light, is drawn with the
// vertex-lit program over faces small enough for it.
#include "EscenaPrueba.h"

#include "scene/Luz.h"
#include "scene/Malla3D.h"
#include "scene/ShaderGlobals.h"
#include "scenegfx/Objeto3d.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace cuevora::test;

constexpr float kLado = 6.0f;   // metres of floor, centred under the light
constexpr float kCelda = 0.5f;  // metres a face's side, as the venue's floor is cut

/// A square floor at z = 0 cut into kCelda faces, normals up, the texture once over it.
GmtObj sueloEnRejilla(const std::string& nombre, std::int32_t material) {
    GmtObj m;
    m.nombre = nombre;
    m.materiales = {material};
    GmtObj::CapaUV uv;
    const int n = static_cast<int>(std::lround(kLado / kCelda));
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            m.vertices.push_back({-kLado / 2 + kCelda * static_cast<float>(i), -kLado / 2 + kCelda * static_cast<float>(j), 0});
            uv.coordenadas.push_back({static_cast<float>(i) / static_cast<float>(n), static_cast<float>(j) / static_cast<float>(n)});
        }
    }
    m.capasUV.push_back(uv);
    const auto indice = [n](int i, int j) { return static_cast<std::int32_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            for (const std::array<std::int32_t, 3> t : {std::array{indice(i, j), indice(i + 1, j), indice(i + 1, j + 1)},
                                                         std::array{indice(i, j), indice(i + 1, j + 1), indice(i, j + 1)}}) {
                GmtObj::Cara cara;
                cara.vertices = t;
                cara.normales = {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
                cara.carasTextura = {t};
                m.caras.push_back(cara);
            }
        }
    }
    return m;
}

/// A material of the venue's room: half the texture's light, a faint broad highlight.
GmtMaterial materialSala(const std::string& nombre, int indice, const std::string& shader) {
    GmtMaterial m = materialModelo(nombre, indice, shader);
    m.difuso = m.ambiente = {0.5f, 0.5f, 0.5f};
    m.especular = {0.1f, 0.1f, 0.1f};
    m.brillo = 0.1f;
    m.fuerzaBrillo = 0.2f;
    m.emision = 0.0f;
    m.mapas = {mapaModelo("blanco.png")};
    return m;
}

class LuzVertice : public EscenaGlTest {};

TEST_F(LuzVertice, TheFloorLitAtItsVerticesLooksAsLitAtEveryPixel) {
    escribirPng(dir.path() / "blanco.png", 1, 1, 1);
    // A lamp 2 m above the floor, its cone full to 40 degrees and gone at 55, as the venue's are.
    auto foco = std::make_shared<Spotlight>("lampara");
    foco->posicion = {0.0f, 0.0f, 2.0f};
    foco->matriz[14] = 2.0f;
    foco->corte = 40.0f;
    foco->factorApertura = 55.0f / 40.0f;
    foco->intensidad = 0.5f;
    foco->color = {1.0f, 0.95f, 0.85f, 1.0f};
    setShaderLights({foco});

    ModeloEscena modelo;
    modelo.materiales = {materialSala("pixel", 0, "difusa.shd"), materialSala("vertice", 1, "difusaVertice.shd")};
    modelo.mallas = {sueloEnRejilla("pixel", 0), sueloEnRejilla("vertice", 1)};
    ASSERT_TRUE(escena.cargar(escribirEscena(modelo, "<object name='pixel' defaultMesh='pixel'/>"
                                                     "<object name='vertice' defaultMesh='vertice'/>"),
                              false, {}));
    ASSERT_EQ(escena.buscarObjeto("vertice")->material.program.getDescription()->name, "difusaVertice");

    // Each program alone, from a player's eye 2.5 m off the light's foot and 1.5 m up.
    const auto dibujar = [&](const char* nombre) {
        for (const char* o : {"pixel", "vertice"}) escena.buscarObjeto(o)->visible = std::string(o) == nombre;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 0.1, 20.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0.0, -2.5, 1.5, 0.0, 0.5, 0.0, 0.0, 0.0, 1.0);
        float vista[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, vista);
        glPushMatrix();
        foco->aplicar(0, vista);
        glPopMatrix();
        escena.dibujar(nullptr, nullptr, false, false);
        glFinish();
        return gl->readPixels(0, 0, gl->width(), gl->height());
    };
    const std::vector<std::uint8_t> porPixel = dibujar("pixel");
    const std::vector<std::uint8_t> porVertice = dibujar("vertice");
    ASSERT_EQ(porPixel.size(), porVertice.size());

    int mayor = 0, oscuro = 255, claro = 0;
    double suma = 0.0;
    for (std::size_t i = 0; i < porPixel.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            const int d = std::abs(porPixel[i + c] - porVertice[i + c]);
            mayor = std::max(mayor, d);
            suma += d;
        }
        oscuro = std::min<int>(oscuro, porPixel[i + 1]);
        claro = std::max<int>(claro, porPixel[i + 1]);
    }
    // The light spreads over the picture (bright under the lamp, the floor beyond its cone and the
    // background dark), and the two programs agree to within a few levels everywhere (most
    // where a face spans the edge of the lamp's full light) and to less than one on average.
    EXPECT_GT(claro - oscuro, 100) << "the lamp lights the floor unevenly";
    EXPECT_LE(mayor, 8) << "largest difference between per-vertex and per-pixel lighting, of 255";
    EXPECT_LT(suma / static_cast<double>(porPixel.size() / 4 * 3), 1.0) << "mean difference, of 255";
}

TEST_F(LuzVertice, TheShippedVenueLightsItsFloorAtTheVerticesOfSmallFaces) {
    ASSERT_TRUE(escena.cargar("../data/locations/harbour_club/harbour_club.xml", false, {}));
    Objeto3d* suelo = escena.buscarObjeto("floor");
    ASSERT_NE(suelo, nullptr);
    EXPECT_EQ(suelo->material.program.getDescription()->name, "difusaVertice");
    const Malla3D& malla = *suelo->getMalla();
    const auto& v = malla.vertices();
    ASSERT_FALSE(malla.caras.empty());
    double lado = 0.0;
    for (const GmtObj::Cara& cara : malla.caras) {
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& a = v[static_cast<std::size_t>(cara.vertices[k])];
            const auto& b = v[static_cast<std::size_t>(cara.vertices[(k + 1) % 3])];
            lado = std::max(lado, static_cast<double>(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2])));
        }
    }
    // The longest edge of a face is the diagonal of a half-metre cell.
    EXPECT_LE(lado, std::sqrt(2.0) * kCelda + 0.01);
}

}  // namespace
