// The cloth-curve screen on real CEGUI and OpenGL: its curve box, keys and rows, the plot's
// geometry read back from the pixels (a curve that starts late drawn from zero), and Reload of
// an edited, a broken and an incomplete cloth file, and during a match.
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ContenidoPartido.h"
#include "PantallaMenuPrueba.h"
#include "foundation/JsonStore.h"
#include "physics/Spline.h"
#include "physics/Tapete.h"
#include "screens/PantallaRenderCloths.h"

namespace {

// A cloth file whose three curves are given as JSON arrays of [wear, value] (null: left out).
std::string archivoTapete(const char* deslizamiento, const char* rodadura, const char* rodadura2 = nullptr) {
    std::string friccion = "\"friction\": {";
    if (deslizamiento) friccion += std::string("\"slide\": {\"dynamic\": ") + deslizamiento + "},";
    friccion += "\"roll\": {";
    if (rodadura) friccion += std::string("\"dynamic\": ") + rodadura;
    if (rodadura && rodadura2) friccion += ",";
    if (rodadura2) friccion += std::string("\"dynamic2\": ") + rodadura2;
    friccion += "}}";
    return "{\"name\": \"Edited\", \"maker\": \"Lab\", " + friccion + "}";
}

constexpr const char* LENTA = "[[0.2, 0.3], [0.6, 0.5], [1.0, 0.7]]";
constexpr const char* RODAR = "[[0.0, 0.011], [0.5, 0.0132], [1.0, 0.016]]";

class PantallaRenderClothsTest : public PantallaMenuPrueba {
protected:
    void TearDown() override {
        pantalla.reset();
        PantallaMenuPrueba::TearDown();
    }
    Tapete& agregarTapete(const std::string& texto) {
        ruta = dir.write("edited.clt", texto);
        auto t = std::make_unique<Tapete>();
        t->properties = JsonStore(ruta.wstring());
        t->name = "Edited";
        t->cargarFriccion();
        tapetes.push_back(std::move(t));
        return *tapetes.back();
    }
    PantallaRenderCloths& crear() {
        pantalla = std::make_unique<PantallaRenderCloths>(VISTA, nullptr, ScreenSize{1280, 720}, tapetes);
        pantalla->destino = gl->targetFramebuffer();
        pantalla->partidaEnCurso = [this] { return enPartida; };
        pantalla->mostrarMensaje = [this](const std::string& t) { mensajes.push_back(t); };
        return *pantalla;
    }
    // The row (GL, from the bottom) of the brightest pixel of column `x` of the plot above its
    // axis; -1 when the column holds no point.
    int filaCurva(int x) {
        gl->bindTarget();
        const std::vector<std::uint8_t> px = gl->readPixels(x, 0, 1, 720);
        // Above the x axis (alpha 0.5), brighter than any line: the points are drawn at 0.8.
        int mejor = -1, brillo = 160;
        for (int y = 60; y < 720; ++y)
            if (px[static_cast<std::size_t>(y) * 4] > brillo) {
                brillo = px[static_cast<std::size_t>(y) * 4];
                mejor = y;
            }
        return mejor;
    }
    void pintar() {
        pantalla->update();
        glFinish();
    }

