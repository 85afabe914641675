// The scene pass under llvmpipe: the camera values it publishes, the shadow blobs, the venue in
// the top view and with the background off, and a view matrix without an inverse.
#include "foundation/ElementoJuegoGrafico.h"
#include "physics/Bola.h"
#include "physics/SimData.h"
#include "render/DoblesRenderer.h"
#include "render/PruebaRenderer.h"
#include "scene/PublishedCamera.h"
#include "scenegfx/Escena.h"
#include "support/GlTestContext.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace cuevora::test;

namespace {

/// A venue whose drawing is written into the journal.
class EscenarioPrueba : public ElementoJuegoGrafico {
public:
    explicit EscenarioPrueba(Diario& diario) : d(diario) {}
    Diario& d;
    void pintar(ContextoDibujo*) override { d.push_back("escenario.pintar"); }
};

class OGLEscena : public OGLPrueba {
public:
    using OGLPrueba::OGLPrueba;
    ElementoJuegoGrafico* escenario = nullptr;
    bool vistaSuperior = false;

    using OGL::matrizVista_;
    using OGL::renderScene;
    void updateFrame() override { OGL::updateFrame(); }

protected:
    void leerSimData(SimData&) override {}
    ElementoJuegoGrafico* graficoEscenario() override { return escenario; }
    void avanzarAnimacionesLed() override { d.push_back("led"); }
    bool isTopViewInUse() const override { return vistaSuperior; }
    void recortarElemento(ElementoJuegoGrafico& e, const PlanosFrustum& planos) override {
        d.push_back(&e == escenario ? "recortar(escenario)" : "recortar(otro)");
        OGL::recortarElemento(e, planos);
    }
};

class EscenaTest : public PruebaRenderer<OGLEscena> {
protected:
    void SetUp() override {
        PruebaRenderer::SetUp();
        config.current.width = 64;
        config.current.height = 64;
        juego = std::make_unique<JuegoPrueba>();
        renderer = std::make_unique<OGLEscena>(juego.get(), config, &control, diario);
        renderer->initGraphics();
        renderer->createGui();
        renderer->escenario = &escenario;
        diario.clear();
    }
    void TearDown() override {
        publishedCamera() = PublishedCamera();
        PruebaRenderer::TearDown();
    }
    bool libre(std::mutex& m) {
        if (!m.try_lock()) return false;
        m.unlock();
        return true;
    }

    EscenarioPrueba escenario{diario};
};

TEST_F(EscenaTest, ThePassPublishesTheCameraFromTheInverseOfTheViewMatrix) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(3.0, -4.0, 2.0, 0.0, 0.0, 2.0, 0.0, 0.0, 1.0);
    glGetFloatv(GL_MODELVIEW_MATRIX, renderer->matrizVista_.data());
    glPopMatrix();
    renderer->renderScene();

    const PublishedCamera& c = publishedCamera();
    const std::array<float, 3> ojo{3.0f, -4.0f, 2.0f};
    const std::array<double, 3> mirada{-0.6, 0.8, 0.0};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(c.position[k], ojo[k], 1e-5);
        EXPECT_NEAR(c.positionExact[k], ojo[k], 1e-5);
        EXPECT_NEAR(c.direction[k], mirada[k], 1e-5);
        EXPECT_NEAR(c.cameraToWorld[12 + k], ojo[k], 1e-5);
    }
    // The rotation: each camera axis with its second and third components exchanged, the new
    // second one negated.
    const std::array<float, 16>& m = c.cameraToWorld;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(c.rotation[3 * i], m[4 * i]);
        EXPECT_FLOAT_EQ(c.rotation[3 * i + 1], -m[4 * i + 2]);
        EXPECT_FLOAT_EQ(c.rotation[3 * i + 2], m[4 * i + 1]);
    }
    // The camera's x axis is (0.8, 0.6, 0) in the world: (0.8, -0, 0.6) published.
    EXPECT_NEAR(c.rotation[0], 0.8f, 1e-5);
    EXPECT_NEAR(c.rotation[1], 0.0f, 1e-5);
    EXPECT_NEAR(c.rotation[2], 0.6f, 1e-5);
}

