// Keys and characters of the menus' input controller reach CEGUI 0.8 with their scan codes: the
// extended keys with bit 7 set, the others with the scan code the key message carries; Ctrl and
// Shift set the GUI's flags, and Ctrl+C/V/X go through the view's clipboard.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiPrueba.h"
#include "app/ControladorGUI.h"
#include "app/ControladorPadre.h"
#include "app/Vista.h"
#include "gui/CeguiAdapter.h"
#include "gui/InyeccionCegui.h"
#include "support/RendererVacio.h"

namespace {

class VistaPortapapeles : public Vista {
public:
    std::vector<std::string> llamadas;
    void pegarPortapapeles() override { llamadas.push_back("paste"); }
    void copiarPortapapeles(bool cortar) override { llamadas.push_back(cortar ? "cut" : "copy"); }
};

class InyeccionCeguiTest : public GuiPrueba {};

// The lParam the parent's filter gives a key message.
std::intptr_t lParam(std::int32_t tecla, bool extendida) {
    platform::WindowMessage m;
    m.kind = platform::MessageKind::KeyDown;
    m.key = tecla;
    m.extended = extendida;
    return ControladorPadre::lParamDe(m);
}

TEST_F(InyeccionCeguiTest, KeysReachCeguiWithTheirScanCodes) {
    instalarInyeccionCegui();
    CEGUI::Window* hoja = cegui07::createWindow("DefaultGUISheet");
    CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(hoja);
    CEGUI::Window* edicion = cegui07::createWindow("Felt9/Editbox");
    cegui07::addChildWindow(hoja, edicion);
    cegui07::setSize(edicion, {CEGUI::UDim(0, 200), CEGUI::UDim(0, 28)});
    std::vector<unsigned> escaneos;
    auto conexion = cegui07::subscribeEvent(edicion, "KeyDown", [&](const CEGUI::EventArgs& a) {
        escaneos.push_back(cegui07::keyEventScanCode(a));
        return false;
    });
    edicion->activate();

    VistaPortapapeles vista;
    cuevora::test::RendererVacio renderer;
    vista.renderer = &renderer;
    vista.vistaLista.fijar(true);
    ControladorGUI gui(&vista, nullptr, nullptr);
    auto pulsar = [&](std::int32_t tecla, bool extendida) {
        gui.estadoTecla(tecla) = 1;
        gui.teclaPulsada(tecla, lParam(tecla, extendida));
        gui.estadoTecla(tecla) = 0;
        gui.teclaSoltada(tecla, lParam(tecla, extendida));
    };

    for (char c : {'a', 'b', 'c'}) gui.caracter(c);
    EXPECT_EQ(cegui07::getText(edicion), "abc");
    pulsar(37, true);   // Left: extended, 0x4B | 0x80
    pulsar(46, true);   // Delete: extended
    EXPECT_EQ(cegui07::getText(edicion), "ab");
    pulsar(8, false);   // Backspace: the message's scan code
    EXPECT_EQ(cegui07::getText(edicion), "a");
    pulsar('A', false);
    // (A key the edit box leaves is heard again as it passes to the sheet.)
    escaneos.resize(std::min<std::size_t>(escaneos.size(), 4));
    EXPECT_EQ(escaneos, (std::vector<unsigned>{CEGUI::Key::ArrowLeft, CEGUI::Key::Delete, CEGUI::Key::Backspace,
                                               CEGUI::Key::A}));

    // Ctrl and Shift set the GUI's flags while held; Ctrl+C, V and X use the view's clipboard.
    auto* inyeccion = dynamic_cast<InyeccionCegui*>(inyectorGUI());
    ASSERT_NE(inyeccion, nullptr);
    gui.estadoTecla(17) = 1;
    gui.teclaPulsada(17, lParam(17, false));
    gui.teclaPulsada(16, lParam(16, false));
    EXPECT_TRUE(inyeccion->control);
    EXPECT_TRUE(inyeccion->mayusculas);
    for (char c : {'C', 'V', 'X'}) gui.teclaPulsada(c, lParam(c, false));
    EXPECT_EQ(vista.llamadas, (std::vector<std::string>{"copy", "paste", "cut"}));
    gui.teclaSoltada(17, lParam(17, false));
    gui.teclaSoltada(16, lParam(16, false));
    EXPECT_FALSE(inyeccion->control);
    EXPECT_FALSE(inyeccion->mayusculas);
    conexion.disconnect();
    instalarInyectorGUI(nullptr);
}

}  // namespace
