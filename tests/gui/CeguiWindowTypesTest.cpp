// The program's own drawing inside CEGUI on real CEGUI with its OpenGL renderer: the window
// types "DrawableQuad" and "Carrousel" drawn by CEGUI and read back, and the geometry buffers
// called directly to see what they do with the scissor state CEGUI leaves and with the GL
// state they save.
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiPrueba.h"
#include "gui/Carrousel.h"
#include "gui/CeguiAdapter.h"
#include "gui/CeguiGeometryBuffer.h"
#include "gui/DrawableQuad.h"
#include "gui/WdgCarrouselItemBar.h"
#include "scene/TextureStage.h"

namespace {

// A GL texture `ancho` × `alto` whose first half of rows (texture t < 0.5) is red and the
// rest green.
class TexturaPrueba : public SimpleTextureInterface {
public:
    TexturaPrueba(int w, int h) : ancho(w), alto(h) {
        std::vector<unsigned char> texeles(static_cast<std::size_t>(w * h * 4));
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                unsigned char* t = &texeles[static_cast<std::size_t>((j * w + i) * 4)];
                t[0] = j < h / 2 ? 255 : 0;
                t[1] = j < h / 2 ? 0 : 255;
                t[2] = 0;
                t[3] = 255;
            }
        }
        glGenTextures(1, &nombre);
        glBindTexture(GL_TEXTURE_2D, nombre);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texeles.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~TexturaPrueba() override { glDeleteTextures(1, &nombre); }
    int getTextureId() const override { return static_cast<int>(nombre); }
    int getWidth() const override { return ancho; }
    int getHeight() const override { return alto; }

    GLuint nombre = 0;
    int ancho, alto;
};

bool esColor(cuevora::test::Rgba8 p, int r, int g, int b) {
    return std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8;
}

CEGUI::UVector2 px(float x, float y) { return CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, y)); }

// The GL state a buffer's draw must leave as it found it.
struct EstadoGL {
    std::array<float, 16> proyeccion{}, modelo{};
    GLint modoMatriz = 0, programa = 0;
    bool profundidad = false, tijera = false, vertices = false, colores = false;
    bool operator==(const EstadoGL&) const = default;
};

EstadoGL leerEstado() {
    EstadoGL e;
    glGetFloatv(GL_PROJECTION_MATRIX, e.proyeccion.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, e.modelo.data());
    glGetIntegerv(GL_MATRIX_MODE, &e.modoMatriz);
    glGetIntegerv(GL_CURRENT_PROGRAM, &e.programa);
    e.profundidad = glIsEnabled(GL_DEPTH_TEST);
    e.tijera = glIsEnabled(GL_SCISSOR_TEST);
    e.vertices = glIsEnabled(GL_VERTEX_ARRAY);
    e.colores = glIsEnabled(GL_COLOR_ARRAY);
    return e;
}

class CeguiWindowTypesTest : public GuiPrueba {
protected:
    void SetUp() override {
        GuiPrueba::SetUp();
        registerCarrousel();
        registerDrawableQuad();
        raiz = cegui07::createWindow("DefaultWindow", "raiz");
        raiz->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        cegui07::setGUISheet(raiz);
        cegui07::setMouseCursorVisible(false);
    }

    CEGUI::DrawableQuad* crearCuadro(float x, float y) {
        auto* cuadro = static_cast<CEGUI::DrawableQuad*>(cegui07::createWindow("DrawableQuad"));
        cuadro->setPosition(px(x, y));
        cuadro->setSize(CEGUI::USize(CEGUI::UDim(0, 100), CEGUI::UDim(0, 50)));
        cegui07::addChildWindow(raiz, cuadro);
        return cuadro;
    }

    CEGUI::Window* raiz = nullptr;
};

TEST_F(CeguiWindowTypesTest, DrawableQuadWithoutTextureKeepsItsSizeAndDrawsNothingOfItsOwn) {
    CEGUI::DrawableQuad* cuadro = crearCuadro(30, 20);
    cuadro->setDrawable(nullptr);
    dibujar();
    EXPECT_EQ(cuadro->getPixelSize(), CEGUI::Sizef(100, 50));
    EXPECT_EQ(pixelesClaros(0, 0, ANCHO, ALTO, 20), 0);
}