TEST_F(EscenaTest, ShadowBlobsFollowTheBallsHeight) {
    const double r = 0.028575;
    Bola b(r);
    struct Caso {
        double z;
        float opacidad;
        double diametro;
    };
    // Below the cloth the blob widens by 100 r per metre of drop, as above it.
    const std::array<Caso, 4> casos{{{0.0, 1.0f, 2 * r},
                                     {0.02, 0.5f, 4 * r},
                                     {-0.3 * r, 0.0f, 2 * r + 0.3 * r * 100.0 * r},
                                     {-0.15 * r, 0.5f, 2 * r + 0.15 * r * 100.0 * r}}};
    for (const Caso& c : casos) {
        b.position = {0.1, -0.2, c.z};
        const std::optional<OGL::SombraBola> s = OGL::sombraBola(b, 0, 1.27, 2.54);
        ASSERT_TRUE(s) << c.z;
        EXPECT_NEAR(s->opacidad, c.opacidad, 1e-5) << c.z;
        EXPECT_NEAR(s->escala, c.diametro, 1e-6) << c.z;
        EXPECT_FLOAT_EQ(s->x, 0.1f);
        EXPECT_FLOAT_EQ(s->y, -0.2f);
        EXPECT_NEAR(s->altura, 3.5 * 0.0001 - c.diametro, 1e-7);
    }
    // Later blobs of the list sit higher.
    b.position = {0.0, 0.0, 0.0};
    EXPECT_NEAR(OGL::sombraBola(b, 4, 1.27, 2.54)->altura, 3.5 * (0.0001 + 4 * 0.00001) - 2 * r, 1e-7);

    // No blob: off the table's rectangle grown by r, too low, pocketed, removed, off the table.
    const auto ninguna = [&](auto cambiar) {
        Bola x(r);
        cambiar(x);
        return !OGL::sombraBola(x, 0, 1.27, 2.54);
    };
    EXPECT_TRUE(ninguna([&](Bola& x) { x.position = {1.27 / 2 + r, 0.0, 0.0}; }));
    EXPECT_FALSE(ninguna([&](Bola& x) { x.position = {1.27 / 2 + r * 0.99, 0.0, 0.0}; }));
    EXPECT_TRUE(ninguna([&](Bola& x) { x.position = {0.0, -(2.54 / 2 + r), 0.0}; }));
    EXPECT_TRUE(ninguna([&](Bola& x) { x.position = {0.0, 0.0, -1.51 * r}; }));
    EXPECT_TRUE(ninguna([](Bola& x) { x.pocketed = true; }));
    EXPECT_TRUE(ninguna([](Bola& x) { x.present = false; }));
    EXPECT_TRUE(ninguna([](Bola& x) { x.offTable = true; }));
}

TEST_F(EscenaTest, TheTopViewLeavesOutTheVenueListsNamedOver) {
    std::vector<std::shared_ptr<ListaLod>> listas;
    for (const char* n : {"overhead_lamps", "walls", "over", "lamp_over", "Overture", "floor"}) {
        auto l = std::make_shared<ListaLod>();
        l->nombre = n;
        l->entradas.push_back({});
        listas.push_back(l);
    }
    std::vector<std::string> nombres;
    for (const ListaLod* l : OGL::listasVistaSuperior(listas)) nombres.push_back(l->nombre);
    EXPECT_EQ(nombres, (std::vector<std::string>{"walls", "lamp_over", "Overture", "floor"}));

    // The whole venue element is drawn only outside the top view.
    renderer->renderScene();
    EXPECT_EQ(diario, (Diario{"recortar(escenario)", "led", "escenario.pintar"}));
    diario.clear();
    renderer->vistaSuperior = true;
    renderer->renderScene();
    EXPECT_EQ(diario, (Diario{"recortar(escenario)", "led"}));
}

TEST_F(EscenaTest, WithTheBackgroundOffTheVenueIsNeitherCulledNorDrawnNorAnimated) {
    renderer->configuracion().disableBackground = true;
    renderer->renderScene();
    EXPECT_TRUE(diario.empty()) << diario.size();
}

TEST_F(EscenaTest, AViewMatrixWithoutInverseAbortsTheFrameWithBothMutexesReleased) {
    // No camera set is built: the frame draws with this matrix.
    renderer->matrizVista_.m.fill(0.0f);
    try {
        renderer->updateFrame();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error calculating inverse matrix");
    }
    EXPECT_TRUE(libre(juego->cerrojoFrame));
    EXPECT_TRUE(libre(juego->cerrojoInstantanea));
    // The model-view stack is as before.
    GLint profundidad = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &profundidad);
    EXPECT_EQ(profundidad, 1);
}

}  // namespace
