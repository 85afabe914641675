#include "render/BilliardsBallsetGfx.h"

#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "scene/ShaderInfo.h"
#include "scene/TextureStage.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Slices and stacks of the drawn sphere.
constexpr int kMeridianos = 24;
constexpr int kParalelos = 16;

}  // namespace

BilliardsBallGfx::BilliardsBallGfx(const Bola* b, std::vector<float> c, std::string rutaTextura)
    : bola(b), color(std::move(c)), rutaTextura_(std::move(rutaTextura)) {
    vecinos.bola = bola;
    vecinos.color = color;
}

BilliardsBallGfx::~BilliardsBallGfx() = default;

bool BilliardsBallGfx::cargarGfx(bool, const std::vector<std::string>&) {
    if (cargado_) return true;
    if (!rutaTextura_.empty()) {
        auto etapa = std::make_shared<TextureStage>(1, TextureStage::kRefraction, 1, "colormap", -1, 1.0f);
        material.addTextureFromFile(rutaTextura_, etapa);
    }
    try {
        material.program.build(ShaderInfo(kShaderBola));
    } catch (const std::exception&) {
        // A ball without its program is still drawn, with the fixed pipeline.
        material.program.release();
    }
    cargado_ = true;
    return true;
}

bool BilliardsBallGfx::descargarGfx() {
    material.removeTextureStage(-1);
    material.program.release();
    cargado_ = false;
    return true;
}

void BilliardsBallGfx::esfera() const {
    GLUquadric* q = gluNewQuadric();
    gluQuadricTexture(q, GL_TRUE);
    gluQuadricNormals(q, GLU_SMOOTH);
    gluSphere(q, bola->radius, kMeridianos, kParalelos);
    gluDeleteQuadric(q);
}

void BilliardsBallGfx::pintarInfoGeometrica(int, int) {
    if (!bola || !bola->estaEnJuego()) return;
    glPushMatrix();
    glTranslated(bola->position.x, bola->position.y, bola->position.z + bola->radius);
    esfera();
    glPopMatrix();
}

void BilliardsBallGfx::pintar(ContextoDibujo*) {
    if (!bola || !visible || !bola->estaEnJuego()) return;
    cargarGfx(false, {});
    glPushMatrix();
    glTranslated(bola->position.x, bola->position.y, bola->position.z + bola->radius);
    // The orientation as an angle about an axis (a unit quaternion).
    const Quaternion& o = bola->orientation;
    const double s = std::sqrt(std::max(0.0, 1.0 - o.w * o.w));
    if (s > 1e-9) glRotated(2.0 * std::acos(std::clamp(o.w, -1.0, 1.0)) * 180.0 / M_PI, o.x / s, o.y / s, o.z / s);
    material.bind();
    esfera();
    material.unbind();
    glPopMatrix();
}

BilliardsBallsetGfx::BilliardsBallsetGfx(const RackBolas& juego) {
    graficos_.reserve(juego.balls.size());
    for (const Bola& b : juego.balls) {
        std::vector<float> color;
        const auto colores = juego.colours.find(b.number);
        if (colores != juego.colours.end() && !colores->second.empty())
            color.assign(colores->second.front().begin(), colores->second.front().end());
        const std::string textura = juego.gfxFolder.empty() ? std::string() : findTextureFile(juego.gfxFolder, b.number);
        graficos_.push_back(std::make_unique<BilliardsBallGfx>(&b, std::move(color), textura));
    }
}

BilliardsBallsetGfx::~BilliardsBallsetGfx() = default;

void BilliardsBallsetGfx::visitar(const std::function<void(BilliardsBallGfx&)>& visitar) {
    for (const auto& g : graficos_) visitar(*g);
}

const Material3D* BilliardsBallsetGfx::materialPrimero() const {
    return graficos_.empty() ? nullptr : &graficos_.front()->material;
}

void BilliardsBallsetGfx::registrarDibujables(std::vector<BilliardsBallGfx*>& lista) {
    for (const auto& g : graficos_) lista.push_back(g.get());
}

void BilliardsBallsetGfx::cargarGfx() {
    for (const auto& g : graficos_) g->cargarGfx(false, {});
}

void BilliardsBallsetGfx::descargarGfx() {
    for (const auto& g : graficos_) g->descargarGfx();
}
