#include "screens/PantallaRenderCloths.h"

#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <exception>
#include <utility>

#include "foundation/JsonStore.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIMessageBox.h"
#include "gui/MyListBoxTextItem.h"
#include "gui/WidgetBuilder.h"
#include "physics/Spline.h"
#include "physics/Tapete.h"
#include "screens/PantallaCrearJugador.h"

namespace {

constexpr float FILA_Y = 60.0f;      // the first cloth row
constexpr float FILA_PASO = 30.0f;   // between cloth rows
constexpr float PASO_X = 0.001f;     // the plot's step along the wear

// The Reload buttons' text colours (where the skin's button look has them).
constexpr std::pair<const char*, const char*> COLORES_BOTON[] = {{"NormalTextColour", "FFFAFAFA"},
                                                                 {"HoverTextColour", "FFFFFFFF"},
                                                                 {"PushedTextColour", "FFFAFAFA"},
                                                                 {"DisabledTextColour", "FFE5E5E5"}};

// A line in white of alpha `a`.
void linea(float x0, float y0, float x1, float y1, float a) {
    glColor4f(1, 1, 1, a);
    glBegin(GL_LINES);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glEnd();
}

}  // namespace

const std::vector<std::string>& PantallaRenderCloths::nombresCurvas() {
    static const std::vector<std::string> nombres = {"Friction", "Rolling nap", "Rolling against nap"};
    return nombres;
}

float PantallaRenderCloths::escalaCurva(int curva) { return curva == 0 ? 1.0f : 40.0f; }

const Spline* PantallaRenderCloths::curva(const Tapete& t, int c) {
    switch (c) {
        case 0: return t.slideCurve.get();
        case 1: return t.rollCurve.get();
        case 2: return t.rollCurve2.get();
        default: return nullptr;
    }
}

PantallaRenderCloths::PantallaRenderCloths(Vista* view, JuegoBillar* game, ScreenSize size, ListaCatalogo<Tapete>& lista)
    : PantallaGUI(view, game, size), tapetes(lista) {
    partidaEnCurso = [this] { return juegoEnMarcha(this->game); };
    mostrarMensaje = [](const std::string& texto) { GUIMessageBox::showText(texto); };

    CEGUI::Window* w = nullptr;
    createChildWindow(w, "Felt9/Combobox", pixels(330, 10), window, nullptr, pixels(300, 200));
    curveBox = static_cast<CEGUI::Combobox*>(w);
    curveBox->setSortingEnabled(false);
    for (const std::string& nombre : nombresCurvas()) curveBox->addItem(new MyListBoxTextItem(nombre, nullptr, false));
    curveBox->setItemSelectState(std::size_t{0}, true);
    curveBox->getEditbox()->setText(curveBox->getListboxItemFromIndex(0)->getText());

    // Keys 1, 2 and 3 of the main keyboard choose the curve; every key is taken.
    window->subscribeEvent(CEGUI::Window::EventKeyDown, [this](const CEGUI::EventArgs& args) {
        const auto& tecla = static_cast<const CEGUI::KeyEventArgs&>(args);
        const int indice = static_cast<int>(tecla.scancode) - static_cast<int>(CEGUI::Key::One);
        if (indice >= 0 && indice < 3) {
            CEGUI::ListboxItem* item = curveBox->getListboxItemFromIndex(static_cast<std::size_t>(indice));
            curveBox->setItemSelectState(item, true);
            curveBox->getEditbox()->setText(item->getText());
        }
        return true;
    });

    float y = FILA_Y;
    for (auto& tapete : tapetes) {
        Tapete* t = tapete.get();
        CEGUI::Window* caja = nullptr;
        createChildWindow(caja, "Felt9/Checkbox", pixels(10, y), window, nullptr, pixels(300, 30));
        cegui07::setText(caja, t->getIdentificador());
        static_cast<CEGUI::ToggleButton*>(caja)->setSelected(false);
        CEGUI::Window* boton = nullptr;
        createChildWindow(boton, "Felt9/Button", pixels(330, y), window, "Reload", pixels(300, 30));
        for (const auto& [propiedad, color] : COLORES_BOTON)
            if (boton->isPropertyPresent(propiedad)) cegui07::setProperty(boton, propiedad, color);
        boton->subscribeEvent(CEGUI::PushButton::EventClicked, [this, t](const CEGUI::EventArgs&) {
            reload(*t);
            return true;
        });
        for (CEGUI::Window* v : {caja, boton}) {
            v->setUserData(t);
            v->setMouseCursor(std::string(SKIN_IMAGESET) + "/" + HAND_CURSOR_IMAGE);
        }
        clothBoxes.push_back(static_cast<CEGUI::ToggleButton*>(caja));
        reloadButtons.push_back(boton);
        y += FILA_PASO;
    }
}

void PantallaRenderCloths::reload(Tapete& tapete) {
    if (partidaEnCurso && partidaEnCurso()) {
        if (mostrarMensaje) mostrarMensaje("The cloths cannot be reloaded while a match is being played.");
        return;
    }
    // Nothing leaves the click: the error is shown and the cloth keeps its curves.
    try {
        const JsonStore documento(tapete.properties.getFilePath());
        tapete.cargarFriccion(&documento);
    } catch (const std::exception& e) {
        if (mostrarMensaje) mostrarMensaje(e.what());
    }
}

int PantallaRenderCloths::curvaElegida() const {
    const CEGUI::ListboxItem* item = curveBox->getSelectedItem();
    return item ? static_cast<int>(curveBox->getItemIndex(item)) : 0;
}

bool PantallaRenderCloths::update() {
    // 1.
    const int c = curvaElegida();
    const float escala = escalaCurva(c);
    const CEGUI::Sizef area = window->getParentPixelSize();
    const float W = area.d_width;
    const float H = area.d_height;
    const float lado = 0.85f * H;
    // 2.
    glBindFramebuffer(GL_FRAMEBUFFER, destino);
    glViewport(0, 0, static_cast<GLsizei>(W), static_cast<GLsizei>(H));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_POLYGON_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.5f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, W, 0, H, 0, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // 3.
    glTranslatef(W - lado - 10, (H - lado) / 2, 0);
    // 4.
    linea(0, 0, 0, lado, 0.5f);
    linea(0, 0, lado, 0, 0.5f);
    const float marca = 0.005f * lado;
    for (int i = 0; i <= 10; ++i) {
        const float x = lado / 10 * static_cast<float>(i);
        linea(x, -marca, x, marca, 0.5f);
        linea(x, -marca, x, lado, 0.05f);
        const float y = lado * escala / 10 * static_cast<float>(i);
        linea(-marca, y, marca, y, 0.5f);
        linea(-marca, y, lado, y, 0.05f);
    }
    // 5.
    glColor4f(1, 1, 1, 0.8f);
    std::size_t n = 0;
    for (auto& tapete : tapetes) {
        const bool marcado = n < clothBoxes.size() && clothBoxes[n]->isSelected();
        ++n;
        if (!marcado) continue;
        const Spline* s = curva(*tapete, c);
        for (float x = 0; x < 1; x += PASO_X) {
            const float v = s ? static_cast<float>(s->evaluar(x)) : 0.0f;
            glBegin(GL_POINTS);
            glVertex2f(lado * x, v * lado * escala);
            glEnd();
        }
    }
    // 6.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    glEnable(GL_TEXTURE_2D);
    return true;
}