TEST_F(CeguiWindowTypesTest, DrawableQuadTakesTheTextureSizeAndDrawsItUnscaledAtItsTopLeftCorner) {
#if defined(__SANITIZE_ADDRESS__)
    // After this case the leak checker's own tracer crashes at the program's exit (signal 11
    // while it stops the driver's threads), failing a run whose checks all passed; the case
    // runs in the optimised build until that crash is understood.
    GTEST_SKIP() << "leak checker's tracer crashes at exit after this case";
#endif
    CEGUI::DrawableQuad* cuadro = crearCuadro(30, 20);
    auto textura = std::make_shared<TexturaPrueba>(256, 128);
    cuadro->setDrawable(textura);
    EXPECT_EQ(cuadro->getPixelSize(), CEGUI::Sizef(256, 128));
    dibujar();
    // Texture row 0 is the quad's bottom: the lower half red, the upper half green.
    EXPECT_TRUE(esColor(pixelArriba(30, 20), 0, 255, 0));
    EXPECT_TRUE(esColor(pixelArriba(285, 83), 0, 255, 0));
    EXPECT_TRUE(esColor(pixelArriba(30, 84), 255, 0, 0));
    EXPECT_TRUE(esColor(pixelArriba(285, 147), 255, 0, 0));
    for (auto [x, y] : {std::pair{29, 20}, {30, 19}, {286, 147}, {285, 148}})
        EXPECT_TRUE(esColor(pixelArriba(x, y), 0, 0, 0)) << x << "," << y;

    // A new texture replaces the old one; the window follows its size.
    cuadro->setDrawable(std::make_shared<TexturaPrueba>(64, 32));
    EXPECT_EQ(textura.use_count(), 1);
    EXPECT_EQ(cuadro->getPixelSize(), CEGUI::Sizef(64, 32));
}

TEST_F(CeguiWindowTypesTest, CarrouselWindowTakesTheCarrouselSizeAndIsDrawnByCegui) {
    auto* ventana = static_cast<CEGUI::Carrousel*>(cegui07::createWindow("Carrousel"));
    ASSERT_NE(ventana, nullptr);
    cegui07::addChildWindow(raiz, ventana);
    ventana->CEGUI::Window::setPosition(px(10, 10));
    ventana->addItem(new WdgCarrouselItemBar(4, 4, 100, 24));
    ventana->addItem(new WdgCarrouselItemBar(2, 4, 100, 24));
    EXPECT_GT(ventana->size[0], 100);
    EXPECT_EQ(ventana->getPixelSize(), CEGUI::Sizef(ventana->size[0], ventana->size[1]));
    EXPECT_EQ(cegui07::getParent(ventana->window), ventana);
    // The carrousel part fills its window (x its centre, y its top edge bottom-up).
    ventana->WdgCarrousel::setPosition(ventana->size[0] / 2, ventana->size[1], 0);
    dibujar();
    EXPECT_GT(pixelesClaros(10, 10, static_cast<int>(ventana->size[0]), static_cast<int>(ventana->size[1])), 1000);
    // Destroying the window deletes the carrousel's items (the leak checker watches).
    cegui07::destroyWindow(ventana);
    dibujar();
    EXPECT_EQ(pixelesClaros(0, 0, ANCHO, ALTO), 0);
}

// Draws a buffer directly, with the scissor rectangle CEGUI left enabled over the bottom-left
// corner, far from the carrousel; reports the bright pixels.
class GeometryBufferTest : public CeguiWindowTypesTest {
protected:
    int dibujarCon(const CEGUI::GeometryBuffer& buffer) {
        gl->bindTarget();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 10, 10);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glRotatef(30, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(3, 4, 5);
        antes = leerEstado();
        buffer.draw();
        despues = leerEstado();
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
        return pixelesClaros(0, 0, ANCHO, ALTO);
    }
    EstadoGL antes, despues;
};

TEST_F(GeometryBufferTest, OnlyTheCarrouselBufferIgnoresTheScissorAndEveryBufferRestoresTheState) {
    WdgCarrousel carrousel(raiz, false);
    carrousel.addItem(new WdgCarrouselItemBar(4, 4, 100, 24));
    carrousel.setPosition(160, 200, 0);
    CEGUI::DrawableQuad* cuadro = crearCuadro(100, 100);
    cuadro->setDrawable(std::make_shared<TexturaPrueba>(64, 32));

    CEGUI::GeometryBufferCustom<WdgCarrousel> propio(&carrousel);
    GeometryBufferWdgCarrousel sinRecorte(&carrousel);
    struct Caso {
        const char* nombre;
        const CEGUI::GeometryBuffer& buffer;
        bool visible;
    };
    const Caso casos[] = {
        {"GeometryBufferCustom<WdgCarrousel>", propio, false},
        {"GeometryBufferWdgCarrousel", sinRecorte, true},
        {"DrawableQuad", *cuadro->geometry, false},
    };
    for (const Caso& caso : casos) {
        const int claros = dibujarCon(caso.buffer);
        EXPECT_EQ(claros > 100, caso.visible) << caso.nombre << ": " << claros;
        EXPECT_TRUE(antes == despues) << caso.nombre;
    }
    // Without the scissor the drawable appears (the red and green of its texture).
    glDisable(GL_SCISSOR_TEST);
    gl->bindTarget();
    glClear(GL_COLOR_BUFFER_BIT);
    cuadro->geometry->draw();
    glFinish();
    EXPECT_TRUE(esColor(pixelArriba(100, 100), 0, 255, 0));
    EXPECT_TRUE(esColor(pixelArriba(163, 131), 255, 0, 0));
    // The buffers take nothing from CEGUI.
    EXPECT_EQ(propio.getVertexCount(), 0u);
    EXPECT_EQ(propio.getActiveTexture(), nullptr);
    EXPECT_FALSE(propio.isClippingActive());
}

}  // namespace