    cuevora::test::TempDir dir;
    std::filesystem::path ruta;
    ListaCatalogo<Tapete> tapetes;
    std::unique_ptr<PantallaRenderCloths> pantalla;
    std::vector<std::string> mensajes;
    bool enPartida = false;
};

TEST_F(PantallaRenderClothsTest, CurveBoxKeysAndOneRowPerCloth) {
    EXPECT_EQ(PantallaRenderCloths::nombresCurvas(),
              (std::vector<std::string>{"Friction", "Rolling nap", "Rolling against nap"}));
    EXPECT_EQ(PantallaRenderCloths::escalaCurva(0), 1.0f);
    EXPECT_EQ(PantallaRenderCloths::escalaCurva(1), 40.0f);
    EXPECT_EQ(PantallaRenderCloths::escalaCurva(2), 40.0f);

    // An empty catalogue: the curve box only.
    {
        PantallaRenderCloths& vacia = crear();
        EXPECT_EQ(vacia.getWindow()->getChildCount(), 1u);
        EXPECT_EQ(vacia.curvaElegida(), 0);
        pintar();
    }
    // The shipped cloths, in catalogue order.
    for (auto& t : contenido::catalogos().tapetes) tapetes.push_back(std::make_unique<Tapete>(*t));
    ASSERT_GE(tapetes.size(), 2u);
    PantallaRenderCloths& p = crear();
    ASSERT_EQ(p.clothBoxes.size(), tapetes.size());
    auto it = tapetes.begin();
    for (std::size_t i = 0; i < p.clothBoxes.size(); ++i, ++it) {
        EXPECT_EQ(p.clothBoxes[i]->getUserData(), it->get());
        EXPECT_EQ(p.reloadButtons[i]->getUserData(), it->get());
        EXPECT_FALSE(p.clothBoxes[i]->isSelected());
        EXPECT_FLOAT_EQ(p.clothBoxes[i]->getPosition().d_y.d_offset, 60.0f + 30.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(p.reloadButtons[i]->getPosition().d_x.d_offset, 330.0f);
        EXPECT_EQ(std::string(p.clothBoxes[i]->getText().c_str()), (*it)->getIdentificador());
    }
    // Keys 1 to 3 (scan codes 2 to 4) choose the curve; any key is taken.
    for (const auto& [tecla, indice] : {std::pair{CEGUI::Key::Two, 1}, std::pair{CEGUI::Key::Three, 2},
                                        std::pair{CEGUI::Key::A, 2}, std::pair{CEGUI::Key::One, 0}}) {
        CEGUI::KeyEventArgs args(p.getWindow());
        args.scancode = tecla;
        p.getWindow()->fireEvent(CEGUI::Window::EventKeyDown, args, CEGUI::Window::EventNamespace);
        EXPECT_TRUE(args.handled > 0);
        EXPECT_EQ(p.curvaElegida(), indice);
    }
    // The shipped curves plot with every cloth ticked.
    for (CEGUI::ToggleButton* c : p.clothBoxes) c->setSelected(true);
    pintar();
}

TEST_F(PantallaRenderClothsTest, PlotGeometryExtrapolationAndReload) {
    Tapete& t = agregarTapete(archivoTapete(LENTA, RODAR));
    PantallaRenderCloths& p = crear();
    const float lado = 0.85f * 720;
    const float x0 = 1280 - lado - 10;
    const float y0 = (720 - lado) / 2;
    const auto columna = [&](float x) { return static_cast<int>(x0 + lado * x); };
    const auto fila = [&](double v, float escala) { return y0 + static_cast<float>(v) * lado * escala; };

    // Nothing ticked: axes and grid only, no curve point.
    pintar();
    EXPECT_EQ(filaCurva(columna(0.05f)), -1);

    // The curve starts at 0.2 and is drawn from 0 with its first segment.
    p.clothBoxes[0]->setSelected(true);
    pintar();
    for (const float x : {0.05f, 0.15f, 0.5f, 0.9f}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(filaCurva(columna(x)), fila(t.slideCurve->evaluar(x), 1), 2.0);
    }
    // "Rolling nap" by key "2": the rolling curve, 40 times higher.
    CEGUI::KeyEventArgs dos(p.getWindow());
    dos.scancode = CEGUI::Key::Two;
    p.getWindow()->fireEvent(CEGUI::Window::EventKeyDown, dos, CEGUI::Window::EventNamespace);
    pintar();
    EXPECT_NEAR(filaCurva(columna(0.5f)), fila(t.rollCurve->evaluar(0.5), 40), 2.0);
    // "Rolling against nap": the file has none, so the first rolling curve again.
    CEGUI::KeyEventArgs tres(p.getWindow());
    tres.scancode = CEGUI::Key::Three;
    p.getWindow()->fireEvent(CEGUI::Window::EventKeyDown, tres, CEGUI::Window::EventNamespace);
    pintar();
    EXPECT_NEAR(filaCurva(columna(0.5f)), fila(t.rollCurve->evaluar(0.5), 40), 2.0);

    // The file edited, Reload clicked: the next frame shows the new curve.
    p.curveBox->setItemSelectState(std::size_t{0}, true);
    dir.write("edited.clt", archivoTapete("[[0.0, 0.8], [0.5, 0.8], [1.0, 0.8]]", RODAR));
    CEGUI::WindowEventArgs clic(p.reloadButtons[0]);
    p.reloadButtons[0]->fireEvent(CEGUI::PushButton::EventClicked, clic, CEGUI::PushButton::EventNamespace);
    EXPECT_TRUE(mensajes.empty());
    pintar();
    EXPECT_NEAR(filaCurva(columna(0.05f)), fila(0.8, 1), 2.0);

    // Broken and incomplete files, and a match in play: the error is shown and the curve stays.
    struct Caso {
        std::string texto;
        bool partida;
        std::string mensaje;
    };
    const Caso casos[] = {
        {"{ broken", false, "Error parsing file"},
        {archivoTapete(nullptr, RODAR), false, "Cf of dynamic sliding friction not found"},
        {archivoTapete(LENTA, nullptr), false, "Cf of dynamic rolling friction not found"},
        {archivoTapete(LENTA, RODAR), true, "while a match is being played"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensaje);
        mensajes.clear();
        enPartida = c.partida;
        dir.write("edited.clt", c.texto);
        p.reload(t);
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_NE(mensajes[0].find(c.mensaje), std::string::npos) << mensajes[0];
        pintar();
        EXPECT_NEAR(filaCurva(columna(0.05f)), fila(0.8, 1), 2.0);
    }
}

}  // namespace
