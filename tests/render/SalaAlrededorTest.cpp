// The shipped venue seen from every camera of a match: the renderer's match load sets the venue up
// through the programs' venue adapter, then one frame is drawn from each camera (the head camera
// aimed from each side of the table, the plan, free, end, overhead and introduction cameras) and
// read back. Wherever a camera looks, the room is there: no stretch of the picture is left black
// (the clear colour), the upper part of an eye-level view shows the walls lit, and the picture
// holds more than the table and one flat ground.
#include "content/Escenario.h"
#include "physics/RackBolas.h"
#include "physics/SimData.h"
#include "programa/EscenarioPartidaJuego.h"
#include "render/Camara.h"
#include "render/DoblesRenderer.h"
#include "render/PruebaSalaPartida.h"
#include "rules/Reglas9Ball.h"
#include "scene/PublishedCamera.h"
#include "scene/ReglaTextura.h"
#include "scene/ShaderGlobals.h"
#include "support/ContenidoMesa.h"
#include "support/GlTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace cuevora::test;

namespace {

constexpr int kAncho = 320;
constexpr int kAlto = 180;

/// The renderer over the test's ball set, drawing from the camera the test chooses.
class OGLSala : public OGLPrueba {
public:
    using OGLPrueba::OGLPrueba;
    using OGL::framebufferPantalla_;
    std::function<void(OGLSala&)> vista;

    void updateFrame() override { OGL::updateFrame(); }

    /// Draws from camera `n` of the match's set.
    void usarCamara(int n) {
        indiceCamara_ = n;
        camaraActual_ = camaras_[static_cast<std::size_t>(n)];
    }
    /// Draws from introduction camera `n` (as a free view: it looks across the room).
    void usarIntro(int n) {
        OGL::buildIntroCameras();
        indiceCamara_ = kCamaraLibre;
        camaraActual_ = camarasIntro_[static_cast<std::size_t>(n)];
    }
    /// The head camera as a player aiming at (x, y) sees it, from `azimut` degrees.
    void usarCabeza(float x, float y, float azimut) {
        usarCamara(kCamaraCabeza);
        CameraHandlingParamsCircular* p = camaraActual_->circular();
        p->setTarget({x, y, 0.053f});
        p->setAzimuth(azimut);
        p->setElevation(15.0f);
        p->setDistance(1.2f);
    }

protected:
    void leerSimData(SimData& datos) override {
        datos.bolas = juego_->bolas;
        datos.faseTurno = 1;
    }
    bool updateCamera() override {
        if (vista) vista(*this);
        prepararCamaraDibujada();
        return false;
    }
};

class SalaAlrededorTest : public PruebaSalaPartida<OGLSala> {
protected:
    std::array<int, 2> windowSize() const override { return {kAncho, kAlto}; }
    void SetUp() override {
        PruebaSalaPartida::SetUp();
        prepararPartida();
    }
    void TearDown() override {
        terminarPartida();
        PruebaSalaPartida::TearDown();
    }

    /// Draws one frame from `vista` and reads it back (RGBA rows, bottom-up).
    std::vector<std::uint8_t> dibujar(const std::function<void(OGLSala&)>& vista) {
        renderer->vista = vista;
        renderer->updateFrame();
        gl->bindTarget();
        return gl->readPixels(0, 0, kAncho, kAlto);
    }

};

struct Vista {
    const char* nombre;
    bool aLaAltura;  ///< an eye-level view, whose upper part looks at the walls
    std::function<void(OGLSala&)> poner;
};

TEST_F(SalaAlrededorTest, EveryMatchCameraSeesTheRoomAroundTheTable) {
    renderer->loadTable();
    // The capture camera is left out: the tiled capture places it for each tile itself.
    const std::vector<Vista> vistas = {
        {"head, from the baulk end", true, [](OGLSala& r) { r.usarCabeza(0.0f, -0.6f, 270.0f); }},
        {"head, from the top end", true, [](OGLSala& r) { r.usarCabeza(0.0f, 0.6f, 90.0f); }},
        {"head, from a long side", true, [](OGLSala& r) { r.usarCabeza(0.3f, 0.0f, 0.0f); }},
        {"head, across a corner", true, [](OGLSala& r) { r.usarCabeza(-0.3f, 0.5f, 135.0f); }},
        {"plan", false, [](OGLSala& r) { r.usarCamara(OGL::kCamaraPlanta); }},
        {"free", true, [](OGLSala& r) { r.usarCamara(OGL::kCamaraLibre); }},
        {"end, beyond +y", true, [](OGLSala& r) { r.usarCamara(OGL::kCamaraFondoMas); }},
        {"end, beyond -y", true, [](OGLSala& r) { r.usarCamara(OGL::kCamaraFondoMenos); }},
        {"overhead", false, [](OGLSala& r) { r.usarCamara(OGL::kCamaraCenital); }},
        {"introduction 1", true, [](OGLSala& r) { r.usarIntro(0); }},
        {"introduction 2", true, [](OGLSala& r) { r.usarIntro(1); }},
        {"introduction 3", true, [](OGLSala& r) { r.usarIntro(2); }},
    };
    for (const Vista& v : vistas) {
        SCOPED_TRACE(v.nombre);
        const std::vector<std::uint8_t> px = dibujar(v.poner);
        ASSERT_EQ(px.size(), static_cast<std::size_t>(kAncho * kAlto * 4));
        int negros = 0;
        long brilloArriba = 0;
        std::set<int> colores;
        for (int y = 0; y < kAlto; ++y)
            for (int x = 0; x < kAncho; ++x) {
                const std::uint8_t* c = &px[static_cast<std::size_t>((y * kAncho + x) * 4)];
                const int suma = c[0] + c[1] + c[2];
                negros += suma < 30 ? 1 : 0;
                if (y >= kAlto * 4 / 5) brilloArriba += suma;
                colores.insert((c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4));
            }
        const double arriba = static_cast<double>(brilloArriba) / (3.0 * kAncho * (kAlto - kAlto * 4 / 5));
        std::cout << "[ NOTE ] " << v.nombre << ": " << negros << " black pixels, upper fifth "
                  << arriba << " on average, " << colores.size() << " colours\n";
        EXPECT_LT(negros, kAncho * kAlto / 200) << "nothing of the view is left black";
        if (v.aLaAltura) EXPECT_GT(arriba, 25.0) << "the walls are seen lit";
        EXPECT_GE(colores.size(), 8u) << "more than the table on one ground";
    }
}

}  // namespace
