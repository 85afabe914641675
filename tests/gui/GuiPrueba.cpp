/*
 * Starts and stops CEGUI around each test and gives the tests their drawing, clicking and pixel
 * counting. SetUp follows a strict order: GL context, work folder, CEGUI system, resource groups,
 * then the scheme that reads from them; TearDown undoes this in reverse. A test draws a frame with
 * dibujar or dibujarPanel and then reads it through pixelArriba, on which both counting helpers
 * rest. Font aliases are kept across tests, while CEGUI itself is normally started afresh for each
 * one.
 */
#include "GuiPrueba.h"

#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <cstdlib>

#include "foundation/FontSelector.h"
#include "foundation/TextUtils.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/GUIBotonera.h"
#include "gui/GUIFrameWindowAnimated.h"
#include "gui/GUIWindowElementSelector.h"
#include "gui/GUIPanel.h"
#include "gui/GUIWindow.h"
#include "gui/PantallaGUIAnimada.h"
#include "gui/ProyeccionPixeles.h"
#include "gui/SistemaVentanas.h"

namespace {

// The aliases the widget builder asks for, each with the skin font of its name in English.
void registrarAliasFuentes() {
    // FontSelector is a single instance that outlives each test's CEGUI, so the aliases are added
    // only on the first SetUp of the process.
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    const std::map<std::string, std::string> alias = {
        {"button", "button"},
        {"notosansdisplay_medium_11", "notosansdisplay_medium_11"},
        {"SuiGeneris_10", "notosansdisplay_regular_10"},
    };
    // The condition always holds, so each alias gives the same font in every language.
    for (const auto& [nombre, fuente] : alias) FontSelector::instance().addAlias(nombre, fuente, [] { return true; }, &ensureCeguiFont);
}

class BotoneraPrueba : public CEGUI::DefaultWindow {
public:
    // TplWindowFactory takes the name of the type it registers from this member, so its name and
    // its value both matter.
    static const CEGUI::String WidgetTypeName;
    BotoneraPrueba(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::DefaultWindow(type, name) {}
};
const CEGUI::String BotoneraPrueba::WidgetTypeName = "GUIBotonera";

}  // namespace

void registrarBotoneraPrueba() {
    auto& fabricas = CEGUI::WindowFactoryManager::getSingleton();
    // CEGUI rejects a second factory under a taken name; the check lets several tests call this.
    if (!fabricas.isFactoryPresent("GUIBotonera")) fabricas.addFactory<CEGUI::TplWindowFactory<BotoneraPrueba>>();
}

void registrarTiposPropios() {
    registerGUIBotonera();
    registerGUIFrameWindowAnimated();
    // The mapping joins a registered type to a look of the loaded skin, so this function is for
    // use after SetUp has loaded the scheme.
    cegui07::addFalagardMapping("Felt9/GUIFrameWindowAnimated", "GUIFrameWindowAnimated", "Felt9/FrameWindow",
                                "Falagard/FrameWindow");
    registerGUIWindowElementSelector();
    cegui07::addFalagardMapping("Felt9/GUIWindowElementSelector", "GUIWindowElementSelector", "Felt9/FrameWindow",
                                "Falagard/FrameWindow");
    // The group must be set before loadAnimations reads from it. The animations lie in the same
    // folder as the looks.
    cegui07::setResourceGroupDirectory("animations", "../datafiles/looknfeel/");
    cegui07::loadAnimations("animations.xml", "animations");
}

void GuiPrueba::SetUp() {
    GlTest::SetUp();
    // The resource paths below start with "../", so they are found only with bin as the work
    // folder.
    carpeta = std::make_unique<cuevora::test::WorkFolderScope>(cuevora::test::sourceDir() / "bin");
    cegui07::startSystem(static_cast<float>(windowSize()[0]), static_cast<float>(windowSize()[1]));
    cegui07::setResourceGroupDirectory("schemes", "../datafiles/schemes/");
    cegui07::setResourceGroupDirectory("imagesets", "../datafiles/imagesets/");
    cegui07::setResourceGroupDirectory("fonts", "../datafiles/fonts");
    cegui07::setResourceGroupDirectory("layouts", "../datafiles/layouts/");
    cegui07::setResourceGroupDirectory("looknfeels", "../datafiles/looknfeel/");
    // Files named inside a scheme without a group are looked up in these defaults, so they must be
    // set before loadScheme.
    cegui07::setDefaultResourceGroup(cegui07::ResourceKind::Imagesets, "imagesets");
    cegui07::setDefaultResourceGroup(cegui07::ResourceKind::Fonts, "fonts");
    cegui07::setDefaultResourceGroup(cegui07::ResourceKind::Schemes, "schemes");
    cegui07::setDefaultResourceGroup(cegui07::ResourceKind::LookNFeels, "looknfeels");
    cegui07::setDefaultResourceGroup(cegui07::ResourceKind::Layouts, "layouts");
    cegui07::loadScheme("Felt9.scheme");
    cegui07::setDefaultMouseCursor("Felt9", "MouseArrow");
    registrarAliasFuentes();
    installMessageBoxFactory(nullptr);
    // The global may still hold a pointer to a window of an earlier test.
    currentWindow = nullptr;
}

void GuiPrueba::TearDown() {
    // After a failure the GUI is drawn once more while its windows still exist, so the target
    // shows the state the test ended in.
    if (HasFailure() && cegui07::systemRunning()) dibujar();
    // The message box is made of CEGUI windows and has to go while the system still runs.
    if (cegui07::systemRunning()) destroySharedMessageBox();
    if (!ceguiAbandonado) cegui07::stopSystem();
    carpeta.reset();
    GlTest::TearDown();
}

void GuiPrueba::cargarDiccionario(const std::string& codigo, const std::map<int, std::string>& textos) {
    std::string json = "{";
    // A size of 1 means only the brace is there, so the first entry gets no comma: 304 and 306
    // give {"304": "Play", "306": "Big"}. Texts are not escaped and so must hold no quote or
    // backslash.
    for (const auto& [id, texto] : textos) json += (json.size() > 1 ? ", \"" : "\"") + std::to_string(id) + "\": \"" + texto + "\"";
    json += "}";
    const auto archivo = idiomas.write(codigo + ".lng", json);
    const auto ingles = idiomas.path() / "en.lng";
    uiDictionary.load(utf8ToWide(archivo.string()), utf8ToWide(ingles.string()));
}

void GuiPrueba::dibujar() {
    gl->makeCurrent();
    gl->bindTarget();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    cegui07::renderGUI();
    // Bound again so that the pixel reads that follow use the target, whatever framebuffer the GUI
    // left bound.
    gl->bindTarget();
}

void GuiPrueba::clic(CEGUI::Window* w) {
    // The unclipped rectangle gives the window's true centre even where a parent cuts part of it
    // off.
    const CEGUI::Rectf area = w->getUnclippedOuterRect().get();
    // CEGUI sends a button press to the window under the cursor, so the move must come first.
    cegui07::injectMousePosition(area.getPosition().d_x + area.getWidth() / 2, area.getPosition().d_y + area.getHeight() / 2);
    cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
    cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
}

// OpenGL counts rows from the bottom: in a target 240 high, y = 33 is read from row 206.
cuevora::test::Rgba8 GuiPrueba::pixelArriba(int x, int y) const { return gl->pixel(x, windowSize()[1] - 1 - y); }

void GuiPrueba::dibujarPanel(GUIPanel& panel) {
    const auto [ancho, alto] = windowSize();
    gl->makeCurrent();
    gl->bindTarget();
    // 0.6 × 255 = 153, the grey that contarSobreGris compares with.
    glClearColor(0.6f, 0.6f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    cegui07::renderGUI();
    {
        // The block limits the pixel projection to the panel's own drawing, which goes over the
        // finished GUI.
        ProyeccionPixeles proyeccion(ancho, alto);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        panel.draw();
    }
    glFinish();
    gl->bindTarget();
}

GuiPrueba::PixelesPanel GuiPrueba::contarSobreGris(int x0, int y0, int ancho, int alto) const {
    constexpr int GRIS = 153;
    PixelesPanel n;
    for (int y = y0; y < y0 + alto; y += 2) {
        for (int x = x0; x < x0 + ancho; x += 2) {
            const auto c = pixelArriba(x, y);
            // Only red and green are compared, and a pixel counts when either lies outside 123 to
            // 183. Every second pixel is read both ways, so a 100 × 40 rectangle gives at most 50
            // × 20 = 1000.
            if (std::abs(c[0] - GRIS) > 30 || std::abs(c[1] - GRIS) > 30) ++n.distintos;
        }
        // This scan starts at the screen's left edge whatever x0 is, and is stricter: red outside
        // 150 to 156 already counts as drawing beyond the column.
        for (int x = 0; x < static_cast<int>(menuColumnWidth); x += 4) {
            const auto c = pixelArriba(x, y);
            if (std::abs(c[0] - GRIS) > 3) ++n.fuera;
        }
    }
    return n;
}

int GuiPrueba::pixelesClaros(int x, int y, int ancho, int alto, int umbral) const {
    int claros = 0;
    for (int j = y; j < y + alto; ++j) {
        for (int i = x; i < x + ancho; ++i) {
            const auto p = pixelArriba(i, j);
            // The comparison is strict: with the default of 200, a channel at exactly 200 rules
            // the pixel out.
            if (p[0] > umbral && p[1] > umbral && p[2] > umbral) ++claros;
        }
    }
    return claros;
}

CEGUI::Window* GuiPrueba::crearHojaRaiz() {
    CEGUI::Window* raiz = cegui07::createWindow("DefaultWindow", "raiz");
    // Scale 1 with offset 0 fills the whole display, whatever its size.
    raiz->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    cegui07::setGUISheet(raiz);
    cegui07::setMouseCursorVisible(false);
    return raiz;
}
